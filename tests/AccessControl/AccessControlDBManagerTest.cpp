// The attendance store on real database files: schema and cascades, ids, each family of operations, texts
// of any shape, all-or-nothing writes and failures that must not read as success.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AccessControlDBManager.h"
#include "SqliteDatabase.h"
#include "TempDir.h"
#include "ozl/DPrintLog.h"

using namespace KelvoLogic;

namespace {

// A second connection to the store's file, for what the store's own operations do not show.
class Raw {
public:
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed open
    // is only recorded and the test runs on; the later queries then fail by themselves.
    explicit Raw(const std::string& strPath) { EXPECT_EQ(0, m_db.Open(strPath)); }
    // Gives the first column of the first row. A statement that does not prepare, or that gives no
    // row, reads as INT64_MIN, so a broken query can never pass for a count of 0.
    int64_t Int(const char* pszSql) {
        auto s = m_db.Prepare(pszSql);
        if (!s || s->Step() != 1) return INT64_MIN;
        return s->ColumnInt64(0);
    }
    // Hands back the raw result code, 0 for success. Tests also use it to open and end
    // transactions on this connection, so the locks it takes last from one call to the next.
    int Exec(const char* pszSql) { return m_db.Execute(pszSql); }
    // For statements that bind values or read several columns, which Int cannot do. The reference
    // is good only as long as this Raw lives.
    SqliteDatabase& Db() { return m_db; }

private:
    SqliteDatabase m_db;
};

// Keeps the log lines while it lives.
class Logs {
public:
    // The sink captures this, so the object must stay where it is until its destructor has
    // replaced the sink. The mutex member makes the class non-copyable, which keeps the captured
    // pointer from belonging to a copy.
    Logs() {
        ozl::DPrintLog::instance()->SetSink([this](const ozl::DLogLine& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    // Runs before the members are destroyed, so the log drops its pointer to this object while
    // m_lines and m_mutex still exist. An empty Sink takes the place of the capturing one.
    ~Logs() { ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink()); }
    // Returns a copy made under the lock, so a caller can walk the lines while further ones are
    // being added.
    std::vector<ozl::DLogLine> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<ozl::DLogLine> m_lines;
};

// Spreads all times around the begin so that two swapped columns show up as a difference: a begin
// of 300 gives end 400, sign-in 290 to 310 and sign-out 390 to 410. The two flags differ for the
// same reason.
ATNDPeriodSectionRecord Section(int64_t i64Begin, double dDuration = 1.5) {
    ATNDPeriodSectionRecord s;
    s.Duration = dDuration;
    s.BeginTime = i64Begin;
    s.EndTime = i64Begin + 100;
    s.BeginSignIn = i64Begin - 10;
    s.EndSignIn = i64Begin + 10;
    s.BeginSignOut = i64Begin + 90;
    s.EndSignOut = i64Begin + 110;
    s.MustSignIn = true;
    s.MustSignOut = false;
    return s;
}

// Each number is different, so a value written to or read from the wrong column fails a
// comparison. Tests that change a period must set ID themselves, as 999 names no row.
ATNDPeriodRecord Period(const std::string& strName, std::vector<ATNDPeriodSectionRecord> sections = {}) {
    ATNDPeriodRecord p;
    p.ID = 999;  // ignored by the add
    p.Name = strName;
    p.Later = 5;
    p.Early = 6;
    p.LaterAbsenteeism = 30;
    p.EarlyAbsenteeism = 31;
    p.Overtime = 60;
    p.SupportCorssDays = true;
    p.Sections = std::move(sections);
    return p;
}

// The position in periods is the day, so order, repeats and zeros all carry meaning. As with
// Period, the ID of 999 has to be replaced before the record is used for a change.
ATNDClassRecord Class(const std::string& strName, int32_t iType, std::vector<int64_t> periods) {
    ATNDClassRecord c;
    c.ID = 999;
    c.Name = strName;
    c.Type = iType;
    c.PeriodIDs = std::move(periods);
    return c;
}

ATNDHolidayRecord Holiday(const std::string& strName, int64_t i64Begin, int64_t i64End) {
    ATNDHolidayRecord h;
    h.ID = 999;
    h.Name = strName;
    h.BeginTime = i64Begin;
    h.EndTime = i64End;
    return h;
}

// Compares the durations exactly and not within a tolerance, because a bound double must come back
// bit for bit. The checks are non-fatal, so one run reports every field that differs.
void ExpectSameSection(const ATNDPeriodSectionRecord& a, const ATNDPeriodSectionRecord& b) {
    EXPECT_EQ(a.Duration, b.Duration);
    EXPECT_EQ(a.BeginTime, b.BeginTime);
    EXPECT_EQ(a.EndTime, b.EndTime);
    EXPECT_EQ(a.BeginSignIn, b.BeginSignIn);
    EXPECT_EQ(a.EndSignIn, b.EndSignIn);
    EXPECT_EQ(a.BeginSignOut, b.BeginSignOut);
    EXPECT_EQ(a.EndSignOut, b.EndSignOut);
    EXPECT_EQ(a.MustSignIn, b.MustSignIn);
    EXPECT_EQ(a.MustSignOut, b.MustSignOut);
}

// Starts from an empty list because the store appends to the list it is given. It returns a value,
// so it can only use EXPECT: after a failed read the caller gets whatever is in the list and its
// own size check stops the test.
std::vector<ATNDPeriodRecord> Periods(AccessControlDBManager& store) {
    std::vector<ATNDPeriodRecord> v;
    EXPECT_EQ(0, store.GetATNDPeriods(v));
    return v;
}

std::vector<ATNDClassRecord> Classes(AccessControlDBManager& store) {
    std::vector<ATNDClassRecord> v;
    EXPECT_EQ(0, store.GetATNDClasses(v));
    return v;
}

// GoogleTest builds a new fixture for each test, so each one starts with a new folder and its
// first ids are 1. The member order matters: the path needs the folder, the store needs the path,
// and destruction in reverse closes the store before the folder object goes.
class AttendanceStore : public ::testing::Test {
protected:
    kelvotest::TempDir m_dir;
    std::string m_strPath = m_dir.File("AccessControl.db");
    AccessControlDBManager m_store{m_strPath};
};

struct ColumnRow {
    const char* pszName;
    const char* pszType;
    bool bNotNull;
    int iPk;
};

// Allows for one foreign key per table. Its target column is not listed, since the test expects ID
// for every one of them.
struct TableRow {
    const char* pszTable;
    std::vector<ColumnRow> columns;
    const char* pszForeignTable;  // null: no foreign key
    const char* pszForeignFrom;
};

TEST_F(AttendanceStore, MakesTheTenTablesWithTheirColumnsKeysAndCascades) {
    const std::vector<TableRow> tables = {
        {"ATNDPoint",
         {{"DeviceID", "sqlite_int64", true, 1},
          {"Channel", "int", true, 2},
          {"Enable", "int", true, 0},
          {"Remarks", "varchar(256)", false, 0}},
         nullptr,
         nullptr},
        {"ATNDPeriod",
         {{"ID", "sqlite_int64", true, 1},
          {"Name", "varchar(32)", false, 0},
          {"Later", "int", true, 0},
          {"Early", "int", true, 0},
          {"LaterAbsenteeism", "int", true, 0},
          {"EarlyAbsenteeism", "int", true, 0},
          {"Overtime", "int", true, 0},
          {"SupportCorssDays", "int", true, 0}},
         nullptr,
         nullptr},
        {"ATNDPeriodSection",
         {{"PeriodID", "sqlite_int64", true, 0},
          {"Duration", "double", true, 0},
          {"BeginTime", "sqlite_int64", true, 0},
          {"EndTime", "sqlite_int64", true, 0},
          {"MustSignIn", "int", true, 0},
          {"BeginSignIn", "sqlite_int64", true, 0},
          {"EndSignIn", "sqlite_int64", true, 0},
          {"MustSignOut", "int", true, 0},
          {"BeginSignOut", "sqlite_int64", true, 0},
          {"EndSignOut", "sqlite_int64", true, 0}},
         "ATNDPeriod",
         "PeriodID"},
        {"ATNDClass",
         {{"ID", "sqlite_int64", true, 1}, {"Name", "varchar(32)", false, 0}, {"Type", "int", true, 0}},
         nullptr,
         nullptr},
        {"ATNDClassDetail",
         {{"ClassID", "sqlite_int64", true, 0},
          {"Day", "int", true, 0},
          {"PeriodID", "sqlite_int64", true, 0}},
         "ATNDClass",
         "ClassID"},
        {"ATNDHoliday",
         {{"ID", "sqlite_int64", true, 1},
          {"Name", "varchar(32)", false, 0},
          {"BeginTime", "sqlite_int64", true, 0},
          {"EndTime", "sqlite_int64", true, 0}},
         nullptr,
         nullptr},
        {"ATNDDepartmentScheduling",
         {{"DepartmentID", "sqlite_int64", true, 1}, {"ClassID", "sqlite_int64", true, 0}},
         "ATNDClass",
         "ClassID"},
        {"ATNDNormalScheduling",
         {{"PersonID", "sqlite_int64", true, 0},
          {"ClassID", "sqlite_int64", true, 0},
          {"BeginTime", "sqlite_int64", true, 0},
          {"EndTime", "sqlite_int64", true, 0}},
         "ATNDClass",
         "ClassID"},
        {"ATNDTemporaryScheduling",
         {{"PersonID", "sqlite_int64", true, 0},
          {"DateTime", "sqlite_int64", true, 0},
          {"PeriodID_1", "sqlite_int64", false, 0},
          {"PeriodID_2", "sqlite_int64", false, 0},
          {"PeriodID_3", "sqlite_int64", false, 0},
          {"PeriodID_4", "sqlite_int64", false, 0}},
         nullptr,
         nullptr},
        {"ATNDData",
         {{"PersonID", "sqlite_int64", true, 1},
          {"SignPersonID", "sqlite_int64", false, 0},
          {"DateTime", "sqlite_int64", true, 2},
          {"Remarks", "varchar(256)", false, 0}},
         nullptr,
         nullptr},
    };
    ASSERT_TRUE(m_store.IsOpen());
    Raw raw(m_strPath);
    // An exact count also catches extra tables. SQLite's own sqlite_sequence would be counted too,
    // so an AUTOINCREMENT column would make this 11.
    EXPECT_EQ(10, raw.Int("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
    for (const TableRow& t : tables) {
        SCOPED_TRACE(t.pszTable);
        // A table name cannot be bound as a parameter, so it is joined into the text; the names
        // come from the constant list above. The temporary string lives until Prepare has
        // returned.
        auto info = raw.Db().Prepare((std::string("PRAGMA table_info(") + t.pszTable + ")").c_str());
        ASSERT_TRUE(info);
        size_t i = 0;
        while (info->Step() == 1) {
            // Must stay before the indexing below: a table with more columns than expected would
            // otherwise read past the end of the list.
            ASSERT_LT(i, t.columns.size());
            // The result columns of table_info are 1 name, 2 type, 3 not-null flag and 5 place in
            // the primary key; 4, the default value, is not checked.
            EXPECT_EQ(t.columns[i].pszName, info->ColumnText(1));
            // SQLite reports some declared types in capitals.
            EXPECT_STRCASEEQ(t.columns[i].pszType, info->ColumnText(2).c_str());
            EXPECT_EQ(t.columns[i].bNotNull, info->ColumnInt(3) == 1);
            EXPECT_EQ(t.columns[i].iPk, info->ColumnInt(5));
            ++i;
        }
        // The loop alone would accept a table that lacks its last columns; this count catches
        // that.
        EXPECT_EQ(t.columns.size(), i);
        // In foreign_key_list, column 2 is the parent table, 3 the child column, 4 the parent
        // column, 5 the update action and 6 the delete action.
        auto fk = raw.Db().Prepare((std::string("PRAGMA foreign_key_list(") + t.pszTable + ")").c_str());
        ASSERT_TRUE(fk);
        if (t.pszForeignTable == nullptr) {
            EXPECT_EQ(0, fk->Step());
            continue;
        }
        ASSERT_EQ(1, fk->Step());
        EXPECT_EQ(t.pszForeignTable, fk->ColumnText(2));
        EXPECT_EQ(t.pszForeignFrom, fk->ColumnText(3));
        EXPECT_EQ("ID", fk->ColumnText(4));
        EXPECT_EQ("CASCADE", fk->ColumnText(5));
        EXPECT_EQ("CASCADE", fk->ColumnText(6));
        // A second row here would mean a second foreign key, or a key over more than one column.
        EXPECT_EQ(0, fk->Step());
    }
}

TEST_F(AttendanceStore, IdsAreOneMoreThanTheHighestAndTheHighestIsReusedAfterItsDelete) {
    struct Kind {
        const char* pszName;
        std::function<int64_t()> add;
        std::function<int(int64_t)> del;
    };
    // Periods have to come first. The class entry stores rows that name period 1, and an id named
    // by a class is not handed out again, so after it the first new period would get 2 and not 1.
    const std::vector<Kind> kinds = {
        {"period", [&] { return m_store.AddATNDPeriod(Period("p")); },
         [&](int64_t id) { return m_store.DelATNDPeriod(id); }},
        {"class", [&] { return m_store.AddATNDClass(Class("c", ATND_CLASS_WEEK, {1})); },
         [&](int64_t id) { return m_store.DelATNDClass(id); }},
        {"holiday", [&] { return m_store.AddATNDHoliday(Holiday("h", 1, 2)); },
         [&](int64_t id) { return m_store.DelATNDHoliday(id); }},
    };
    // Each kind counts by itself from 1. After 1, 2, 3 the delete of 3 leaves 2 as the highest, so
    // 3 comes again; the delete of 2 then leaves 1 and 3, so the next id is 4 and the gap at 2
    // stays open.
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.pszName);
        EXPECT_EQ(1, k.add());
        EXPECT_EQ(2, k.add());
        EXPECT_EQ(3, k.add());
        EXPECT_EQ(0, k.del(3));
        EXPECT_EQ(3, k.add());
        EXPECT_EQ(0, k.del(2));
        EXPECT_EQ(4, k.add());
        EXPECT_EQ(0, k.del(77));  // no such row: nothing to delete
    }
}

// 9223372036854775807 is the largest int64_t, so one more than the highest id would overflow. The
// add has to answer -1 and leave the table as it was. The rows are planted through the second
// connection, because the adds choose ids themselves.
TEST_F(AttendanceStore, NoIdIsHandedOutPastTheLargestOne) {
    Raw raw(m_strPath);
    ASSERT_EQ(0, raw.Exec("INSERT INTO ATNDPeriod VALUES(9223372036854775807, 'last', 0, 0, 0, 0, 0, 0)"));
    ASSERT_EQ(0, raw.Exec("INSERT INTO ATNDClass VALUES(9223372036854775807, 'last', 0)"));
    ASSERT_EQ(0, raw.Exec("INSERT INTO ATNDHoliday VALUES(9223372036854775807, 'last', 0, 0)"));
    // Drops the log lines of the three expected failures. Only EXPECT checks stand between here
    // and the reset below: an ASSERT would return early and leave later tests without their log.
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    EXPECT_EQ(-1, m_store.AddATNDPeriod(Period("p")));
    EXPECT_EQ(-1, m_store.AddATNDClass(Class("c", ATND_CLASS_WEEK, {1})));
    EXPECT_EQ(-1, m_store.AddATNDHoliday(Holiday("h", 1, 2)));
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
    EXPECT_EQ(1, raw.Int("SELECT count(*) FROM ATNDPeriod"));
    EXPECT_EQ(1, raw.Int("SELECT count(*) FROM ATNDClass"));
    EXPECT_EQ(1, raw.Int("SELECT count(*) FROM ATNDHoliday"));
}

// Guards against a new period taking over old references. Class details and temporary rows hold
// period ids without a foreign key to ATNDPeriod, so they outlive the period, and a reused id
// would silently attach them to the new one.
TEST_F(AttendanceStore, APeriodIdStillNamedByClassesOrTemporaryRowsIsNotHandedOutAgain) {
    ASSERT_EQ(1, m_store.AddATNDPeriod(Period("one")));
    ASSERT_EQ(2, m_store.AddATNDPeriod(Period("two")));
    ASSERT_EQ(3, m_store.AddATNDPeriod(Period("three")));
    ASSERT_EQ(1, m_store.AddATNDClass(Class("c", ATND_CLASS_CYCLE, {1, 3})));
    ASSERT_EQ(0, m_store.AddATNDTemporaryScheduling(ATNDTemporarySchedulingRecord{7, 1000, {2, 4}}));
    ASSERT_EQ(0, m_store.DelATNDPeriod(3));
    ASSERT_EQ(0, m_store.DelATNDPeriod(2));
    // The row of period 3 is gone, yet the class detail still names it, so the answer depends on
    // the references and not on the period table.
    EXPECT_TRUE(m_store.IsATNDPeriodUsed(3));
    // 3 is named by the class, 4 by the temporary row: the next free id is 5.
    EXPECT_EQ(5, m_store.AddATNDPeriod(Period("new")));
    // Removes every reference above 1 and then the highest period. Only period 1 is left, so the
    // next id falls back to 2, which shows that ids are held back only while something names them.
    ASSERT_EQ(0, m_store.DelATNDTemporarySchedulingOfPerson(7));
    ASSERT_EQ(0, m_store.DelATNDClass(1));
    ASSERT_EQ(0, m_store.DelATNDPeriod(5));
    EXPECT_EQ(2, m_store.AddATNDPeriod(Period("again")));
}

TEST_F(AttendanceStore, PeriodsRoundTripWithTheirSectionsInBeginTimeOrder) {
    // A duration with more digits than a printed form keeps; bound, it comes back exactly.
    std::vector<ATNDPeriodSectionRecord> sections = {Section(300, 7.123456789012), Section(100, 0.1),
                                                     Section(200, -2.5e-9)};
    int64_t id = m_store.AddATNDPeriod(Period("day shift", sections));
    ASSERT_EQ(1, id);
    ASSERT_EQ(2, m_store.AddATNDPeriod(Period("no sections")));
    // The list goes in with one element, so the stored periods are expected at positions 1 and 2.
    std::vector<ATNDPeriodRecord> v = {Period("kept")};  // lists are appended to
    ASSERT_EQ(0, m_store.GetATNDPeriods(v));
    ASSERT_EQ(3u, v.size());
    EXPECT_EQ("kept", v[0].Name);
    const ATNDPeriodRecord& p = v[1];
    EXPECT_EQ(1, p.ID);
    EXPECT_EQ("day shift", p.Name);
    EXPECT_EQ(5, p.Later);
    EXPECT_EQ(6, p.Early);
    EXPECT_EQ(30, p.LaterAbsenteeism);
    EXPECT_EQ(31, p.EarlyAbsenteeism);
    EXPECT_EQ(60, p.Overtime);
    EXPECT_TRUE(p.SupportCorssDays);
    ASSERT_EQ(3u, p.Sections.size());
    // Given with begins 300, 100, 200 and read as 100, 200, 300, so the read positions 0, 1, 2
    // match the given positions 1, 2, 0.
    ExpectSameSection(sections[1], p.Sections[0]);
    ExpectSameSection(sections[2], p.Sections[1]);
    ExpectSameSection(sections[0], p.Sections[2]);
    // Without sections: one all-zero section.
    ASSERT_EQ(1u, v[2].Sections.size());
    ExpectSameSection(ATNDPeriodSectionRecord{}, v[2].Sections[0]);

    // A change replaces the sections as a whole: the three stored ones give way to the single one
    // at 900. The flag and the overtime go to false and 0 to show that such values are written and
    // not skipped as unset.
    ATNDPeriodRecord changed = Period("night shift", {Section(900)});
    changed.ID = 1;
    changed.SupportCorssDays = false;
    changed.Overtime = 0;
    EXPECT_EQ(0, m_store.ModifyATNDPeriod(changed));
    v = Periods(m_store);
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ("night shift", v[0].Name);
    EXPECT_FALSE(v[0].SupportCorssDays);
    EXPECT_EQ(0, v[0].Overtime);
    ASSERT_EQ(1u, v[0].Sections.size());
    ExpectSameSection(Section(900), v[0].Sections[0]);

    // No period has id 42. The change must fail and must not add the period, so the count stays at
    // 2.
    changed.ID = 42;
    EXPECT_EQ(-1, m_store.ModifyATNDPeriod(changed));
    EXPECT_EQ(2u, Periods(m_store).size());
    // Deleting a period deletes its sections.
    EXPECT_EQ(0, m_store.DelATNDPeriod(1));
    Raw raw(m_strPath);
    // Counts the whole table, although period 2 still exists. So the all-zero section read for it
    // above is made on reading and is not a stored row.
    EXPECT_EQ(0, raw.Int("SELECT count(*) FROM ATNDPeriodSection"));
}

// Each bad write has a good first row and a refused second one, so the parent row and the first
// child row have already gone in when the failure comes. Only a rollback of the whole transaction
// brings the counts back to 0.
TEST_F(AttendanceStore, AFailingRowRollsBackTheWholeAddOrChange) {
    Raw raw(m_strPath);
    // The file's own rule refuses the second row of each write below.
    ASSERT_EQ(0,
              raw.Exec("CREATE TRIGGER NoSection BEFORE INSERT ON ATNDPeriodSection WHEN NEW.BeginTime = 666 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_EQ(0, raw.Exec("CREATE TRIGGER NoDetail BEFORE INSERT ON ATNDClassDetail WHEN NEW.PeriodID = 666 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Has to exist before the failing calls, as it only keeps lines that are logged while it
    // lives.
    Logs logs;
    EXPECT_EQ(-1, m_store.AddATNDPeriod(Period("bad", {Section(100), Section(666)})));
    EXPECT_EQ(-1, m_store.AddATNDClass(Class("bad", ATND_CLASS_CYCLE, {1, 666})));
    EXPECT_EQ(0, raw.Int("SELECT count(*) FROM ATNDPeriod"));
    EXPECT_EQ(0, raw.Int("SELECT count(*) FROM ATNDPeriodSection"));
    EXPECT_EQ(0, raw.Int("SELECT count(*) FROM ATNDClass"));
    EXPECT_EQ(0, raw.Int("SELECT count(*) FROM ATNDClassDetail"));
    bool bLogged = false;
    for (const ozl::DLogLine& line : logs.Lines()) {
        // The text after the equals sign is the message the trigger raised, so the log must carry
        // SQLite's reason and not just the fact of a failure.
        if (line.iLevel == 6 && line.strFunction == "KelvoLogic::AccessControlDBManager::ExecuteSQL" &&
            line.strText == "Execute failed, error = refused")
            bLogged = true;
    }
    EXPECT_TRUE(bLogged);

    // Getting id 1 shows that the refused adds above used up no id.
    ASSERT_EQ(1, m_store.AddATNDPeriod(Period("good", {Section(100), Section(200)})));
    ASSERT_EQ(1, m_store.AddATNDClass(Class("good", ATND_CLASS_CYCLE, {1, 0})));
    // The old sections 100 and 200 must survive although the change had begun to replace them: 300
    // is accepted, 666 is refused, and the name, the sections and their order have to be as
    // before.
    ATNDPeriodRecord p = Period("changed", {Section(300), Section(666)});
    p.ID = 1;
    EXPECT_EQ(-1, m_store.ModifyATNDPeriod(p));
    ATNDClassRecord c = Class("changed", ATND_CLASS_WEEK, {1, 666});
    c.ID = 1;
    EXPECT_EQ(-1, m_store.ModifyATNDClass(c));
    std::vector<ATNDPeriodRecord> periods = Periods(m_store);
    ASSERT_EQ(1u, periods.size());
    EXPECT_EQ("good", periods[0].Name);
    ASSERT_EQ(2u, periods[0].Sections.size());
    EXPECT_EQ(200, periods[0].Sections[1].BeginTime);
    std::vector<ATNDClassRecord> classes = Classes(m_store);
    ASSERT_EQ(1u, classes.size());
    EXPECT_EQ("good", classes[0].Name);
    EXPECT_EQ(ATND_CLASS_CYCLE, classes[0].Type);
    EXPECT_EQ((std::vector<int64_t>{1, 0}), classes[0].PeriodIDs);
}

TEST_F(AttendanceStore, ClassesKeepDayOrderAndTheirDeleteTakesDetailsAndSchedulings) {
    // Holds a repeated id and zeros, so a store that dropped either, or sorted by period, would
    // fail. None of these periods exists, which is allowed because details have a foreign key to
    // the class only.
    ASSERT_EQ(1, m_store.AddATNDClass(Class("week", ATND_CLASS_WEEK, {3, 1, 0, 2, 2, 0, 9})));
    ASSERT_EQ(2, m_store.AddATNDClass(Class("empty", ATND_CLASS_CYCLE, {})));
    std::vector<ATNDClassRecord> v = Classes(m_store);
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ("week", v[0].Name);
    EXPECT_EQ(ATND_CLASS_WEEK, v[0].Type);
    EXPECT_EQ((std::vector<int64_t>{3, 1, 0, 2, 2, 0, 9}), v[0].PeriodIDs);
    EXPECT_EQ((std::vector<int64_t>{0}), v[1].PeriodIDs);  // no details read as the single id 0

    ATNDClassRecord c = Class("month", ATND_CLASS_MONTH, {4, 5});
    c.ID = 2;
    EXPECT_EQ(0, m_store.ModifyATNDClass(c));
    // Id 3 does not exist: the change fails, and the list read next still has two classes.
    c.ID = 3;
    EXPECT_EQ(-1, m_store.ModifyATNDClass(c));
    v = Classes(m_store);
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ("month", v[1].Name);
    EXPECT_EQ((std::vector<int64_t>{4, 5}), v[1].PeriodIDs);

    EXPECT_TRUE(m_store.IsATNDPeriodUsed(9));
    EXPECT_FALSE(m_store.IsATNDPeriodUsed(8));
    // A class counts as used once a department or a normal scheduling names it; its own details do
    // not count.
    EXPECT_FALSE(m_store.IsATNDClassUsed(1));
    ASSERT_EQ(0, m_store.AddATNDDepartmentScheduling({10, 1}));
    EXPECT_TRUE(m_store.IsATNDClassUsed(1));
    ASSERT_EQ(0, m_store.AddATNDNormalScheduling({20, 1, 0, 100}));
    ASSERT_EQ(0, m_store.AddATNDNormalScheduling({20, 2, 0, 100}));
    EXPECT_TRUE(m_store.IsATNDClassUsed(2));
    // One delete takes rows from three other tables by cascade: the details of class 1, the
    // scheduling of department 10 and one of the two rows of person 20. The row that names class 2
    // must stay.
    EXPECT_EQ(0, m_store.DelATNDClass(1));
    Raw raw(m_strPath);
    EXPECT_EQ(0, raw.Int("SELECT count(*) FROM ATNDClassDetail WHERE ClassID = 1"));
    EXPECT_EQ(0, raw.Int("SELECT count(*) FROM ATNDDepartmentScheduling"));
    std::vector<ATNDNormalSchedulingRecord> normal;
    ASSERT_EQ(0, m_store.GetATNDNormalScheduling(20, normal));
    ASSERT_EQ(1u, normal.size());
    EXPECT_EQ(2, normal[0].ClassID);
    EXPECT_FALSE(m_store.IsATNDClassUsed(1));
}

// The begins are 300, 100 and 50 for ids 2, 1 and 3, so neither the order of ids nor the order of
// adding would give the expected list.
TEST_F(AttendanceStore, HolidaysComeLatestFirstAndAChangeNeedsAnExistingId) {
    ASSERT_EQ(1, m_store.AddATNDHoliday(Holiday("spring", 100, 200)));
    ASSERT_EQ(2, m_store.AddATNDHoliday(Holiday("summer", 300, 400)));
    ASSERT_EQ(3, m_store.AddATNDHoliday(Holiday("winter", 50, 60)));
    ATNDHolidayRecord h = Holiday("spring, longer", 100, 250);
    h.ID = 1;
    EXPECT_EQ(0, m_store.ModifyATNDHoliday(h));
    h.ID = 9;
    EXPECT_EQ(-1, m_store.ModifyATNDHoliday(h));
    std::vector<ATNDHolidayRecord> v;
    ASSERT_EQ(0, m_store.GetATNDHolidays(v));
    ASSERT_EQ(3u, v.size());
    EXPECT_EQ("summer", v[0].Name);
    EXPECT_EQ("spring, longer", v[1].Name);
    EXPECT_EQ(250, v[1].EndTime);
    EXPECT_EQ("winter", v[2].Name);
    EXPECT_EQ(0, m_store.DelATNDHoliday(2));
    // Needed because reading appends: without it the two remaining holidays would be added to the
    // three from before.
    v.clear();
    ASSERT_EQ(0, m_store.GetATNDHolidays(v));
    EXPECT_EQ(2u, v.size());
}

TEST_F(AttendanceStore, PointsAreSetChangedAndDeletedByDeviceAndChannel) {
    ASSERT_EQ(0, m_store.SetATNDPoint({5, 1, true, "front"}));
    ASSERT_EQ(0, m_store.SetATNDPoint({5, 2, false, "back"}));
    ASSERT_EQ(0, m_store.SetATNDPoint({6, 1, true, "other"}));
    ASSERT_EQ(0, m_store.SetATNDPoint({5, 1, false, "front again"}));  // replaces
    EXPECT_EQ(0, m_store.ModifyATNDPoint({5, 2, true, "back, changed"}));
    EXPECT_EQ(0, m_store.ModifyATNDPoint({7, 7, true, "missing"}));  // nothing to change: no error
    std::vector<ATNDPointRecord> v;
    ASSERT_EQ(0, m_store.GetATNDPoints(v));
    // Four sets and two changes leave three rows: the second set of device 5, channel 1 replaced
    // the first, and the change of device 7 added nothing.
    ASSERT_EQ(3u, v.size());
    // Finds the points by key, so the test does not depend on the order in which they are read.
    for (const ATNDPointRecord& p : v) {
        if (p.DeviceID == 5 && p.Channel == 1) {
            EXPECT_FALSE(p.Enable);
            EXPECT_EQ("front again", p.Remarks);
        } else if (p.DeviceID == 5) {
            EXPECT_TRUE(p.Enable);
            EXPECT_EQ("back, changed", p.Remarks);
        }
    }
    EXPECT_EQ(0, m_store.DelATNDPoint(6, 1));
    // Removes both channels of device 5, while the call before it removes a single channel of
    // device 6.
    EXPECT_EQ(0, m_store.DelATNDPointsOfDevice(5));
    v.clear();
    ASSERT_EQ(0, m_store.GetATNDPoints(v));
    EXPECT_TRUE(v.empty());
}

TEST_F(AttendanceStore, SchedulingsOfDepartmentsAndPersons) {
    ASSERT_EQ(1, m_store.AddATNDClass(Class("a", ATND_CLASS_WEEK, {1})));
    ASSERT_EQ(2, m_store.AddATNDClass(Class("b", ATND_CLASS_WEEK, {1})));
    // Department: one per department, and only of a class that exists.
    EXPECT_EQ(0, m_store.AddATNDDepartmentScheduling({10, 1}));
    // DepartmentID is the primary key, so a second add for department 10 is refused even with
    // another class. Replacing is left to the set below.
    EXPECT_EQ(-1, m_store.AddATNDDepartmentScheduling({10, 2}));
    EXPECT_EQ(-1, m_store.AddATNDDepartmentScheduling({11, 99}));
    EXPECT_EQ(0, m_store.SetATNDDepartmentScheduling({10, 2}));
    // A refused set must also leave the old row alone: the read that follows still finds class 2
    // for department 10.
    EXPECT_EQ(-1, m_store.SetATNDDepartmentScheduling({10, 99}));
    std::vector<ATNDDepartmentSchedulingRecord> dept;
    ASSERT_EQ(0, m_store.GetATNDDepartmentScheduling(dept));
    ASSERT_EQ(1u, dept.size());
    EXPECT_EQ(2, dept[0].ClassID);
    EXPECT_EQ(0, m_store.DelATNDDepartmentScheduling(10));
    dept.clear();
    ASSERT_EQ(0, m_store.GetATNDDepartmentScheduling(dept));
    EXPECT_TRUE(dept.empty());

    // Normal: a change sets every row of the person.
    ASSERT_EQ(0, m_store.AddATNDNormalScheduling({20, 1, 0, 100}));
    ASSERT_EQ(0, m_store.AddATNDNormalScheduling({20, 2, 200, 300}));
    ASSERT_EQ(0, m_store.AddATNDNormalScheduling({21, 1, 0, 100}));
    EXPECT_EQ(-1, m_store.AddATNDNormalScheduling({22, 99, 0, 100}));
    // Both rows of person 20 end up with the same class and times. The table has no primary key,
    // so the two equal rows can stand side by side.
    EXPECT_EQ(0, m_store.ModifyATNDNormalScheduling({20, 2, 500, 600}));
    std::vector<ATNDNormalSchedulingRecord> normal;
    ASSERT_EQ(0, m_store.GetATNDNormalScheduling(20, normal));
    ASSERT_EQ(2u, normal.size());
    for (const ATNDNormalSchedulingRecord& n : normal) {
        EXPECT_EQ(20, n.PersonID);
        EXPECT_EQ(2, n.ClassID);
        EXPECT_EQ(500, n.BeginTime);
        EXPECT_EQ(600, n.EndTime);
    }
    EXPECT_EQ(0, m_store.DelATNDNormalScheduling(20));
    normal.clear();
    ASSERT_EQ(0, m_store.GetATNDNormalScheduling(20, normal));
    EXPECT_TRUE(normal.empty());
    // The list is still empty at this point, so the count of 1 below is the row of person 21
    // alone, untouched by the change and the delete for person 20.
    ASSERT_EQ(0, m_store.GetATNDNormalScheduling(21, normal));
    EXPECT_EQ(1u, normal.size());
}

TEST_F(AttendanceStore, TemporarySchedulingsKeepFourPeriodsAndMarkTheMissingOnes) {
    // Follows one list through the store: given is what goes in, columns is what the four table
    // columns must hold, and read is what comes back once the -1 entries are left out.
    struct Case {
        const char* pszName;
        std::vector<int64_t> given;
        std::vector<int64_t> columns;
        std::vector<int64_t> read;
    };
    // With five ids the last is cut off. With a gap, -1 and 6 are stored in place but read back as
    // just 6, so the reader does not learn which column an id came from.
    const std::vector<Case> cases = {
        {"five", {1, 2, 3, 4, 5}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"two", {7, 8}, {7, 8, -1, -1}, {7, 8}},
        {"none", {}, {-1, -1, -1, -1}, {}},
        {"gap", {-1, 6}, {-1, 6, -1, -1}, {6}},
    };
    Raw raw(m_strPath);
    // Gives the cases the dates 1000, 2000, 3000 and 4000, so that each read with equal range ends
    // finds exactly one row. The checks after the loop rely on these dates.
    int64_t i64Date = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(0, m_store.AddATNDTemporaryScheduling({30, i64Date, c.given}));
        auto s = raw.Db().Prepare(
            "SELECT PeriodID_1, PeriodID_2, PeriodID_3, PeriodID_4 FROM ATNDTemporaryScheduling "
            "WHERE PersonID = ? AND DateTime = ?");
        ASSERT_TRUE(s);
        s->BindInt64(1, 30);
        s->BindInt64(2, i64Date);
        ASSERT_EQ(1, s->Step());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.columns[static_cast<size_t>(i)], s->ColumnInt64(i));
        std::vector<ATNDTemporarySchedulingRecord> v;
        ASSERT_EQ(0, m_store.GetATNDTemporaryScheduling(30, i64Date, i64Date, v));
        ASSERT_EQ(1u, v.size());
        EXPECT_EQ(c.read, v[0].PeriodIDs);
        i64Date += 1000;
    }
    EXPECT_TRUE(m_store.IsATNDPeriodUsed(3));  // named only in PeriodID_3
    EXPECT_TRUE(m_store.IsATNDPeriodUsed(6));
    // Id 5 was the fifth of the first case and was never stored, so nothing names it.
    EXPECT_FALSE(m_store.IsATNDPeriodUsed(5));

    // Shares the date 2000 with a row of person 30, to show that the change below goes by person
    // and date together: this row must still read as 9 afterwards.
    ASSERT_EQ(0, m_store.AddATNDTemporaryScheduling({31, 2000, {9}}));
    EXPECT_EQ(0, m_store.ModifyATNDTemporaryScheduling({30, 2000, {10, 11, 12}}));
    std::vector<ATNDTemporarySchedulingRecord> v;
    // Both ends of the range are included.
    ASSERT_EQ(0, m_store.GetATNDTemporaryScheduling(30, 2000, 3000, v));
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ((std::vector<int64_t>{10, 11, 12}), v[0].PeriodIDs);
    EXPECT_EQ(3000, v[1].DateTime);
    v.clear();
    ASSERT_EQ(0, m_store.GetATNDTemporaryScheduling(31, 0, 9999, v));
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ((std::vector<int64_t>{9}), v[0].PeriodIDs);

    EXPECT_EQ(0, m_store.DelATNDTemporaryScheduling(30, 2000));
    // Person 30 had four rows, one for each case, and only the one at 2000 is gone.
    EXPECT_EQ(3, raw.Int("SELECT count(*) FROM ATNDTemporaryScheduling WHERE PersonID = 30"));
    EXPECT_EQ(0, m_store.DelATNDTemporarySchedulingOfPerson(30));
    EXPECT_EQ(0, raw.Int("SELECT count(*) FROM ATNDTemporaryScheduling WHERE PersonID = 30"));
    EXPECT_EQ(1, raw.Int("SELECT count(*) FROM ATNDTemporaryScheduling"));
}

// PersonID and DateTime form the primary key. The second sign of person 1 at 100 is left out
// without an error, the rest of the list is still stored, and the add answers 0.
TEST_F(AttendanceStore, AttendanceDataKeepsTheFirstOfTwoSignsAtOneTime) {
    std::vector<ATNDDataRecord> list = {
        {1, 1, 100, "first"}, {1, 2, 100, "second"}, {1, 1, 200, ""},
        {2, 2, 100, "other"}, {2, 2, 300, "late"},
    };
    EXPECT_EQ(0, m_store.AddATNDData(list));
    EXPECT_EQ(0, m_store.AddATNDData({}));
    std::vector<ATNDDataRecord> v;
    ASSERT_EQ(0, m_store.GetATNDData(100, 200, v));
    // The range takes in both ends: person 1 at 100 and 200 and person 2 at 100 make three, while
    // the sign at 300 lies outside.
    ASSERT_EQ(3u, v.size());
    for (const ATNDDataRecord& r : v) {
        if (r.PersonID == 1 && r.DateTime == 100) {
            EXPECT_EQ(1, r.SignPersonID);
            EXPECT_EQ("first", r.Remarks);
        }
    }
    v.clear();
    ASSERT_EQ(0, m_store.GetATNDDataOfPerson(2, 0, 1000, v));
    ASSERT_EQ(2u, v.size());
    v.clear();
    // Person 2 has signs at 100 and 300 only, so 101 to 299 falls between them.
    ASSERT_EQ(0, m_store.GetATNDDataOfPerson(2, 101, 299, v));
    EXPECT_TRUE(v.empty());
}

TEST_F(AttendanceStore, AWriteThatCannotFinishStoresNothingAndSaysSo) {
    ASSERT_EQ(0, m_store.AddATNDData({{1, 1, 100, "kept"}}));
    ASSERT_EQ(1, m_store.AddATNDPeriod(Period("kept", {Section(1)})));
    Raw raw(m_strPath);
    Logs logs;
    // Another connection reading: the inserts go through, the COMMIT cannot.
    ASSERT_EQ(0, raw.Exec("BEGIN"));
    // A plain BEGIN takes no lock in SQLite. This read takes the shared lock, and the open
    // transaction keeps it until its COMMIT, so the query is part of the setup and not just a
    // check.
    ASSERT_EQ(1, raw.Int("SELECT count(*) FROM ATNDData"));
    EXPECT_EQ(-1, m_store.AddATNDData({{2, 2, 100, "a"}, {2, 2, 200, "b"}}));
    EXPECT_EQ(-1, m_store.AddATNDPeriod(Period("lost", {Section(1), Section(2)})));
    ATNDPeriodRecord p = Period("changed", {Section(5)});
    p.ID = 1;
    EXPECT_EQ(-1, m_store.ModifyATNDPeriod(p));
    // SQLite does not nest transactions, so the reading one has to end before BEGIN EXCLUSIVE can
    // run on the same connection.
    ASSERT_EQ(0, raw.Exec("COMMIT"));
    // Another connection writing: the first insert cannot run.
    ASSERT_EQ(0, raw.Exec("BEGIN EXCLUSIVE"));
    EXPECT_EQ(-1, m_store.AddATNDData({{3, 3, 100, "a"}, {3, 3, 200, "b"}}));
    EXPECT_EQ(-1, m_store.AddATNDHoliday(Holiday("h", 1, 2)));
    ASSERT_EQ(0, raw.Exec("COMMIT"));

    std::vector<ATNDDataRecord> v;
    ASSERT_EQ(0, m_store.GetATNDData(0, 1000, v));
    // One row in all: nothing of persons 2 and 3 may show, neither from the lists that failed at
    // the commit nor from the one that failed at its first insert.
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ("kept", v[0].Remarks);
    std::vector<ATNDPeriodRecord> periods = Periods(m_store);
    ASSERT_EQ(1u, periods.size());
    EXPECT_EQ("kept", periods[0].Name);
    EXPECT_EQ(1u, periods[0].Sections.size());
    EXPECT_EQ(1, periods[0].Sections[0].BeginTime);
    EXPECT_FALSE(logs.Lines().empty());
    // The store works on once the other connection is gone.
    EXPECT_EQ(0, m_store.AddATNDData({{2, 2, 100, "a"}}));
    // The next id is 2, so the lost period left no row behind that would push it to 3.
    EXPECT_EQ(2, m_store.AddATNDPeriod(Period("later")));
}

TEST_F(AttendanceStore, TextsOfAnyShapeAreStoredAndReadBackUnchanged) {
    // Each text breaks a different shortcut: quotes and SQL break joined statements, percent signs
    // break format strings, 5000 quotes outgrow a fixed buffer, and the last breaks code that
    // stops at a zero byte. Its length of 10 is given because the constructor would otherwise stop
    // at that byte too.
    const std::vector<std::string> texts = {
        "it's",
        "'); DROP TABLE ATNDPeriod; --",
        "",
        "100%s %lld \\ \"quoted\"",
        "line\nbreak\ttab",
        "\xe4\xb8\xad\xe6\x96\x87",
        std::string(5000, '\''),
        std::string("nul\0inside", 10),
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        SCOPED_TRACE(i);
        int64_t i64Period = m_store.AddATNDPeriod(Period(t, {Section(1)}));
        int64_t i64Class = m_store.AddATNDClass(Class(t, ATND_CLASS_CYCLE, {i64Period}));
        int64_t i64Holiday = m_store.AddATNDHoliday(Holiday(t, 1, 2));
        ASSERT_GT(i64Period, 0);
        ASSERT_GT(i64Class, 0);
        ASSERT_GT(i64Holiday, 0);
        // The index serves as device id here and as person id in the next line, so each text gets
        // its own row in both tables.
        ASSERT_EQ(0, m_store.SetATNDPoint({static_cast<int64_t>(i), 1, true, t}));
        ASSERT_EQ(0, m_store.AddATNDData({{static_cast<int64_t>(i), 0, 1, t}}));

        std::vector<ATNDPeriodRecord> periods = Periods(m_store);
        ASSERT_EQ(i + 1, periods.size());
        EXPECT_EQ(t, periods.back().Name);
        std::vector<ATNDClassRecord> classes = Classes(m_store);
        EXPECT_EQ(t, classes.back().Name);
        std::vector<ATNDHolidayRecord> holidays;
        ASSERT_EQ(0, m_store.GetATNDHolidays(holidays));
        bool bFound = false;
        // All holidays begin at 1, so the order by begin time does not tell where the newest one
        // stands; it is looked up by its id.
        for (const ATNDHolidayRecord& h : holidays) bFound = bFound || (h.ID == i64Holiday && h.Name == t);
        EXPECT_TRUE(bFound);
        std::vector<ATNDPointRecord> points;
        ASSERT_EQ(0, m_store.GetATNDPoints(points));
        EXPECT_EQ(t, points.back().Remarks);
        std::vector<ATNDDataRecord> data;
        ASSERT_EQ(0, m_store.GetATNDDataOfPerson(static_cast<int64_t>(i), 0, 10, data));
        ASSERT_EQ(1u, data.size());
        EXPECT_EQ(t, data[0].Remarks);
    }
    Raw raw(m_strPath);
    // Still ten tables after all texts, so the one holding a DROP TABLE was stored as text and not
    // run.
    EXPECT_EQ(10, raw.Int("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
}

TEST_F(AttendanceStore, AReopenedFileKeepsEverything) {
    ASSERT_EQ(1, m_store.AddATNDPeriod(Period("p", {Section(1), Section(2)})));
    ASSERT_EQ(1, m_store.AddATNDClass(Class("c", ATND_CLASS_WEEK, {1, 1, 1, 1, 1, 0, 0})));
    ASSERT_EQ(0, m_store.AddATNDNormalScheduling({5, 1, 0, 10}));
    // A second store on the same file while m_store is still open, so what it reads must come from
    // the file and not from the memory of the first.
    AccessControlDBManager again(m_strPath);
    std::vector<ATNDPeriodRecord> periods = Periods(again);
    ASSERT_EQ(1u, periods.size());
    EXPECT_EQ(2u, periods[0].Sections.size());
    EXPECT_EQ(2, again.AddATNDPeriod(Period("q")));
    // The reopened connection enforces the cascades too.
    EXPECT_EQ(0, again.DelATNDClass(1));
    std::vector<ATNDNormalSchedulingRecord> normal;
    ASSERT_EQ(0, again.GetATNDNormalScheduling(5, normal));
    EXPECT_TRUE(normal.empty());
}

TEST(AttendanceStoreUnopened, EveryOperationFails) {
    kelvotest::TempDir dir;
    // Made before the store, so it catches lines from the failing open, and destroyed after it.
    Logs logs;
    // SQLite creates a missing file but not a missing folder, so this open has to fail.
    AccessControlDBManager store(dir.File("missing-folder/AccessControl.db"));
    EXPECT_FALSE(store.IsOpen());
    std::vector<ATNDPointRecord> points;
    std::vector<ATNDPeriodRecord> periods;
    std::vector<ATNDClassRecord> classes;
    std::vector<ATNDHolidayRecord> holidays;
    std::vector<ATNDDepartmentSchedulingRecord> dept;
    std::vector<ATNDNormalSchedulingRecord> normal;
    std::vector<ATNDTemporarySchedulingRecord> temporary;
    std::vector<ATNDDataRecord> data;
    EXPECT_EQ(-1, store.GetATNDPoints(points));
    EXPECT_EQ(-1, store.SetATNDPoint({1, 1, true, ""}));
    EXPECT_EQ(-1, store.GetATNDPeriods(periods));
    EXPECT_EQ(-1, store.AddATNDPeriod(Period("p")));
    EXPECT_EQ(-1, store.ModifyATNDPeriod(Period("p")));
    // The questions that answer with a bool have no error value: on an unopened store they say
    // false, the same as for an id that nothing uses.
    EXPECT_FALSE(store.IsATNDPeriodUsed(1));
    EXPECT_EQ(-1, store.GetATNDClasses(classes));
    EXPECT_EQ(-1, store.AddATNDClass(Class("c", 0, {1})));
    EXPECT_FALSE(store.IsATNDClassUsed(1));
    EXPECT_EQ(-1, store.GetATNDHolidays(holidays));
    EXPECT_EQ(-1, store.AddATNDHoliday(Holiday("h", 1, 2)));
    EXPECT_EQ(-1, store.GetATNDDepartmentScheduling(dept));
    EXPECT_EQ(-1, store.GetATNDNormalScheduling(1, normal));
    EXPECT_EQ(-1, store.AddATNDNormalScheduling({1, 1, 0, 1}));
    EXPECT_EQ(-1, store.GetATNDTemporaryScheduling(1, 0, 1, temporary));
    EXPECT_EQ(-1, store.DelATNDPeriod(1));
    EXPECT_EQ(-1, store.GetATNDData(0, 1, data));
    EXPECT_EQ(-1, store.AddATNDData({{1, 1, 1, ""}}));
    EXPECT_FALSE(logs.Lines().empty());
}

}  // namespace

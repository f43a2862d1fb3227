/*
 * Runs the intercom store against a real SQLite file and checks both its answers and the rows it
 * leaves behind. Most tests use a fixture that opens a store on a file of its own; they change it
 * through the store's calls, then read it through a second connection, FileView, so what they see
 * has reached the file. Comparing text dumps taken before and after a call shows that a refused or
 * failed change left nothing. Two parameterised suites walk the tables kIdKinds and kRollbackCases
 * by index, to hold several operations to one rule. ErrorLines listens to the log where the report
 * of a failure matters too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "SqliteIndexes.h"
#include "TempDir.h"
#include "VideoTalkDBManager.h"
#include "VideoTalkDBTestSupport.h"
#include "ozl/ozl.h"

using namespace KelvoLogic;
using vttest::FileView;

namespace {

// Gives a test an open store on a file in its own TempDir, so ids start at 1 and tests can expect
// exact numbers. The helpers return what the store returned, a new id or -1, and leave the
// checking to the test.
class VideoTalkDB : public ::testing::Test {
protected:
    // Opens the store without checking the result; tests that depend on a good open assert
    // IsOpen() themselves.
    void SetUp() override { m_store.reset(new VideoTalkDBManager(Path())); }
    std::string Path() const { return m_dir.File("VideoTalk.db"); }
    // Closes the old store before the new one is built. A single reset(new ...) would construct
    // the second store while the first still had the file open, and the test would not show what a
    // fresh start finds.
    void Reopen() {
        m_store.reset();
        m_store.reset(new VideoTalkDBManager(Path()));
    }
    // Passes the parent on unchecked: 0 makes a top department, and a parent that does not exist
    // is accepted as well, which several tests rely on. The returned id depends on the parent,
    // because the store counts parents named by rows when it picks the next number.
    int64_t AddDepartment(int64_t i64Parent, const std::string& strName,
                          std::vector<int64_t> vecDevices = {}) {
        VTDepartmentRecord department;
        department.ParentID = i64Parent;
        department.Name = strName;
        department.DeviceIDs = std::move(vecDevices);
        return m_store->AddDepartment(department);
    }
    // The devices need no rows of their own; the group just names their ids. A device id of 0 may
    // be passed, but it does not come back when the group is read.
    int64_t AddGroup(const std::string& strName, std::vector<int64_t> vecDevices = {}) {
        VTRightGroupRecord group;
        group.Name = strName;
        group.DeviceIDs = std::move(vecDevices);
        return m_store->AddRightGroup(group);
    }

    // Declared before m_store on purpose: members are destroyed in reverse order, so the store
    // closes its file before the directory object goes.
    kelvotest::TempDir m_dir;
    std::unique_ptr<VideoTalkDBManager> m_store;
};

// Captures the level-6 lines logged while it lives.
class ErrorLines {
public:
    // The sink holds a pointer to this object, so the object has to stay where it is and outlive
    // the logging; the mutex member already rules out copying. The lock covers lines logged from
    // another thread while the test reads.
    ErrorLines() {
        ozl::DPrintLog::instance()->SetSink([this](const ozl::DLogLine& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (line.iLevel == 6) m_vecLines.push_back(line.strText);
        });
    }
    // Puts back an empty sink rather than the one that was set before, so two of these must not
    // overlap: the end of the inner one would also silence the outer.
    ~ErrorLines() { ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink()); }
    // Returns a copy made under the lock. References into the result of one call therefore do not
    // follow lines logged later; call it again to see them.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecLines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_vecLines;
};

// SQLite reports some declared types in capitals.
std::string Upper(std::string str) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char above 127 may be.
    for (char& c : str) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return str;
}

struct Column {
    std::string strName, strType;
    int iNotNull, iPk;
};

// Pins the layout of a new file: tables, column order, declared types, NOT NULL, primary keys,
// foreign keys and unique columns. A change to the schema has to be made here as well, and
// existing files need thought, since they keep the layout they were created with.
TEST_F(VideoTalkDB, FreshFileGetsTheThirteenTablesWithTheirKeys) {
    const std::map<std::string, std::vector<Column>> expected = {
        {"Supervisor",
         {{"Number", "varchar(32)", 0, 0},
          {"DeviceID", "sqlite_int64", 0, 0},
          {"Domain", "varchar(32)", 1, 0},
          {"Priority", "int", 0, 0},
          {"Master", "int", 0, 0}}},
        {"Room",
         {{"Number", "varchar(32)", 1, 1},
          {"DeviceID", "sqlite_int64", 1, 0},
          {"Type", "int", 1, 0},
          {"Building", "int", 1, 0},
          {"Unit", "int", 1, 0},
          {"Room", "int", 1, 0},
          {"Extension", "int", 1, 0}}},
        {"Contacts",
         {{"Number", "varchar(32)", 1, 0},
          {"Username", "varchar(32)", 0, 0},
          {"ContactWay", "varchar(32)", 0, 0}}},
        {"RightGroup", {{"ID", "sqlite_int64", 1, 1}, {"Name", "varchar(32)", 0, 0}}},
        {"RightGroupRelateDevice", {{"GroupID", "sqlite_int64", 1, 0}, {"DeviceID", "sqlite_int64", 1, 0}}},
        {"Department",
         {{"ID", "sqlite_int64", 1, 1}, {"ParentID", "sqlite_int64", 1, 0}, {"Name", "varchar(32)", 0, 0}}},
        {"DepartmentRelateDevice",
         {{"DepartmentID", "sqlite_int64", 1, 0}, {"DeviceID", "sqlite_int64", 1, 0}}},
        {"Person",
         {{"ID", "sqlite_int64", 1, 1},
          {"Name", "varchar(32)", 0, 0},
          {"DepartmentID", "sqlite_int64", 1, 0},
          {"Room", "varchar(8)", 1, 0},
          {"CardNumber", "varchar(16)", 0, 0},
          {"Type", "int", 0, 0},
          {"Status", "int", 0, 0}}},
        {"PersonRelateRightGroup", {{"PersonID", "sqlite_int64", 1, 0}, {"GroupID", "sqlite_int64", 1, 0}}},
        {"PersonRelateDevice",
         {{"PersonID", "sqlite_int64", 1, 1}, {"DeviceID", "sqlite_int64", 1, 2}, {"RecordID", "int", 1, 0}}},
        {"AbnormalRight",
         {{"PersonID", "sqlite_int64", 1, 1},
          {"DeviceID", "sqlite_int64", 1, 2},
          {"Operation", "int", 1, 0}}},
        {"AbnormalPerson", {{"PersonID", "sqlite_int64", 1, 0}, {"Operation", "int", 1, 0}}},
        {"VtoAlarm",
         {{"DeviceID", "sqlite_int64", 1, 0},
          {"AlarmTime", "sqlite_int64", 1, 0},
          {"AlarmType", "int", 1, 0}}},
    };
    ASSERT_TRUE(m_store->IsOpen());
    FileView view(Path());
    // Counts all rows of type table, so an extra one fails the test too. SQLite's own
    // sqlite_sequence would be counted here, which means that no table may use AUTOINCREMENT.
    EXPECT_EQ(13, view.Scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
    for (const auto& table : expected) {
        auto stmt = view.Db().Prepare(("PRAGMA table_info(" + table.first + ")").c_str());
        ASSERT_TRUE(stmt);
        std::vector<Column> actual;
        while (stmt->Step() == 1) {
            actual.push_back(
                {stmt->ColumnText(1), stmt->ColumnText(2), stmt->ColumnInt(3), stmt->ColumnInt(5)});
        }
        // Has to stop the test on a mismatch, since the loop below indexes the expected columns
        // with the actual count.
        ASSERT_EQ(table.second.size(), actual.size()) << table.first;
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(table.second[i].strName, actual[i].strName) << table.first;
            EXPECT_EQ(Upper(table.second[i].strType), Upper(actual[i].strType))
                << table.first << "." << actual[i].strName;
            EXPECT_EQ(table.second[i].iNotNull, actual[i].iNotNull)
                << table.first << "." << actual[i].strName;
            EXPECT_EQ(table.second[i].iPk, actual[i].iPk) << table.first << "." << actual[i].strName;
        }
    }
    // (table, column, referenced table): every foreign key cascades on update and delete.
    const std::vector<std::tuple<std::string, std::string, std::string>> keys = {
        {"RightGroupRelateDevice", "GroupID", "RightGroup"},
        {"DepartmentRelateDevice", "DepartmentID", "Department"},
        {"Person", "DepartmentID", "Department"},
        {"PersonRelateRightGroup", "PersonID", "Person"}};
    // Goes through the tables rather than through the list of keys, so a foreign key on a table
    // outside the list is found as well. PersonRelateRightGroup has a key for PersonID only: its
    // GroupID may name a group that was deleted or never existed, and other tests here build on
    // that.
    for (const char* pszTable : vttest::kTables) {
        auto stmt = view.Db().Prepare(("PRAGMA foreign_key_list(" + std::string(pszTable) + ")").c_str());
        ASSERT_TRUE(stmt);
        int iKeys = 0;
        while (stmt->Step() == 1) {
            ++iKeys;
            bool bKnown = false;
            for (const auto& key : keys) {
                if (std::get<0>(key) == pszTable) {
                    bKnown = true;
                    // In foreign_key_list, column 2 is the referenced table, 3 the own column, 4
                    // the referenced column, 5 the action on update and 6 the action on delete.
                    EXPECT_EQ(std::get<2>(key), stmt->ColumnText(2)) << pszTable;
                    EXPECT_EQ(std::get<1>(key), stmt->ColumnText(3)) << pszTable;
                    EXPECT_EQ("ID", stmt->ColumnText(4)) << pszTable;
                    EXPECT_EQ("CASCADE", stmt->ColumnText(5)) << pszTable;
                    EXPECT_EQ("CASCADE", stmt->ColumnText(6)) << pszTable;
                }
            }
            EXPECT_TRUE(bKnown) << pszTable << " has a foreign key it should not have";
        }
        // A listed table must have exactly one foreign key and the others none. Without this
        // count, a key that is missing altogether would pass, because the loop above would then
        // check no row.
        bool bExpected = false;
        for (const auto& key : keys) bExpected = bExpected || std::get<0>(key) == pszTable;
        EXPECT_EQ(bExpected ? 1 : 0, iKeys) << pszTable;
    }
    // The unique columns that are not primary keys.
    for (const auto& unique :
         std::vector<std::pair<std::string, std::string>>{{"Supervisor", "Domain"},
                                                          {"Contacts", "Number"},
                                                          {"Person", "CardNumber"},
                                                          {"AbnormalPerson", "PersonID"}}) {
        // Origin 'u' marks an index that SQLite made for a UNIQUE constraint, as opposed to 'c'
        // for CREATE INDEX and 'pk' for a primary key. So the column has to be declared unique in
        // the table itself; a unique index added afterwards would not count. The brackets are
        // there because unique is an SQL keyword.
        EXPECT_EQ(
            1, view.Scalar("SELECT count(*) FROM pragma_index_list('" + unique.first +
                           "') AS L, pragma_index_info(L.name) AS I WHERE L.[unique] = 1 AND L.origin = 'u' "
                           "AND I.name = '" +
                           unique.second + "'"))
            << unique.first << "." << unique.second;
    }
}

// Opening a file that already has its tables must alter neither schema nor rows. It must also
// switch the foreign keys on again: SQLite keeps that setting per connection, not in the file, and
// by default it is off, in which case deletes would leave their dependent rows behind.
TEST_F(VideoTalkDB, ReopeningAnExistingFileChangesNothingAndKeepsForeignKeysOn) {
    int64_t idParent = AddDepartment(0, "Top");
    int64_t idChild = AddDepartment(idParent, "Child");
    int64_t idGroup = AddGroup("Door A", {7});
    ASSERT_EQ(1, m_store->AddPerson(vttest::Person("Ann", idParent, "C1", {idGroup})));
    ASSERT_EQ(2, m_store->AddPerson(vttest::Person("Bob", idChild, "C2", {idGroup})));
    std::string strSchema;
    std::string strBefore;
    {
        // The view lives in a block of its own so that it is gone before the store is closed and
        // opened again.
        FileView view(Path());
        strSchema = view.Text("SELECT group_concat(sql, ';') FROM sqlite_master");
        strBefore = view.Dump();
    }
    Reopen();
    ASSERT_TRUE(m_store->IsOpen());
    {
        FileView view(Path());
        EXPECT_EQ(strSchema, view.Text("SELECT group_concat(sql, ';') FROM sqlite_master"));
        EXPECT_EQ(strBefore, view.Dump());
    }
    // The cascades of the reopened connection: the department's person and its group link go, the child
    // department and its person stay.
    ASSERT_EQ(0, m_store->DelDepartment(idParent));
    // Ann was in the deleted department and goes with it. Bob is in the child department, which
    // has no foreign key to its parent and so outlives it.
    std::vector<VTPersonRecord> persons;
    ASSERT_EQ(0, m_store->GetPersons(-1, persons));
    ASSERT_EQ(1u, persons.size());
    EXPECT_EQ("Bob", persons[0].Name);
    std::vector<VTDepartmentRecord> departments;
    ASSERT_EQ(0, m_store->GetDepartments(-1, departments));
    ASSERT_EQ(1u, departments.size());
    EXPECT_EQ(idChild, departments[0].ID);
    FileView view(Path());
    // Of the two links to the group, Ann's went in a second cascade, from department to person to
    // link; the one left is Bob's.
    EXPECT_EQ(1, view.Scalar("SELECT count(*) FROM PersonRelateRightGroup"));
}

TEST_F(VideoTalkDB, DefaultPathIsTheSettingsDirectory) {
    // The contact is written through DefaultPath() and read back through cwd, so a count of 1
    // proves that both name the same file. cwd has to exist before the store is opened.
    kelvotest::TempDir cwd(true);
    VideoTalkDBManager store(VideoTalkDBManager::DefaultPath());
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(0, store.SetContact("1", "a", "b"));
    FileView view(cwd.File("VideoTalk.db"));
    EXPECT_EQ(1, view.Scalar("SELECT count(*) FROM Contacts"));
}

// The three kinds of id the store hands out: add, delete, and the two sides of each kind.
struct IdKind {
    // Names the kind in the test's name and, for Person, selects the extra preparation. fnAdd
    // returns the new id and fnDel returns 0 on success, as the store's own calls do.
    const char* pszName;
    std::function<int64_t(VideoTalkDB&, VideoTalkDBManager&)> fnAdd;
    std::function<int(VideoTalkDBManager&, int64_t)> fnDel;
};

// The parameter is an index into kIdKinds, not an id.
class VideoTalkDBIds : public VideoTalkDB, public ::testing::WithParamInterface<int> {};

// Expects department 1 to exist. The counter is static so that each call gets a card number of its
// own; the column is unique, and a repeated number would be refused with -1 instead of giving an
// id. The fixture argument only makes the function fit fnAdd.
int64_t AddSomePerson(VideoTalkDB&, VideoTalkDBManager& store) {
    static int iCard = 0;
    return store.AddPerson(vttest::Person("P", 1, "card" + std::to_string(++iCard)));
}

// The suite below runs over the indexes 0 to 2, so an entry added here is not tested until that
// range grows too.
const IdKind kIdKinds[] = {
    {"RightGroup",
     [](VideoTalkDB&, VideoTalkDBManager& s) {
         VTRightGroupRecord g;
         g.Name = "g";
         return s.AddRightGroup(g);
     },
     [](VideoTalkDBManager& s, int64_t id) { return s.DelRightGroup(id); }},
    {"Department",
     [](VideoTalkDB&, VideoTalkDBManager& s) {
         VTDepartmentRecord d;
         d.Name = "d";
         return s.AddDepartment(d);
     },
     [](VideoTalkDBManager& s, int64_t id) { return s.DelDepartment(id); }},
    {"Person", AddSomePerson, [](VideoTalkDBManager& s, int64_t id) { return s.DelPerson(id); }},
};

// The next id is the largest one in use plus one, and gaps are not filled. With 1, 2 and 3
// present, deleting 3 leaves 2 as the largest, so 3 is given again; deleting 2 then leaves 3 as
// the largest, so the next is 4 and not 2.
TEST_P(VideoTalkDBIds, NewIdsAreOneMoreThanTheLargestAndTheLargestIsReused) {
    const IdKind& kind = kIdKinds[GetParam()];
    // Only for persons: in the Department case this row would take id 1 and the first expectation
    // below would fail.
    if (std::string(kind.pszName) == "Person") {
        VTDepartmentRecord d;
        ASSERT_EQ(1, m_store->AddDepartment(d));  // persons need a department
    }
    EXPECT_EQ(1, kind.fnAdd(*this, *m_store));
    EXPECT_EQ(2, kind.fnAdd(*this, *m_store));
    EXPECT_EQ(3, kind.fnAdd(*this, *m_store));
    EXPECT_EQ(0, kind.fnDel(*m_store, 3));
    EXPECT_EQ(3, kind.fnAdd(*this, *m_store));
    EXPECT_EQ(0, kind.fnDel(*m_store, 2));
    EXPECT_EQ(4, kind.fnAdd(*this, *m_store));
    // Deleting an id that has no row is done already: 0, and nothing changes.
    std::string strBefore = FileView(Path()).Dump();
    EXPECT_EQ(0, kind.fnDel(*m_store, 2));
    EXPECT_EQ(0, kind.fnDel(*m_store, 99));
    EXPECT_EQ(strBefore, FileView(Path()).Dump());
}

// Range excludes its end, so the indexes are 0, 1 and 2. The names become part of the test names,
// so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Kinds, VideoTalkDBIds, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return kIdKinds[info.param].pszName;
                         });

// The largest id is looked for not just in the table itself but also in the tables that go on
// naming its ids after a delete. For persons those are the device records and both kinds of
// abnormal marks, for groups the persons' links, for departments the parent column.
TEST_F(VideoTalkDB, NewIdsSkipNumbersThatKeptRowsStillName) {
    int64_t idTop = AddDepartment(0, "Top");
    ASSERT_EQ(1, idTop);
    // Person 1 is deleted, but its card record on device 9 and its abnormal marks stay: a new person must
    // not inherit them.
    ASSERT_EQ(1, m_store->AddPerson(vttest::Person("Gone", idTop, "A1")));
    ASSERT_EQ(0, m_store->SetPersonDeviceRecordID(1, 9, 41));
    ASSERT_EQ(0, m_store->DelPerson(1));
    EXPECT_EQ(2, m_store->AddPerson(vttest::Person("New", idTop, "A2")));
    // Table Person was empty at this point, but the record kept for person 1 pushed the new id to
    // 2. With id 1 the new person would have answered 41 here.
    EXPECT_EQ(-1, m_store->GetPersonDeviceRecordID(2, 9));
    // No person 5 exists; the mark alone raises the largest number to 5, and the next person gets
    // 6. In the same way, the mark for 8 below leads to 9.
    ASSERT_EQ(0, m_store->SetAbnormalRight(5, 9, 2));
    EXPECT_EQ(6, m_store->AddPerson(vttest::Person("After abnormal right", idTop)));
    ASSERT_EQ(0, m_store->SetAbnormalPerson(8, 1));
    EXPECT_EQ(9, m_store->AddPerson(vttest::Person("After abnormal person", idTop)));

    // A person still names deleted right group 2.
    ASSERT_EQ(1, AddGroup("g1"));
    ASSERT_EQ(2, AddGroup("g2"));
    // Person 10 keeps naming group 2 after the group is deleted. Were 2 handed out again, this
    // person would silently become a member of the new group.
    ASSERT_EQ(10, m_store->AddPerson(vttest::Person("Member", idTop, "", {2})));
    ASSERT_EQ(0, m_store->DelRightGroup(2));
    EXPECT_EQ(3, AddGroup("g3"));

    // A child still names deleted department 2 as its parent.
    ASSERT_EQ(2, AddDepartment(0, "Parent"));
    ASSERT_EQ(3, AddDepartment(2, "Child"));
    ASSERT_EQ(0, m_store->DelDepartment(3));
    ASSERT_EQ(3, AddDepartment(2, "Child again"));  // nothing names the deleted 3 any more
    // Departments 1 and 3 are left, and 3 still has parent 2. The largest number in use is 3, so
    // the next department is 4.
    ASSERT_EQ(0, m_store->DelDepartment(2));
    EXPECT_EQ(4, AddDepartment(0, "Next"));
    std::vector<VTDepartmentRecord> departments;
    ASSERT_EQ(0, m_store->GetDepartments(-1, departments));
    // The new department must not come into being with children it was never given, and the one
    // that names the missing parent 2 must not show up under another.
    for (const VTDepartmentRecord& d : departments) EXPECT_TRUE(d.ChildIDs.empty()) << d.ID;
}

// Covers both ends of the id range. Negative ids named by other rows do not pull new ids below 1,
// and when the largest possible number is taken the add returns -1, because adding one more would
// overflow.
TEST_F(VideoTalkDB, IdsAtTheEndOfTheRangeAreRefusedNotWrapped) {
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    // Relations may name any id the caller gives, the largest and negative ones too.
    ASSERT_EQ(0, m_store->SetAbnormalRight(-7, 1, 1));
    EXPECT_EQ(1, AddDepartment(-9, "Negative parent is a top department"));
    // The largest int64 is now in use as a person's id although no such person exists. That alone
    // leaves no number for a new person, even with the table Person empty.
    ASSERT_EQ(0, m_store->SetPersonDeviceRecordID(kMax, 1, 1));
    std::string strBefore = FileView(Path()).Dump();
    EXPECT_EQ(-1, m_store->AddPerson(vttest::Person("No id left", 1)));
    EXPECT_EQ(strBefore, FileView(Path()).Dump());
    // A new department never takes the number of its own parent.
    EXPECT_EQ(2, AddDepartment(1, "Child of 1"));
    // The parent named by the new row counts before the row is written: parent kMax - 1 gives
    // kMax. If only stored rows counted, the result would be 3, and in other cases a department
    // could become its own parent.
    EXPECT_EQ(kMax, AddDepartment(kMax - 1, "Parent near the end"));
    strBefore = FileView(Path()).Dump();
    // kMax is now a real department, so nothing is left for this kind. The group added below still
    // gets 1, since each kind has its own numbering.
    EXPECT_EQ(-1, AddDepartment(0, "Beyond"));
    EXPECT_EQ(strBefore, FileView(Path()).Dump());
    EXPECT_EQ(1, AddGroup("Groups are not affected"));
    std::vector<VTDepartmentRecord> departments;
    ASSERT_EQ(0, m_store->GetDepartments(-1, departments));
    // Departments 1, 2 and kMax; the refused one left no row.
    EXPECT_EQ(3u, departments.size());
}

// Higher priority comes first, and equal priorities are ordered by rising device id. Devices 4 and
// 9 share priority 5 and so come before device 7 with priority 2; the row without a device is left
// out.
TEST_F(VideoTalkDB, SupervisorsComeByPriorityThenDeviceAndUnboundOnesNever) {
    // (domain, device, priority): bound through SetSupervisorDevice, priority set through the numbers.
    ASSERT_EQ(0, m_store->SetSupervisorNumber("10.0.0.9", "N9", false));
    ASSERT_EQ(0, m_store->SetSupervisorNumber("10.0.0.4", "N4", false));
    ASSERT_EQ(0, m_store->SetSupervisorNumber("10.0.0.7", "N7", false));
    ASSERT_EQ(0, m_store->SetSupervisorNumber("10.0.0.1", "Nfree", false));
    ASSERT_EQ(0, m_store->SetSupervisorDevice("10.0.0.9", 9));
    ASSERT_EQ(0, m_store->SetSupervisorDevice("10.0.0.4", 4));
    ASSERT_EQ(0, m_store->SetSupervisorDevice("10.0.0.7", 7));
    // The priorities are written through the second connection because the store's own call cannot
    // give two supervisors the same one, and the tie is what the test needs.
    FileView view(Path());
    ASSERT_EQ(0, view.Db().Execute("UPDATE Supervisor SET Priority = 5 WHERE DeviceID IN (9, 4);"
                                   "UPDATE Supervisor SET Priority = 2 WHERE DeviceID = 7"));
    std::vector<VTSupervisorRecord> out(1);
    ASSERT_EQ(0, m_store->GetSupervisors(out));
    ASSERT_EQ(4u, out.size());  // appended to what the caller had
    EXPECT_EQ(4, out[1].DeviceID);
    EXPECT_EQ(9, out[2].DeviceID);
    EXPECT_EQ(7, out[3].DeviceID);
    EXPECT_EQ("N4", out[1].Number);
    EXPECT_EQ("10.0.0.4", out[1].Domain);
    EXPECT_EQ(5, out[1].Priority);
    EXPECT_FALSE(out[1].Master);

    // The place in the list gives the priority, counted down from the length of the list: N7 gets
    // 3, the unknown number uses up 2 without being an error, and N9 gets 1. N4 is not in the list
    // and keeps its 5.
    ASSERT_EQ(0, m_store->SetSupervisorPriority({"N7", "missing", "N9"}));
    EXPECT_EQ(3, view.Scalar("SELECT Priority FROM Supervisor WHERE Number = 'N7'"));
    EXPECT_EQ(1, view.Scalar("SELECT Priority FROM Supervisor WHERE Number = 'N9'"));
    EXPECT_EQ(5, view.Scalar("SELECT Priority FROM Supervisor WHERE Number = 'N4'"));

    // The first argument chooses where to look: 1 means the supervisors, other values the rooms. A
    // number without a device gives the same -1 as an unknown number.
    EXPECT_EQ(7, m_store->GetDeviceIdByNumber(1, "N7"));
    EXPECT_EQ(-1, m_store->GetDeviceIdByNumber(1, "Nfree"));  // unbound
    EXPECT_EQ(-1, m_store->GetDeviceIdByNumber(2, "N7"));     // other kinds look in the rooms
    EXPECT_EQ(-1, m_store->GetDeviceIdByNumber(1, "unknown"));
    // Releasing keeps the row with its number and domain. It sets the device to -1, the mark for
    // unbound, and the priority to 0, so a later binding does not bring the old rank back.
    ASSERT_EQ(0, m_store->ReleaseSupervisorDevice(7));
    EXPECT_EQ(-1, view.Scalar("SELECT DeviceID FROM Supervisor WHERE Number = 'N7'"));
    EXPECT_EQ(0, view.Scalar("SELECT Priority FROM Supervisor WHERE Number = 'N7'"));
    EXPECT_EQ(-1, m_store->GetDeviceIdByNumber(1, "N7"));
}

// The domain identifies a supervisor row: both setters insert it if it is missing and otherwise
// change only their own column.
TEST_F(VideoTalkDB, SupervisorRowsAreFoundByDomain) {
    ASSERT_EQ(0, m_store->SetSupervisorNumber("pc", "330103018000000054", true));
    ASSERT_EQ(0, m_store->SetSupervisorDevice("10.1.1.1", 12));
    FileView view(Path());
    // A new master row starts with device 0 and priority 1, a new ordinary one with device -1 and
    // priority 0. As only -1 means unbound, the master is listed without ever being given a
    // device.
    EXPECT_EQ(0, view.Scalar("SELECT DeviceID FROM Supervisor WHERE Domain = 'pc'"));
    EXPECT_EQ(1, view.Scalar("SELECT Priority FROM Supervisor WHERE Domain = 'pc'"));
    EXPECT_EQ(1, view.Scalar("SELECT Master FROM Supervisor WHERE Domain = 'pc'"));
    // A row created by its device has no number yet. The column holds NULL here, not an empty
    // text.
    EXPECT_EQ("NULL", view.Text("SELECT Number FROM Supervisor WHERE Domain = '10.1.1.1'"));
    EXPECT_EQ(0, view.Scalar("SELECT Priority FROM Supervisor WHERE Domain = '10.1.1.1'"));

    // An existing domain: only the number (or only the device) changes.
    ASSERT_EQ(0, m_store->SetSupervisorNumber("10.1.1.1", "N1", true));
    ASSERT_EQ(0, m_store->SetSupervisorDevice("pc", 3));
    EXPECT_EQ(2, view.Scalar("SELECT count(*) FROM Supervisor"));
    EXPECT_EQ("N1", view.Text("SELECT Number FROM Supervisor WHERE Domain = '10.1.1.1'"));
    EXPECT_EQ(12, view.Scalar("SELECT DeviceID FROM Supervisor WHERE Domain = '10.1.1.1'"));
    // The call above passed true for an existing row, and Master stayed 0: the flag counts only
    // when the row is inserted.
    EXPECT_EQ(0, view.Scalar("SELECT Master FROM Supervisor WHERE Domain = '10.1.1.1'"));
    EXPECT_EQ(3, view.Scalar("SELECT DeviceID FROM Supervisor WHERE Domain = 'pc'"));
    EXPECT_EQ("330103018000000054", view.Text("SELECT Number FROM Supervisor WHERE Domain = 'pc'"));

    ASSERT_EQ(0, m_store->SetSupervisorNumber("other", "N2", false));
    EXPECT_EQ(-1, view.Scalar("SELECT DeviceID FROM Supervisor WHERE Domain = 'other'"));
    EXPECT_EQ(0, view.Scalar("SELECT Master FROM Supervisor WHERE Domain = 'other'"));
    std::vector<VTSupervisorRecord> out;
    ASSERT_EQ(0, m_store->GetSupervisors(out));
    // The row 'other' has device -1 and is left out. The master comes first because its priority
    // of 1 beats 0, although the lists are otherwise ordered by device.
    ASSERT_EQ(2u, out.size());
    EXPECT_TRUE(out[0].Master);
}

// Builds a room record. The user name is filled in to show that writing rooms ignores it; names
// come from the contact with the same number when rooms are read.
VTRoomRecord Room(const std::string& strNumber, int64_t i64Device, int iType, int iBuilding, int iUnit,
                  int iRoom, int iExtension) {
    VTRoomRecord room;
    room.Number = strNumber;
    room.DeviceID = i64Device;
    room.Type = iType;
    room.Building = iBuilding;
    room.Unit = iUnit;
    room.Room = iRoom;
    room.Extension = iExtension;
    room.Username = "not stored";
    return room;
}

// Rooms are keyed by number and contacts are joined to them by that number, so a contact outlives
// its room and belongs to whichever device holds the number later.
TEST_F(VideoTalkDB, RoomsByDeviceAndByUnit) {
    ASSERT_EQ(0, m_store->ReplaceRooms({Room("D5", 5, 2, 1, 2, 0, 0), Room("R302", 5, 3, 1, 2, 302, 0),
                                        Room("R302-1", 5, 3, 1, 2, 302, 1), Room("R101", 5, 3, 1, 2, 101, 0),
                                        Room("Other", 6, 3, 1, 3, 101, 0)}));
    ASSERT_EQ(0, m_store->SetContact("R302", "Zoe O'Neil", "555-1"));
    ASSERT_EQ(0, m_store->SetContact("R302", "Zoe O'Neil", "555-2"));  // replaces
    std::vector<VTRoomRecord> rooms;
    // By device, rooms come in the order they were written and include the extensions: R302 stands
    // before R101 here.
    ASSERT_EQ(0, m_store->GetRoomsByDevice(5, rooms));
    ASSERT_EQ(4u, rooms.size());
    EXPECT_EQ("D5", rooms[0].Number);
    EXPECT_EQ("R302", rooms[1].Number);
    EXPECT_EQ("R302-1", rooms[2].Number);
    EXPECT_EQ(1, rooms[2].Extension);
    EXPECT_EQ("Zoe O'Neil", rooms[1].Username);
    EXPECT_EQ("555-2", rooms[1].ContactWay);
    // D5 has no contact. The join still returns the room, with both contact fields empty.
    EXPECT_EQ("", rooms[0].Username);
    EXPECT_EQ("", rooms[0].ContactWay);
    EXPECT_EQ(3, rooms[1].Type);
    EXPECT_EQ(302, rooms[1].Room);

    rooms.clear();
    // By unit, only rooms with extension 0 are returned, sorted by room number: 0, 101, 302.
    // R302-1 is an extension, and 'Other' is in unit 3.
    ASSERT_EQ(0, m_store->GetRoomsByUnit(1, 2, rooms));
    ASSERT_EQ(3u, rooms.size());
    EXPECT_EQ("D5", rooms[0].Number);
    EXPECT_EQ("R101", rooms[1].Number);
    EXPECT_EQ("R302", rooms[2].Number);

    EXPECT_EQ(5, m_store->GetDeviceIdByNumber(3, "R302-1"));
    // A replace overwrites by number; deleting a device's rooms keeps the contacts.
    ASSERT_EQ(0, m_store->ReplaceRooms({Room("R302", 8, 3, 4, 4, 302, 0)}));
    EXPECT_EQ(8, m_store->GetDeviceIdByNumber(3, "R302"));
    // R302 moved to device 8 just before, so this removes D5, R302-1 and R101 and leaves R302
    // alone.
    ASSERT_EQ(0, m_store->DelRoomsOfDevice(5));
    rooms.clear();
    ASSERT_EQ(0, m_store->GetRoomsByDevice(5, rooms));
    EXPECT_TRUE(rooms.empty());
    ASSERT_EQ(0, m_store->GetRoomsByDevice(8, rooms));
    ASSERT_EQ(1u, rooms.size());
    EXPECT_EQ("555-2", rooms[0].ContactWay);
    FileView view(Path());
    EXPECT_EQ(1, view.Scalar("SELECT count(*) FROM Contacts"));
}

// Two promises about indexes: a file that lacks them gets them when it is opened, with its rows
// unchanged, and with them none of the listed statements has to read a whole table or sort.
TEST_F(VideoTalkDB, AFileWithoutTheIndexesGainsThemOnOpenAndNoLookUpScansATable) {
    int64_t idTop = AddDepartment(0, "Top", {3});
    int64_t idChild = AddDepartment(idTop, "Child");
    int64_t idGroup = AddGroup("Door A", {7, 8});
    ASSERT_EQ(1, m_store->AddPerson(vttest::Person("Ann", idTop, "C1", {idGroup})));
    // The same group is given twice, yet the look-up by card below returns one group, as it reads
    // a single row of the join.
    ASSERT_EQ(2, m_store->AddPerson(vttest::Person("Bob", idChild, "C2", {idGroup, idGroup})));
    ASSERT_EQ(0, m_store->SetPersonDeviceRecordID(2, 7, 11));
    ASSERT_EQ(0, m_store->ReplaceRooms({Room("R302", 5, 3, 1, 2, 302, 0), Room("R101", 5, 3, 1, 2, 101, 0)}));
    ASSERT_EQ(0, m_store->SetContact("R302", "Zoe", "555-1"));
    ASSERT_EQ(0, m_store->AddVtoAlarm(5, {"", 100, 1}));
    ASSERT_EQ(0, m_store->SetSupervisorNumber("client.local", "9901", true));
    // What the look-ups give, as text.
    auto lookUps = [](VideoTalkDBManager& store) {
        std::string strOut;
        VTPersonRecord person;
        EXPECT_EQ(0, store.GetPersonByCard("C2", person));
        strOut += person.Name + std::to_string(person.GroupIDs.size()) + ";";
        std::vector<VTRoomRecord> rooms;
        EXPECT_EQ(0, store.GetRoomsByUnit(1, 2, rooms));
        EXPECT_EQ(0, store.GetRoomsByDevice(5, rooms));
        for (const VTRoomRecord& r : rooms) strOut += r.Number + r.Username + ",";
        strOut += ";" + std::to_string(store.GetPersonDeviceRecordID(2, 7)) + ";";
        strOut += std::to_string(store.GetDeviceIdByNumber(1, "9901")) + ";";
        return strOut;
    };
    // Reading the expected text: Bob with one group; then the unit's rooms by room number (R101,
    // R302) followed by the device's rooms in stored order (R302, R101); then record id 11; then
    // device 0, which a master supervisor gets when it is inserted.
    const std::string strBefore = lookUps(*m_store);
    EXPECT_EQ("Bob1;R101,R302Zoe,R302Zoe,R101,;11;0;", strBefore);
    // The store is closed before its indexes are dropped through the other connection, so that the
    // next open has to build them.
    m_store.reset();

    // (statement as the store runs it): each look-up, update and delete that filters by a column.
    const std::vector<std::string> statements = {
        "SELECT P.ID, P.Name, P.DepartmentID, P.Room, P.CardNumber, P.Type, P.Status, G.GroupID FROM Person "
        "AS "
        "P LEFT JOIN PersonRelateRightGroup AS G ON P.ID = G.PersonID WHERE P.CardNumber = ?",
        "SELECT P.ID, P.Name, P.DepartmentID, P.Room, P.CardNumber, P.Type, P.Status, G.GroupID FROM Person "
        "AS "
        "P LEFT JOIN PersonRelateRightGroup AS G ON P.ID = G.PersonID WHERE P.ID = ?",
        "SELECT count(*) FROM Person WHERE ID = ?",
        "SELECT count(*) FROM Person WHERE CardNumber = ?",
        "UPDATE Person SET Name = ?, DepartmentID = ?, Room = ?, CardNumber = ?, Type = ?, Status = ? WHERE "
        "ID = "
        "?",
        "DELETE FROM PersonRelateRightGroup WHERE PersonID = ?",
        // What the cascades of a person's and a department's delete run.
        "DELETE FROM Person WHERE DepartmentID = ?",
        "SELECT max(ID) FROM (SELECT max(ID) AS ID FROM Person UNION ALL SELECT max(PersonID) FROM "
        "PersonRelateDevice UNION ALL SELECT max(PersonID) FROM AbnormalRight UNION ALL SELECT max(PersonID) "
        "FROM AbnormalPerson)",
        "SELECT max(ID) FROM (SELECT max(ID) AS ID FROM RightGroup UNION ALL SELECT max(GroupID) FROM "
        "PersonRelateRightGroup)",
        "SELECT max(ID) FROM (SELECT max(ID) AS ID FROM Department UNION ALL SELECT max(ParentID) FROM "
        "Department)",
        "SELECT RecordID FROM PersonRelateDevice WHERE PersonID = ? AND DeviceID = ?",
        "DELETE FROM PersonRelateDevice WHERE PersonID = ? AND DeviceID = ?",
        "DELETE FROM AbnormalRight WHERE PersonID = ? AND DeviceID = ?",
        "DELETE FROM AbnormalPerson WHERE PersonID = ?",
        "SELECT DeviceID FROM Room WHERE Number = ? AND DeviceID != -1",
        "SELECT DeviceID FROM Supervisor WHERE Number = ? AND DeviceID != -1",
        "UPDATE Supervisor SET DeviceID = -1, Priority = 0 WHERE DeviceID = ?",
        "SELECT R.Number, R.DeviceID, R.Type, R.Building, R.Unit, R.Room, R.Extension, C.Username, "
        "C.ContactWay FROM Room AS R LEFT JOIN Contacts AS C ON R.Number = C.Number WHERE R.DeviceID = ?",
        "SELECT R.Number, R.DeviceID, R.Type, R.Building, R.Unit, R.Room, R.Extension, C.Username, "
        "C.ContactWay FROM Room AS R LEFT JOIN Contacts AS C ON R.Number = C.Number WHERE R.Building = ? AND "
        "R.Unit = ? AND R.Extension = 0 ORDER BY R.Room",
        "DELETE FROM Room WHERE DeviceID = ?",
        "SELECT G.ID, G.Name, D.DeviceID FROM RightGroup AS G LEFT JOIN RightGroupRelateDevice AS D ON G.ID "
        "= "
        "D.GroupID WHERE G.ID = ?",
        "DELETE FROM RightGroupRelateDevice WHERE GroupID = ?",
        "DELETE FROM DepartmentRelateDevice WHERE DepartmentID = ?",
        "SELECT AlarmTime, AlarmType FROM VtoAlarm WHERE DeviceID = ? AND AlarmTime >= ? AND AlarmTime <= ? "
        "ORDER BY AlarmTime DESC",
    };
    // The statements above are copies of the store's texts. If a query in the store changes, its
    // copy must change too, or this test goes on checking a query that nobody runs.
    FileView view(Path());
    // The list is taken while the indexes still exist, and is what the reopened store must match.
    // The dump of the rows follows after the drop.
    const std::vector<std::string> indexes = kelvotest::StoreIndexes(view.Db());
    ASSERT_EQ(0, kelvotest::DropStoreIndexes(view.Db()));
    const std::string strRows = view.Dump();
    int iScans = 0;
    // Planned without the indexes first, as a check of the check: if PlanScans failed to recognise
    // a scan, the expectations after the reopening would pass whatever the plans were.
    for (const std::string& strSql : statements)
        iScans += kelvotest::PlanScans(kelvotest::QueryPlan(view.Db(), strSql));
    EXPECT_GT(iScans, 10);

    Reopen();
    ASSERT_TRUE(m_store->IsOpen());
    EXPECT_EQ(indexes, kelvotest::StoreIndexes(view.Db()));
    EXPECT_EQ(strRows, view.Dump());
    for (const std::string& strSql : statements) {
        std::string strPlan = kelvotest::QueryPlan(view.Db(), strSql);
        EXPECT_FALSE(kelvotest::PlanScans(strPlan)) << strSql << "\n" << strPlan;
        // SQLite names a temporary b-tree in the plan when it has to sort by itself. The two ORDER
        // BY queries, by room and by falling alarm time, must get their order from an index
        // instead.
        EXPECT_EQ(std::string::npos, strPlan.find("TEMP B-TREE")) << strSql << "\n" << strPlan;
    }
    EXPECT_EQ(strBefore, lookUps(*m_store));
}

// A group is read as one row per related device and folded into one record, and a group without
// devices must still give a record with an empty list.
TEST_F(VideoTalkDB, RightGroupsFoldTheirDevices) {
    EXPECT_EQ(1, AddGroup("Empty"));
    EXPECT_EQ(2, AddGroup("Two doors", {30, 0, 20}));
    std::vector<VTRightGroupRecord> groups;
    ASSERT_EQ(0, m_store->GetRightGroups(-1, groups));
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ(1, groups[0].ID);
    EXPECT_TRUE(groups[0].DeviceIDs.empty());
    EXPECT_EQ("Two doors", groups[1].Name);
    // Sorted because the test does not fix the order in which a group's devices come back.
    std::sort(groups[1].DeviceIDs.begin(), groups[1].DeviceIDs.end());
    EXPECT_EQ((std::vector<int64_t>{20, 30}), groups[1].DeviceIDs);  // a related 0 is "no device"

    VTRightGroupRecord changed;
    changed.ID = 2;
    changed.Name = "Renamed";
    changed.DeviceIDs = {40};
    // Modifying replaces the whole device list: 30 and 20 are gone and only 40 remains.
    ASSERT_EQ(0, m_store->ModifyRightGroup(changed));
    groups.clear();
    ASSERT_EQ(0, m_store->GetRightGroups(2, groups));
    ASSERT_EQ(1u, groups.size());
    EXPECT_EQ("Renamed", groups[0].Name);
    EXPECT_EQ((std::vector<int64_t>{40}), groups[0].DeviceIDs);
    groups.clear();
    // Reading an unknown id is a success with nothing appended, while modifying an unknown id,
    // below, fails with -1 and must not leave device rows for a group that does not exist.
    EXPECT_EQ(0, m_store->GetRightGroups(77, groups));
    EXPECT_TRUE(groups.empty());

    changed.ID = 77;
    std::string strBefore = FileView(Path()).Dump();
    EXPECT_EQ(-1, m_store->ModifyRightGroup(changed));
    EXPECT_EQ(strBefore, FileView(Path()).Dump());
    ASSERT_EQ(0, m_store->DelRightGroup(2));
    // Group 1 never had devices, so the count can be 0 only if the cascade removed those of group
    // 2.
    EXPECT_EQ(0, FileView(Path()).Scalar("SELECT count(*) FROM RightGroupRelateDevice"));
}

// ChildIDs are not stored but worked out from the ParentID of other rows, so they have to be right
// also when a single department is asked for.
TEST_F(VideoTalkDB, DepartmentsCarryTheirChildrenAndDevices) {
    ASSERT_EQ(1, AddDepartment(0, "Top", {3, 4}));
    ASSERT_EQ(2, AddDepartment(1, "A"));
    ASSERT_EQ(3, AddDepartment(1, "B", {5}));
    ASSERT_EQ(4, AddDepartment(2, "A1"));
    ASSERT_EQ(6, AddDepartment(5, "Parent 5 is no department"));  // 5 is taken by the reference
    std::vector<VTDepartmentRecord> one(1);
    ASSERT_EQ(0, m_store->GetDepartments(1, one));
    ASSERT_EQ(2u, one.size());
    EXPECT_EQ(1, one[1].ID);
    EXPECT_EQ("Top", one[1].Name);
    // Only department 1 was requested, yet its children 2 and 3 are known. Grandchild 4 is not
    // among them, because only direct children are listed.
    EXPECT_EQ((std::set<int64_t>{2, 3}), one[1].ChildIDs);
    EXPECT_EQ((std::vector<int64_t>{3, 4}), one[1].DeviceIDs);

    std::vector<VTDepartmentRecord> all;
    ASSERT_EQ(0, m_store->GetDepartments(-1, all));
    std::vector<int64_t> ids;
    for (const VTDepartmentRecord& d : all) ids.push_back(d.ID);
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4, 6}), ids);  // no entry for the missing parent 5
    EXPECT_EQ((std::set<int64_t>{4}), all[1].ChildIDs);
    EXPECT_EQ(5, all[4].ParentID);
    std::vector<VTDepartmentRecord> none;
    // Department 5 exists only as the parent named by 6. Asking for it is no error, and it yields
    // no record.
    ASSERT_EQ(0, m_store->GetDepartments(5, none));
    EXPECT_TRUE(none.empty());

    VTDepartmentRecord moved = all[3];
    moved.ParentID = 3;
    moved.Name = "A1 moved";
    moved.DeviceIDs = {9, 8};
    // Only the moved row is written, and department 3 then reports 4 as its child.
    ASSERT_EQ(0, m_store->ModifyDepartment(moved));
    all.clear();
    ASSERT_EQ(0, m_store->GetDepartments(3, all));
    EXPECT_EQ((std::set<int64_t>{4}), all[0].ChildIDs);
    // An unknown id is refused instead of being inserted as a new row.
    moved.ID = 99;
    EXPECT_EQ(-1, m_store->ModifyDepartment(moved));

    // Deleting a department takes its persons and their group links, not its child departments.
    int64_t idGroup = AddGroup("g");
    ASSERT_EQ(1, m_store->AddPerson(vttest::Person("In B", 3, "c1", {idGroup})));
    ASSERT_EQ(2, m_store->AddPerson(vttest::Person("In A1", 4, "c2", {idGroup})));
    ASSERT_EQ(0, m_store->DelDepartment(3));
    std::vector<VTPersonRecord> persons;
    ASSERT_EQ(0, m_store->GetPersons(-1, persons));
    ASSERT_EQ(1u, persons.size());
    EXPECT_EQ("In A1", persons[0].Name);
    FileView view(Path());
    EXPECT_EQ(1, view.Scalar("SELECT count(*) FROM PersonRelateRightGroup"));
    EXPECT_EQ(0, view.Scalar("SELECT count(*) FROM DepartmentRelateDevice WHERE DepartmentID = 3"));
    // Department 4 keeps naming the deleted parent 3. This is why ids still used as a parent are
    // not handed out again.
    EXPECT_EQ(3, view.Scalar("SELECT ParentID FROM Department WHERE ID = 4"));
}

// Offset and count are in persons, not in rows of the join with the groups.
TEST_F(VideoTalkDB, PersonsPagesFollowTheStoredOrder) {
    ASSERT_EQ(1, AddDepartment(0, "Top"));
    for (int i = 0; i < 25; ++i) {
        // Two groups per person make the difference visible: ten persons are twenty joined rows,
        // so a limit applied after the join would return five. The groups 1 and 2 have no rows of
        // their own, which the file allows.
        ASSERT_EQ(i + 1, m_store->AddPerson(vttest::Person("P" + std::to_string(i), 1, "", {1, 2})));
    }
    // Rewriting person 3 keeps its place in the stored order; the page still starts at 1.
    std::vector<VTPersonRecord> page;
    ASSERT_EQ(0, m_store->GetPersonsPaged(0, 10, page));
    ASSERT_EQ(10u, page.size());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(i + 1, page[i].ID);
        EXPECT_EQ((std::vector<int64_t>{1, 2}), page[i].GroupIDs);
    }
    page.clear();
    // Only 5 of the 25 persons lie behind offset 20, so the last page is short.
    ASSERT_EQ(0, m_store->GetPersonsPaged(20, 10, page));
    ASSERT_EQ(5u, page.size());
    EXPECT_EQ(21, page[0].ID);
    page.clear();
    // An offset at or behind the end and a count of 0 are valid requests with empty answers;
    // negative values are refused with -1 and append nothing.
    ASSERT_EQ(0, m_store->GetPersonsPaged(25, 10, page));
    EXPECT_TRUE(page.empty());
    ASSERT_EQ(0, m_store->GetPersonsPaged(3, 0, page));
    EXPECT_TRUE(page.empty());
    for (auto args : std::vector<std::pair<int, int>>{{-1, 10}, {0, -1}, {-5, -5}}) {
        EXPECT_EQ(-1, m_store->GetPersonsPaged(args.first, args.second, page));
        EXPECT_TRUE(page.empty());
    }
    std::vector<VTPersonRecord> one;
    ASSERT_EQ(0, m_store->GetPersons(7, one));
    ASSERT_EQ(1u, one.size());
    EXPECT_EQ("P6", one[0].Name);
}

// Follows a person through adding, look-up, refusal, change and delete, with the card number as
// the second unique key beside the id.
TEST_F(VideoTalkDB, PersonsAndTheirCards) {
    ASSERT_EQ(1, AddDepartment(0, "Top"));
    ASSERT_EQ(2, AddDepartment(0, "Other"));
    VTPersonRecord ann = vttest::Person("Ann", 1, "CARD-1", {4, 5});
    ann.Room = "0302";
    ASSERT_EQ(1, m_store->AddPerson(ann));
    // A person without a card gets NULL for the number, type and status. NULL matters for the
    // number: SQLite lets a UNIQUE column hold many NULLs, whereas a second empty text would be
    // refused.
    ASSERT_EQ(2, m_store->AddPerson(vttest::Person("No card", 1)));
    FileView view(Path());
    EXPECT_EQ("NULL|NULL|NULL",
              view.Text("SELECT coalesce(CardNumber, 'NULL') || '|' || coalesce(Type, 'NULL') || "
                        "'|' || coalesce(Status, 'NULL') FROM Person WHERE ID = 2"));
    EXPECT_TRUE(m_store->IsCardNumberUsed("CARD-1"));
    EXPECT_FALSE(m_store->IsCardNumberUsed("CARD-2"));
    EXPECT_FALSE(m_store->IsCardNumberUsed(""));

    VTPersonRecord found;
    // Filled beforehand to show that the look-up overwrites the plain fields but appends to the
    // group list; a caller that reuses a record has to clear the list itself.
    found.GroupIDs = {99};
    ASSERT_EQ(0, m_store->GetPersonByCard("CARD-1", found));
    EXPECT_EQ(1, found.ID);
    EXPECT_EQ("Ann", found.Name);
    EXPECT_EQ("0302", found.Room);
    EXPECT_EQ(1, found.Card.Type);
    EXPECT_EQ(2, found.Card.Status);
    ASSERT_EQ(2u, found.GroupIDs.size());  // one group of the two is read
    EXPECT_EQ(99, found.GroupIDs[0]);
    EXPECT_TRUE(found.GroupIDs[1] == 4 || found.GroupIDs[1] == 5);
    // A look-up that finds nothing must leave the caller's record as it was, so it may be filled
    // in only after a row was found.
    VTPersonRecord untouched = found;
    EXPECT_EQ(-1, m_store->GetPersonByCard("CARD-9", found));
    EXPECT_EQ(untouched.Name, found.Name);
    EXPECT_EQ(untouched.GroupIDs, found.GroupIDs);

    // Refusals change nothing: a used card, a missing department, an unknown person.
    std::string strBefore = view.Dump();
    {
        // The sink is set for this one call, so the first captured line belongs to the refused
        // insert. Comparing find() with 0 asks for the text at the very start of the line.
        ErrorLines errors;
        EXPECT_EQ(-1, m_store->AddPerson(vttest::Person("Dup", 1, "CARD-1", {7})));
        ASSERT_FALSE(errors.Lines().empty());
        EXPECT_EQ(0u, errors.Lines()[0].find("Execute failed, error = ")) << errors.Lines()[0];
    }
    EXPECT_EQ(-1, m_store->AddPerson(vttest::Person("Lost", 42, "", {7})));
    // The three refusals below fail for one reason each: first the card that person 1 owns, then
    // with a free card the missing department 42, then with a good department the unknown id 50.
    // The dump afterwards shows that no group links were rewritten on the way.
    VTPersonRecord bad = ann;
    bad.ID = 2;
    EXPECT_EQ(-1, m_store->ModifyPerson(bad));  // its card is person 1's
    bad.Card.CardNumber = "FREE";
    bad.DepartmentID = 42;
    EXPECT_EQ(-1, m_store->ModifyPerson(bad));
    bad.ID = 50;
    bad.DepartmentID = 1;
    EXPECT_EQ(-1, m_store->ModifyPerson(bad));
    EXPECT_EQ(strBefore, view.Dump());

    VTPersonRecord changed = ann;
    changed.ID = 1;
    changed.Name = "Ann B";
    changed.DepartmentID = 2;
    // Clearing the card by a change differs from adding without one: the number becomes NULL, but
    // the type and status given are stored, here 7 and 8.
    changed.Card.CardNumber = "";
    changed.Card.Type = 7;
    changed.Card.Status = 8;
    changed.GroupIDs = {6};
    ASSERT_EQ(0, m_store->ModifyPerson(changed));
    EXPECT_EQ("NULL|7|8",
              view.Text("SELECT coalesce(CardNumber, 'NULL') || '|' || Type || '|' || Status FROM "
                        "Person WHERE ID = 1"));
    std::vector<VTPersonRecord> persons;
    ASSERT_EQ(0, m_store->GetPersons(1, persons));
    ASSERT_EQ(1u, persons.size());
    EXPECT_EQ("Ann B", persons[0].Name);
    EXPECT_EQ(2, persons[0].DepartmentID);
    EXPECT_EQ((std::vector<int64_t>{6}), persons[0].GroupIDs);
    // The old number is free again once its person has given it up.
    EXPECT_FALSE(m_store->IsCardNumberUsed("CARD-1"));

    // Card records per device; they stay when the person goes.
    EXPECT_EQ(-1, m_store->GetPersonDeviceRecordID(1, 9));
    ASSERT_EQ(0, m_store->SetPersonDeviceRecordID(1, 9, 17));
    ASSERT_EQ(0, m_store->SetPersonDeviceRecordID(1, 9, 18));
    // Record id 0 is a real value and has to be told apart from -1, which means that there is no
    // record.
    ASSERT_EQ(0, m_store->SetPersonDeviceRecordID(1, 10, 0));
    EXPECT_EQ(18, m_store->GetPersonDeviceRecordID(1, 9));
    EXPECT_EQ(0, m_store->GetPersonDeviceRecordID(1, 10));
    // The group links go with the person through the cascade. The device records stay until
    // DelPersonDevice removes them one by one, and until then they also keep the id from being
    // reused.
    ASSERT_EQ(0, m_store->DelPerson(1));
    EXPECT_EQ(0, view.Scalar("SELECT count(*) FROM PersonRelateRightGroup WHERE PersonID = 1"));
    EXPECT_EQ(18, m_store->GetPersonDeviceRecordID(1, 9));
    ASSERT_EQ(0, m_store->DelPersonDevice(1, 9));
    EXPECT_EQ(-1, m_store->GetPersonDeviceRecordID(1, 9));
    EXPECT_EQ(0, m_store->DelPersonDevice(1, 9));  // already gone: nothing to do
}

// The marks are keyed, by person and device or by person alone, so setting one again replaces it.
// Alarms have no key and simply add up.
TEST_F(VideoTalkDB, AbnormalMarksAndAlarms) {
    ASSERT_EQ(0, m_store->SetAbnormalRight(3, 9, 1));
    ASSERT_EQ(0, m_store->SetAbnormalRight(1, 9, 2));
    ASSERT_EQ(0, m_store->SetAbnormalRight(3, 9, 3));  // replaces (3, 9)
    ASSERT_EQ(0, m_store->SetAbnormalRight(3, 8, 1));
    std::vector<VTAbnormalRightRecord> rights;
    ASSERT_EQ(0, m_store->GetAbnormalRights(rights));
    ASSERT_EQ(3u, rights.size());
    // The expected order is that of the latest calls: (3, 9) was set first, but setting it again
    // after (1, 9) puts it second.
    EXPECT_EQ(1, rights[0].PersonID);
    EXPECT_EQ(3, rights[1].PersonID);
    EXPECT_EQ(9, rights[1].DeviceID);
    EXPECT_EQ(3, rights[1].Operation);
    ASSERT_EQ(0, m_store->DelAbnormalRight(3, 9));
    rights.clear();
    ASSERT_EQ(0, m_store->GetAbnormalRights(rights));
    EXPECT_EQ(2u, rights.size());

    // Person 5 is set twice: one row remains, with the later operation 6, and it now comes after
    // person 4.
    ASSERT_EQ(0, m_store->SetAbnormalPerson(5, 1));
    ASSERT_EQ(0, m_store->SetAbnormalPerson(4, 2));
    ASSERT_EQ(0, m_store->SetAbnormalPerson(5, 6));
    std::vector<VTAbnormalPersonRecord> persons;
    ASSERT_EQ(0, m_store->GetAbnormalPersons(persons));
    ASSERT_EQ(2u, persons.size());
    EXPECT_EQ(4, persons[0].PersonID);
    EXPECT_EQ(5, persons[1].PersonID);
    EXPECT_EQ(6, persons[1].Operation);
    ASSERT_EQ(0, m_store->DelAbnormalPerson(4));
    persons.clear();
    ASSERT_EQ(0, m_store->GetAbnormalPersons(persons));
    EXPECT_EQ(1u, persons.size());

    // (device, time, type)
    for (auto a : std::vector<std::tuple<int64_t, int64_t, int>>{
             {1, 100, 0}, {1, 300, 1}, {1, 200, 0}, {2, 200, 1}, {1, 400, 1}}) {
        VTAlarmRecord alarm;
        alarm.Room = "ignored";
        alarm.AlarmTime = std::get<1>(a);
        alarm.AlarmType = std::get<2>(a);
        ASSERT_EQ(0, m_store->AddVtoAlarm(std::get<0>(a), alarm));
    }
    std::vector<VTAlarmRecord> alarms;
    // Both ends of the time range belong to it, and the newest alarm comes first. Of the times
    // 100, 200, 300 and 400 on device 1, the range 200 to 400 gives 400, 300, 200.
    ASSERT_EQ(0, m_store->GetVtoAlarms(1, 200, 400, alarms));
    ASSERT_EQ(3u, alarms.size());
    EXPECT_EQ(400, alarms[0].AlarmTime);
    EXPECT_EQ(300, alarms[1].AlarmTime);
    EXPECT_EQ(200, alarms[2].AlarmTime);
    EXPECT_EQ(1, alarms[0].AlarmType);
    // The file has no column for the room, so the text passed in above does not come back.
    EXPECT_EQ("", alarms[0].Room);
    alarms.clear();
    // A range whose start equals its end still finds an alarm at exactly that time, and device 1's
    // alarm at 200 stays out of it.
    ASSERT_EQ(0, m_store->GetVtoAlarms(2, 200, 200, alarms));
    ASSERT_EQ(1u, alarms.size());
    EXPECT_EQ(1, alarms[0].AlarmType);
    alarms.clear();
    ASSERT_EQ(0, m_store->GetVtoAlarms(1, 401, 1000, alarms));
    EXPECT_TRUE(alarms.empty());
}

// Texts of every shape go in as values and come back unchanged, through every kind of text column.
TEST_F(VideoTalkDB, HostileAndHugeTextsRoundTrip) {
    // Each text would go wrong in its own way if values were pasted into the SQL or passed as
    // plain C strings. The one with the NUL is built with its length, 3, as it would otherwise end
    // after the first letter; it only comes back whole if lengths are kept on the way in and out.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"quote", "O'Brien"},
        {"quotes", "''';--'"},
        {"injection", "x'); DROP TABLE Person; --"},
        {"condition", "1' OR '1'='1"},
        {"percent", "%s%d%n%lld"},
        {"empty", ""},
        {"utf8", "\xe5\xbc\xa0\xe4\xb8\x89 \xc3\xa9"},
        {"nul", std::string("a\0b", 3)},
        {"huge", std::string(200000, 'h') + "'end"},
    };
    ASSERT_EQ(1, AddDepartment(0, "Top"));
    int i = 0;
    for (const auto& text : texts) {
        SCOPED_TRACE(text.first);
        const std::string& s = text.second;
        // The index makes the card number unique. For the empty text the card stays empty, which
        // the file stores as NULL, so the look-ups by card are skipped for that case.
        std::string strCard = s.empty() ? "" : s + std::to_string(i);
        VTPersonRecord person = vttest::Person(s, 1, strCard);
        person.Room = s;
        int64_t idPerson = m_store->AddPerson(person);
        ASSERT_GT(idPerson, 0);
        std::vector<VTPersonRecord> back;
        ASSERT_EQ(0, m_store->GetPersons(idPerson, back));
        ASSERT_EQ(1u, back.size());
        EXPECT_EQ(s, back[0].Name);
        EXPECT_EQ(s, back[0].Room);
        EXPECT_EQ(strCard, back[0].Card.CardNumber);
        if (!strCard.empty()) {
            VTPersonRecord byCard;
            ASSERT_EQ(0, m_store->GetPersonByCard(strCard, byCard));
            EXPECT_EQ(idPerson, byCard.ID);
            EXPECT_TRUE(m_store->IsCardNumberUsed(strCard));
        }
        int64_t idGroup = AddGroup(s);
        std::vector<VTRightGroupRecord> groups;
        ASSERT_EQ(0, m_store->GetRightGroups(idGroup, groups));
        ASSERT_EQ(1u, groups.size());
        EXPECT_EQ(s, groups[0].Name);
        int64_t idDepartment = AddDepartment(0, s);
        std::vector<VTDepartmentRecord> departments;
        ASSERT_EQ(0, m_store->GetDepartments(idDepartment, departments));
        ASSERT_EQ(1u, departments.size());
        EXPECT_EQ(s, departments[0].Name);

        // The prefix keeps the room number unique and never empty, whatever the text is. The
        // device id 100 + i is used by this round alone, so exactly one room comes back.
        std::string strNumber = "n" + std::to_string(i) + s;
        ASSERT_EQ(0, m_store->ReplaceRooms({Room(strNumber, 100 + i, 3, 1, 1, i, 0)}));
        ASSERT_EQ(0, m_store->SetContact(strNumber, s, s));
        std::vector<VTRoomRecord> rooms;
        ASSERT_EQ(0, m_store->GetRoomsByDevice(100 + i, rooms));
        ASSERT_EQ(1u, rooms.size());
        EXPECT_EQ(strNumber, rooms[0].Number);
        EXPECT_EQ(s, rooms[0].Username);
        EXPECT_EQ(s, rooms[0].ContactWay);
        EXPECT_EQ(100 + i, m_store->GetDeviceIdByNumber(3, strNumber));

        std::string strDomain = "d" + std::to_string(i) + s;
        ASSERT_EQ(0, m_store->SetSupervisorNumber(strDomain, s, false));
        ASSERT_EQ(0, m_store->SetSupervisorDevice(strDomain, 500 + i));
        // Here the text itself is the supervisor's number, the empty one included: an empty number
        // that was set is stored as text and can be found, unlike one that was never set.
        EXPECT_EQ(500 + i, m_store->GetDeviceIdByNumber(1, s));
        ++i;
    }
    std::vector<VTSupervisorRecord> supervisors;
    ASSERT_EQ(0, m_store->GetSupervisors(supervisors));
    // All these supervisors have priority 0, so they are ordered by device id, 500, 501 and so on,
    // which is the order of the texts.
    ASSERT_EQ(texts.size(), supervisors.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(texts[k].second, supervisors[k].Number) << texts[k].first;
        EXPECT_EQ("d" + std::to_string(k) + texts[k].second, supervisors[k].Domain) << texts[k].first;
    }
    FileView view(Path());
    // None of the texts was run as SQL: no table has disappeared, and each text gave exactly one
    // person.
    EXPECT_EQ(13, view.Scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
    EXPECT_EQ(static_cast<int64_t>(texts.size()), view.Scalar("SELECT count(*) FROM Person"));
}

// A change of several rows whose second row the file refuses leaves none of its rows.
struct RollbackCase {
    // fnChange returns an id or 0 on success and -1 on failure. It is run twice by the test, once
    // refused and once let through.
    const char* pszName;
    const char* pszTrigger;  // makes the second row of the change fail
    std::function<int64_t(VideoTalkDBManager&)> fnChange;
};

// The trigger refuses the middle row of three, so one row is already written when the failure
// comes and one is still to follow. The ids and names used here match the rows that the test
// prepares; the suite runs over the indexes 0 to 7, which has to grow with this table.
const RollbackCase kRollbackCases[] = {
    {"ReplaceRooms", "BEFORE INSERT ON Room WHEN NEW.Number = 'second'",
     [](VideoTalkDBManager& s) {
         return s.ReplaceRooms({Room("first", 1, 3, 1, 1, 1, 0), Room("second", 1, 3, 1, 1, 2, 0),
                                Room("third", 1, 3, 1, 1, 3, 0)});
     }},
    {"SetSupervisorPriority", "BEFORE UPDATE ON Supervisor WHEN NEW.Number = 'B'",
     [](VideoTalkDBManager& s) {
         return s.SetSupervisorPriority({"A", "B", "C"});
     }},
    {"AddRightGroup", "BEFORE INSERT ON RightGroupRelateDevice WHEN NEW.DeviceID = 22",
     [](VideoTalkDBManager& s) {
         VTRightGroupRecord g;
         g.Name = "new";
         g.DeviceIDs = {21, 22, 23};
         return s.AddRightGroup(g);
     }},
    {"ModifyRightGroup", "BEFORE INSERT ON RightGroupRelateDevice WHEN NEW.DeviceID = 22",
     [](VideoTalkDBManager& s) {
         VTRightGroupRecord g;
         g.ID = 1;
         g.Name = "changed";
         g.DeviceIDs = {21, 22, 23};
         return s.ModifyRightGroup(g);
     }},
    {"AddDepartment", "BEFORE INSERT ON DepartmentRelateDevice WHEN NEW.DeviceID = 22",
     [](VideoTalkDBManager& s) {
         VTDepartmentRecord d;
         d.Name = "new";
         d.DeviceIDs = {21, 22, 23};
         return s.AddDepartment(d);
     }},
    {"ModifyDepartment", "BEFORE INSERT ON DepartmentRelateDevice WHEN NEW.DeviceID = 22",
     [](VideoTalkDBManager& s) {
         VTDepartmentRecord d;
         d.ID = 1;
         d.ParentID = 0;
         d.Name = "changed";
         d.DeviceIDs = {21, 22, 23};
         return s.ModifyDepartment(d);
     }},
    {"AddPerson", "BEFORE INSERT ON PersonRelateRightGroup WHEN NEW.GroupID = 22",
     [](VideoTalkDBManager& s) {
         return s.AddPerson(vttest::Person("new", 1, "NEWCARD", {21, 22, 23}));
     }},
    {"ModifyPerson", "BEFORE INSERT ON PersonRelateRightGroup WHEN NEW.GroupID = 22",
     [](VideoTalkDBManager& s) {
         VTPersonRecord p = vttest::Person("changed", 1, "NEWCARD", {21, 22, 23});
         p.ID = 1;
         return s.ModifyPerson(p);
     }},
};

// The parameter is an index into kRollbackCases.
class VideoTalkDBRollback : public VideoTalkDB, public ::testing::WithParamInterface<int> {};

// RAISE(ABORT) undoes only the statement that hit the trigger and leaves the transaction open with
// the earlier rows in it. The store therefore has to roll back by itself for the file to look as
// it did before.
TEST_P(VideoTalkDBRollback, SecondRowFailingLeavesNoneOfTheChange) {
    const RollbackCase& c = kRollbackCases[GetParam()];
    // Gives the Modify cases their id 1 with old relations, which must be back after the failure,
    // and AddPerson its department. Room 'first' already sits on device 9, so the replace has to
    // undo an overwritten row as well as an added one.
    ASSERT_EQ(1, AddDepartment(0, "Top", {11}));
    ASSERT_EQ(1, AddGroup("Old", {11, 12}));
    ASSERT_EQ(1, m_store->AddPerson(vttest::Person("Old", 1, "OLDCARD", {1})));
    ASSERT_EQ(0, m_store->ReplaceRooms({Room("first", 9, 3, 1, 1, 1, 0)}));
    for (const char* pszNumber : {"A", "B", "C"}) {
        ASSERT_EQ(0, m_store->SetSupervisorNumber(std::string("dom") + pszNumber, pszNumber, false));
    }
    FileView view(Path());
    ASSERT_EQ(0, view.Db().Execute((std::string("CREATE TRIGGER Refuse ") + c.pszTrigger +
                                    " BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                       .c_str()));
    // Taken after the trigger was created, so that the comparison is about the change alone.
    std::string strBefore = view.Dump();
    ErrorLines errors;
    EXPECT_EQ(-1, c.fnChange(*m_store));
    EXPECT_EQ(strBefore, view.Dump());
    ASSERT_FALSE(errors.Lines().empty());
    // The first line must carry the trigger's own message: the original error has to be logged
    // before the rollback can bring up another one.
    EXPECT_EQ("Execute failed, error = refused", errors.Lines()[0]);
    // The store is usable afterwards: no transaction was left open.
    ASSERT_EQ(0, view.Db().Execute("DROP TRIGGER Refuse"));
    // The same change now goes through. At least 0 covers both kinds of success, the plain 0 and a
    // new id.
    EXPECT_GE(c.fnChange(*m_store), 0);
    EXPECT_NE(strBefore, view.Dump());
}

// The indexes run from 0 to 7, one for each entry of the table.
INSTANTIATE_TEST_SUITE_P(Changes, VideoTalkDBRollback, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return kRollbackCases[info.param].pszName;
                         });

// Here each insert succeeds and only the COMMIT fails. The store must report -1 then, not the id
// it had already chosen, and must end the transaction.
TEST_F(VideoTalkDB, AFailedCommitIsRolledBackAndReported) {
    ASSERT_EQ(1, AddDepartment(0, "Top"));
    // Another connection holds a read lock, so the store's COMMIT cannot write the file.
    FileView view(Path());
    ASSERT_EQ(0, view.Db().Execute("BEGIN"));
    // This read is what takes the lock: a plain BEGIN in SQLite is deferred and locks nothing
    // until the first statement. The lock then stays until the COMMIT below.
    ASSERT_EQ(1, view.Scalar("SELECT count(*) FROM Department"));
    {
        ErrorLines errors;
        EXPECT_EQ(-1, m_store->AddPerson(vttest::Person("Blocked", 1, "", {1, 2})));
        ASSERT_FALSE(errors.Lines().empty());
        // The last line is checked, not the first, so other lines may come before the one about
        // the lock.
        EXPECT_EQ("Execute failed, error = database is locked", errors.Lines().back());
    }
    // Releases the read lock. It must come before the counts, which would otherwise still read
    // from the old transaction, and before the next add, which could not commit either.
    ASSERT_EQ(0, view.Db().Execute("COMMIT"));
    EXPECT_EQ(0, view.Scalar("SELECT count(*) FROM Person"));
    EXPECT_EQ(0, view.Scalar("SELECT count(*) FROM PersonRelateRightGroup"));
    // Later transactions begin again.
    EXPECT_EQ(1, m_store->AddPerson(vttest::Person("Later", 1, "", {1, 2})));
    // Only the two links of the later person exist; those of the blocked one did not slip in with
    // the next transaction.
    EXPECT_EQ(2, view.Scalar("SELECT count(*) FROM PersonRelateRightGroup"));
}

// Callers may collect several answers in one list, so a reading call adds to it on success and
// must not leave half an answer in it on failure.
TEST_F(VideoTalkDB, ListsAreAppendedToAndLeftAsTheyWereOnFailure) {
    ASSERT_EQ(1, AddDepartment(0, "Top"));
    ASSERT_EQ(1, m_store->AddPerson(vttest::Person("Ann", 1)));
    std::vector<VTPersonRecord> persons(2);
    ASSERT_EQ(0, m_store->GetPersons(-1, persons));
    EXPECT_EQ(3u, persons.size());
    FileView view(Path());
    // Dropping tables behind the store's back makes its queries fail although the file is open and
    // its connection is good.
    ASSERT_EQ(0,
              view.Db().Execute("DROP TABLE PersonRelateRightGroup; DROP TABLE Room; DROP TABLE Supervisor"));
    EXPECT_EQ(-1, m_store->GetPersons(-1, persons));
    EXPECT_EQ(-1, m_store->GetPersonsPaged(0, 5, persons));
    EXPECT_EQ(3u, persons.size());
    std::vector<VTRoomRecord> rooms(1);
    EXPECT_EQ(-1, m_store->GetRoomsByDevice(1, rooms));
    EXPECT_EQ(1u, rooms.size());
    std::vector<VTSupervisorRecord> supervisors(1);
    EXPECT_EQ(-1, m_store->GetSupervisors(supervisors));
    EXPECT_EQ(1u, supervisors.size());
    // The person's own row could be written, but the table for the group links is gone, so the add
    // fails as a whole.
    EXPECT_EQ(-1, m_store->AddPerson(vttest::Person("Bob", 1, "", {1})));
}

// A store that could not be opened stays usable as an object: its calls return the failure value
// and leave the caller's lists alone, so callers need not ask IsOpen() before each one.
TEST(VideoTalkDBOpen, AFileThatCannotBeOpenedFailsEveryOperation) {
    kelvotest::TempDir dir;
    // Has to be created before the store, because the line about the failed open is logged in the
    // store's constructor.
    ErrorLines errors;
    // SQLite creates a missing file but not a missing folder, so this path cannot be opened.
    VideoTalkDBManager store(dir.File("no-such-folder/VideoTalk.db"));
    EXPECT_FALSE(store.IsOpen());
    ASSERT_FALSE(errors.Lines().empty());
    EXPECT_NE(std::string::npos, errors.Lines()[0].find("no-such-folder"));

    // Each list starts with one element, so that a call that cleared it or added to it would be
    // noticed in the size check at the end.
    std::vector<VTPersonRecord> persons(1);
    std::vector<VTRoomRecord> rooms(1);
    std::vector<VTRightGroupRecord> groups(1);
    std::vector<VTDepartmentRecord> departments(1);
    std::vector<VTSupervisorRecord> supervisors(1);
    std::vector<VTAbnormalRightRecord> rights(1);
    std::vector<VTAbnormalPersonRecord> marks(1);
    std::vector<VTAlarmRecord> alarms(1);
    VTPersonRecord person;
    EXPECT_EQ(-1, store.GetDeviceIdByNumber(1, "n"));
    EXPECT_EQ(-1, store.GetSupervisors(supervisors));
    EXPECT_EQ(-1, store.SetSupervisorNumber("d", "n", true));
    EXPECT_EQ(-1, store.SetSupervisorDevice("d", 1));
    EXPECT_EQ(-1, store.ReleaseSupervisorDevice(1));
    EXPECT_EQ(-1, store.SetSupervisorPriority({"n"}));
    EXPECT_EQ(-1, store.GetRoomsByDevice(1, rooms));
    EXPECT_EQ(-1, store.GetRoomsByUnit(1, 1, rooms));
    EXPECT_EQ(-1, store.ReplaceRooms({VTRoomRecord()}));
    EXPECT_EQ(-1, store.DelRoomsOfDevice(1));
    EXPECT_EQ(-1, store.SetContact("n", "u", "w"));
    EXPECT_EQ(-1, store.GetRightGroups(-1, groups));
    EXPECT_EQ(-1, store.AddRightGroup(VTRightGroupRecord()));
    EXPECT_EQ(-1, store.DelRightGroup(1));
    EXPECT_EQ(-1, store.ModifyRightGroup(VTRightGroupRecord()));
    EXPECT_EQ(-1, store.GetDepartments(-1, departments));
    EXPECT_EQ(-1, store.AddDepartment(VTDepartmentRecord()));
    EXPECT_EQ(-1, store.DelDepartment(1));
    EXPECT_EQ(-1, store.ModifyDepartment(VTDepartmentRecord()));
    EXPECT_EQ(-1, store.GetPersonsPaged(0, 1, persons));
    EXPECT_EQ(-1, store.GetPersons(-1, persons));
    EXPECT_EQ(-1, store.GetPersonByCard("c", person));
    EXPECT_EQ(-1, store.AddPerson(person));
    EXPECT_EQ(-1, store.DelPerson(1));
    EXPECT_EQ(-1, store.ModifyPerson(person));
    // The one answer here that is not -1: the result is a bool, so on a closed store it is the
    // same false as for a free card number.
    EXPECT_FALSE(store.IsCardNumberUsed("c"));
    EXPECT_EQ(-1, store.GetPersonDeviceRecordID(1, 1));
    EXPECT_EQ(-1, store.SetPersonDeviceRecordID(1, 1, 1));
    EXPECT_EQ(-1, store.DelPersonDevice(1, 1));
    EXPECT_EQ(-1, store.GetAbnormalRights(rights));
    EXPECT_EQ(-1, store.SetAbnormalRight(1, 1, 1));
    EXPECT_EQ(-1, store.DelAbnormalRight(1, 1));
    EXPECT_EQ(-1, store.GetAbnormalPersons(marks));
    EXPECT_EQ(-1, store.SetAbnormalPerson(1, 1));
    EXPECT_EQ(-1, store.DelAbnormalPerson(1));
    EXPECT_EQ(-1, store.GetVtoAlarms(1, 0, 1, alarms));
    EXPECT_EQ(-1, store.AddVtoAlarm(1, VTAlarmRecord()));
    for (size_t n : {persons.size(), rooms.size(), groups.size(), departments.size(), supervisors.size(),
                     rights.size(), marks.size(), alarms.size()}) {
        EXPECT_EQ(1u, n);
    }
}

}  // namespace

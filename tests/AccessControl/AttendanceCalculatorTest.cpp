// The monthly attendance calculation over a real store, with the process's time zone pinned by each test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "AttendanceCalculator.h"
#include "SqliteIndexes.h"
#include "TempDir.h"
#include "ozl/DPrintLog.h"
#include "ozl/DTime.h"

using namespace KelvoLogic;

namespace {

// Sets TZ for the test's length.
class ZoneGuard {
public:
    // Remembers the caller's TZ before replacing it. The value has to be copied into m_strOld
    // first, because the pointer getenv returns may become invalid once setenv changes the
    // variable.
    explicit ZoneGuard(const char* pszZone) {
        const char* pszOld = getenv("TZ");
        m_bHadOld = pszOld != nullptr;
        if (m_bHadOld) m_strOld = pszOld;
        setenv("TZ", pszZone, 1);
        // The C library keeps its own parsed copy of the zone. tzset makes it read TZ again, so
        // local time conversions after this point use the new zone.
        tzset();
    }
    // Puts back what the constructor found. Guards can nest: an inner one set to Europe/Berlin
    // restores the fixture's Asia/Shanghai when the test body ends, and the fixture's guard then
    // restores the process's own setting.
    ~ZoneGuard() {
        if (m_bHadOld)
            setenv("TZ", m_strOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ from an empty one. Both would leave m_strOld empty, but the first has to
    // be undone with unsetenv.
    bool m_bHadOld = false;
    std::string m_strOld;
};

// Epoch milliseconds of a local date and hour, in whichever zone TZ names at the moment of the
// call. The same arguments give another number under another ZoneGuard, so values must be made
// after the guard they belong to.
int64_t LocalTime(int32_t iYear, int32_t iMonth, int32_t iDay, int32_t iHour = 0) {
    ozl::DTime t;
    t.m_nYear = iYear;
    t.m_nMonth = iMonth;
    t.m_nDay = iDay;
    t.m_nHour = iHour;
    return t.MakeTime();
}

// Builds a period whose sections can be told apart by their times: section 0 runs from 100 to 150,
// section 1 from 200 to 250. The ID is not set here; tests use the one the store returns.
ATNDPeriodRecord Period(const std::string& strName, int iSections = 1) {
    ATNDPeriodRecord p;
    p.Name = strName;
    p.Later = 5;  // none of the tolerances change a day
    p.Overtime = 60;
    for (int i = 0; i < iSections; ++i) {
        ATNDPeriodSectionRecord s;
        s.BeginTime = 100 * (i + 1);
        s.EndTime = s.BeginTime + 50;
        s.Duration = 0.5;
        p.Sections.push_back(s);
    }
    return p;
}

// The position in the list is what the class type interprets: weekday, day of the month or day of
// the cycle. An entry of 0 means a rest day.
ATNDClassRecord Class(int32_t iType, std::vector<int64_t> periods) {
    ATNDClassRecord c;
    c.Name = "class";
    c.Type = iType;
    c.PeriodIDs = std::move(periods);
    return c;
}

constexpr int64_t kPerson = 77;
constexpr int64_t kForever = INT64_C(4102444800000);  // 2100-01-01

// Gives every test a new database file holding the periods A, B and C, and one person to schedule.
class Attendance : public ::testing::Test {
protected:
    // A fresh store numbers its periods 1, 2, 3. The two checks pin that, since the tests rely on
    // 0 and 99 not being the ID of a stored period.
    void SetUp() override {
        m_a = m_store.AddATNDPeriod(Period("A", 2));
        m_b = m_store.AddATNDPeriod(Period("B"));
        m_c = m_store.AddATNDPeriod(Period("C"));
        ASSERT_EQ(1, m_a);
        ASSERT_EQ(3, m_c);
    }
    // Calculates one month for kPerson and checks the return code along the way. EXPECT is used
    // because gtest's ASSERT macros return without a value and so do not compile in a function
    // that returns the days.
    std::vector<ATNDDayRecord> Month(int32_t iYear, int32_t iMonth, int iExpected = 0) {
        std::vector<ATNDDayRecord> days;
        EXPECT_EQ(iExpected, AttendanceCalculator::CalcAttendance(m_store, kPerson, iYear, iMonth, days));
        return days;
    }
    // The person follows the class from the start of the given day on.
    void Schedule(const ATNDClassRecord& cls, int64_t i64Begin, int64_t i64End = kForever) {
        // A failed ASSERT here leaves this helper only; the test goes on and fails later on its
        // days.
        int64_t i64Class = m_store.AddATNDClass(cls);
        ASSERT_GT(i64Class, 0);
        ASSERT_EQ(0, m_store.AddATNDNormalScheduling({kPerson, i64Class, i64Begin, i64End}));
    }
    static std::vector<int64_t> PeriodIds(const ATNDDayRecord& day) {
        std::vector<int64_t> ids;
        for (const ATNDPeriodRecord& p : day.Periods) ids.push_back(p.ID);
        return ids;
    }

    // Members are built in this order and destroyed in reverse. The zone is therefore set before
    // the store exists, and the store is closed before its folder goes.
    ZoneGuard m_zone{"Asia/Shanghai"};
    kelvotest::TempDir m_dir;
    AccessControlDBManager m_store{m_dir.File("AccessControl.db")};
    int64_t m_a = 0, m_b = 0, m_c = 0;
};

TEST_F(Attendance, MonthsHaveTheirDaysFromLocalMidnight) {
    struct Case {
        int32_t iYear, iMonth;
        size_t uDays;
    };
    // The years cover the leap rule: 2024 divides by 4, 1900 divides by 100 but not by 400 and has
    // 28 days in February, 2000 divides by 400 and has 29.
    const std::vector<Case> cases = {
        {2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29},  {1900, 2, 28},
        {2024, 4, 30}, {2024, 1, 31}, {2024, 12, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.iYear) + "-" + std::to_string(c.iMonth));
        std::vector<ATNDDayRecord> days = Month(c.iYear, c.iMonth);
        ASSERT_EQ(c.uDays, days.size());
        for (size_t i = 0; i < days.size(); ++i) {
            // Day i + 1 sits at index i, and its Date is local midnight, not UTC midnight. With
            // nothing scheduled the days are still listed, as open days.
            EXPECT_EQ(LocalTime(c.iYear, c.iMonth, static_cast<int32_t>(i + 1)), days[i].Date);
            EXPECT_EQ(ATND_DAY_NONE, days[i].Status);
            EXPECT_TRUE(days[i].Periods.empty());
        }
    }
    // Months that do not exist give no days and no work on the store.
    for (int32_t iMonth : {0, 13, -1, 1000000, INT32_MIN}) {
        SCOPED_TRACE(iMonth);
        EXPECT_TRUE(Month(2024, iMonth, -1).empty());
    }
    // Together with the months above this marks the accepted range from outside: 0 and 13 are
    // refused as months, 0 and 10000 as years. The INT32 limits must be refused before any date
    // arithmetic uses them.
    for (int32_t iYear : {0, -5, 10000, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(iYear);
        EXPECT_TRUE(Month(iYear, 5, -1).empty());
    }
}

TEST_F(Attendance, AWeekClassStartsOnMondayAndARestDayHasNoPeriod) {
    // Entries 0 to 6 are Monday to Sunday. Saturday holds 0, the rest day, and Sunday holds 99,
    // which no stored period has, so the two kinds of day without a period can be compared.
    Schedule(Class(ATND_CLASS_WEEK, {m_a, m_b, m_a, m_b, m_c, 0, 99}), LocalTime(2024, 1, 1));
    // 1 April 2024 is a Monday.
    std::vector<ATNDDayRecord> days = Month(2024, 4);
    ASSERT_EQ(30u, days.size());
    const std::vector<int64_t> week = {m_a, m_b, m_a, m_b, m_c};
    for (size_t i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // The index doubles as a weekday only because the month starts on a Monday: index 5 is
        // Saturday the 6th, index 7 is Monday the 8th.
        size_t uWeekday = i % 7;
        if (uWeekday < 5) {
            EXPECT_EQ(ATND_DAY_WORK, days[i].Status);
            EXPECT_EQ(std::vector<int64_t>{week[uWeekday]}, PeriodIds(days[i]));
        } else if (uWeekday == 5) {
            EXPECT_EQ(ATND_DAY_REST, days[i].Status);  // entry 0
            EXPECT_TRUE(days[i].Periods.empty());
        } else {
            EXPECT_EQ(ATND_DAY_NONE, days[i].Status);  // Sunday names a period that does not exist
            EXPECT_TRUE(days[i].Periods.empty());
        }
    }
    // The day carries the whole period.
    ASSERT_EQ(2u, days[0].Periods[0].Sections.size());
    EXPECT_EQ("A", days[0].Periods[0].Name);
    EXPECT_EQ(200, days[0].Periods[0].Sections[1].BeginTime);
}

TEST_F(Attendance, ACycleCountsWholeDaysFromTheSchedulingsBegin) {
    struct Case {
        const char* pszName;
        int64_t i64Begin;
    };
    const std::vector<Case> cases = {
        {"begins on the 3rd at midnight", LocalTime(2023, 3, 3)},
        {"begins on the 3rd at noon", LocalTime(2023, 3, 3, 12)},
        {"began before the month", LocalTime(2023, 2, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Removes the scheduling of the case before. Otherwise that one would still cover the days
        // and decide them. In the first round there is nothing to delete, and the call must still
        // return 0.
        ASSERT_EQ(0, m_store.DelATNDNormalScheduling(kPerson));
        Schedule(Class(ATND_CLASS_CYCLE, {m_a, m_b, m_c}), c.i64Begin);
        std::vector<ATNDDayRecord> days = Month(2023, 3);
        ASSERT_EQ(31u, days.size());
        const int64_t aCycle[3] = {m_a, m_b, m_c};
        for (size_t i = 0; i < days.size(); ++i) {
            SCOPED_TRACE(i + 1);
            // For the noon begin, midnight of the 3rd lies before the begin, so the 3rd stays
            // open. The 4th starts 12 hours after it, which is zero whole days, and so gets entry
            // 0.
            if (days[i].Date < c.i64Begin) {
                EXPECT_EQ(ATND_DAY_NONE, days[i].Status);
                continue;
            }
            // Milliseconds to seconds to whole days. Plain division is enough here because
            // Shanghai has no clock change in this month. With the begin on 26 February, 1 March
            // gives k = 3 and entry 0 again.
            int64_t k = ((days[i].Date - c.i64Begin) / 1000) / 86400;
            EXPECT_EQ(ATND_DAY_WORK, days[i].Status);
            EXPECT_EQ(std::vector<int64_t>{aCycle[k % 3]}, PeriodIds(days[i]));
        }
    }
    // Spelled out for the midnight begin: D, D+1, D+2, D+3 use entries 0, 1, 2, 0.
    ASSERT_EQ(0, m_store.DelATNDNormalScheduling(kPerson));
    Schedule(Class(ATND_CLASS_CYCLE, {m_a, m_b, m_c}), LocalTime(2023, 3, 3));
    std::vector<ATNDDayRecord> days = Month(2023, 3);
    EXPECT_EQ(std::vector<int64_t>{m_a}, PeriodIds(days[2]));
    EXPECT_EQ(std::vector<int64_t>{m_b}, PeriodIds(days[3]));
    EXPECT_EQ(std::vector<int64_t>{m_c}, PeriodIds(days[4]));
    EXPECT_EQ(std::vector<int64_t>{m_a}, PeriodIds(days[5]));
}

TEST_F(Attendance, ACycleDoesNotShiftAcrossADaylightSavingChange) {
    // Must stand before the first LocalTime of the test, as all its times are meant in Berlin. The
    // fixture's Shanghai guard stays underneath and is restored at the end.
    ZoneGuard zone("Europe/Berlin");
    // The zone must really shift, or the test proves nothing.
    ASSERT_EQ(INT64_C(23) * 3600000, LocalTime(2021, 3, 29) - LocalTime(2021, 3, 28));
    ASSERT_EQ(INT64_C(25) * 3600000, LocalTime(2021, 11, 1) - LocalTime(2021, 10, 31));
    Schedule(Class(ATND_CLASS_CYCLE, {m_a, m_b, m_c}), LocalTime(2021, 1, 1));
    const int64_t aCycle[3] = {m_a, m_b, m_c};
    for (int32_t iMonth : {3, 10, 11}) {
        SCOPED_TRACE(iMonth);
        std::vector<ATNDDayRecord> days = Month(2021, iMonth);
        for (size_t i = 0; i < days.size(); ++i) {
            SCOPED_TRACE(i + 1);
            ozl::DTime t(days[i].Date);
            EXPECT_EQ(0, t.m_nHour);
            // Calendar days since 1 January 2021.
            int64_t k = 0;
            // Adds the lengths of the months before, so k does not depend on the length of a day.
            // 29 March has k = 59 + 28 = 87, entry 0. Elapsed hours would be one short of 87 days,
            // and dividing them would give 86, entry 2.
            for (int32_t m = 1; m < iMonth; ++m) k += static_cast<int64_t>(Month(2021, m).size());
            k += static_cast<int64_t>(i);
            EXPECT_EQ(std::vector<int64_t>{aCycle[k % 3]}, PeriodIds(days[i]));
        }
    }
}

TEST_F(Attendance, ClassesTooShortForTheDayGiveNoPeriod) {
    struct Case {
        const char* pszName;
        ATNDClassRecord cls;
        size_t uWorkingDays;  // of April 2024, which starts on a Monday
        int32_t iOtherDays;   // the status of the other days
    };
    // April 2024 has four full weeks plus Monday the 29th and Tuesday the 30th, so the week of
    // three works 4 * 3 + 2 = 14 days. The month of ten covers the 1st to the 10th; later days
    // have no entry and stay open.
    const std::vector<Case> cases = {
        {"week of three", Class(ATND_CLASS_WEEK, {m_a, m_a, m_a}), 14,
         ATND_DAY_NONE},  // Mondays to Wednesdays
        {"month of ten", Class(ATND_CLASS_MONTH, std::vector<int64_t>(10, m_b)), 10, ATND_DAY_NONE},
        {"month of 31", Class(ATND_CLASS_MONTH, std::vector<int64_t>(31, m_b)), 30, ATND_DAY_NONE},
        // Stored without details, a class reads back as the single entry 0: every day is a rest day.
        {"stored empty", Class(ATND_CLASS_CYCLE, {}), 0, ATND_DAY_REST},
        {"unknown type", Class(7, {m_a, m_a, m_a, m_a, m_a, m_a, m_a}), 0, ATND_DAY_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(0, m_store.DelATNDNormalScheduling(kPerson));
        Schedule(c.cls, LocalTime(2024, 1, 1));
        std::vector<ATNDDayRecord> days = Month(2024, 4);
        ASSERT_EQ(30u, days.size());
        size_t uWorking = 0;
        for (const ATNDDayRecord& d : days) {
            uWorking += d.Status == ATND_DAY_WORK ? 1 : 0;
            if (d.Status != ATND_DAY_WORK) {
                EXPECT_EQ(c.iOtherDays, d.Status);
                EXPECT_TRUE(d.Periods.empty());
            }
        }
        EXPECT_EQ(c.uWorkingDays, uWorking);
    }
    // A class with no entries at all (made in memory) has no entry for any day, of any kind.
    const int64_t i64Day = LocalTime(2024, 4, 3);
    for (int32_t iType : {ATND_CLASS_CYCLE, ATND_CLASS_WEEK, ATND_CLASS_MONTH}) {
        SCOPED_TRACE(iType);
        // -1 means that the class has no entry for the day. It must differ from 0, which is an
        // entry and makes a rest day.
        EXPECT_EQ(-1, AttendanceCalculator::PeriodOfDay(Class(iType, {}), LocalTime(2024, 4, 1), i64Day));
    }
    // Times at the ends of the range give an entry in range, not an overflow.
    for (int64_t i64Begin : {INT64_MIN, INT64_MAX, INT64_C(0), INT64_C(-1)}) {
        SCOPED_TRACE(i64Begin);
        int64_t i64Period =
            AttendanceCalculator::PeriodOfDay(Class(ATND_CLASS_CYCLE, {m_a, m_b, m_c}), i64Begin, i64Day);
        EXPECT_TRUE(i64Period == m_a || i64Period == m_b || i64Period == m_c);
    }
    // A scheduling beginning after the day (only reachable in memory) still gives an entry in range.
    EXPECT_EQ(m_b, AttendanceCalculator::PeriodOfDay(Class(ATND_CLASS_CYCLE, {m_a, m_b, m_c}),
                                                     i64Day + INT64_C(2) * 86400000, i64Day));
}

TEST_F(Attendance, TemporarySchedulingBeatsHolidayWhichBeatsNormalScheduling) {
    // Covers the 1st to the 20th, the end day included. The days after it show what holidays and
    // temporary schedulings do with no normal scheduling beneath them.
    Schedule(Class(ATND_CLASS_MONTH, std::vector<int64_t>(31, m_a)), LocalTime(2024, 4, 1),
             LocalTime(2024, 4, 20));
    // A holiday from the 5th to the 8th: the 8th, its end, is a working day again.
    ASSERT_GT(m_store.AddATNDHoliday({0, "holiday", LocalTime(2024, 4, 5), LocalTime(2024, 4, 8)}), 0);
    ASSERT_GT(
        m_store.AddATNDHoliday({0, "later holiday", LocalTime(2024, 4, 25, 12), LocalTime(2024, 4, 27)}), 0);
    // On the 6th, inside the holiday, the person works periods B and C (99 names nothing).
    ASSERT_EQ(0, m_store.AddATNDTemporaryScheduling({kPerson, LocalTime(2024, 4, 6), {m_b, 99, m_c, m_b}}));
    // Not at a day's start: no day matches it.
    ASSERT_EQ(0, m_store.AddATNDTemporaryScheduling({kPerson, LocalTime(2024, 4, 10) + 1, {m_c}}));
    // Someone else's day changes nothing here.
    ASSERT_EQ(0, m_store.AddATNDTemporaryScheduling({kPerson + 1, LocalTime(2024, 4, 11), {m_c}}));
    // A temporary scheduling with no periods still decides its day. The 30th becomes a temporary
    // day with an empty list, not an open one.
    ASSERT_EQ(0, m_store.AddATNDTemporaryScheduling({kPerson, LocalTime(2024, 4, 30), {}}));

    std::vector<ATNDDayRecord> days = Month(2024, 4);
    ASSERT_EQ(30u, days.size());
    // Turns a day of the month into its index. It returns a reference into days, so that vector
    // must not be refilled while such a reference is in use.
    auto day = [&](int d) -> const ATNDDayRecord& { return days[static_cast<size_t>(d - 1)]; };
    for (int d : {1, 4, 8, 10, 11, 20}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(ATND_DAY_WORK, day(d).Status);
        EXPECT_EQ(std::vector<int64_t>{m_a}, PeriodIds(day(d)));
    }
    for (int d : {5, 7, 26}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(ATND_DAY_HOLIDAY, day(d).Status);
        EXPECT_TRUE(day(d).Periods.empty());
    }
    EXPECT_EQ(ATND_DAY_TEMPORARY, day(6).Status);
    EXPECT_EQ((std::vector<int64_t>{m_b, m_c, m_b}), PeriodIds(day(6)));
    EXPECT_EQ(ATND_DAY_NONE, day(21).Status);  // past the normal scheduling's end
    EXPECT_EQ(ATND_DAY_NONE, day(25).Status);  // the later holiday begins at noon
    EXPECT_EQ(ATND_DAY_TEMPORARY, day(30).Status);
    EXPECT_TRUE(day(30).Periods.empty());
}

TEST_F(Attendance, TheFirstCoveringSchedulingDecidesAndADeletedPeriodLeavesTheDayOpen) {
    // The narrow scheduling is stored first and wins on the 10th to the 15th, where both cover the
    // day. The wide one decides the rest of the month.
    Schedule(Class(ATND_CLASS_MONTH, std::vector<int64_t>(31, m_b)), LocalTime(2024, 4, 10),
             LocalTime(2024, 4, 15));
    Schedule(Class(ATND_CLASS_MONTH, std::vector<int64_t>(31, m_c)), LocalTime(2024, 4, 1), kForever);
    std::vector<ATNDDayRecord> days = Month(2024, 4);
    EXPECT_EQ(std::vector<int64_t>{m_c}, PeriodIds(days[8]));
    EXPECT_EQ(std::vector<int64_t>{m_b}, PeriodIds(days[9]));
    EXPECT_EQ(std::vector<int64_t>{m_b}, PeriodIds(days[14]));  // the end day is covered
    EXPECT_EQ(std::vector<int64_t>{m_c}, PeriodIds(days[15]));

    // A deleted period leaves its days open.
    ASSERT_EQ(0, m_store.DelATNDPeriod(m_b));
    // The 10th is still covered by the second scheduling with period C, yet it does not fall back
    // to it. The first covering scheduling has decided the day, even though its period is gone.
    days = Month(2024, 4);
    EXPECT_EQ(ATND_DAY_NONE, days[9].Status);
    EXPECT_TRUE(days[9].Periods.empty());
}

TEST_F(Attendance, AFileWithoutTheIndexesGainsThemOnOpenAndGivesTheSameMonths) {
    Schedule(Class(ATND_CLASS_WEEK, {m_a, m_b, m_c, m_a, m_b, 0, 0}), LocalTime(2024, 3, 1));
    ASSERT_EQ(0, m_store.AddATNDNormalScheduling({kPerson + 1, 1, LocalTime(2024, 3, 1), kForever}));
    ASSERT_GT(m_store.AddATNDHoliday({0, "holiday", LocalTime(2024, 4, 5), LocalTime(2024, 4, 8)}), 0);
    ASSERT_EQ(0, m_store.AddATNDTemporaryScheduling({kPerson, LocalTime(2024, 4, 16), {m_c, m_b}}));
    ASSERT_EQ(0, m_store.AddATNDTemporaryScheduling({kPerson + 1, LocalTime(2024, 4, 17), {m_a}}));
    // Each day as its date, its status and its periods' ids, for three persons over two months.
    auto months = [](AccessControlDBManager& store) {
        std::vector<std::vector<int64_t>> v;
        for (int64_t i64Person : {kPerson, kPerson + 1, kPerson + 2}) {
            for (int32_t iMonth : {3, 4}) {
                std::vector<ATNDDayRecord> days;
                EXPECT_EQ(0, AttendanceCalculator::CalcAttendance(store, i64Person, 2024, iMonth, days));
                for (const ATNDDayRecord& d : days) {
                    v.push_back({d.Date, d.Status});
                    for (const ATNDPeriodRecord& p : d.Periods) v.back().push_back(p.ID);
                }
            }
        }
        return v;
    };
    const std::vector<std::vector<int64_t>> before = months(m_store);
    ASSERT_EQ(3u * (31 + 30), before.size());
    // Rows 0 to 30 are the first person's March, so 31 + 15 is 16 April, the day of the temporary
    // scheduling. Column 1 is the status.
    EXPECT_EQ(ATND_DAY_TEMPORARY, before[31 + 15][1]);

    const std::string strPath = m_dir.File("AccessControl.db");
    SqliteDatabase raw;
    ASSERT_EQ(0, raw.Open(strPath));
    // The index list is taken before the drop, as it is the reference for what the reopened store
    // has to create again.
    const std::vector<std::string> indexes = kelvotest::StoreIndexes(raw);
    ASSERT_FALSE(indexes.empty());
    ASSERT_EQ(0, kelvotest::DropStoreIndexes(raw));
    // Without them the person's reads go through whole tables; the reopened store searches them.
    const std::vector<std::string> reads = {
        "SELECT PersonID, ClassID, BeginTime, EndTime FROM ATNDNormalScheduling WHERE PersonID = ?",
        "SELECT * FROM ATNDTemporaryScheduling WHERE PersonID = ? AND DateTime >= ? AND DateTime <= ?",
        "DELETE FROM ATNDPeriodSection WHERE PeriodID = ?",
        "DELETE FROM ATNDClassDetail WHERE ClassID = ?",
    };
    for (const std::string& r : reads) EXPECT_TRUE(kelvotest::PlanScans(kelvotest::QueryPlan(raw, r))) << r;

    // Opening is the step that creates the indexes, so this must come after the drop. The raw
    // connection stays open and sees the new indexes in the same file.
    AccessControlDBManager reopened(strPath);
    ASSERT_TRUE(reopened.IsOpen());
    EXPECT_EQ(indexes, kelvotest::StoreIndexes(raw));
    for (const std::string& r : reads) {
        std::string strPlan = kelvotest::QueryPlan(raw, r);
        EXPECT_FALSE(kelvotest::PlanScans(strPlan)) << r << "\n" << strPlan;
    }
    EXPECT_EQ(before, months(reopened));
}

TEST_F(Attendance, AStoreThatCannotBeReadGivesMinusOneAndOpenDays) {
    AccessControlDBManager broken(m_dir.File("no-such-folder/AccessControl.db"));
    // Silences the log for the failing reads. The default sink is put back before the first
    // ASSERT, because a failed ASSERT would leave the test with the log still silent.
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    std::vector<ATNDDayRecord> days;
    EXPECT_EQ(-1, AttendanceCalculator::CalcAttendance(broken, kPerson, 2024, 2, days));
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
    // The list of days is built even though the result is -1: all 29 days of February are there,
    // without a status from the store.
    ASSERT_EQ(29u, days.size());
    for (const ATNDDayRecord& d : days) EXPECT_EQ(ATND_DAY_NONE, d.Status);
}

}  // namespace

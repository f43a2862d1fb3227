// Two clients on one attendance file: two processes adding periods, classes or holidays at the same
// moment each get ids of their own, and every addition answered is stored under its id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccessControlDBManager.h"
#include "TempDir.h"
#include "TwoAdders.h"

using namespace KelvoLogic;

namespace {

constexpr int kRows = 200;

using Kind = kelvotest::AddedKind<AccessControlDBManager>;

const Kind kKinds[] = {
    {"Periods",
     [](AccessControlDBManager& store, const std::string& strName) {
         ATNDPeriodRecord period;
         period.Name = strName;
         period.Sections.resize(2);
         return store.AddATNDPeriod(period);
     },
     [](AccessControlDBManager& store) {
         std::vector<ATNDPeriodRecord> periods;
         EXPECT_EQ(0, store.GetATNDPeriods(periods));
         return kelvotest::NamesByID(periods);
     }},
    {"Classes",
     [](AccessControlDBManager& store, const std::string& strName) {
         ATNDClassRecord cls;
         cls.Name = strName;
         cls.PeriodIDs = {1, 2, 3};
         return store.AddATNDClass(cls);
     },
     [](AccessControlDBManager& store) {
         std::vector<ATNDClassRecord> classes;
         EXPECT_EQ(0, store.GetATNDClasses(classes));
         return kelvotest::NamesByID(classes);
     }},
    {"Holidays",
     [](AccessControlDBManager& store, const std::string& strName) {
         ATNDHolidayRecord holiday;
         holiday.Name = strName;
         holiday.BeginTime = 100;
         holiday.EndTime = 200;
         return store.AddATNDHoliday(holiday);
     },
     [](AccessControlDBManager& store) {
         std::vector<ATNDHolidayRecord> holidays;
         EXPECT_EQ(0, store.GetATNDHolidays(holidays));
         return kelvotest::NamesByID(holidays);
     }},
};

class AttendanceStoreTwoClients : public ::testing::TestWithParam<Kind> {};

TEST_P(AttendanceStoreTwoClients, AddingAtOnceGivesEveryRowItsOwnId) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("AccessControl.db");
    { AccessControlDBManager store(strPath); }
    kelvotest::ExpectTwoAddersGetOwnIds(strPath, kRows, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds, AttendanceStoreTwoClients, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return info.param.pszName; });

}  // namespace

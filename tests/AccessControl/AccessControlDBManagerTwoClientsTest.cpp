// Two clients on one attendance file: two processes adding periods, classes or holidays at the same
// moment each get ids of their own, and every addition answered is stored under its id.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AccessControlDBManager.h"
#include "TempDir.h"
#include "TwoAdders.h"

using namespace KelvoLogic;

namespace {

constexpr int kRows = 200;

std::string NameOf(int iWriter, int iRow) {
    return "w" + std::to_string(iWriter) + "-" + std::to_string(iRow);
}

struct Kind {
    const char* pszName;
    int64_t (*fnAdd)(AccessControlDBManager&, const std::string&);
    // Id to name of every stored row of the kind.
    std::map<int64_t, std::string> (*fnStored)(AccessControlDBManager&);
};

template <class Record>
std::map<int64_t, std::string> ByID(const std::vector<Record>& vecRecords) {
    std::map<int64_t, std::string> mapStored;
    for (const Record& record : vecRecords) mapStored[record.ID] = record.Name;
    return mapStored;
}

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
         return ByID(periods);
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
         return ByID(classes);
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
         return ByID(holidays);
     }},
};

class AttendanceStoreTwoClients : public ::testing::TestWithParam<Kind> {};

TEST_P(AttendanceStoreTwoClients, AddingAtOnceGivesEveryRowItsOwnId) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("AccessControl.db");
    const Kind& kind = GetParam();
    { AccessControlDBManager store(strPath); }
    auto vecAnswers = kelvotest::RunTwoAdders(kRows, [&](int iWriter) -> kelvotest::AddRow {
        auto pStore = std::make_shared<AccessControlDBManager>(strPath);
        return [pStore, iWriter, &kind](int iRow) { return kind.fnAdd(*pStore, NameOf(iWriter, iRow)); };
    });
    AccessControlDBManager store(strPath);
    kelvotest::ExpectEveryRowWithItsOwnId(vecAnswers, kind.fnStored(store), NameOf);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AttendanceStoreTwoClients, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return info.param.pszName; });

}  // namespace

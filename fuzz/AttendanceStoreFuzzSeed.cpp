// Writes the seed corpus of attendance_store_fuzz into the folder given as the only argument: a store
// file with a few rows in every table.
#include <cstdio>
#include <string>

#include "AccessControlDBManager.h"
#include "FuzzInput.h"

using namespace KelvoLogic;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::string strPath = std::string(argv[1]) + "/AccessControl.db";
    if (!kelvofuzz::MakeSmallPageDatabase(strPath)) return 1;
    AccessControlDBManager store(strPath);
    if (!store.IsOpen()) return 1;
    store.SetATNDPoint({1, 1, true, "door"});
    ATNDPeriodRecord period;
    period.Name = "day";
    period.Sections.resize(2);
    period.Sections[1].BeginTime = 5;
    int64_t i64Period = store.AddATNDPeriod(period);
    int64_t i64Class = store.AddATNDClass({0, "week", 1, {i64Period, i64Period, 0, 0, 0, 0, 0}});
    store.AddATNDClass({0, "cycle", 0, {i64Period, 0, 7}});
    store.AddATNDHoliday({0, "holiday", 1709251200000, 1709424000000});
    store.AddATNDDepartmentScheduling({1, i64Class});
    store.AddATNDNormalScheduling({1, i64Class, 0, 4102444800000});
    store.AddATNDTemporaryScheduling({1, 1709337600000, {i64Period, 9}});
    store.AddATNDData({{1, 1, 1709337600000, "sign"}});
    return 0;
}

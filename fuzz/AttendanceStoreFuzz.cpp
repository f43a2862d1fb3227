// Opens any bytes as "AccessControl.db" and runs every read of the attendance store and a monthly
// calculation on it, then a few writes: a damaged or hostile file may fail every operation but must not
// crash, hang or read out of range.
#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AttendanceCalculator.h"
#include "FuzzInput.h"

using namespace KelvoLogic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    static const std::string s_strPath = kelvofuzz::InputPath("attendance-fuzz", ".db");
    if (!kelvofuzz::WriteInput(s_strPath, pData, uSize)) return 0;
    {
        AccessControlDBManager store(s_strPath);
        std::vector<ATNDPointRecord> points;
        std::vector<ATNDPeriodRecord> periods;
        std::vector<ATNDClassRecord> classes;
        std::vector<ATNDHolidayRecord> holidays;
        std::vector<ATNDDepartmentSchedulingRecord> dept;
        std::vector<ATNDNormalSchedulingRecord> normal;
        std::vector<ATNDTemporarySchedulingRecord> temporary;
        std::vector<ATNDDataRecord> data;
        store.GetATNDPoints(points);
        store.GetATNDPeriods(periods);
        store.GetATNDClasses(classes);
        store.GetATNDHolidays(holidays);
        store.GetATNDDepartmentScheduling(dept);
        store.GetATNDNormalScheduling(1, normal);
        store.GetATNDTemporaryScheduling(1, INT64_MIN, INT64_MAX, temporary);
        store.GetATNDData(INT64_MIN, INT64_MAX, data);
        store.IsATNDPeriodUsed(1);
        store.IsATNDClassUsed(1);
        for (int32_t iMonth : {2, 7}) {
            std::vector<ATNDDayRecord> days;
            AttendanceCalculator::CalcAttendance(store, 1, 2024, iMonth, days);
        }
        ATNDPeriodRecord period;
        period.Sections.resize(2);
        int64_t i64Period = store.AddATNDPeriod(period);
        store.AddATNDClass(ATNDClassRecord{0, "c", ATND_CLASS_WEEK, {i64Period, 0}});
        store.AddATNDData({{1, 1, 1, "x"}, {1, 1, 1, "y"}});
        store.DelATNDPeriod(1);
    }
    std::remove(s_strPath.c_str());
    return 0;
}

// The attendance records of the access-control module: its set-up (points, periods, classes, holidays,
// schedulings), its sign records and the days of a monthly calculation, as plain copyable values. The
// attendance store owns the stored rows; callers hold copies, so any thread may use a copy without a lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KelvoLogic {

// A door channel whose card events count for attendance.
struct ATNDPointRecord {
    int64_t DeviceID = 0;
    int32_t Channel = 0;
    bool Enable = false;
    std::string Remarks;
};

// One sign-in section of a period; the times are in the host's unit and stored unchanged.
struct ATNDPeriodSectionRecord {
    double Duration = 0.0;
    int64_t BeginTime = 0;
    int64_t EndTime = 0;
    int64_t BeginSignIn = 0;
    int64_t EndSignIn = 0;
    int64_t BeginSignOut = 0;
    int64_t EndSignOut = 0;
    bool MustSignIn = false;
    bool MustSignOut = false;
};

// A working period with its sections.
struct ATNDPeriodRecord {
    int64_t ID = 0;
    std::string Name;
    int32_t Later = 0;
    int32_t Early = 0;
    int32_t LaterAbsenteeism = 0;
    int32_t EarlyAbsenteeism = 0;
    int32_t Overtime = 0;
    bool SupportCorssDays = false;
    std::vector<ATNDPeriodSectionRecord> Sections;
};

// The kinds of class (ATNDClassRecord::Type).
constexpr int32_t ATND_CLASS_CYCLE = 0;
constexpr int32_t ATND_CLASS_WEEK = 1;
constexpr int32_t ATND_CLASS_MONTH = 2;

// A shift pattern: one period id per day of a cycle, a week (Monday first) or a month (day 1 first);
// 0 is a rest day.
struct ATNDClassRecord {
    int64_t ID = 0;
    std::string Name;
    int32_t Type = ATND_CLASS_CYCLE;
    std::vector<int64_t> PeriodIDs;
};

// Times in milliseconds of the base library's clock; the end is not part of the holiday.
struct ATNDHolidayRecord {
    int64_t ID = 0;
    std::string Name;
    int64_t BeginTime = 0;
    int64_t EndTime = 0;
};

struct ATNDDepartmentSchedulingRecord {
    int64_t DepartmentID = 0;
    int64_t ClassID = 0;
};

// A person's class from BeginTime to EndTime (milliseconds, both ends included).
struct ATNDNormalSchedulingRecord {
    int64_t PersonID = 0;
    int64_t ClassID = 0;
    int64_t BeginTime = 0;
    int64_t EndTime = 0;
};

// A person's own periods on the day that starts at DateTime (milliseconds); at most four are kept.
struct ATNDTemporarySchedulingRecord {
    int64_t PersonID = 0;
    int64_t DateTime = 0;
    std::vector<int64_t> PeriodIDs;
};

// One sign record; at most one per person and DateTime.
struct ATNDDataRecord {
    int64_t PersonID = 0;
    int64_t SignPersonID = 0;
    int64_t DateTime = 0;
    std::string Remarks;
};

// What decided a day of the monthly calculation (ATNDDayRecord::Status).
constexpr int32_t ATND_DAY_NONE = 0;       // no scheduling, class or period applies
constexpr int32_t ATND_DAY_WORK = 1;       // the normal scheduling gives one period
constexpr int32_t ATND_DAY_REST = 2;       // the class has the entry 0 for the day
constexpr int32_t ATND_DAY_HOLIDAY = 3;    // a holiday covers the day
constexpr int32_t ATND_DAY_TEMPORARY = 4;  // the person's temporary scheduling of the day

// One day of a person's month: its start (00:00 local time, milliseconds) and the periods that apply.
struct ATNDDayRecord {
    int64_t Date = 0;
    int32_t Status = ATND_DAY_NONE;
    std::vector<ATNDPeriodRecord> Periods;
};

}  // namespace KelvoLogic

#include "AttendanceCalculator.h"

#include "ozl/DTime.h"

namespace KelvoLogic {

namespace {

constexpr int32_t kMaxDaysOfMonth = 31;
// The years whose days the local-time conversion always makes.
constexpr int32_t kFirstYear = 1;
constexpr int32_t kLastYear = 9999;

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts the leap day at the end. 1970-01-01 becomes year
    // 1969, with era 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The local wall-clock reading of a time value: seconds as if every day had 24 hours, so that the days
// between two readings do not shift across a daylight-saving change; and the milliseconds.
struct WallClock {
    int64_t i64Seconds;
    int32_t iMs;
};

WallClock ReadWallClock(int64_t i64Time) {
    ozl::DTime t(i64Time);
    return WallClock{DaysFromCivil(t.m_nYear, t.m_nMonth, t.m_nDay) * 86400 + t.m_nHour * 3600 +
                         t.m_nMinute * 60 + t.m_nSecond,
                     t.m_nMilliSecond};
}

// Whole days from i64Begin to i64Date on the wall clock, each division truncating toward zero as
// ((Date - Begin) / 1000) / 86400 does; worked in seconds so that no time value can overflow it.
int64_t WallClockDays(int64_t i64Begin, int64_t i64Date) {
    WallClock b = ReadWallClock(i64Begin);
    WallClock d = ReadWallClock(i64Date);
    int64_t i64Seconds = d.i64Seconds - b.i64Seconds;
    int32_t iMs = d.iMs - b.iMs;
    // The milliseconds can pull the true difference below a whole second: 86400 s with -500 ms is
    // 86399.5 s, so 86399 and 0 days, not 1. The next line mirrors this for negative differences.
    if (i64Seconds > 0 && iMs < 0) --i64Seconds;
    if (i64Seconds < 0 && iMs > 0) ++i64Seconds;
    return i64Seconds / 86400;
}

const ATNDPeriodRecord* FindPeriod(const std::vector<ATNDPeriodRecord>& periods, int64_t i64ID) {
    for (const ATNDPeriodRecord& p : periods) {
        if (p.ID == i64ID) return &p;
    }
    return nullptr;
}

}  // namespace

std::vector<ATNDDayRecord> AttendanceCalculator::MonthDays(int32_t iYear, int32_t iMonth) {
    std::vector<ATNDDayRecord> vecDays;
    if (iMonth < 1 || iMonth > 12 || iYear < kFirstYear || iYear > kLastYear) return vecDays;
    // Trying all 31 days avoids a month-length table: February 2023 keeps 28, as days 29 to 31
    // come back in March. The results are in date order.
    for (int32_t iDay = 1; iDay <= kMaxDaysOfMonth; ++iDay) {
        ozl::DTime date;
        date.m_nYear = iYear;
        date.m_nMonth = iMonth;
        date.m_nDay = iDay;
        int64_t i64Date = date.MakeTime();
        ozl::DTime back(i64Date);
        // A day the month does not have comes back as a day of the next month.
        if (back.m_nYear != iYear || back.m_nMonth != iMonth) continue;
        ATNDDayRecord day;
        day.Date = i64Date;
        vecDays.push_back(std::move(day));
    }
    return vecDays;
}

int64_t AttendanceCalculator::PeriodOfDay(const ATNDClassRecord& cls, int64_t i64Begin, int64_t i64Date) {
    const int64_t n = static_cast<int64_t>(cls.PeriodIDs.size());
    int64_t i64Entry = -1;
    switch (cls.Type) {
        case ATND_CLASS_CYCLE: {
            // Guards the modulo below against division by zero.
            if (n == 0) return -1;
            int64_t k = WallClockDays(i64Begin, i64Date);
            // Keeps the entry in range for dates before the beginning: with n = 3, k = -1 gives 2
            // and k = 4 gives 1.
            i64Entry = ((k % n) + n) % n;
            break;
        }
        case ATND_CLASS_WEEK:
            // Day-of-week 1 takes entry 0, and 0 takes the last entry, 6.
            i64Entry = (ozl::DTime(i64Date).m_nDayOfWeek + 6) % 7;
            break;
        case ATND_CLASS_MONTH:
            i64Entry = ozl::DTime(i64Date).m_nDay - 1;
            break;
        default:
            return -1;
    }
    // A list too short for the day gives -1, which differs from a stored 0, the mark of a rest
    // day.
    if (i64Entry < 0 || i64Entry >= n) return -1;
    return cls.PeriodIDs[static_cast<size_t>(i64Entry)];
}

void AttendanceCalculator::ApplyToDays(const Inputs& in, std::vector<ATNDDayRecord>& vecDays) {
    if (in.bNormalRead) {
        for (ATNDDayRecord& day : vecDays) {
            const ATNDNormalSchedulingRecord* pScheduling = nullptr;
            for (const ATNDNormalSchedulingRecord& s : in.normal) {
                // Both ends count here, while a holiday's EndTime is excluded. The first matching
                // row wins, even if its class is then not found.
                if (s.BeginTime <= day.Date && day.Date <= s.EndTime) {
                    pScheduling = &s;
                    break;
                }
            }
            if (pScheduling == nullptr) continue;
            const ATNDClassRecord* pClass = nullptr;
            for (const ATNDClassRecord& c : in.classes) {
                if (c.ID == pScheduling->ClassID) {
                    pClass = &c;
                    break;
                }
            }
            if (pClass == nullptr) continue;
            int64_t i64Period = PeriodOfDay(*pClass, pScheduling->BeginTime, day.Date);
            if (i64Period == 0) day.Status = ATND_DAY_REST;
            if (const ATNDPeriodRecord* p = FindPeriod(in.periods, i64Period)) {
                day.Status = ATND_DAY_WORK;
                day.Periods.push_back(*p);
            }
        }
    }
    for (ATNDDayRecord& day : vecDays) {
        for (const ATNDHolidayRecord& h : in.holidays) {
            if (h.BeginTime <= day.Date && day.Date < h.EndTime) {
                day.Status = ATND_DAY_HOLIDAY;
                day.Periods.clear();
                break;
            }
        }
    }
    if (in.bTemporaryRead) {
        for (ATNDDayRecord& day : vecDays) {
            for (const ATNDTemporarySchedulingRecord& t : in.temporary) {
                // Exact equality: the row's DateTime must be the very value MonthDays produced for
                // the day.
                if (t.DateTime != day.Date) continue;
                day.Status = ATND_DAY_TEMPORARY;
                day.Periods.clear();
                for (int64_t i64Period : t.PeriodIDs) {
                    if (const ATNDPeriodRecord* p = FindPeriod(in.periods, i64Period))
                        day.Periods.push_back(*p);
                }
                break;
            }
        }
    }
}

int AttendanceCalculator::CalcAttendance(AccessControlDBManager& store, int64_t i64PersonID, int32_t iYear,
                                         int32_t iMonth, std::vector<ATNDDayRecord>& vecDays) {
    std::vector<ATNDDayRecord> vecMonth = MonthDays(iYear, iMonth);
    if (vecMonth.empty()) return -1;
    Inputs in;
    int rc = store.GetATNDCalcInputs(i64PersonID, vecMonth.front().Date, vecMonth.back().Date, in);
    if (rc == 0) ApplyToDays(in, vecMonth);
    vecDays.insert(vecDays.end(), std::make_move_iterator(vecMonth.begin()),
                   std::make_move_iterator(vecMonth.end()));
    return rc;
}

}  // namespace KelvoLogic

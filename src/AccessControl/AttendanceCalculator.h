// A person's month of attendance: for each day, the periods that apply and what decided them (temporary
// scheduling over holiday over normal scheduling). Stateless; any thread may call it. It holds no lock:
// the store reads what one calculation needs under one hold of its own mutex.
#pragma once

#include <cstdint>
#include <vector>

#include "AccessControlDBManager.h"
#include "AccessControlRecords.h"

namespace KelvoLogic {

class AttendanceCalculator {
public:
    // Appends the month's days (local time) to vecDays and fills them from the store; 0, or -1 when
    // the month has no days (a month outside 1..12, a year outside 1..9999) or the periods, classes or
    // holidays cannot be read (the days are then left with nothing applied).
    static int CalcAttendance(AccessControlDBManager& store, int64_t i64PersonID, int32_t iYear,
                              int32_t iMonth, std::vector<ATNDDayRecord>& vecDays);

    // The lists read from the store for one person and month.
    using Inputs = AccessControlDBManager::CalcInputs;

    // The days of the month, each with its start (00:00 local time) and nothing applied; none for a
    // month outside 1..12 or a year outside 1..9999.
    static std::vector<ATNDDayRecord> MonthDays(int32_t iYear, int32_t iMonth);
    // Applies the lists to the days, in memory.
    static void ApplyToDays(const Inputs& inputs, std::vector<ATNDDayRecord>& vecDays);
    // The entry of the class's PeriodIDs that applies on the day starting at i64Date, for a scheduling
    // that began at i64Begin; -1 when the class has no entry for it.
    static int64_t PeriodOfDay(const ATNDClassRecord& cls, int64_t i64Begin, int64_t i64Date);
};

}  // namespace KelvoLogic

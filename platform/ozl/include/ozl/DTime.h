// Time: 64-bit milliseconds since 1970-01-01 UTC; DTime's fields are local time. The clock can be put
// under a test's control (DClock::UseManual): then Now, every DTimerMgr and DClock::SleepMs follow the
// manual clock, which only moves when the test calls DClock::Advance.
#pragma once

#include <cstdint>

namespace ozl {

class DTime {
public:
    DTime() = default;
    explicit DTime(int64_t i64Time);  // all fields, local time

    static int64_t Now();
    // The fields taken as local time, normalised (30 February comes back as 1 or 2 March).
    int64_t MakeTime() const;

    int32_t m_nYear = 0;
    int32_t m_nMonth = 0;  // 1-12
    int32_t m_nDay = 0;
    int32_t m_nHour = 0;
    int32_t m_nMinute = 0;
    int32_t m_nSecond = 0;
    int32_t m_nMilliSecond = 0;
    int32_t m_nDayOfWeek = 0;  // 0 Sunday
};

class DClock {
public:
    static int64_t NowMs();
    // Hands the clock to the test, starting at i64StartMs; DTime::Now gives that value until Advance.
    static void UseManual(int64_t i64StartMs);
    static void UseReal();
    static bool IsManual();
    // Moves the manual clock forward and waits (bounded) until every timer tick that fell due has run,
    // except when called from a timer thread. No effect on the real clock.
    static void Advance(int64_t i64Ms);
    // Sleeps i64Ms on the current clock; with the manual clock, until the test advanced that far.
    static void SleepMs(int64_t i64Ms);
};

}  // namespace ozl

// The process-wide clock made manual for the scope's length, started at the given time or at the real
// time now, and the real clock again afterwards. There is one clock per process, so one scope at a time;
// made and ended on the test thread.
#pragma once

#include <cstdint>

#include "ozl/DTime.h"

namespace kelvotest {

class ManualClock {
public:
    ManualClock() : ManualClock(ozl::DClock::NowMs()) {}
    explicit ManualClock(int64_t i64StartMs) { ozl::DClock::UseManual(i64StartMs); }
    ~ManualClock() { ozl::DClock::UseReal(); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
};

}  // namespace kelvotest

// Between the clock and the timer managers: each manager registers a waker so Advance can wake it
// and wait until it has run the ticks that fell due.
#pragma once

#include <cstdint>
#include <memory>

namespace ozl {
namespace detail {

class ClockListener {
public:
    virtual ~ClockListener() = default;
    // Wake the manager's thread (the clock moved or changed mode).
    virtual void OnClockMoved() = 0;
    // Wait (bounded by real time) until every tick due at or before i64Now has run.
    virtual void WaitCaughtUp(int64_t i64Now, int iMaxWaitMs) = 0;
};

void RegisterListener(const std::shared_ptr<ClockListener>& listener);
void UnregisterListener(ClockListener* pListener);
// Milliseconds on the timers' time base: the manual clock when it is in use, else a steady clock.
int64_t TimerNowMs();
// Changes each time the clock switches between manual and real, so managers can reschedule.
uint64_t ClockEpoch();
// True on a timer manager's own thread (Advance must not wait for itself).
bool& OnTimerThread();

}  // namespace detail
}  // namespace ozl

/*
 * Gives the process one time source, read from the system clock or from a manual value that
 * callers set and advance, and converts millisecond times to local calendar fields and back.
 * Readers load atomics without a lock, while changes are made under the clock mutex and then
 * announced to sleepers and registered listeners. Advance goes further and waits for the listeners
 * to catch up, so timers due by the new time have had their turn before it returns, unless a wait
 * times out or the caller is itself the timer thread.
 */
#include "ozl/DTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "ClockInternal.h"

namespace ozl {

namespace {

struct ClockState {
    std::atomic<bool> bManual{false};
    std::atomic<int64_t> i64Manual{0};
    // Goes up at a switch of clock base but not on Advance, so a stored due time can be recognised
    // as belonging to an earlier base.
    std::atomic<uint64_t> u64Epoch{0};
    std::mutex mutex;
    std::condition_variable cv;  // manual sleepers
    // Weak references, so registering does not keep a listener alive.
    std::vector<std::weak_ptr<detail::ClockListener>> listeners;
};

ClockState& Clock() {
    static ClockState* s_pState = new ClockState;  // outlives every static that might ask the time
    return *s_pState;
}

int64_t RealNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SteadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<std::shared_ptr<detail::ClockListener>> Listeners() {
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Strong references are collected under the lock and called after it is released, so a
    // callback may use the clock without deadlocking and its listener cannot be destroyed midway.
    std::vector<std::shared_ptr<detail::ClockListener>> out;
    for (auto& w : c.listeners) {
        if (auto p = w.lock()) out.push_back(std::move(p));
    }
    return out;
}

void WakeAll() {
    for (auto& p : Listeners()) p->OnClockMoved();
}

}  // namespace

namespace detail {

void RegisterListener(const std::shared_ptr<ClockListener>& listener) {
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.listeners.erase(std::remove_if(c.listeners.begin(), c.listeners.end(),
                                     [](const std::weak_ptr<ClockListener>& w) { return w.expired(); }),
                      c.listeners.end());
    c.listeners.push_back(listener);
}

void UnregisterListener(ClockListener* pListener) {
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.listeners.erase(std::remove_if(c.listeners.begin(), c.listeners.end(),
                                     [pListener](const std::weak_ptr<ClockListener>& w) {
                                         auto p = w.lock();
                                         return !p || p.get() == pListener;
                                     }),
                      c.listeners.end());
}

int64_t TimerNowMs() {
    ClockState& c = Clock();
    // Real mode uses the steady clock, unlike NowMs, so changing the system time does not shift
    // timers.
    return c.bManual.load() ? c.i64Manual.load() : SteadyNowMs();
}

uint64_t ClockEpoch() { return Clock().u64Epoch.load(); }

bool& OnTimerThread() {
    thread_local bool s_bOnTimerThread = false;
    return s_bOnTimerThread;
}

}  // namespace detail

DTime::DTime(int64_t i64Time) {
    int64_t i64Sec = i64Time / 1000;
    int64_t i64Ms = i64Time % 1000;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 gives second 0 and -1
    // ms, which becomes second -1 and 999 ms.
    if (i64Ms < 0) {
        i64Ms += 1000;
        --i64Sec;
    }
    time_t t = static_cast<time_t>(i64Sec);
    struct tm tmLocal {};
    if (localtime_r(&t, &tmLocal) == nullptr) return;
    m_nYear = tmLocal.tm_year + 1900;
    m_nMonth = tmLocal.tm_mon + 1;
    m_nDay = tmLocal.tm_mday;
    m_nHour = tmLocal.tm_hour;
    m_nMinute = tmLocal.tm_min;
    m_nSecond = tmLocal.tm_sec;
    m_nMilliSecond = static_cast<int32_t>(i64Ms);
    m_nDayOfWeek = tmLocal.tm_wday;
}

int64_t DTime::Now() { return DClock::NowMs(); }

int64_t DTime::MakeTime() const {
    struct tm tmLocal {};
    tmLocal.tm_year = m_nYear - 1900;
    tmLocal.tm_mon = m_nMonth - 1;
    tmLocal.tm_mday = m_nDay;
    tmLocal.tm_hour = m_nHour;
    tmLocal.tm_min = m_nMinute;
    tmLocal.tm_sec = m_nSecond;
    // A negative value makes mktime work out whether daylight saving applies.
    tmLocal.tm_isdst = -1;
    time_t t = mktime(&tmLocal);  // normalises out-of-range fields
    return static_cast<int64_t>(t) * 1000 + m_nMilliSecond;
}

int64_t DClock::NowMs() {
    ClockState& c = Clock();
    return c.bManual.load() ? c.i64Manual.load() : RealNowMs();
}

void DClock::UseManual(int64_t i64StartMs) {
    ClockState& c = Clock();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        // The value is stored before the flag, so a lock-free reader that sees manual mode does
        // not pick up a stale time.
        c.i64Manual.store(i64StartMs);
        c.bManual.store(true);
        c.u64Epoch.fetch_add(1);
    }
    c.cv.notify_all();
    WakeAll();
}

void DClock::UseReal() {
    ClockState& c = Clock();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!c.bManual.load()) return;
        c.bManual.store(false);
        c.u64Epoch.fetch_add(1);
    }
    c.cv.notify_all();
    WakeAll();
}

bool DClock::IsManual() { return Clock().bManual.load(); }

void DClock::Advance(int64_t i64Ms) {
    ClockState& c = Clock();
    if (!c.bManual.load() || i64Ms < 0) return;
    int64_t i64Target;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        // fetch_add returns the old value: advancing 1000 by 250 gives a target of 1250.
        i64Target = c.i64Manual.fetch_add(i64Ms) + i64Ms;
    }
    c.cv.notify_all();
    std::vector<std::shared_ptr<detail::ClockListener>> listeners = Listeners();
    for (auto& p : listeners) p->OnClockMoved();
    // A tick handler that advances the clock would otherwise wait for its own thread, which
    // reports catch-up after the handler returns.
    if (detail::OnTimerThread()) return;
    for (auto& p : listeners) p->WaitCaughtUp(i64Target, 10000);
}

void DClock::SleepMs(int64_t i64Ms) {
    ClockState& c = Clock();
    if (i64Ms <= 0) return;
    if (!c.bManual.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(i64Ms));
        return;
    }
    std::unique_lock<std::mutex> lock(c.mutex);
    // The deadline is fixed under the mutex that guards clock changes, so no advance slips in
    // before the wait. Sleeping 500 at 1000 ends at 1500, or earlier if the clock turns real.
    int64_t i64Until = c.i64Manual.load() + i64Ms;
    c.cv.wait(lock, [&] { return !c.bManual.load() || c.i64Manual.load() >= i64Until; });
}

}  // namespace ozl

#include "ozl/DTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "ClockInternal.h"
#include "ozl/DTime.h"

namespace ozl {

struct DTimerMgr::Impl : public detail::ClockListener, public std::enable_shared_from_this<DTimerMgr::Impl> {
    struct Timer {
        DTimerHandler* pHandler = nullptr;
        uint32_t uPeriod = 0;
        bool bRunning = false;
        int64_t i64Due = 0;
        uint64_t u64Epoch = 0;  // the clock base i64Due was taken in
    };

    std::mutex mutex;
    std::condition_variable cv;        // wakes the timer thread
    std::condition_variable cvCaught;  // wakes Advance callers waiting for catch-up
    std::map<uint32_t, Timer> timers;
    uint32_t uNextID = 1;
    bool bStop = false;
    bool bWake = false;
    int64_t i64CaughtUp = INT64_MIN;
    uint64_t u64Epoch = 0;
    std::thread thread;

    void Run() {
        detail::OnTimerThread() = true;
        std::unique_lock<std::mutex> lock(mutex);
        u64Epoch = detail::ClockEpoch();
        while (!bStop) {
            if (u64Epoch != detail::ClockEpoch()) {
                // The clock switched between real and manual: times from the other base mean nothing. A
                // timer started since the switch already has its time in the new base and keeps it (the
                // clock may have been advanced before this thread saw the switch).
                u64Epoch = detail::ClockEpoch();
                int64_t i64Now = detail::TimerNowMs();
                for (auto& kv : timers) {
                    if (kv.second.u64Epoch == u64Epoch) continue;
                    kv.second.i64Due = i64Now + kv.second.uPeriod;
                    kv.second.u64Epoch = u64Epoch;
                }
                i64CaughtUp = INT64_MIN;
            }
            int64_t i64Now = detail::TimerNowMs();
            uint32_t uDueID = 0;
            int64_t i64Earliest = INT64_MAX;
            for (auto& kv : timers) {
                if (kv.second.bRunning && kv.second.i64Due < i64Earliest) {
                    i64Earliest = kv.second.i64Due;
                    uDueID = kv.first;
                }
            }
            if (uDueID != 0 && i64Earliest <= i64Now) {
                Timer& t = timers[uDueID];
                // On the manual clock every period that passed gets its tick; on the real clock a late
                // timer skips the ticks it missed rather than firing in a burst.
                t.i64Due += t.uPeriod;
                if (!DClock::IsManual() && t.i64Due <= i64Now) t.i64Due = i64Now + t.uPeriod;
                DTimerHandler* pHandler = t.pHandler;
                if (!pHandler->TryAddRef()) continue;  // handler is being destroyed
                DRef<DTimerHandler> ref = DRef<DTimerHandler>::Adopt(pHandler);
                lock.unlock();
                ref->OnTimer(uDueID);
                ref.Reset();
                lock.lock();
                continue;
            }
            i64CaughtUp = i64Now;
            cvCaught.notify_all();
            if (bWake) {
                bWake = false;
                continue;
            }
            if (DClock::IsManual() || uDueID == 0) {
                cv.wait(lock, [this] { return bStop || bWake; });
            } else {
                cv.wait_for(lock, std::chrono::milliseconds(i64Earliest - i64Now),
                            [this] { return bStop || bWake; });
            }
            bWake = false;
        }
        i64CaughtUp = INT64_MAX;
        cvCaught.notify_all();
    }

    void Wake() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            bWake = true;
        }
        cv.notify_all();
    }

    void OnClockMoved() override { Wake(); }

    void WaitCaughtUp(int64_t i64Now, int iMaxWaitMs) override {
        std::unique_lock<std::mutex> lock(mutex);
        cvCaught.wait_for(lock, std::chrono::milliseconds(iMaxWaitMs),
                          [&] { return bStop || i64CaughtUp >= i64Now; });
    }
};

DTimerMgr::DTimerMgr() : m_pImpl(std::make_shared<Impl>()) {
    std::shared_ptr<Impl> impl = m_pImpl;
    impl->thread = std::thread([impl] { impl->Run(); });
    detail::RegisterListener(impl);
}

DTimerMgr::~DTimerMgr() {
    detail::UnregisterListener(m_pImpl.get());
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        m_pImpl->bStop = true;
        m_pImpl->timers.clear();
    }
    m_pImpl->cv.notify_all();
    if (m_pImpl->thread.get_id() == std::this_thread::get_id()) {
        // Destroyed from its own tick: the thread ends once the tick returns; it owns the Impl too.
        m_pImpl->thread.detach();
    } else if (m_pImpl->thread.joinable()) {
        m_pImpl->thread.join();
    }
}

uint32_t DTimerMgr::CreateTimer(DTimerHandler* pHandler) {
    if (pHandler == nullptr) return 0;
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    uint32_t uID = m_pImpl->uNextID++;
    if (m_pImpl->uNextID == 0) m_pImpl->uNextID = 1;
    m_pImpl->timers[uID].pHandler = pHandler;
    return uID;
}

int DTimerMgr::StartTimer(uint32_t uTimerID, uint32_t uPeriodMs) {
    if (uPeriodMs == 0) return -1;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        auto it = m_pImpl->timers.find(uTimerID);
        if (it == m_pImpl->timers.end()) return -1;
        it->second.uPeriod = uPeriodMs;
        it->second.bRunning = true;
        it->second.u64Epoch = detail::ClockEpoch();
        it->second.i64Due = detail::TimerNowMs() + uPeriodMs;
        m_pImpl->bWake = true;
    }
    m_pImpl->cv.notify_all();
    return 0;
}

int DTimerMgr::PauseTimer(uint32_t uTimerID) {
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    auto it = m_pImpl->timers.find(uTimerID);
    if (it == m_pImpl->timers.end()) return -1;
    it->second.bRunning = false;
    return 0;
}

int DTimerMgr::DestroyTimer(uint32_t uTimerID) {
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    return m_pImpl->timers.erase(uTimerID) ? 0 : -1;
}

}  // namespace ozl

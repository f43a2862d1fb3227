// Timers: one manager, one timer thread; each running timer calls its handler's OnTimer(id) on that
// thread every period. PauseTimer and DestroyTimer never wait for a running tick (a handler may call
// them while holding a lock its own tick takes) and no new tick starts after they return; DestroyTimer
// may be called inside OnTimer. The manager holds a reference to the handler during each tick.
#pragma once

#include <cstdint>
#include <memory>

#include "ozl/DRef.h"

namespace ozl {

class DTimerHandler : public virtual DRefObj {
public:
    ~DTimerHandler() override = default;
    virtual void OnTimer(uint32_t uTimerID) = 0;
};

class DTimerMgr {
public:
    DTimerMgr();
    ~DTimerMgr();  // stops the thread; may run on the manager's own thread
    DTimerMgr(const DTimerMgr&) = delete;
    DTimerMgr& operator=(const DTimerMgr&) = delete;

    // A new timer id (never 0), not running yet; 0 for a null handler.
    uint32_t CreateTimer(DTimerHandler* pHandler);
    // (Re)starts periodic ticks: the first one period from now. -1 for an unknown id or period < 1.
    int StartTimer(uint32_t uTimerID, uint32_t uPeriodMs);
    int PauseTimer(uint32_t uTimerID);
    int DestroyTimer(uint32_t uTimerID);

    struct Impl;

private:
    std::shared_ptr<Impl> m_pImpl;
};

}  // namespace ozl

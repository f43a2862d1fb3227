/*
 * Watches opened tunnels from a thread of its own, driven by a timer that only sets a flag and
 * wakes it. A pass works on a copy of the port table, so the table's lock is free while the tunnel
 * library is asked for states and while the call-back runs. Before it changes the table it takes
 * the lock again and checks that the entry still has the copied local port and handle. The
 * call-back lock is released before the table's is taken.
 */
#include "CheckPortThread.h"

#include "ozl/DPrintLog.h"
#include "p2p/P2PDll.h"

namespace KelvoLogic {

// pOut may be null to test for presence alone; it is left untouched when the key is absent.
bool PortTable::Find(const ozl::DStr& uuid, int32_t iDevicePort, P2PTunnelEntry* pOut) const {
    auto it = m_map.find(Key(uuid, iDevicePort));
    if (it == m_map.end()) return false;
    if (pOut) *pOut = it->second;
    return true;
}

// A key that is no longer there is ignored, so a late update cannot bring back a removed tunnel.
void PortTable::SetLocalPort(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iLocalPort) {
    auto it = m_map.find(Key(uuid, iDevicePort));
    if (it != m_map.end()) it->second.iLocalPort = iLocalPort;
}

bool PortTable::CountRetry(const ozl::DStr& uuid, int32_t iDevicePort) {
    auto it = m_map.find(Key(uuid, iDevicePort));
    if (it == m_map.end()) return false;
    // The post-increment compares the count before this request: calls 1 to 20 see 0 to 19, call
    // 21 sees 20 and reopens. Another tunnel state in between does not reset the count.
    if (it->second.iRetry++ == CheckPortThread::REOPEN_AFTER) {
        it->second.iRetry = 0;
        return true;
    }
    return false;
}

// The 500 ms period runs on a timer of the base library's clock (which tests drive), and each tick only
// marks a pass due and wakes the thread, so the passes themselves stay on the poller's own thread.
class CheckPortThread::Pacer : public ozl::DTimerHandler {
public:
    explicit Pacer(CheckPortThread* pOwner) : m_pOwner(pOwner) {}
    void OnTimer(uint32_t) override { m_pOwner->PassDue(); }

private:
    CheckPortThread* m_pOwner;  // outlives every tick: the timer manager is joined before it goes
};

CheckPortThread::CheckPortThread() : m_pTable(new PortTable) {}

// Stops here, while ThreadBody and the members that a pass uses still exist.
CheckPortThread::~CheckPortThread() { Stop(); }

void CheckPortThread::SetCallback(TunnelUpCallback pfnCallback, void* pUser) {
    // Function and user pointer change under one lock, so a pass cannot pair a new function with
    // the old pointer.
    ozl::DMutexGuard guard(m_callbackLock);
    m_pfnCallback = pfnCallback;
    m_pUser = pUser;
}

void CheckPortThread::ClearCallback() {
    ozl::DMutexGuard guard(m_callbackLock);
    m_pfnCallback = nullptr;
}

int CheckPortThread::Start() {
    ozl::DMutexGuard guard(m_lifeLock);
    // Checked before anything is replaced, so a second Start leaves the running timer alone.
    if (IsRunning()) return -1;
    m_bPassDue.store(true);
    m_pTimers.reset(new ozl::DTimerMgr);
    m_refPacer = new Pacer(this);
    m_pTimers->StartTimer(m_pTimers->CreateTimer(m_refPacer.Get()), PASS_PERIOD_MS);
    // The ticks wake the thread; the idle wait only bounds a missed wake.
    SetIdleWait(PASS_PERIOD_MS * 2);
    return ozl::DThread::Start();
}

int CheckPortThread::Stop() {
    ozl::DMutexGuard guard(m_lifeLock);
    // The timer goes first because a tick wakes the thread; the pacer goes last because the ticks
    // call it.
    m_pTimers.reset();  // joins the timer thread: no tick after this
    int iRet = ozl::DThread::Stop();
    m_refPacer.Reset();
    return iRet;
}

void CheckPortThread::PassDue() {
    m_bPassDue.store(true);
    Wake();
}

int CheckPortThread::ThreadBody() {
    // The flag is cleared before the pass, so a tick during a long pass causes one more; several
    // such ticks count as one.
    if (m_bPassDue.exchange(false)) CheckPortState();
    return 0;
}

void CheckPortThread::CheckPortState() {
    PortTable::Map all;
    {
        ozl::DMutexGuard guard(m_pTable->GetMutex());
        all = m_pTable->GetAll();
    }
    for (const auto& kv : all) {
        const P2PTunnelEntry& e = kv.second;
        int32_t iState = P2PDll::P2P_TunnelState(static_cast<uint32_t>(e.iKind),
                                                 static_cast<uint32_t>(e.iHandle), e.iLocalPort);
        OZL_LOG(4, "Ret:%d;SN:%s;LocalPort:%d", iState, e.uuid.c_str(), e.iLocalPort);
        if (iState == P2PDll::P2P_OK) {
            {
                ozl::DMutexGuard guard(m_callbackLock);
                if (m_pfnCallback) m_pfnCallback(e.uuid.c_str(), e.iDevicePort, e.iLocalPort, m_pUser);
            }
            ozl::DMutexGuard guard(m_pTable->GetMutex());
            P2PTunnelEntry now;
            // A tunnel that replaced this one meanwhile stays watched.
            if (m_pTable->Find(e.uuid, e.iDevicePort, &now) && now.iLocalPort == e.iLocalPort &&
                now.iHandle == e.iHandle) {
                m_pTable->Remove(e.uuid, e.iDevicePort);
            }
        } else if (iState == P2PDll::P2P_TUNNEL_REOPEN) {
            ozl::DMutexGuard guard(m_pTable->GetMutex());
            P2PTunnelEntry now;
            if (!m_pTable->Find(e.uuid, e.iDevicePort, &now) || now.iLocalPort != e.iLocalPort ||
                now.iHandle != e.iHandle) {
                continue;
            }
            if (!m_pTable->CountRetry(e.uuid, e.iDevicePort)) continue;
            uint32_t uKind = static_cast<uint32_t>(e.iKind), uHandle = static_cast<uint32_t>(e.iHandle);
            // The table lock stays held until the new local port is stored, so no other holder of
            // it meets a half reopened entry.
            P2PDll::P2P_Disconnect(uKind, uHandle, e.uuid.c_str(), e.iDevicePort, e.iLocalPort);
            int32_t iNewLocal = 0;
            P2PDll::P2P_Connect(uKind, uHandle, e.uuid.c_str(), e.iDevicePort, &iNewLocal);
            m_pTable->SetLocalPort(e.uuid, e.iDevicePort, iNewLocal);
        }
    }
}

}  // namespace KelvoLogic

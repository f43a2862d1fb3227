#include "CheckPortThread.h"

#include <limits>

#include "ozl/DPrintLog.h"
#include "p2p/P2PDll.h"

namespace KelvoLogic {

PortTable::Map PortTable::GetWatched() const {
    Map watched;
    for (const auto& kv : m_map) {
        if (!kv.second.bUp) watched.insert(watched.end(), kv);
    }
    return watched;
}

bool PortTable::Insert(const P2PTunnelEntry& entry, P2PTunnelEntry* pReplaced) {
    P2PTunnelEntry& stored = m_map[Key(entry.uuid, entry.iDevicePort, entry.iHandle)];
    const bool bOther = stored.iLocalPort != 0 && stored.iLocalPort != entry.iLocalPort;
    if (bOther && pReplaced) *pReplaced = stored;
    stored = entry;
    return bOther;
}

bool PortTable::Find(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iHandle,
                     P2PTunnelEntry* pOut) const {
    auto it = m_map.find(Key(uuid, iDevicePort, iHandle));
    if (it == m_map.end()) return false;
    if (pOut) *pOut = it->second;
    return true;
}

std::vector<P2PTunnelEntry> PortTable::TakeDevice(const ozl::DStr& uuid, int32_t iDevicePort) {
    std::vector<P2PTunnelEntry> taken;
    auto it = m_map.lower_bound(Key(uuid, iDevicePort, std::numeric_limits<int32_t>::min()));
    while (it != m_map.end() && std::get<0>(it->first) == uuid && std::get<1>(it->first) == iDevicePort) {
        taken.push_back(it->second);
        it = m_map.erase(it);
    }
    return taken;
}

void PortTable::SetLocalPort(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iHandle,
                             int32_t iLocalPort) {
    auto it = m_map.find(Key(uuid, iDevicePort, iHandle));
    if (it != m_map.end()) it->second.iLocalPort = iLocalPort;
}

void PortTable::SetUp(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iHandle) {
    auto it = m_map.find(Key(uuid, iDevicePort, iHandle));
    if (it != m_map.end()) it->second.bUp = true;
}

bool PortTable::CountRetry(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iHandle) {
    auto it = m_map.find(Key(uuid, iDevicePort, iHandle));
    if (it == m_map.end()) return false;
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
    if (!m_callbackLock.TryLock()) {
        m_uClearWaits.fetch_add(1);
        m_callbackLock.Lock();
    }
    m_pfnCallback = nullptr;
    m_callbackLock.Unlock();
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
    m_uPassesBegun.fetch_add(1);
    PortTable::Map watched;
    {
        ozl::DMutexGuard guard(m_pTable->GetMutex());
        watched = m_pTable->GetWatched();
    }
    for (const auto& kv : watched) {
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
            // A tunnel that replaced this one meanwhile stays watched; one closed meanwhile stays gone.
            if (m_pTable->Find(e.uuid, e.iDevicePort, e.iHandle, &now) && now.iLocalPort == e.iLocalPort)
                m_pTable->SetUp(e.uuid, e.iDevicePort, e.iHandle);
        } else if (iState == P2PDll::P2P_TUNNEL_REOPEN) {
            ozl::DMutexGuard guard(m_pTable->GetMutex());
            P2PTunnelEntry now;
            if (!m_pTable->Find(e.uuid, e.iDevicePort, e.iHandle, &now) || now.iLocalPort != e.iLocalPort)
                continue;
            if (!m_pTable->CountRetry(e.uuid, e.iDevicePort, e.iHandle)) continue;
            uint32_t uKind = static_cast<uint32_t>(e.iKind), uHandle = static_cast<uint32_t>(e.iHandle);
            P2PDll::P2P_Disconnect(uKind, uHandle, e.uuid.c_str(), e.iDevicePort, e.iLocalPort);
            int32_t iNewLocal = 0;
            P2PDll::P2P_Connect(uKind, uHandle, e.uuid.c_str(), e.iDevicePort, &iNewLocal);
            m_pTable->SetLocalPort(e.uuid, e.iDevicePort, e.iHandle, iNewLocal);
        }
    }
    m_uPassesEnded.fetch_add(1);
}

}  // namespace KelvoLogic

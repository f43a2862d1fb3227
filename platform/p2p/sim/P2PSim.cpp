/*
 * Answers the P2P entry points from relays, sessions and tunnels held in memory. An entry point
 * copies a shared pointer to the active state, releases the global mutex, then works under that
 * state's own mutex and finishes by journalling the call with its result. Sim's methods script and
 * inspect the same state under the same mutex. There is no background thread: a tunnel's progress
 * is worked out from the ozl clock when its state is queried, so advancing a manual clock is
 * enough to bring it up.
 */
#include "p2p/P2PSim.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "ozl/DTime.h"

namespace P2PSim {

struct TunnelRecord {
    Tunnel stTunnel;
    int64_t i64OpenedMs = 0;
    bool bForcedUp = false;
};

struct Session {
    uint32_t uKind = 0;
    // An index into relays rather than a pointer, since adding a relay may move the vector's
    // storage. It stays valid because relays are replaced in place or appended, not removed.
    size_t uRelay = 0;
};

// Shared between Sim and running entry points, so a call that has already fetched it can finish
// after the Sim is gone. The helpers below do not lock; their callers must hold the mutex.
struct Sim::State {
    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    std::vector<Relay> relays;
    std::map<uint32_t, Session> sessions;
    uint32_t uNextHandle = 1;
    Tarsdk::SimSdk* pSdk = nullptr;
    std::map<std::string, Tarsdk::SimSdk::DeviceId> devices;
    std::map<std::string, TunnelScript> scripts;
    std::vector<TunnelRecord> tunnels;
    int32_t iNextLocalPort = kFirstLocalPort;
    std::vector<Call> journal;

    // Under the mutex.
    void Record(const Call& call) {
        journal.push_back(call);
        // WaitFor sleeps on this and checks its predicate again after a recorded call.
        cv.notify_all();
    }
    Relay* FindRelay(const std::string& strAddress, uint32_t uPort) {
        for (Relay& r : relays) {
            if (r.strAddress == strAddress && r.uPort == uPort) return &r;
        }
        return nullptr;
    }
    TunnelScript ScriptFor(const std::string& strUuid) const {
        auto it = scripts.find(strUuid);
        // A serial without a script gets the defaults: opening succeeds and the tunnel is up at
        // the first state query.
        return it == scripts.end() ? TunnelScript() : it->second;
    }
    TunnelRecord* NewestTunnel(const std::string& strUuid, int32_t iDevicePort) {
        // New tunnels are appended, so searching from the back finds the latest. It may be one
        // that is down, which then hides an older one still up.
        for (auto it = tunnels.rbegin(); it != tunnels.rend(); ++it) {
            if (it->stTunnel.strUuid == strUuid && it->stTunnel.iDevicePort == iDevicePort) return &*it;
        }
        return nullptr;
    }
    void AddAlias(const Tunnel& t) {
        auto it = devices.find(t.strUuid);
        // Without an SDK or a registered device the tunnel still opens, just with no alias.
        // Attaching or registering later does not add aliases for tunnels already open.
        if (pSdk && it != devices.end()) pSdk->AddAlias(it->second, "127.0.0.1", t.iLocalPort);
    }
    void RemoveAlias(const Tunnel& t) {
        if (pSdk && devices.count(t.strUuid)) pSdk->RemoveAlias("127.0.0.1", t.iLocalPort);
    }
    void EraseTunnel(size_t uIndex) {
        // SetTunnelDown has already removed the alias of a down tunnel, so it is not removed
        // twice.
        if (!tunnels[uIndex].stTunnel.bDown) RemoveAlias(tunnels[uIndex].stTunnel);
        tunnels.erase(tunnels.begin() + static_cast<std::ptrdiff_t>(uIndex));
    }
};

namespace {

std::mutex& ActiveMutex() {
    static std::mutex* s_pMutex = new std::mutex;  // used by entry points until the process ends
    return *s_pMutex;
}

std::shared_ptr<Sim::State>& ActiveSlot() {
    // Allocated once and not freed, like the mutex, so entry points called during static
    // destruction still find a valid slot.
    static std::shared_ptr<Sim::State>* s_pActive = new std::shared_ptr<Sim::State>;
    return *s_pActive;
}

std::shared_ptr<Sim::State> Active() {
    std::lock_guard<std::mutex> lock(ActiveMutex());
    return ActiveSlot();
}

int32_t SimLogin(uint32_t uKind, const char* pszAddress, uint32_t uPort, const char* pszPassword,
                 uint32_t* puHandle) {
    if (puHandle) *puHandle = 0;
    std::shared_ptr<Sim::State> s = Active();
    if (!s) return P2PDll::P2P_NOT_LOADED;
    std::lock_guard<std::mutex> lock(s->mutex);
    Call call;
    call.strOperation = "Login";
    call.uKind = uKind;
    call.strAddress = pszAddress ? pszAddress : "";
    call.uPort = uPort;
    // The checks run in order: relay, scripted refusal, password. A refusal is used up even by a
    // log-in with a wrong password; with iRefuseNext at 2, two attempts are refused and the third
    // has its password checked.
    Relay* pRelay = s->FindRelay(call.strAddress, uPort);
    if (!pRelay) {
        call.iResult = kErrNoRelay;
    } else if (pRelay->iRefuseNext > 0) {
        --pRelay->iRefuseNext;
        call.iResult = kErrRefused;
    } else if (pRelay->strPassword != (pszPassword ? pszPassword : "")) {
        call.iResult = kErrBadPassword;
    } else {
        uint32_t uHandle = s->uNextHandle++;
        // Subtracting the start of the vector turns the relay pointer into its index, so the third
        // relay gives 2.
        s->sessions[uHandle] = Session{uKind, static_cast<size_t>(pRelay - s->relays.data())};
        if (puHandle) *puHandle = uHandle;
        call.uHandle = uHandle;
        call.iResult = P2PDll::P2P_OK;
    }
    s->Record(call);
    return call.iResult;
}

int32_t SimLogout(uint32_t uKind, uint32_t uHandle) {
    std::shared_ptr<Sim::State> s = Active();
    if (!s) return P2PDll::P2P_NOT_LOADED;
    std::lock_guard<std::mutex> lock(s->mutex);
    Call call;
    call.strOperation = "Logout";
    call.uKind = uKind;
    call.uHandle = uHandle;
    call.iResult = s->sessions.erase(uHandle) ? P2PDll::P2P_OK : kErrBadHandle;
    // The relay drops the session's tunnels with it.
    for (size_t i = s->tunnels.size(); i-- > 0;) {
        if (s->tunnels[i].stTunnel.uHandle == uHandle) s->EraseTunnel(i);
    }
    s->Record(call);
    return call.iResult;
}

int32_t SimConnect(uint32_t uKind, uint32_t uHandle, const char* pszUuid, int32_t iDevicePort,
                   int32_t* piLocalPort) {
    if (piLocalPort) *piLocalPort = 0;
    std::shared_ptr<Sim::State> s = Active();
    if (!s) return P2PDll::P2P_NOT_LOADED;
    std::lock_guard<std::mutex> lock(s->mutex);
    Call call;
    call.strOperation = "Connect";
    call.uKind = uKind;
    call.uHandle = uHandle;
    call.strUuid = pszUuid ? pszUuid : "";
    call.iDevicePort = iDevicePort;
    TunnelScript stScript = s->ScriptFor(call.strUuid);
    // The handle is checked before the script, so an unknown session gives kErrBadHandle even when
    // an open error is scripted. The kind is journalled but not compared with the session's.
    if (!s->sessions.count(uHandle)) {
        call.iResult = kErrBadHandle;
    } else if (stScript.iOpenError != 0) {
        call.iResult = stScript.iOpenError;
    } else {
        TunnelRecord rec;
        rec.stTunnel.strUuid = call.strUuid;
        rec.stTunnel.iDevicePort = iDevicePort;
        // Ports count up from 40001 and are not reused after a close, so a stale local port cannot
        // match a newer tunnel.
        rec.stTunnel.iLocalPort = s->iNextLocalPort++;
        rec.stTunnel.uKind = uKind;
        rec.stTunnel.uHandle = uHandle;
        rec.i64OpenedMs = ozl::DClock::NowMs();
        s->tunnels.push_back(rec);
        s->AddAlias(rec.stTunnel);
        if (piLocalPort) *piLocalPort = rec.stTunnel.iLocalPort;
        call.iLocalPort = rec.stTunnel.iLocalPort;
        call.iResult = P2PDll::P2P_OK;
    }
    s->Record(call);
    return call.iResult;
}

int32_t SimDisconnect(uint32_t uKind, uint32_t uHandle, const char* pszUuid, int32_t iDevicePort,
                      int32_t iLocalPort) {
    std::shared_ptr<Sim::State> s = Active();
    if (!s) return P2PDll::P2P_NOT_LOADED;
    std::lock_guard<std::mutex> lock(s->mutex);
    Call call;
    call.strOperation = "Disconnect";
    call.uKind = uKind;
    call.uHandle = uHandle;
    call.strUuid = pszUuid ? pszUuid : "";
    call.iDevicePort = iDevicePort;
    call.iLocalPort = iLocalPort;
    call.iResult = kErrNoTunnel;
    for (size_t i = 0; i < s->tunnels.size(); ++i) {
        const Tunnel& t = s->tunnels[i].stTunnel;
        // Handle, serial and both ports must match; a tunnel that is down can still be closed this
        // way.
        if (t.iLocalPort == iLocalPort && t.uHandle == uHandle && t.strUuid == call.strUuid &&
            t.iDevicePort == iDevicePort) {
            s->EraseTunnel(i);
            call.iResult = P2PDll::P2P_OK;
            // t refers to the erased slot, so the loop must end here.
            break;
        }
    }
    s->Record(call);
    return call.iResult;
}

int32_t SimCompleteLogin(uint32_t uKind, uint32_t uHandle) {
    std::shared_ptr<Sim::State> s = Active();
    if (!s) return P2PDll::P2P_NOT_LOADED;
    std::lock_guard<std::mutex> lock(s->mutex);
    Call call;
    call.strOperation = "CompleteLogin";
    call.uKind = uKind;
    call.uHandle = uHandle;
    auto it = s->sessions.find(uHandle);
    if (it == s->sessions.end()) {
        call.iResult = kErrBadHandle;
    } else {
        Relay& relay = s->relays[it->second.uRelay];
        // Scripted failures come first and are counted down; after that the relay's fixed answer
        // applies. The session remains whatever the result.
        if (relay.iCompleteFailNext > 0) {
            --relay.iCompleteFailNext;
            call.iResult = kErrRefused;
        } else {
            call.iResult = relay.iCompleteResult;
        }
    }
    s->Record(call);
    return call.iResult;
}

int32_t SimTunnelState(uint32_t uKind, uint32_t uHandle, int32_t iLocalPort) {
    std::shared_ptr<Sim::State> s = Active();
    if (!s) return P2PDll::P2P_NOT_LOADED;
    std::lock_guard<std::mutex> lock(s->mutex);
    Call call;
    call.strOperation = "TunnelState";
    call.uKind = uKind;
    call.uHandle = uHandle;
    call.iLocalPort = iLocalPort;
    call.iResult = kErrNoTunnel;
    for (TunnelRecord& rec : s->tunnels) {
        Tunnel& t = rec.stTunnel;
        if (t.iLocalPort != iLocalPort) continue;
        call.strUuid = t.strUuid;
        call.iDevicePort = t.iDevicePort;
        // Looked up at every query, so a new script also affects open tunnels. Being down outranks
        // being forced up, and both outrank the timing. Opened at 1000 with iUpAfterMs 500, a
        // tunnel is waiting at 1499 and up at 1500; a negative delay rules out coming up by time.
        TunnelScript stScript = s->ScriptFor(t.strUuid);
        if (t.uHandle != uHandle) {
            call.iResult = kErrBadHandle;
        } else if (t.bDown) {
            call.iResult = P2PDll::P2P_TUNNEL_REOPEN;
        } else if (rec.bForcedUp || (stScript.iUpAfterMs >= 0 &&
                                     ozl::DClock::NowMs() - rec.i64OpenedMs >= stScript.iUpAfterMs)) {
            // Set when a caller is told the tunnel is up, so OpenTunnels shows bUp as false until
            // that query, even after SetTunnelUp.
            t.bUp = true;
            call.iResult = P2PDll::P2P_OK;
        } else {
            call.iResult = stScript.iWaitingState;
        }
        break;
    }
    s->Record(call);
    return call.iResult;
}

// Filled by position, so the order must follow P2PDllApi. SimLogout and SimCompleteLogin have the
// same signature, so swapping them would still compile.
const P2PDll::P2PDllApi s_api = {SimLogin,      SimLogout,        SimConnect,
                                 SimDisconnect, SimCompleteLogin, SimTunnelState};

}  // namespace

const P2PDll::P2PDllApi* Api() { return &s_api; }

Sim::Sim() : m_pState(std::make_shared<State>()) {
    std::lock_guard<std::mutex> lock(ActiveMutex());
    ActiveSlot() = m_pState;
}

Sim::~Sim() {
    {
        std::lock_guard<std::mutex> lock(ActiveMutex());
        // A newer Sim may have taken the slot; destroying an older one must leave it active.
        if (ActiveSlot() == m_pState) ActiveSlot().reset();
    }
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    // Tunnels go while pSdk is still set, so their aliases are removed. Clearing it afterwards
    // keeps a late entry point, still holding this state, away from the SDK. The SDK must
    // therefore outlive this object unless it is detached first.
    for (size_t i = m_pState->tunnels.size(); i-- > 0;) m_pState->EraseTunnel(i);
    m_pState->pSdk = nullptr;
}

void Sim::AddRelay(const Relay& stRelay) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    // Replacing in place keeps the index, so existing sessions follow the new settings, including
    // its failure counters.
    if (Relay* p = m_pState->FindRelay(stRelay.strAddress, stRelay.uPort)) {
        *p = stRelay;
    } else {
        m_pState->relays.push_back(stRelay);
    }
}

void Sim::RefuseLogins(const std::string& strAddress, uint32_t uPort, int32_t iCount) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    // Sets the count rather than adding to it, so 0 cancels pending refusals. An unknown relay is
    // ignored.
    if (Relay* p = m_pState->FindRelay(strAddress, uPort)) p->iRefuseNext = iCount;
}

void Sim::FailCompletions(const std::string& strAddress, uint32_t uPort, int32_t iCount) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    if (Relay* p = m_pState->FindRelay(strAddress, uPort)) p->iCompleteFailNext = iCount;
}

void Sim::AttachSdk(Tarsdk::SimSdk* pSdk) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->pSdk = pSdk;
}

void Sim::RegisterDevice(const std::string& strUuid, Tarsdk::SimSdk::DeviceId id) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->devices[strUuid] = id;
}

void Sim::ScriptTunnels(const std::string& strUuid, const TunnelScript& stScript) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->scripts[strUuid] = stScript;
}

bool Sim::SetTunnelUp(const std::string& strUuid, int32_t iDevicePort) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    TunnelRecord* p = m_pState->NewestTunnel(strUuid, iDevicePort);
    if (!p || p->stTunnel.bDown) return false;
    p->bForcedUp = true;
    return true;
}

bool Sim::SetTunnelDown(const std::string& strUuid, int32_t iDevicePort) {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    TunnelRecord* p = m_pState->NewestTunnel(strUuid, iDevicePort);
    if (!p || p->stTunnel.bDown) return false;
    // The alias goes at once, but the record stays until Disconnect or Logout so that state
    // queries can answer P2P_TUNNEL_REOPEN.
    m_pState->RemoveAlias(p->stTunnel);
    p->stTunnel.bDown = true;
    p->stTunnel.bUp = false;
    return true;
}

std::vector<Tunnel> Sim::OpenTunnels() const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    std::vector<Tunnel> out;
    // Includes tunnels that are down but not yet closed.
    for (const TunnelRecord& rec : m_pState->tunnels) out.push_back(rec.stTunnel);
    return out;
}

int32_t Sim::SessionCount() const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return static_cast<int32_t>(m_pState->sessions.size());
}

std::vector<Call> Sim::Journal() const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->journal;
}

std::vector<Call> Sim::Calls(const std::string& strOperation) const {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    std::vector<Call> out;
    for (const Call& c : m_pState->journal) {
        if (c.strOperation == strOperation) out.push_back(c);
    }
    return out;
}

void Sim::ClearJournal() {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->journal.clear();
}

bool Sim::WaitFor(const std::function<bool(const std::vector<Call>&)>& fnDone, int iTimeoutMs) const {
    std::unique_lock<std::mutex> lock(m_pState->mutex);
    // The predicate runs with the state mutex held, so it must use the journal it is given;
    // calling a Sim method that locks would deadlock. It is tested before waiting, so a journal
    // that already satisfies it returns at once.
    return m_pState->cv.wait_for(lock, std::chrono::milliseconds(iTimeoutMs),
                                 [&] { return fnDone(m_pState->journal); });
}

}  // namespace P2PSim

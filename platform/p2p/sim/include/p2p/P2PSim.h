// A simulated P2P relay behind the entry points: relays that accept or refuse log-ins, tunnels that come up
// on the base library's clock, go down and reopen, aliased in the simulated SDK, and a call journal. Owned
// by the test or host; the newest object is the one Api() reaches; thread-safe throughout.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "p2p/P2PDll.h"
#include "tarsdk/SimSdk.h"

namespace P2PSim {

// Results of the simulated library besides P2P_OK and P2P_TUNNEL_REOPEN.
constexpr int32_t kErrNoRelay = 1;      // log-in: no relay at that address and port
constexpr int32_t kErrRefused = 2;      // log-in: the relay refused (scripted)
constexpr int32_t kErrBadPassword = 3;  // log-in: wrong password
constexpr int32_t kErrBadHandle = 4;    // no session with that handle
constexpr int32_t kErrOpenFailed = 5;   // open tunnel: scripted failure
constexpr int32_t kErrNoTunnel = 6;     // close tunnel / tunnel state: no such tunnel
constexpr int32_t kStateWaiting = 1;    // tunnel state: not up yet
constexpr int32_t kFirstLocalPort = 40001;

struct Relay {
    std::string strAddress = "127.0.0.1";  // the resolved address the log-in names
    uint32_t uPort = 8800;
    std::string strPassword;
    int32_t iRefuseNext = 0;        // this many next log-ins are refused
    int32_t iCompleteResult = 0;    // what ordinal 5 answers for sessions of this relay
    int32_t iCompleteFailNext = 0;  // this many next completions answer kErrRefused instead
};

// How tunnels to one serial behave (every device port of it).
struct TunnelScript {
    int32_t iUpAfterMs = 0;                 // up this long after opening; -1: only when SetTunnelUp says so
    int32_t iWaitingState = kStateWaiting;  // the state reported until then (P2P_TUNNEL_REOPEN for reopen)
    int32_t iOpenError = 0;                 // non-zero: opening fails with it
};

struct Tunnel {
    std::string strUuid;
    int32_t iDevicePort = 0;
    int32_t iLocalPort = 0;
    uint32_t uKind = 0;
    uint32_t uHandle = 0;
    bool bUp = false;    // state 0 was reported
    bool bDown = false;  // taken down: reports P2P_TUNNEL_REOPEN
};

// One call of an entry point. Passwords are never kept.
struct Call {
    std::string strOperation;  // "Login", "Logout", "Connect", "Disconnect", "CompleteLogin", "TunnelState"
    uint32_t uKind = 0;
    uint32_t uHandle = 0;     // given, or for "Login" the one handed out (0 when refused)
    std::string strAddress;   // "Login"
    uint32_t uPort = 0;       // "Login"
    std::string strUuid;      // "Connect", "Disconnect"
    int32_t iDevicePort = 0;  // "Connect", "Disconnect"
    int32_t iLocalPort = 0;   // given, or for "Connect" the one handed out
    int32_t iResult = 0;
};

// The table to install with P2PDll::SetApi; its entry points reach the active simulation (and fail with
// P2P_NOT_LOADED while none is active).
const P2PDll::P2PDllApi* Api();

class Sim {
public:
    Sim();  // becomes the active simulation
    ~Sim();
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    // Relays, by address and port (a second call replaces the first).
    void AddRelay(const Relay& stRelay);
    void RefuseLogins(const std::string& strAddress, uint32_t uPort, int32_t iCount);
    void FailCompletions(const std::string& strAddress, uint32_t uPort, int32_t iCount);

    // The device SDK that tunnels register with, and which of its devices has which serial.
    void AttachSdk(Tarsdk::SimSdk* pSdk);
    void RegisterDevice(const std::string& strUuid, Tarsdk::SimSdk::DeviceId id);

    void ScriptTunnels(const std::string& strUuid, const TunnelScript& stScript);
    // The open tunnel of that serial and device port (the newest, when there are several).
    bool SetTunnelUp(const std::string& strUuid, int32_t iDevicePort);
    bool SetTunnelDown(const std::string& strUuid, int32_t iDevicePort);
    std::vector<Tunnel> OpenTunnels() const;
    int32_t SessionCount() const;

    std::vector<Call> Journal() const;
    // The calls of one operation, in order.
    std::vector<Call> Calls(const std::string& strOperation) const;
    void ClearJournal();
    // Waits (real time, bounded) until the journal satisfies the predicate; false on time-out.
    bool WaitFor(const std::function<bool(const std::vector<Call>&)>& fnDone, int iTimeoutMs = 5000) const;

    struct State;

private:
    std::shared_ptr<State> m_pState;
};

}  // namespace P2PSim

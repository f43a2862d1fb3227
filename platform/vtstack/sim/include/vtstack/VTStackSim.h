// A simulated intercom network behind both stacks: the PC's own client registering with its own
// registration server over loopback, and terminals (door stations, indoor monitors, other clients) that
// register, drop, call and answer as the test says. Call-backs run on the two stacks' own threads, never
// inside a call, none after release, no simulation lock held. Owned by the test or host; the newest
// object is the one Api() reaches; thread-safe throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarsdk/SimSdk.h"
#include "vtstack/VTStack.h"

namespace VTStackSim {

// Error codes the simulation reports through GetLastError (with the highest bit set, as the stacks do).
constexpr int32_t kErrScripted = 1;     // the default code of a scripted failure
constexpr int32_t kErrState = 2;        // no stack, no instance, or not registered
constexpr int32_t kErrNoServer = 3;     // registration: no server at that address and port
constexpr int32_t kErrUnreachable = 4;  // the called or monitored terminal is not registered
constexpr int32_t kErrNoCall = 5;       // no such call or monitoring
constexpr int32_t kErrBadBlock = 6;     // a null block or a text without its NUL
constexpr uint32_t kErrorBit = 0x80000000u;

// The journal blocks a simulation keeps at least, unless the whole history is asked for.
constexpr size_t kJournalLimit = 10000;

// One entry point call or one call-back, with the block passed (the raw bytes).
struct Block {
    std::string strOperation;       // "VTC_Call", ... or "Callback" (client) / "ServerCallback"
    int32_t iKind = 0;              // call-backs: message kind
    int32_t iEvent = 0;             // call-backs of kinds 5 and 6: the event
    int64_t i64ID = 0;              // the call, monitor or connection id
    int32_t iResult = 0;            // what the entry point returned, or what the call-back answered
    std::string strNumber;          // the party named, when there is one
    std::vector<uint8_t> vecBytes;  // the block as passed (a call-back: the message after the call-back)
};

// A call as the network sees it.
struct SimCall {
    int32_t iCallID = 0;
    std::string strCaller;
    std::string strCallee;
    bool bIncoming = false;                // towards the PC's client
    int32_t iAnswer = 0;                   // incoming: what the client answered to the call report
    VTStack::VTCallMedia stAnswerMedia{};  // incoming: the media the client wrote into the report
    bool bOpen = true;
};

struct Terminal {
    std::string strNumber;
    std::string strAddress;
    uint32_t uConnection = 0;
    bool bRegistered = false;
    bool bLeft = false;  // unregistered or lost: a registration still under way is not completed
};

// The table to install with VTStack::SetApi.
const VTStack::VTStackApi* Api();

class Sim {
public:
    Sim();  // becomes the active simulation
    ~Sim();
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    // The next iCount calls of the entry point fail with the code (returning -1).
    void FailNext(const std::string& strOperation, int32_t iCount = 1, int32_t iError = kErrScripted);

    // A terminal asks the server to register under a fresh connection id (returned, 0 without a server):
    // request (kind 2), then, when that was answered 0, the result (kind 3, iResult).
    uint32_t Register(const std::string& strNumber, const std::string& strAddress, int32_t iResult = 0);
    // The same for a door station of the simulated SDK, at that device's address.
    uint32_t RegisterDevice(Tarsdk::SimSdk* pSdk, Tarsdk::SimSdk::DeviceId id, const std::string& strNumber);
    // Unregistration (kind 24) and lost keep-alive (kind 1) of one connection.
    bool UnRegister(uint32_t uConnection);
    bool LoseKeepAlive(uint32_t uConnection);
    // The raw server call-back: any kind, any payload, for bad-input tests; the answer is journalled.
    void ServerMessage(uint32_t uConnection, const VTStack::VTCallbackMsg& stMsg);
    // The raw client call-back.
    void ClientMessage(int32_t iID, const VTStack::VTCallbackMsg& stMsg);

    // A registered terminal calls: the two-step routing query to the server (kind 21) and, when it names
    // the PC's client, the incoming call (kind 6 event 1) to the client. The call id, or 0 when the
    // caller is not registered. The outcome shows in Calls() and Journal().
    int32_t Call(const std::string& strCaller, uint8_t uCalledType, const std::string& strCalledDigits,
                 const std::string& strAudioAddress = "127.0.0.1", uint16_t uAudioPort = 20000);

    // The far end of a call: rings (event 2), answers (5, with its audio), ends (4 with a reason) or
    // releases it (11); false for a call that is not open.
    bool Ring(int32_t iCallID, int32_t iMaxRingTime = 30, int32_t iMaxTalkTime = 120);
    bool Answer(int32_t iCallID, const std::string& strAudioAddress = "127.0.0.1",
                uint16_t uAudioPort = 30000);
    bool End(int32_t iCallID, int32_t iReason);
    bool Release(int32_t iCallID);
    // A monitoring event (kind 5) with the peer's audio; false for a monitoring that is not open.
    bool MonitorEvent(int32_t iMonitorID, int32_t iEvent, const std::string& strAudioAddress = "127.0.0.1",
                      uint16_t uAudioPort = 31000);

    // The known calls: the open ones, and the closed ones too while the whole history is kept.
    std::vector<SimCall> Calls() const;
    // The open call from the client to that number (0 when none).
    int32_t CallTo(const std::string& strCallee) const;
    std::vector<int32_t> OpenMonitors() const;
    std::vector<Terminal> Terminals() const;
    bool ClientRegistered() const;
    std::vector<Block> Journal() const;
    std::vector<Block> Blocks(const std::string& strOperation) const;
    void ClearJournal();
    // A long run keeps the last kJournalLimit blocks or so and forgets each call once it is closed; a test
    // that reads the whole history asks for it here (from then on nothing is dropped).
    void KeepHistory(bool bKeep = true);
    // Waits (real time, bounded) until both stacks delivered everything queued and the journal satisfies
    // the predicate (when one is given); false on time-out.
    bool WaitFor(const std::function<bool(const std::vector<Block>&)>& fnDone = nullptr,
                 int iTimeoutMs = 5000) const;
    // Waits until both stacks' queues are empty and no call-back runs.
    bool WaitIdle(int iTimeoutMs = 5000) const;

    struct State;

private:
    std::shared_ptr<State> m_pState;
};

}  // namespace VTStackSim

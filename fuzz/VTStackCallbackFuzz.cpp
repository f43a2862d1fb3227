// libFuzzer target: arbitrary bytes as one stack call-back message, handed to the registration server's
// and the PC client's call-backs. Input: byte 0 the message kind, byte 1 the terminal (server) or call
// (client) id, then the payload's first bytes and the two party descriptors; everything lands in a
// zeroed message of the full size, so the wrappers' reads at fixed offsets stay inside it. A routing
// query's target points at a party descriptor of this program. The wrappers are started once on the
// simulated stacks, with a door station and a room registered; messages for the intercom module are
// dropped by a handler on the real bus. The state they keep carries over from one input to the next.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "FuzzBusSettle.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "VT/VTClient.h"
#include "VT/VTServer.h"
#include "ozl/DMsgBus.h"
#include "ozl/DPrintLog.h"
#include "vtstack/VTStackSim.h"

using KelvoLogic::VTClient;
using KelvoLogic::VTServer;
using VTStack::VTCallbackMsg;
using VTStack::VTPartyDesc;

namespace {

constexpr size_t kHead = 2;            // kind, id
constexpr size_t kPayloadBytes = 232;  // the largest payload the wrappers read (a call report)
constexpr size_t kPartyBytes = 2 * sizeof(VTPartyDesc);
constexpr size_t kRouteTarget = 80;  // the routing query's output pointer, in the payload

VTPartyDesc g_target{};
KelvoLogic::KelvoLogicImpl* g_pImpl = nullptr;
kelvofuzz::DropHandler* g_pDrop = nullptr;
VTStackSim::Sim* g_pSim = nullptr;

void Build(VTCallbackMsg& stMsg, const uint8_t* pData, size_t uSize) {
    memset(&stMsg, 0, sizeof stMsg);
    stMsg.iKind = pData[0];
    size_t uPayload = uSize - kHead < kPayloadBytes ? uSize - kHead : kPayloadBytes;
    memcpy(stMsg.aPayload, pData + kHead, uPayload);
    if (uSize > kHead + kPayloadBytes) {
        size_t uParties = uSize - kHead - kPayloadBytes;
        memcpy(&stMsg.stFirst, pData + kHead + kPayloadBytes,
               uParties < kPartyBytes ? uParties : kPartyBytes);
    }
    VTPartyDesc* pTarget = &g_target;
    memcpy(stMsg.aPayload + kRouteTarget, &pTarget, sizeof pTarget);
    g_target = VTPartyDesc{};
}

// What a wrapper wrote into the target must be a bounded text.
void CheckTarget() {
    if (memchr(g_target.szNumber, '\0', sizeof g_target.szNumber) == nullptr) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    // Made once and kept for the whole run: the stacks call back on their own threads until exit.
    g_pSim = new VTStackSim::Sim;
    VTStack::SetApi(VTStackSim::Api());
    g_pImpl = new KelvoLogic::KelvoLogicImpl(KelvoLogic::LibraryModules());
    g_pImpl->Init(nullptr, ".");
    g_pDrop = new kelvofuzz::DropHandler;
    g_pImpl->SetHandlerIDForTest(KelvoLogic::LOGIC_MDL_VIDEO_TALK,
                                 g_pImpl->GetBus()->AddHandler(ozl::DRef<ozl::DMsgHandler>(g_pDrop)));
    VTServer::Instance()->Init(g_pImpl);
    VTClient::Instance()->Init(g_pImpl);
    if (!g_pSim->WaitIdle() || !VTClient::Instance()->IsRegistered()) abort();
    g_pSim->Register("330103011010001052", "192.168.1.20");
    g_pSim->Register("330103010001020151", "192.168.1.21");
    if (!g_pSim->WaitIdle()) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    if (uSize < kHead) return 0;
    VTCallbackMsg stMsg;
    Build(stMsg, pData, uSize);
    VTServer::OnStackCallback(0, pData[1], 0, &stMsg, VTServer::Instance());
    CheckTarget();
    Build(stMsg, pData, uSize);
    VTClient::OnStackCallback(0, 0, pData[1], &stMsg, VTClient::Instance());
    CheckTarget();
    g_pDrop->Settle(g_pImpl->GetBus());
    return 0;
}

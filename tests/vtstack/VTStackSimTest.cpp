#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "tarsdk/SimSdk.h"
#include "vtstack/VTStackSim.h"

using namespace VTStack;

namespace {

// A bare call-back that records on which thread each report came and whether it ran inside a stack call,
// on the calling thread itself (a report on the stack's own thread may well come while the caller is still
// returning from the call).
struct Recorder {
    // Guards the two lists below, which the callback fills from the stack's threads.
    std::mutex mutex;
    std::vector<std::thread::id> vecThreads;
    std::vector<int32_t> vecKinds;
    // Taken when the recorder is built, so it has to be created on the same thread that later
    // makes the stack calls.
    const std::thread::id idCaller = std::this_thread::get_id();
    std::atomic<bool> bInCall{false};
    std::atomic<bool> bInsideCall{false};

    // Static, so that it fits a plain function pointer; pContext brings the Recorder back. The
    // recorder must therefore outlive the instance it was given to. It answers 0 to every report.
    static int32_t Callback(int32_t, uint32_t, int32_t, VTCallbackMsg* pMsg, void* pContext) {
        auto* p = static_cast<Recorder*>(pContext);
        if (p->bInCall && std::this_thread::get_id() == p->idCaller) p->bInsideCall = true;
        std::lock_guard<std::mutex> lock(p->mutex);
        p->vecThreads.push_back(std::this_thread::get_id());
        p->vecKinds.push_back(pMsg->iKind);
        return 0;
    }
};

class VTStackSimTest : public ::testing::Test {
protected:
    // The table is shared by the whole process, so TearDown takes it out again before m_sim is
    // destroyed.
    void SetUp() override { SetApi(VTStackSim::Api()); }
    void TearDown() override { SetApi(nullptr); }

    int32_t StartServer(Recorder& rec, uint16_t uPort = 12801) {
        EXPECT_EQ(VTS_InitStack(), 0);
        VTSCreateParam stParam{};
        stParam.pfnCallback = &Recorder::Callback;
        stParam.pContext = &rec;
        SetFieldText(stParam.szAddress, "0.0.0.0");
        stParam.uPort = uPort;
        int32_t iInstance = 0;
        EXPECT_EQ(VTS_CreateInstance(stParam, &iInstance), 0);
        return iInstance;
    }

    // The PC's client stack and instance, not yet registered.
    int32_t StartClient(Recorder& client) {
        EXPECT_EQ(VTC_InitStack(), 0);
        int32_t iClient = 0;
        EXPECT_EQ(VTC_CreateInstance(&Recorder::Callback, &client, &iClient), 0);
        return iClient;
    }
    // The client's registration at the server of StartServer's default port.
    static VTRegisterBlock ClientBlock() {
        VTRegisterBlock stBlock{};
        SetFieldText(stBlock.szNumber, "330103018000000054");
        SetFieldText(stBlock.szServerAddress, "127.0.0.1");
        stBlock.uServerPort = 12801;
        return stBlock;
    }
    // The PC's client, registered (the server's recorder marks the register call); its instance.
    int32_t RegisterClient(Recorder& client, Recorder& server, int32_t& iRegistration) {
        const int32_t iClient = StartClient(client);
        VTRegisterBlock stBlock = ClientBlock();
        server.bInCall = true;
        EXPECT_EQ(VTC_Register(iClient, &iRegistration, &stBlock), 0);
        server.bInCall = false;
        return iClient;
    }

    VTStackSim::Sim m_sim;
};

// Uses no fixture, so no simulator is installed. The null pointers passed here do not matter, as
// each call has to return VT_NOT_LOADED in any case.
TEST(VTStackApiTest, EveryEntryPointFailsWhileNoTableIsInstalled) {
    SetApi(nullptr);
    int32_t i = 0;
    VTSCreateParam stParam{};
    const int32_t results[] = {
        VTC_InitStack(),
        VTC_CleanupStack(),
        VTC_CreateInstance(nullptr, nullptr, &i),
        VTC_Register(1, &i, nullptr),
        VTC_Call(1, 1, &i, nullptr, nullptr),
        VTC_Hangup(1, 1, 1),
        VTS_InitStack(),
        VTS_CreateInstance(stParam, &i),
        VTS_ReleaseInstance(1),
    };
    for (int32_t iResult : results) EXPECT_EQ(iResult, VT_NOT_LOADED);
}

TEST_F(VTStackSimTest, CallbacksComeOnTheStacksOwnThreadsNeverInsideACall) {
    Recorder server;
    int32_t iServer = StartServer(server);
    Recorder client;
    int32_t iRegistration = 0;
    const int32_t iClient = RegisterClient(client, server, iRegistration);
    ASSERT_NE(iRegistration, 0);
    ASSERT_TRUE(m_sim.WaitIdle());
    EXPECT_FALSE(server.bInsideCall);
    EXPECT_EQ(server.vecKinds, (std::vector<int32_t>{2, 3}));
    ASSERT_EQ(server.vecThreads.size(), 2u);
    for (const std::thread::id& id : server.vecThreads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_TRUE(m_sim.ClientRegistered());
    // The source address of the PC's own client is the loopback one.
    auto blocks = m_sim.Blocks("ServerCallback");
    VTCallbackMsg stMsg;
    memcpy(&stMsg, blocks[0].vecBytes.data(), sizeof stMsg);
    EXPECT_EQ(FieldText(PayloadAs<VTPayloadRegister>(&stMsg)->szAddress), "127.0.0.1");

    // A door station registers and calls the client: its report comes on the client stack's thread.
    m_sim.Register("330103011010001052", "192.168.1.20");
    ASSERT_TRUE(m_sim.WaitIdle());
    ASSERT_NE(m_sim.Call("330103011010001052", 54, "0"), 0);
    ASSERT_TRUE(m_sim.WaitIdle());
    // The bare recorder answers 0 to the routing query's first step, so no call reaches the client.
    EXPECT_TRUE(client.vecKinds.empty());
    EXPECT_EQ(server.vecKinds.back(), 21);
    EXPECT_EQ(VTC_ReleaseInstance(iClient), 0);
    EXPECT_EQ(VTS_ReleaseInstance(iServer), 0);
    EXPECT_EQ(VTC_CleanupStack(), 0);
    EXPECT_EQ(VTS_CleanupStack(), 0);
}

TEST_F(VTStackSimTest, RegistrationNeedsTheServerAtItsPort) {
    Recorder server;
    int32_t iServer = StartServer(server, 12900);
    Recorder client;
    const int32_t iClient = StartClient(client);
    VTRegisterBlock stBlock = ClientBlock();
    int32_t iRegistration = 0;
    EXPECT_EQ(VTC_Register(iClient, &iRegistration, &stBlock), -1);
    EXPECT_EQ(static_cast<uint32_t>(VTC_GetLastError()),
              VTStackSim::kErrorBit | static_cast<uint32_t>(VTStackSim::kErrNoServer));
    memset(stBlock.szNumber, '5', sizeof stBlock.szNumber);  // no NUL
    stBlock.uServerPort = 12900;
    EXPECT_EQ(VTC_Register(iClient, &iRegistration, &stBlock), -1);
    EXPECT_EQ(static_cast<uint32_t>(VTC_GetLastError()),
              VTStackSim::kErrorBit | static_cast<uint32_t>(VTStackSim::kErrBadBlock));
    VTS_ReleaseInstance(iServer);
    VTC_ReleaseInstance(iClient);
}

TEST_F(VTStackSimTest, ScriptedFailuresSetTheLastError) {
    // The next two calls fail with 99 and the third succeeds.
    m_sim.FailNext("VTS_InitStack", 2, 99);
    const int32_t first = VTS_InitStack();
    const int32_t second = VTS_InitStack();
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(static_cast<uint32_t>(VTS_GetLastError()), VTStackSim::kErrorBit | 99u);
    EXPECT_EQ(VTS_InitStack(), 0);
    // Failed calls are recorded as well: two failures and one success make three.
    EXPECT_EQ(m_sim.Blocks("VTS_InitStack").size(), 3u);
}

TEST_F(VTStackSimTest, NoCallbackAfterTheServerIsReleased) {
    Recorder server;
    int32_t iServer = StartServer(server);
    // Nothing waits for these 50 registrations, so the release below can meet reports still on
    // their way.
    for (int i = 0; i < 50; ++i) m_sim.Register("330103011010001052", "192.168.1.20");
    ASSERT_EQ(VTS_ReleaseInstance(iServer), 0);
    size_t uSeen;
    {
        std::lock_guard<std::mutex> lock(server.mutex);
        // Taken after the release has returned, so this count must be final, however many of the
        // 50 reports got through.
        uSeen = server.vecKinds.size();
    }
    // With no server left, registering yields connection 0 and must not reach the old callback.
    EXPECT_EQ(m_sim.Register("330103011010001052", "192.168.1.20"), 0u);
    ASSERT_TRUE(m_sim.WaitIdle());
    std::lock_guard<std::mutex> lock(server.mutex);
    EXPECT_EQ(server.vecKinds.size(), uSeen);
}

TEST_F(VTStackSimTest, ADoorStationOfTheSimulatedSdkRegistersAtItsAddress) {
    Recorder server;
    int32_t iServer = StartServer(server);
    Tarsdk::SimSdk sdk;
    Tarsdk::SimDeviceProfile stProfile;
    stProfile.strAddress = "127.0.0.1";
    Tarsdk::SimSdk::DeviceId id = sdk.AddDevice(stProfile);
    // The station's address is not passed in; it comes from the device's profile in the simulated
    // SDK.
    uint32_t uConnection = m_sim.RegisterDevice(&sdk, id, "330103011010001052");
    ASSERT_NE(uConnection, 0u);
    ASSERT_TRUE(m_sim.WaitIdle());
    auto terminals = m_sim.Terminals();
    ASSERT_EQ(terminals.size(), 1u);
    EXPECT_EQ(terminals[0].strAddress, "127.0.0.1");
    EXPECT_TRUE(terminals[0].bRegistered);
    // No device has this id, so there is no address to register from and the result is 0.
    EXPECT_EQ(m_sim.RegisterDevice(&sdk, id + 100, "330103011010001052"), 0u);
    VTS_ReleaseInstance(iServer);
}

TEST_F(VTStackSimTest, ClosedCallsAreForgottenAndTheJournalIsBoundedUnlessTheHistoryIsKept) {
    Recorder server;
    int32_t iServer = StartServer(server);
    Recorder client;
    int32_t iRegistration = 0;
    const int32_t iClient = RegisterClient(client, server, iRegistration);
    ASSERT_NE(iRegistration, 0);
    m_sim.Register("330103011010001052", "192.168.1.20");
    ASSERT_TRUE(m_sim.WaitIdle());
    // The bare recorder refuses the routing query, which closes each call.
    for (bool bKeep : {false, true}) {
        SCOPED_TRACE(bKeep);
        m_sim.KeepHistory(bKeep);
        const int32_t iCall = m_sim.Call("330103011010001052", 54, "0");
        ASSERT_NE(iCall, 0);
        ASSERT_TRUE(m_sim.WaitIdle());
        const std::vector<VTStackSim::SimCall> vecCalls = m_sim.Calls();
        ASSERT_EQ(vecCalls.size(), bKeep ? 1u : 0u);
        if (bKeep) {
            EXPECT_EQ(vecCalls[0].iCallID, iCall);
            EXPECT_FALSE(vecCalls[0].bOpen);
        }
    }

    // A long run keeps the newest blocks; the whole history keeps them all.
    const size_t uCalls = 2 * VTStackSim::kJournalLimit;
    for (bool bKeep : {false, true}) {
        SCOPED_TRACE(bKeep);
        m_sim.KeepHistory(bKeep);
        m_sim.ClearJournal();
        for (size_t i = 0; i < uCalls; ++i)
            VTC_Hangup(iClient, iRegistration, static_cast<int32_t>(i) + 1000);
        const std::vector<VTStackSim::Block> vecJournal = m_sim.Journal();
        if (bKeep) {
            EXPECT_EQ(vecJournal.size(), uCalls);
        } else {
            EXPECT_GE(vecJournal.size(), VTStackSim::kJournalLimit);
            EXPECT_LE(vecJournal.size(), VTStackSim::kJournalLimit + VTStackSim::kJournalLimit / 2);
        }
        ASSERT_FALSE(vecJournal.empty());
        EXPECT_EQ(vecJournal.back().strOperation, "VTC_Hangup");
        EXPECT_EQ(vecJournal.back().i64ID, static_cast<int64_t>(uCalls) - 1 + 1000);
        EXPECT_EQ(vecJournal.front().i64ID, static_cast<int64_t>(uCalls - vecJournal.size()) + 1000);
    }
    EXPECT_EQ(VTC_ReleaseInstance(iClient), 0);
    EXPECT_EQ(VTS_ReleaseInstance(iServer), 0);
    EXPECT_EQ(VTC_CleanupStack(), 0);
    EXPECT_EQ(VTS_CleanupStack(), 0);
}

}  // namespace

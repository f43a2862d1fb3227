// P2P devices through the real bus, the simulated SDK and the simulated relay on the manual clock: the
// tunnel comes up and the device is logged in at its local end, updated, taken down and reopened.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CheckPortThread.h"
#include "DeviceManagerTestSupport.h"
#include "KelvoEventCodes.h"
#include "LoopbackServer.h"
#include "P2PTestSupport.h"

namespace {

using namespace KelvoLogic;
using dmtest::World;
namespace Profiles = Tarsdk::SimProfiles;

class DeviceManagerP2PConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        p2ptest::WriteSelection("P2PServer.xml", "P2PServer", {p2ptest::kRelay1});
        p2ptest::WriteSelection("FarvoyServer.xml", "FarvoyServer", {p2ptest::kRegistry1});
        m_simDevice = m_w.m_sim.AddDevice(Profiles::Ipc("10.20.30.40"));
        m_relay.sim.AttachSdk(&m_w.m_sim);
        m_relay.sim.RegisterDevice("SN1", m_simDevice);
        m_w->SetP2PServer(p2ptest::kRelay1);
        m_w->SetFarvoyServer(p2ptest::kRegistry1);
        m_w->InitP2P();
        dmtest::OrgFiles org(m_w.Dir());
        m_id = org.AddDevice("Far", "SN1", Profiles::kPort, PROTOCOL_P2P);
        org.SaveTo(m_w.LiveIndex());
    }
    size_t Notified(int iCode) {
        return m_w.m_recorder.Count([&](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_NOTIFY && e.iCode == iCode;
        });
    }
    // Advances the clock a poller period at a time until the condition holds.
    bool RunUntil(const std::function<bool()>& fnDone, int iPeriods = 60) {
        for (int i = 0; i < iPeriods; ++i) {
            if (fnDone()) return true;
            ozl::DClock::Advance(CheckPortThread::PASS_PERIOD_MS);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_w.m_sim.WaitAllDelivered();
        }
        return fnDone();
    }
    int32_t LoginPort() {
        IDevice* p = m_w->GetDevice(m_id);
        const int32_t iPort = p != nullptr ? p->GetPort() : -1;
        if (p != nullptr) p->Release();
        return iPort;
    }

    p2ptest::ManualClock m_clock;
    p2ptest::SimInstalled m_relay;
    World m_w;
    Tarsdk::SimSdk::DeviceId m_simDevice = 0;
    int64_t m_id = -1;
};

TEST_F(DeviceManagerP2PConcurrencyTest, ATunnelUpLogsInAtItsLocalEndAndAReopenedOneAgain) {
    ASSERT_EQ(m_w.Result(m_w->Load(m_w.LiveIndex().c_str())), 0);
    ozl::DClock::Advance(P2PLoginThread::LOGIN_PERIOD_MS);
    ASSERT_TRUE(
        RunUntil([&] { return Notified(KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish) >= 1; }));
    EXPECT_TRUE(m_w->IsDeviceOnline(m_id));
    EXPECT_EQ(m_w->GetDeviceType(m_id), DEVICE_TYPE_IPC);
    const int32_t iFirst = LoginPort();
    EXPECT_GE(iFirst, P2PSim::kFirstLocalPort);
    bool bAtTunnel = false;
    for (const Tarsdk::SimCall& call : dmtest::CallsOf(m_w.m_sim, "LoginDevice")) {
        bAtTunnel |= call.vecArgs.size() >= 6 && call.vecArgs[0] == "127.0.0.1" &&
                     call.vecArgs[1] == std::to_string(iFirst) && call.vecArgs[5] == "19";
    }
    EXPECT_TRUE(bAtTunnel);

    // Down, then logged out and in by hand: a new tunnel brings the device back at its new local end.
    ASSERT_TRUE(m_relay.sim.SetTunnelDown("SN1", Profiles::kPort));
    EXPECT_EQ(m_w.Result(m_w->ManualLogoutDevice(m_id)), 0);
    EXPECT_EQ(m_w.Result(m_w->ManualLoginDevice(m_id)), 0);
    ozl::DClock::Advance(P2PLoginThread::LOGIN_PERIOD_MS);
    EXPECT_TRUE(RunUntil([&] { return LoginPort() != iFirst && m_w->IsDeviceOnline(m_id); }));

    // Deleting it closes the tunnel and does not wait on a log-out the SDK cannot do.
    EXPECT_EQ(m_w.Result(m_w->DelDevice(m_id)), 0);
    EXPECT_EQ(m_w->GetDevice(m_id), nullptr);
    EXPECT_TRUE(RunUntil([&] { return m_relay.sim.OpenTunnels().empty(); }));
}

TEST_F(DeviceManagerP2PConcurrencyTest, ATunnelReportForAnUnknownDeviceLogsNothingIn) {
    EXPECT_EQ(m_w->LoginP2PDevice("NOPE", 1, 40999, "u", "p", 1, PROTOCOL_P2P), -1);
    ASSERT_EQ(m_w.Result(m_w->Load(m_w.LiveIndex().c_str())), 0);
    // A reused local port gets the serial of its newest tunnel.
    m_w->LoginP2PDevice("SN1", Profiles::kPort, 40999, Profiles::kUserName, Profiles::kPassword, 1,
                        PROTOCOL_P2P);
    EXPECT_EQ(LoginPort(), 40999);
}

}  // namespace

namespace {

TEST_F(DeviceManagerP2PConcurrencyTest, AChangeFromP2PToDirectAndBackSwitchesTheConnection) {
    ASSERT_EQ(m_w.Result(m_w->Load(m_w.LiveIndex().c_str())), 0);
    ozl::DClock::Advance(P2PLoginThread::LOGIN_PERIOD_MS);
    ASSERT_TRUE(
        RunUntil([&] { return Notified(KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish) >= 1; }));
    const size_t nUpdates = Notified(KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
    EXPECT_EQ(m_w.Result(m_w->ModifyDevice(m_id, "Near", "10.20.30.40", Profiles::kPort, Profiles::kUserName,
                                           Profiles::kPassword, 1, 0, -1)),
              0);
    ASSERT_TRUE(RunUntil(
        [&] { return Notified(KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish) > nUpdates; }));
    DeviceNode node;
    ASSERT_EQ(m_w->GetDeviceNode(m_id, node), 0);
    EXPECT_EQ(node.connect, 0);
    EXPECT_EQ(node.domain, "10.20.30.40");
    EXPECT_TRUE(m_w->IsDeviceOnline(m_id));
    EXPECT_EQ(LoginPort(), Profiles::kPort);
    EXPECT_TRUE(RunUntil([&] { return m_relay.sim.OpenTunnels().empty(); }));
    // Back to P2P: the registry knows no such serial here, so the change is refused and nothing changes.
    EXPECT_EQ(m_w.Result(m_w->ModifyDevice(m_id, "Far", "SN1", Profiles::kPort, Profiles::kUserName,
                                           Profiles::kPassword, 1, PROTOCOL_P2P, -1)),
              2);
    ASSERT_EQ(m_w->GetDeviceNode(m_id, node), 0);
    EXPECT_EQ(node.connect, 0);
    EXPECT_TRUE(m_w->IsDeviceOnline(m_id));
}

}  // namespace

namespace {

// The registry on a loopback port, answering every device-list query with one device.
TEST(DeviceManagerRegistryConcurrencyTest, ARegistryQueryIsAnsweredOnceAndAFailedSendAtOnce) {
    p2ptest::SimInstalled relay;
    kelvotest::LoopbackServer server([](kelvotest::LoopbackConn& conn) {
        conn.ReadHttpRequest();
        conn.Send(
            p2ptest::PlainHttp(p2ptest::DeviceListBody(0, {{"SN-Q", "37777", "admin", "pw", "Remote"}})));
        conn.HoldUntilStop();
    });
    World w;
    p2ptest::WriteSelection("P2PServer.xml", "P2PServer", {p2ptest::kRelay1});
    p2ptest::WriteSelection("FarvoyServer.xml", "FarvoyServer", {"127.0.0.1"});
    p2ptest::WriteInstallation(".", {{P2PSettings::KEY_REGISTRY_HOST_1, "127.0.0.1"},
                                     {P2PSettings::KEY_REGISTRY_PORT, std::to_string(server.Port())},
                                     {P2PSettings::KEY_REGISTRY_PAUSE_MS, "0"}});
    // Not sent (the P2P service is not started yet): answered at once, not kept.
    EXPECT_EQ(w.Result(w->QueryFarvoyDevice("me@example.org", "pw")), 1);
    w->SetP2PServer(p2ptest::kRelay1);
    w->SetFarvoyServer("127.0.0.1");
    w->InitP2P();
    const int iQuery = w->QueryFarvoyDevice("me@example.org", "pw");
    EXPECT_EQ(w.Result(iQuery), 0);
    std::vector<P2PDeviceEntry> vecList;
    EXPECT_EQ(w->GetFarvoyDeviceList(vecList), 0);
    ASSERT_EQ(vecList.size(), 1u);
    EXPECT_EQ(vecList[0].uuid, "SN-Q");
    // A second answer finds nothing to complete.
    w->OnFarvoyQueryResult(false);
    w.Drain();
    EXPECT_EQ(w.m_recorder.ResponsesTo(iQuery), 1u);
}

// A registry on a loopback port that takes every request and never answers.
class SilentRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pServer.reset(new kelvotest::LoopbackServer([this](kelvotest::LoopbackConn& conn) {
            if (!conn.ReadHttpRequest().empty()) ++m_iRequests;
            conn.HoldUntilStop();
        }));
        p2ptest::WriteSelection("P2PServer.xml", "P2PServer", {p2ptest::kRelay1});
        p2ptest::WriteSelection("FarvoyServer.xml", "FarvoyServer", {"127.0.0.1"});
    }
    void TearDown() override {
        m_w.Stop();
        m_pServer->Stop();
    }
    void StartP2P(int iAnswerWaitMs, int iPauseMs) {
        p2ptest::WriteInstallation(".",
                                   {{P2PSettings::KEY_REGISTRY_HOST_1, "127.0.0.1"},
                                    {P2PSettings::KEY_REGISTRY_PORT, std::to_string(m_pServer->Port())},
                                    {P2PSettings::KEY_REGISTRY_ANSWER_WAIT_MS, std::to_string(iAnswerWaitMs)},
                                    {P2PSettings::KEY_REGISTRY_PAUSE_MS, std::to_string(iPauseMs)}});
        m_w->SetP2PServer(p2ptest::kRelay1);
        m_w->SetFarvoyServer("127.0.0.1");
        m_w->InitP2P();
    }
    // How long a local request takes to be answered.
    std::chrono::milliseconds AddGroupTime() {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(m_w.Result(m_w->AddGroup(ROOT_NODE_ID, "local")), 0);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }
    bool Answered(int iSequence) { return m_w.m_recorder.ResponsesTo(iSequence) > 0; }
    // The order in which responses to the sequence numbers arrived.
    std::vector<uint32_t> ResponseOrder() {
        std::vector<uint32_t> vec;
        for (const kelvotest::SeenEvent& e : m_w.m_recorder.Events()) {
            if (e.iStage == EVENT_STAGE_RESPONSE) vec.push_back(e.uSequence);
        }
        return vec;
    }

    p2ptest::SimInstalled m_relay;
    std::unique_ptr<kelvotest::LoopbackServer> m_pServer;
    std::atomic<int> m_iRequests{0};
    World m_w;
};

TEST_F(SilentRegistryTest, LocalRequestsAreAnsweredAtTheirNormalSpeedMeanwhile) {
    StartP2P(400, 1500);
    const std::chrono::milliseconds baseline = AddGroupTime();
    dmtest::OrgFiles org(m_w.Dir());
    std::vector<int64_t> vecIds;
    for (int i = 0; i < 5; ++i) {
        vecIds.push_back(
            org.AddDevice("Far" + std::to_string(i), "SN-" + std::to_string(i), 37777 + i, PROTOCOL_P2P));
    }
    org.SaveTo(m_w.LiveIndex());
    // Five look-ups of 400 ms each, a query with its 1500 ms pause, two P2P adds: all parked, in order.
    const int iLoad = m_w->Load(m_w.LiveIndex().c_str());
    const int iQuery = m_w->QueryFarvoyDevice("me@example.org", "pw");
    const int iAddA = m_w->AddDevice(DEFAULT_NODE_ID, "a", "SN-A", 37777, "u", "p", 1, PROTOCOL_P2P, 0);
    const int iAddB = m_w->AddDevice(DEFAULT_NODE_ID, "b", "SN-B", 37777, "u", "p", 1, PROTOCOL_P2P, 0);
    std::chrono::milliseconds longest{0};
    int iLocalBeforeLoad = 0;
    while (!Answered(iLoad)) {
        longest = std::max(longest, AddGroupTime());
        ++iLocalBeforeLoad;
    }
    EXPECT_GE(iLocalBeforeLoad, 3) << "local requests went on while the load waited for the registry";
    EXPECT_LT(longest.count(), std::max<int64_t>(200, 20 * baseline.count()));
    EXPECT_EQ(m_w.Result(iLoad), 0);
    // The load answered after its look-ups: every device listed, with its stored port as none came back.
    for (size_t i = 0; i < vecIds.size(); ++i) {
        IDevice* p = m_w->GetDevice(vecIds[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetPort(), 37777 + static_cast<int>(i));
        p->Release();
    }
    EXPECT_EQ(m_w.Result(iAddA), 2);
    EXPECT_EQ(m_w.Result(iAddB), 2);
    // The query was sent (its answer never comes); the registry saw every request, one after the other.
    EXPECT_TRUE(p2ptest::WaitUntil([&] { return m_iRequests.load() == 8; }, 5000)) << m_iRequests.load();
    EXPECT_FALSE(Answered(iQuery));
    // Requests that waited for the registry keep their order among themselves.
    std::vector<uint32_t> vecOrder;
    for (uint32_t u : ResponseOrder()) {
        if (u == static_cast<uint32_t>(iLoad) || u == static_cast<uint32_t>(iAddA) ||
            u == static_cast<uint32_t>(iAddB))
            vecOrder.push_back(u);
    }
    EXPECT_EQ(vecOrder, (std::vector<uint32_t>{static_cast<uint32_t>(iLoad), static_cast<uint32_t>(iAddA),
                                               static_cast<uint32_t>(iAddB)}));
}

TEST_F(SilentRegistryTest, UnInitWithALookUpInFlightEndsPromptly) {
    StartP2P(60000, 60000);
    const int iAdd = m_w->AddDevice(DEFAULT_NODE_ID, "a", "SN-A", 37777, "u", "p", 1, PROTOCOL_P2P, 0);
    const int iQuery = m_w->QueryFarvoyDevice("me@example.org", "pw");
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return m_iRequests.load() == 1; }, 5000));
    EXPECT_LT(AddGroupTime().count(), 1000);
    const auto start = std::chrono::steady_clock::now();
    m_w.Stop();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    // Nothing was answered as if it had worked.
    for (const kelvotest::SeenEvent& e : m_w.m_recorder.Events()) {
        if (e.uSequence == static_cast<uint32_t>(iAdd) || e.uSequence == static_cast<uint32_t>(iQuery)) {
            EXPECT_NE(e.iResult, 0);
        }
    }
}

}  // namespace

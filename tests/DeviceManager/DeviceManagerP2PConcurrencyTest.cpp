// P2P devices through the real bus, the simulated SDK and the simulated relay on the manual clock: the
// tunnel comes up and the device is logged in at its local end, updated, taken down and reopened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "P2PTestSupport.h"
#include "CheckPortThread.h"
#include "DeviceManagerTestSupport.h"
#include "LoopbackServer.h"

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
    ASSERT_TRUE(RunUntil([&] { return Notified(1037) >= 1; }));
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
    ASSERT_TRUE(RunUntil([&] { return Notified(1037) >= 1; }));
    const size_t nUpdates = Notified(1037);
    EXPECT_EQ(m_w.Result(m_w->ModifyDevice(m_id, "Near", "10.20.30.40", Profiles::kPort, Profiles::kUserName,
                                           Profiles::kPassword, 1, 0, -1)),
              0);
    ASSERT_TRUE(RunUntil([&] { return Notified(1037) > nUpdates; }));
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

}  // namespace

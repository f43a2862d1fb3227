// The P2P log-in object as device management drives it, through the simulated P2P library and device
// SDK, with its 10 s timer and the poller's 500 ms passes on the test clock: relay log-in retried on the
// next tick, tunnels for one serial on two ports, the reopen after 21 requests, removal of waiting and
// connected devices closing every tunnel on the relay that opened it, call-backs cleared, shut-down, and
// the registry through a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "P2PLoginThread.h"
#include "P2PTestSupport.h"
#include "SdkRecorder.h"
#include "TempDir.h"
#include "ozl/DRef.h"
#include "tarsdk/SimSdk.h"

namespace {

using KelvoLogic::P2PDeviceEntry;
using KelvoLogic::P2PLoginThread;
using KelvoLogic::P2PSettings;
using kelvotest::LoopbackConn;
using kelvotest::LoopbackServer;
using p2ptest::kRelay1;
using p2ptest::kRelay2;

// The simulated device and the added entries share this password, so log-ins through a tunnel
// succeed. It is also the text searched for in the captured log.
constexpr const char* kDevicePassword = "dev-secret-pw";

// What the log-in call-back received, as device management would; it can be held inside the call.
class Logins : public p2ptest::Recorder<P2PDeviceEntry> {
public:
    // The entry is recorded after the hold, so WaitFor counts calls that were let through, while
    // m_bInside already shows a call that is still held.
    static int Callback(int32_t iReason, const P2PDeviceEntry* pEntry, void* pUser) {
        Logins* p = static_cast<Logins*>(pUser);
        p->m_bInside.store(true);
        while (p->m_bBlock.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (iReason != 1) p->m_iOtherReasons.fetch_add(1);
        p->Add(*pEntry);
        return 0;
    }
    // The hold sleeps in real milliseconds, so it does not depend on the test clock and lasts
    // until a test clears this flag.
    std::atomic<bool> m_bBlock{false};
    // Set on entry and not cleared on leaving: it tells that a call has begun at some time, not
    // that one is running now.
    std::atomic<bool> m_bInside{false};
    std::atomic<int> m_iOtherReasons{0};
};

// Stores 1 or 0, so a caller that starts its variable at -1 can tell "not called yet" from a
// failure.
int OnDeviceList(bool bSuccess, void* pUser) {
    static_cast<std::atomic<int>*>(pUser)->store(bSuccess ? 1 : 0);
    return 0;
}

class P2PLoginThreadConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The selection files carry bare names and so land in the working directory. Both are
        // there before any test calls Init; a test that needs other rows writes its own file over
        // them.
        p2ptest::WriteSelection("P2PServer.xml", "P2PServer", {kRelay1, kRelay2});
        p2ptest::WriteSelection("FarvoyServer.xml", "FarvoyServer", {p2ptest::kRegistry1});
        Tarsdk::SimDeviceProfile profile;
        profile.strAddress = "10.20.30.40";
        profile.iPort = 37777;
        profile.strPassword = kDevicePassword;
        m_device = m_sdk.AddDevice(profile);
        m_sim.sim.AttachSdk(&m_sdk);
        m_sim.sim.RegisterDevice("SN1", m_device);
        m_p2p->SetLoginCallback(&Logins::Callback, &m_logins);
    }
    void TearDown() override {
        // Clearing comes first because it waits for a call-back that is still running; after it no
        // log-in can reach m_logins. Both calls may follow a test that has made them already.
        m_p2p->ClearCallbacks();
        m_p2p->UnInit();
    }
    // Both servers must be chosen before Init, which gives -1 when either is empty. A failed
    // ASSERT in here leaves this helper only, not the test that called it.
    void Start(const char* pszRelay = kRelay1) {
        m_p2p->SetP2PServer(pszRelay);
        m_p2p->SetFarvoyServer(p2ptest::kRegistry1);
        ASSERT_EQ(0, m_p2p->Init());
    }
    // One log-in tick (OnTimer has run when Advance returns).
    void Tick() { ozl::DClock::Advance(P2PLoginThread::LOGIN_PERIOD_MS); }
    // Counts since the last ClearJournal, failed calls included, as refused log-ins are in the
    // journal too.
    size_t Count(const char* pszOperation) { return m_sim.sim.Calls(pszOperation).size(); }
    // No poller pass is running.
    bool PollerIdle() {
        // Both numbers come from one call, so they belong together. They are also equal before the
        // first pass, so this says that nothing runs, not that a pass has been made.
        const KelvoLogic::CheckPortThread::PassCount count = m_p2p->PollerPasses();
        return count.uBegun == count.uEnded;
    }
    // One more poller period, and the pass it makes.
    void NextPass() {
        // The count is taken before the clock moves, so the new pass is certain to raise it. This
        // needs at least one watched tunnel; with none the wait would fail, and Idle is the one to
        // use.
        size_t uBefore = Count("TunnelState");
        ozl::DClock::Advance(KelvoLogic::CheckPortThread::PASS_PERIOD_MS);
        ASSERT_TRUE(p2ptest::WaitUntil([&] { return Count("TunnelState") > uBefore; }));
    }
    // The same, until that pass has ended.
    void NextWholePass() {
        // NextPass returns at the first question of a pass, which may have more tunnels to ask
        // about. Waiting for the end lets a test read the journal with the pass complete.
        NextPass();
        ASSERT_TRUE(p2ptest::WaitUntil([&] { return PollerIdle(); }));
    }
    // One more poller period and the whole pass it makes, counted by the poller itself: also when
    // nothing is left to ask. A pass running at the call ends first.
    void Idle() {
        // Without this wait the end of a pass already under way would raise uEnded and be taken
        // for the new pass.
        ASSERT_TRUE(p2ptest::WaitUntil([&] { return PollerIdle(); }));
        const uint64_t uBefore = m_p2p->PollerPasses().uEnded;
        ozl::DClock::Advance(KelvoLogic::CheckPortThread::PASS_PERIOD_MS);
        ASSERT_TRUE(p2ptest::WaitUntil([&] { return m_p2p->PollerPasses().uEnded > uBefore; }));
    }
    // Later matches overwrite earlier ones, so after a reopen this gives the new tunnel. With no
    // match it returns a default Call, which callers catch by checking that its local port is not
    // 0.
    P2PSim::Call LastConnect(const std::string& strUuid, int32_t iPort) {
        P2PSim::Call found;
        for (const P2PSim::Call& c : m_sim.sim.Calls("Connect")) {
            if (c.strUuid == strUuid && c.iDevicePort == iPort) found = c;
        }
        return found;
    }
    // The -1 keeps a tunnel from coming up by itself; it stays in iWaitingState until the test
    // calls SetTunnelUp. Tests call this before the tick that opens the tunnel.
    void NeverUp(const char* pszUuid, int32_t iWaitingState = P2PSim::kStateWaiting) {
        P2PSim::TunnelScript script;
        script.iUpAfterMs = -1;
        script.iWaitingState = iWaitingState;
        m_sim.sim.ScriptTunnels(pszUuid, script);
    }

    kelvotest::TempDir m_dir{true};
    p2ptest::ManualClock m_clock;
    p2ptest::LogCapture m_log;
    Tarsdk::SimSdk m_sdk;
    p2ptest::SimInstalled m_sim;
    Tarsdk::SimSdk::DeviceId m_device = 0;
    Logins m_logins;
    // Declared last, so its reference is dropped first, while the clock, the log, the simulators
    // and the recorder it works with still exist.
    ozl::DRef<P2PLoginThread> m_p2p{new P2PLoginThread};
};

// An empty relay, an empty registry and a relay found in no selected row each make Init fail, the
// last with a log line of its own. Two ticks then pass without a single log-in or connect.
TEST_F(P2PLoginThreadConcurrencyTest, WithoutSelectedServersOrRowNothingEverTicks) {
    struct Case {
        const char* pszRelay;
        const char* pszRegistry;
        const char* pszLog;
    } cases[] = {{"", p2ptest::kRegistry1, "Init P2P Server Failed!"},
                 {kRelay1, "", "Init P2P Server Failed!"},
                 {"10.9.9.9", p2ptest::kRegistry1, "Get P2P server failed , server address = 10.9.9.9"}};
    // Adding works before Init, so there is a device a tick could have opened a tunnel for;
    // without one the zero counts below would prove little.
    EXPECT_EQ(1, m_p2p->AddDevice("SN1", 37777, "admin", kDevicePassword, 0)) << "devices are still listed";
    for (const Case& c : cases) {
        m_p2p->SetP2PServer(c.pszRelay);
        m_p2p->SetFarvoyServer(c.pszRegistry);
        // Two cases share the same log text, so each compares with the count before its own Init.
        int iLogged = m_log.Count(c.pszLog, 6);
        EXPECT_EQ(-1, m_p2p->Init()) << c.pszLog;
        EXPECT_EQ(iLogged + 1, m_log.Count(c.pszLog, 6));
        Tick();
        Tick();
        EXPECT_EQ(0u, Count("Login") + Count("Connect")) << c.pszLog << ": no tick ran";
        EXPECT_EQ(0, m_p2p->GetServerHandle());
        m_p2p->UnInit();
    }
}

TEST_F(P2PLoginThreadConcurrencyTest, ARefusedLogInPollsNothingAndIsTriedAgainOnTheNextTick) {
    // Just one log-in is refused, so the first tick fails and the second succeeds without further
    // help from the test.
    m_sim.sim.RefuseLogins(kRelay1, 8800, 1);
    Start();
    ASSERT_EQ(1, m_p2p->AddDevice("SN1", 37777, "admin", kDevicePassword, 0));
    Tick();
    EXPECT_EQ(1u, Count("Login"));
    EXPECT_EQ(0u, Count("CompleteLogin"));
    EXPECT_EQ(0u, Count("Connect")) << "nothing polled on a failed tick";
    EXPECT_EQ(0, m_p2p->GetServerHandle());
    Tick();
    EXPECT_EQ(2u, Count("Login"));
    EXPECT_EQ(1u, Count("CompleteLogin"));
    // The second tick does it all in one go: it logs in, completes the log-in and opens the
    // device's tunnel, without waiting for a third.
    ASSERT_EQ(1u, Count("Connect"));
    // Entry 1 of the journal is the second, accepted log-in; its handle is the one that must be
    // kept.
    EXPECT_EQ(m_sim.sim.Calls("Login")[1].uHandle, static_cast<uint32_t>(m_p2p->GetServerHandle()));
    EXPECT_EQ(0, m_p2p->GetServerKind());
    Tick();
    EXPECT_EQ(2u, Count("Login")) << "logged in stays logged in";
}

// Serial and port together name a device: the second AddDevice neither replaces the first nor
// shares its tunnel, and each report carries the local port and user name of its own entry.
TEST_F(P2PLoginThreadConcurrencyTest, OneSerialOnTwoPortsIsTwoDevicesEachLoggedInThroughItsTunnel) {
    Start();
    ASSERT_EQ(1, m_p2p->AddDevice("SN1", 37777, "admin", kDevicePassword, 0));
    ASSERT_EQ(1, m_p2p->AddDevice("SN1", 37778, "second", kDevicePassword, 0));
    Tick();
    P2PSim::Call a = LastConnect("SN1", 37777), b = LastConnect("SN1", 37778);
    ASSERT_NE(0, a.iLocalPort);
    ASSERT_NE(0, b.iLocalPort);
    EXPECT_NE(a.iLocalPort, b.iLocalPort);
    ozl::DClock::Advance(KelvoLogic::CheckPortThread::PASS_PERIOD_MS);  // a pass after the tunnels opened
    ASSERT_TRUE(m_logins.WaitFor(2));
    std::vector<P2PDeviceEntry> logins = m_logins.All();
    ASSERT_EQ(2u, logins.size());
    for (const P2PDeviceEntry& e : logins) {
        EXPECT_EQ("SN1", e.uuid);
        // The two reports may come in either order, so the expected values are picked by the
        // device port and not by position.
        EXPECT_EQ(e.port == 37777 ? a.iLocalPort : b.iLocalPort, e.localPort) << e.port;
        EXPECT_EQ(e.port == 37777 ? "admin" : "second", e.userName);
        EXPECT_EQ(kDevicePassword, e.password);
        EXPECT_EQ(m_device, m_sdk.FindDevice("127.0.0.1", e.localPort)) << "the tunnel leads to the device";
    }
    EXPECT_EQ(0, m_logins.m_iOtherReasons.load()) << "always called with 1";

    // Device management's log-in at 127.0.0.1 and the local port reaches the simulated device.
    tarsdktest::SdkRecorder recorder;
    recorder.RegisterOn(m_sdk, {Tarsdk::SDK_MODULE_DEVICE});
    auto* pDevice = static_cast<Tarsdk::DeviceSubModule*>(m_sdk.GetSubModule(Tarsdk::SDK_MODULE_DEVICE));
    ASSERT_GT(pDevice->LoginDevice("127.0.0.1", logins[0].localPort, "admin", kDevicePassword, 1, 19), 0);
    ASSERT_TRUE(m_sdk.WaitAllDelivered());
    std::vector<tarsdktest::Received> status = recorder.OfType(Tarsdk::SDK_MSG_DEVICE_STATUS);
    ASSERT_EQ(1u, status.size());
    EXPECT_TRUE(status[0].As<Tarsdk::SdkDeviceStatusMsg>().bOnline);
    // The recorder is a local, so it is taken off the SDK before it goes out of scope; the SDK
    // belongs to the fixture and lives on.
    recorder.UnregisterFrom(m_sdk, {Tarsdk::SDK_MODULE_DEVICE});

    size_t uConnects = Count("Connect");
    Tick();
    EXPECT_EQ(uConnects, Count("Connect")) << "connected devices open no more tunnels";
    // Searches every captured line, not just those of the log-in, for the device password and the
    // relay password.
    for (const ozl::DLogLine& l : m_log.Lines()) {
        EXPECT_EQ(std::string::npos, l.strText.find(kDevicePassword)) << l.strText;
        EXPECT_EQ(std::string::npos, l.strText.find(p2ptest::kRelayPassword1)) << l.strText;
    }
    // The space after the port ends the number: without it a search for port 5000 would also match
    // 50001.
    EXPECT_GE(m_log.Count("P2PLoginThread LoginSuccess:szUuid = SN1, iLocalPort = " +
                              std::to_string(a.iLocalPort) + " ",
                          4),
              1);
}

// The poller asks after the tunnel once per pass. Twenty answers asking for a reopen change
// nothing; at the 21st request the tunnel is closed and a new one is opened with another local
// port.
TEST_F(P2PLoginThreadConcurrencyTest, ATunnelStuckAskingForReopenIsReopenedAndReportedWithItsNewPort) {
    NeverUp("SN1", P2PDll::P2P_TUNNEL_REOPEN);
    Start();
    m_p2p->AddDevice("SN1", 37777, "admin", kDevicePassword, 0);
    Tick();
    const int32_t iFirst = LastConnect("SN1", 37777).iLocalPort;
    ASSERT_NE(0, iFirst);
    while (Count("Disconnect") == 0 && Count("TunnelState") < 30) NextPass();
    // The journal may show the close a moment before the connect that follows, so the test waits
    // for the pair. This also makes sure that the entry after the first Disconnect exists when it
    // is read below.
    ASSERT_TRUE(m_sim.sim.WaitFor([](const std::vector<P2PSim::Call>& j) {
        for (size_t i = 0; i + 1 < j.size(); ++i) {
            if (j[i].strOperation == "Disconnect") return j[i + 1].strOperation == "Connect";
        }
        return false;
    }));
    std::vector<P2PSim::Call> journal = m_sim.sim.Journal();
    size_t uStates = 0, uClose = 0;
    // Only the questions before the first Disconnect are counted; those that follow concern the
    // new tunnel.
    for (size_t i = 0; i < journal.size(); ++i) {
        if (journal[i].strOperation == "TunnelState") ++uStates;
        if (journal[i].strOperation == "Disconnect") {
            uClose = i;
            break;
        }
    }
    EXPECT_EQ(21u, uStates) << "the 21st request reopens";
    EXPECT_EQ(iFirst, journal[uClose].iLocalPort);
    const int32_t iSecond = journal[uClose + 1].iLocalPort;
    EXPECT_TRUE(m_logins.All().empty());
    // Until now nothing was reported. The tunnel brought up is the second one, so the log-in must
    // carry its port; the first port no longer leads to the device.
    ASSERT_TRUE(m_sim.sim.SetTunnelUp("SN1", 37777));
    NextPass();
    ASSERT_TRUE(m_logins.WaitFor(1));
    EXPECT_EQ(iSecond, m_logins.All()[0].localPort);
    EXPECT_EQ(m_device, m_sdk.FindDevice("127.0.0.1", iSecond));
    EXPECT_EQ(0, m_sdk.FindDevice("127.0.0.1", iFirst)) << "the closed tunnel's alias is gone";
}

// Three kinds of device are removed: one still without a tunnel, one whose tunnel is waiting and
// one already connected. The first closes nothing, and each of the others closes exactly its own
// tunnel.
TEST_F(P2PLoginThreadConcurrencyTest, RemovingDevicesClosesTheirOpenTunnels) {
    NeverUp("SN1");
    NeverUp("SN3");
    Start();
    m_p2p->AddDevice("SN1", 37777, "admin", kDevicePassword, 0);  // waiting, tunnel open
    m_p2p->AddDevice("SN3", 1, "admin", kDevicePassword, 0);      // will be connected
    Tick();
    const int32_t iWaiting = LastConnect("SN1", 37777).iLocalPort;
    const int32_t iConnected = LastConnect("SN3", 1).iLocalPort;
    ASSERT_TRUE(m_sim.sim.SetTunnelUp("SN3", 1));
    NextPass();
    ASSERT_TRUE(m_logins.WaitFor(1));
    // Added after the tick, so no tunnel has been opened for it; the next tick would do that.
    ASSERT_EQ(1, m_p2p->AddDevice("SN2", 5, "admin", kDevicePassword, 0)) << "waiting, no tunnel yet";

    m_p2p->RemoveDevice("SN2", 5);
    EXPECT_EQ(0u, Count("Disconnect")) << "a device without a tunnel closes nothing";

    m_p2p->RemoveDevice("SN1", 37777);
    std::vector<P2PSim::Call> closes = m_sim.sim.Calls("Disconnect");
    ASSERT_EQ(1u, closes.size());
    EXPECT_EQ(iWaiting, closes[0].iLocalPort);
    EXPECT_EQ(static_cast<uint32_t>(m_p2p->GetServerHandle()), closes[0].uHandle);
    EXPECT_EQ(P2PDll::P2P_OK, closes[0].iResult);
    size_t uAsked = 0;
    // Questions about the waiting tunnel are counted by its local port, as SN3 may be asked about
    // in the same journal.
    for (const P2PSim::Call& c : m_sim.sim.Calls("TunnelState")) uAsked += c.iLocalPort == iWaiting ? 1 : 0;
    // Idle and not NextPass: after the removal there may be nothing left to ask about, and the
    // pass then leaves no trace in the journal.
    Idle();
    size_t uAfter = 0;
    for (const P2PSim::Call& c : m_sim.sim.Calls("TunnelState")) uAfter += c.iLocalPort == iWaiting ? 1 : 0;
    EXPECT_EQ(uAsked, uAfter) << "its watch is dropped";

    m_p2p->RemoveDevice("SN3", 1);
    closes = m_sim.sim.Calls("Disconnect");
    ASSERT_EQ(2u, closes.size());
    EXPECT_EQ(iConnected, closes[1].iLocalPort);
    EXPECT_EQ("SN3", closes[1].strUuid);
    EXPECT_TRUE(m_sim.sim.OpenTunnels().empty());
    // Removing a device that is no longer listed is allowed and closes nothing more.
    m_p2p->RemoveDevice("SN3", 1);
    EXPECT_EQ(2u, Count("Disconnect")) << "already gone";
    size_t uConnects = Count("Connect");
    Tick();
    EXPECT_EQ(uConnects, Count("Connect")) << "removed devices are not polled";
}

// A close works only with the handle of the relay that opened the tunnel. Each case therefore
// compares the handle and local port of every Connect with those of the Disconnect calls its
// removal makes.
TEST_F(P2PLoginThreadConcurrencyTest, EveryTunnelOfARemovedDeviceIsClosedThroughTheRelayThatOpenedIt) {
    Start(kRelay2);  // both relays listed, the second selected
    // A first poll logs in to the first relay as well, so the devices below open on both relays at once.
    m_p2p->AddDevice("SN0", 1, "admin", kDevicePassword, 0);
    Tick();
    m_p2p->RemoveDevice("SN0", 1);
    // Filled by address and not by order of log-in: slot 0 is kRelay1 and slot 1 is kRelay2.
    // Failed log-ins are skipped, so a 0 left over means that the relay was not reached.
    uint32_t uRelay[2] = {0, 0};
    for (const P2PSim::Call& c : m_sim.sim.Calls("Login")) {
        if (c.iResult == P2PDll::P2P_OK) uRelay[c.strAddress == kRelay1 ? 0 : 1] = c.uHandle;
    }
    ASSERT_NE(0u, uRelay[0]);
    ASSERT_NE(0u, uRelay[1]);
    ASSERT_EQ(static_cast<uint32_t>(m_p2p->GetServerHandle()), uRelay[0]) << "the first enabled row";

    struct Case {
        const char* pszUuid;
        int32_t iWay;
        bool bUp;  // its newest tunnel is reported up, so the device is connected
        // The relays expected to hold a tunnel, in the order of opening: way 0 uses the first, way
        // 1 the second and -1 both, which gives such a device two tunnels.
        std::vector<uint32_t> handles;
    } cases[] = {{"SN-W0", 0, false, {uRelay[0]}},
                 {"SN-C0", 0, true, {uRelay[0]}},
                 {"SN-C1", 1, true, {uRelay[1]}},
                 {"SN-WA", -1, false, {uRelay[0], uRelay[1]}},
                 {"SN-CA", -1, true, {uRelay[0], uRelay[1]}}};
    for (const Case& c : cases) {
        NeverUp(c.pszUuid);
        ASSERT_EQ(1, m_p2p->AddDevice(c.pszUuid, 37777, "admin", kDevicePassword, c.iWay));
    }
    Tick();
    // Counts the tunnels really brought up, here for SN-C0, SN-C1 and SN-CA, so the wait below is
    // for three log-ins.
    size_t uUp = 0;
    for (const Case& c : cases) {
        if (c.bUp && m_sim.sim.SetTunnelUp(c.pszUuid, 37777)) ++uUp;
    }
    NextPass();
    ASSERT_TRUE(m_logins.WaitFor(uUp));
    NextWholePass();  // after the reports
    // Both copies are taken before the loop, because each round clears the journal and would take
    // the connects of the later devices with it.
    const std::vector<P2PSim::Call> states = m_sim.sim.Calls("TunnelState");
    const std::vector<P2PSim::Call> connects = m_sim.sim.Calls("Connect");
    for (const Case& c : cases) {
        std::vector<P2PSim::Call> opens;
        for (const P2PSim::Call& o : connects) {
            if (o.strUuid == c.pszUuid && o.iResult == P2PDll::P2P_OK) opens.push_back(o);
        }
        ASSERT_EQ(c.handles.size(), opens.size()) << c.pszUuid;
        for (size_t i = 0; i < opens.size(); ++i) {
            EXPECT_EQ(c.handles[i], opens[i].uHandle) << c.pszUuid;
            size_t uAsked = 0;
            for (const P2PSim::Call& st : states) {
                // Port and handle both have to match, so a question put to the wrong relay does
                // not count as watching this tunnel.
                if (st.iLocalPort == opens[i].iLocalPort && st.uHandle == opens[i].uHandle) ++uAsked;
            }
            EXPECT_GE(uAsked, 1u) << c.pszUuid << ": every tunnel of the device is watched";
        }

        // Cleared just before the removal, so every Disconnect found afterwards belongs to this
        // device.
        m_sim.sim.ClearJournal();
        m_p2p->RemoveDevice(c.pszUuid, 37777);
        std::vector<P2PSim::Call> closes = m_sim.sim.Calls("Disconnect");
        ASSERT_EQ(opens.size(), closes.size()) << c.pszUuid;
        // The closes may come in another order than the opens. A device has at most one tunnel on
        // each relay, so sorting by handle pairs them without doubt.
        auto byHandle = [](const P2PSim::Call& a, const P2PSim::Call& b) { return a.uHandle < b.uHandle; };
        std::sort(opens.begin(), opens.end(), byHandle);
        std::sort(closes.begin(), closes.end(), byHandle);
        for (size_t i = 0; i < closes.size(); ++i) {
            EXPECT_EQ(P2PDll::P2P_OK, closes[i].iResult) << c.pszUuid << ": closed where it was opened";
            EXPECT_EQ(opens[i].uHandle, closes[i].uHandle) << c.pszUuid;
            EXPECT_EQ(opens[i].iLocalPort, closes[i].iLocalPort) << c.pszUuid;
        }
        for (const P2PSim::Tunnel& t : m_sim.sim.OpenTunnels())
            EXPECT_NE(c.pszUuid, t.strUuid) << "left open on the relay of handle " << t.uHandle;
    }
    EXPECT_TRUE(m_sim.sim.OpenTunnels().empty());
    // Only passes begun after the removals count: one still running from before them ends first.
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return PollerIdle(); }));
    // Clearing the journal while the poller rests and then making one whole pass leaves only
    // questions asked after the removals, and there must be none.
    m_sim.sim.ClearJournal();
    Idle();
    EXPECT_TRUE(m_sim.sim.Calls("TunnelState").empty()) << "closed tunnels are no longer watched";
}

// Adding a connected device again sends it through the log-in once more: the next tick opens a new
// tunnel and closes the old one, so the relay is left with one and the device is reported a second
// time.
TEST_F(P2PLoginThreadConcurrencyTest, AConnectedDeviceOpenedAgainKeepsOneTunnelOnTheRelay) {
    NeverUp("SN1");
    Start();
    m_p2p->AddDevice("SN1", 37777, "admin", kDevicePassword, 0);
    Tick();
    const P2PSim::Call first = LastConnect("SN1", 37777);
    ASSERT_TRUE(m_sim.sim.SetTunnelUp("SN1", 37777));
    NextPass();
    ASSERT_TRUE(m_logins.WaitFor(1));

    ASSERT_EQ(1, m_p2p->AddDevice("SN1", 37777, "admin", kDevicePassword, 0)) << "a manual log-in";
    Tick();
    const P2PSim::Call second = LastConnect("SN1", 37777);
    ASSERT_NE(first.iLocalPort, second.iLocalPort);
    std::vector<P2PSim::Call> closes = m_sim.sim.Calls("Disconnect");
    ASSERT_EQ(1u, closes.size()) << "the tunnel it replaces";
    EXPECT_EQ(first.iLocalPort, closes[0].iLocalPort);
    EXPECT_EQ(P2PDll::P2P_OK, closes[0].iResult);
    ASSERT_EQ(1u, m_sim.sim.OpenTunnels().size());
    ASSERT_TRUE(m_sim.sim.SetTunnelUp("SN1", 37777));
    NextPass();
    ASSERT_TRUE(m_logins.WaitFor(2));
    EXPECT_EQ(second.iLocalPort, m_logins.All()[1].localPort);

    // The removal must close the second tunnel. The first was closed when it was replaced, so a
    // third Disconnect would mean that its port had been remembered.
    m_p2p->RemoveDevice("SN1", 37777);
    EXPECT_TRUE(m_sim.sim.OpenTunnels().empty());
    ASSERT_EQ(2u, m_sim.sim.Calls("Disconnect").size());
    EXPECT_EQ(second.iLocalPort, m_sim.sim.Calls("Disconnect")[1].iLocalPort);
}

// Two devices wait on tunnels of their own. The first is held inside its call-back while the
// clearing starts; the second comes up after the clearing has returned and must not be reported.
TEST_F(P2PLoginThreadConcurrencyTest, NoLogInCallBackRunsOnceClearCallbacksHasReturned) {
    NeverUp("SN1");
    Start();
    m_p2p->AddDevice("SN1", 1, "admin", kDevicePassword, 0);
    m_p2p->AddDevice("SN1", 2, "admin", kDevicePassword, 0);
    Tick();
    // Set before the tunnel comes up, or the call-back could be over before the test had a hold on
    // it.
    m_logins.m_bBlock.store(true);
    ASSERT_TRUE(m_sim.sim.SetTunnelUp("SN1", 1));
    NextPass();
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return m_logins.m_bInside.load(); }));
    std::atomic<bool> bCleared{false};
    // ClearCallbacks blocks until the running call-back returns, and this thread is the one that
    // releases it, so the clearing needs another thread.
    std::thread clearer([&] {
        m_p2p->ClearCallbacks();
        bCleared.store(true);
    });
    // A count of 1 shows that ClearCallbacks has met the running call and is waiting. Without it,
    // bCleared could be false simply because the thread had not got that far.
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return m_p2p->ClearWaits() == 1; })) << "found it running";
    EXPECT_FALSE(bCleared.load()) << "waits for the running call-back";
    // The release has to come before the join; the other way round both threads would wait for
    // ever.
    m_logins.m_bBlock.store(false);
    clearer.join();
    ASSERT_TRUE(m_sim.sim.SetTunnelUp("SN1", 2));
    NextPass();
    // A further whole pass gives a late report of the second device time to appear before the
    // count is read.
    Idle();
    EXPECT_EQ(1u, m_logins.All().size());
}

TEST_F(P2PLoginThreadConcurrencyTest, UnInitLogsOutAndEndsEveryTick) {
    NeverUp("SN1");
    Start();
    m_p2p->AddDevice("SN1", 1, "admin", kDevicePassword, 0);
    Tick();
    // Read before UnInit, after which GetServerHandle gives 0.
    const uint32_t uHandle = static_cast<uint32_t>(m_p2p->GetServerHandle());
    m_p2p->ClearCallbacks();
    m_p2p->UnInit();
    std::vector<P2PSim::Call> logouts = m_sim.sim.Calls("Logout");
    // Both listed relays are logged out, although this device's way led to a log-in on the first
    // alone.
    ASSERT_EQ(2u, logouts.size()) << "every row";
    EXPECT_EQ(uHandle, logouts[0].uHandle);
    size_t uCalls = m_sim.sim.Journal().size();
    const uint64_t uTicks = m_p2p->Ticks();
    ASSERT_GT(uTicks, 0u) << "the tick before UnInit is counted";
    Tick();
    // Another 2000 ms makes four poller periods on top of the log-in period, so either of the two
    // would have had its turn.
    ozl::DClock::Advance(2000);
    // Advance returns once every tick that fell due has run; the poller went with the relay object.
    EXPECT_EQ(uTicks, m_p2p->Ticks()) << "the timer is gone";
    EXPECT_EQ(0u, m_p2p->PollerPasses().uBegun) << "so is the poller";
    EXPECT_EQ(uCalls, m_sim.sim.Journal().size()) << "neither the timer nor the poller runs";
    EXPECT_EQ(0, m_p2p->GetServerHandle());
    EXPECT_EQ(-1, m_p2p->QueryDeviceList("a@b", "pw"));
    EXPECT_EQ(-1, m_p2p->GetP2PPort("SN1", "", 0));
    m_p2p->RemoveDevice("SN1", 1);  // the relay object is gone: nothing to close
    EXPECT_EQ(0u, Count("Disconnect"));

    // The same object is started again. SN1 was removed above, so this tick only logs in: one
    // log-in from before and one from now make the two counted.
    Start();  // and it starts again
    Tick();
    EXPECT_EQ(2u, Count("Login")) << "a new log-in";
    EXPECT_EQ(2u, Count("CompleteLogin"));
}

TEST_F(P2PLoginThreadConcurrencyTest, TheRegistryIsReachedWithTheInstallationsHostAndPort) {
    // One script serves both roads and picks the answer by the text of the request. Each
    // connection gets one answer and is then held, so the list query and the port lookup have to
    // use separate connections.
    LoopbackServer server([](LoopbackConn& conn) {
        std::string strIn = conn.ReadHttpRequest();
        if (strIn.find("getDeviceList") != std::string::npos) {
            conn.Send(
                p2ptest::PlainHttp(p2ptest::DeviceListBody(0, {{"SN-A", "37777", "admin", "pw-a", "Gate"}})));
        } else {
            // 8123 differs from the 37777 in the device list, so the port returned below must come
            // from this answer and not from the list.
            const std::string strBody = "{&quot;a&quot;:1,&quot;port&quot;:8123}";
            conn.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(strBody.size()) + "\r\n\r\n" +
                      strBody);
        }
        conn.HoldUntilStop();
    });
    // Host, port and pause come from the installation's settings and are written before Init. The
    // server's port is chosen at run time, so it has to be passed on this way.
    p2ptest::WriteInstallation(m_dir.Path(), {{P2PSettings::KEY_REGISTRY_HOST_1, "127.0.0.1"},
                                              {P2PSettings::KEY_REGISTRY_PORT, std::to_string(server.Port())},
                                              {P2PSettings::KEY_REGISTRY_PAUSE_MS, "0"}});
    // Replaces the registry file written by SetUp: the row has to name the host the installation
    // now gives for the first registry.
    p2ptest::WriteSelection("FarvoyServer.xml", "FarvoyServer", {"127.0.0.1"});
    m_p2p->SetP2PServer(kRelay1);
    m_p2p->SetFarvoyServer("127.0.0.1");
    ASSERT_EQ(0, m_p2p->Init());
    std::atomic<int> iOutcome{-1};
    m_p2p->SetDeviceListCallback(&OnDeviceList, &iOutcome);
    ASSERT_EQ(0, m_p2p->QueryDeviceList("me@example.org", "acct-secret"));
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return iOutcome.load() != -1; }));
    EXPECT_EQ(1, iOutcome.load());
    std::vector<P2PDeviceEntry> list;
    m_p2p->GetDeviceList(list);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("SN-A", list[0].uuid);
    EXPECT_EQ(8123, m_p2p->GetP2PPort("SN-A", "ignored", 0));
    EXPECT_EQ(-1, m_p2p->GetP2PPort("SN-A", "ignored", 1)) << "no row of the second registry host";
    EXPECT_FALSE(m_log.AnyContains("acct-secret"));
}

}  // namespace

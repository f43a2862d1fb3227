// The relay rows and their selection file, the relay log-in, tunnel opening by way and tunnel closing,
// against the simulated P2P library (no poller: these run on the test's thread only).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "P2PServer.h"
#include "P2PTestSupport.h"
#include "TempDir.h"

namespace {

using KelvoLogic::InstallationSettings;
using KelvoLogic::P2PServer;
using KelvoLogic::P2PServerEntry;
using KelvoLogic::P2PSettings;
using p2ptest::kRegistry1;
using p2ptest::kRegistry2;
using p2ptest::kRelay1;
using p2ptest::kRelay2;

TEST(P2PServerTest, TheSelectionFileAppendsBuiltInRowsInFileOrder) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("P2PServer.xml");
    // The result tells whether the root element was accepted, not whether rows were added: an
    // empty P2PServer gives 1 with no rows. In the last case y is unknown, z is a registry host
    // and w has no ip, so x, v and u remain, in that order.
    struct Case {
        const char* pszName;
        const char* pszText;  // null: no file
        int iResult;
        std::vector<std::string> hosts;  // the rows' relay hosts, in order
        std::vector<int> enabled;
    } cases[] = {
        {"no file", nullptr, 0, {}, {}},
        {"not XML", "<P2PServer", 0, {}, {}},
        {"other root", "<FarvoyServer><a ip='127.0.0.1'/></FarvoyServer>", 0, {}, {}},
        {"empty", "<P2PServer/>", 1, {}, {}},
        {"only the second host", "<P2PServer><Server ip='127.0.0.2'/></P2PServer>", 1, {kRelay2}, {0}},
        {"any child name, unknown and registry hosts skipped, a host twice gives two rows",
         "<P2PServer><x ip='127.0.0.2'/><y ip='10.1.1.1'/><z ip='127.0.0.3'/><w/><v ip='127.0.0.1'/>"
         "<u ip='127.0.0.2'/></P2PServer>",
         1,
         {kRelay2, kRelay1, kRelay2},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Removed before each case, so that a case without text finds no file left from another.
        // The server object is new each time too, because loading appends rows.
        std::remove(strPath.c_str());
        if (c.pszText) p2ptest::WriteFile(strPath, c.pszText);
        P2PServer server;
        EXPECT_EQ(c.iResult, server.LoadServerList(strPath)) << c.pszName;
        // An assertion, since the loop below reads that many rows by index.
        ASSERT_EQ(static_cast<int>(c.hosts.size()), server.GetServerCount()) << c.pszName;
        for (size_t i = 0; i < c.hosts.size(); ++i) {
            P2PServerEntry row;
            ASSERT_EQ(0, server.GetServer(static_cast<int>(i), row));
            EXPECT_EQ(c.hosts[i], row.szRelayHost) << c.pszName << " row " << i;
            EXPECT_EQ(c.enabled[i], row.uEnabled) << c.pszName << " row " << i;
            EXPECT_EQ(0, row.uOnline);
            EXPECT_EQ(0u, row.uHandle);
            EXPECT_EQ(8800u, row.uPort);
            // The relay host decides the rest of the row: the first relay goes with way 0 and the
            // first registry host, the second with way 1 and the second registry host.
            EXPECT_EQ(c.hosts[i] == kRelay1 ? 0u : 1u, row.iP2pWay);
            EXPECT_STREQ(c.hosts[i] == kRelay1 ? kRegistry1 : kRegistry2, row.szRegistryHost);
        }
        P2PServerEntry none;
        // The valid indexes run from 0 to count - 1, so the count itself and -1 are both refused.
        EXPECT_EQ(-1, server.GetServer(static_cast<int>(c.hosts.size()), none));
        EXPECT_EQ(-1, server.GetServer(-1, none));
    }
}

// Starts each test with both relays as rows, in the order 0 and 1, and with neither logged in.
// Only the first is enabled. The simulated library is declared before the server and so outlives
// it.
class P2PServerRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        p2ptest::WriteSelection(m_dir.File("P2PServer.xml"), "P2PServer", {kRelay1, kRelay2});
        ASSERT_EQ(1, m_server.LoadServerList(m_dir.File("P2PServer.xml")));
    }
    std::vector<P2PSim::Call> Connects() { return m_sim.sim.Calls("Connect"); }

    kelvotest::TempDir m_dir;
    p2ptest::SimInstalled m_sim;
    P2PServer m_server;
};

TEST_F(P2PServerRowsTest, RowsAreFoundByRelayOrRegistryHostAndHandlesByRelayHostOnly) {
    P2PServerEntry row;
    ASSERT_EQ(0, m_server.FindServer(kRegistry2, row));
    EXPECT_STREQ(kRelay2, row.szRelayHost);
    ASSERT_EQ(0, m_server.FindServer(kRelay1, row));
    EXPECT_STREQ(kRelay1, row.szRelayHost);
    EXPECT_EQ(-1, m_server.FindServer("127.0.0.9", row));

    // The handle starts at 5 so that the 0 written for a row that is not logged in can be seen.
    // The result is still 0: the row was found, it just has no handle yet.
    uint32_t uKind = 5, uHandle = 5;
    EXPECT_EQ(0, m_server.FindServerHandle(kRelay1, 8800, p2ptest::kRelayPassword1, uKind, uHandle));
    EXPECT_EQ(0u, uHandle);
    // Host, port and password must all match. Each of these calls changes one of them, and a
    // registry host doesn't count as the host here, unlike in FindServer.
    EXPECT_EQ(-1, m_server.FindServerHandle(kRegistry1, 8800, p2ptest::kRelayPassword1, uKind, uHandle));
    EXPECT_EQ(-1, m_server.FindServerHandle(kRelay1, 8801, p2ptest::kRelayPassword1, uKind, uHandle));
    EXPECT_EQ(-1, m_server.FindServerHandle(kRelay1, 8800, p2ptest::kRelayPassword2, uKind, uHandle));

    EXPECT_FALSE(m_server.EnableServer(kRegistry2)) << "enabling names a relay host";
    EXPECT_TRUE(m_server.EnableServer(kRelay2));
    ASSERT_EQ(0, m_server.GetServer(1, row));
    EXPECT_EQ(1, row.uEnabled);
}

TEST_F(P2PServerRowsTest, LogInByNameNeedsTheRelayAndTheCompletion) {
    // One refusal and later one failed completion take the same row through its states: offline,
    // online without completion, then fully logged in.
    m_sim.sim.RefuseLogins(kRelay1, 8800, 1);
    EXPECT_EQ(-1, m_server.LoginServerByName(kRelay1)) << "refused";
    P2PServerEntry row;
    ASSERT_EQ(0, m_server.FindServer(kRelay1, row));
    EXPECT_EQ(0, row.uOnline);
    EXPECT_EQ(0, m_server.GetServerHandle());

    m_sim.sim.FailCompletions(kRelay1, 8800, 1);
    EXPECT_EQ(-1, m_server.LoginServerByName(kRelay1)) << "accepted, completion failed";
    ASSERT_EQ(0, m_server.FindServer(kRelay1, row));
    EXPECT_EQ(1, row.uOnline) << "the row stays online with its handle";
    EXPECT_NE(0u, row.uHandle);
    // The server's handle is set as soon as the relay accepts, even though LoginServerByName gives
    // -1. A caller can't take a handle other than 0 as proof of a finished log-in.
    EXPECT_EQ(static_cast<int32_t>(row.uHandle), m_server.GetServerHandle());
    EXPECT_EQ(0, m_server.GetServerKind());

    // The row is online already, so this call repeats only the completion. That gives two Login
    // calls, refused and accepted, and two CompleteLogin calls, failed and done.
    EXPECT_EQ(0, m_server.LoginServerByName(kRelay1));
    std::vector<P2PSim::Call> logins = m_sim.sim.Calls("Login");
    ASSERT_EQ(2u, logins.size()) << "an online row is not logged in again";
    EXPECT_EQ("127.0.0.1", logins[1].strAddress);
    EXPECT_EQ(8800u, logins[1].uPort);
    EXPECT_EQ(2u, m_sim.sim.Calls("CompleteLogin").size());
    EXPECT_EQ(-1, m_server.LoginServerByName("127.0.0.9"));
}

TEST_F(P2PServerRowsTest, TunnelsOpenOnTheRowsOfTheDevicesWay) {
    // The second relay's row is disabled after loading and would be skipped, so the way 1 and way
    // -1 cases need it enabled and logged in.
    ASSERT_TRUE(m_server.EnableServer(kRelay2));
    ASSERT_EQ(0, m_server.LoginServerByName(kRelay1));
    ASSERT_EQ(0, m_server.LoginServerByName(kRelay2));
    P2PServerEntry row0, row1;
    m_server.GetServer(0, row0);
    m_server.GetServer(1, row1);
    // Way 0 or 1 selects the rows with that iP2pWay, -1 takes both, and 7 matches none.
    struct Case {
        int32_t iWay;
        std::vector<uint32_t> handles;
    } cases[] = {{0, {row0.uHandle}}, {1, {row1.uHandle}}, {-1, {row0.uHandle, row1.uHandle}}, {7, {}}};
    for (const Case& c : cases) {
        // Cleared for each case, so that Connects holds only the tunnels of the poll that follows.
        m_sim.sim.ClearJournal();
        int32_t iLocal = 0;
        bool bSuccess = false;
        // The result is 0 even when no row matches; whether a tunnel was opened is told by
        // bSuccess alone.
        EXPECT_EQ(0, m_server.PollingLoginDev("SN1", 37777, iLocal, bSuccess, c.iWay));
        std::vector<P2PSim::Call> opens = Connects();
        ASSERT_EQ(c.handles.size(), opens.size()) << "way " << c.iWay;
        for (size_t i = 0; i < opens.size(); ++i)
            EXPECT_EQ(c.handles[i], opens[i].uHandle) << "way " << c.iWay;
        EXPECT_EQ(!opens.empty(), bSuccess);
        if (!opens.empty()) {
            // Way -1 opens two tunnels but has one output for the port, so the second row's tunnel
            // is the one reported.
            EXPECT_EQ(opens.back().iLocalPort, iLocal) << "the last tunnel's port";
        }
    }
}

TEST_F(P2PServerRowsTest, DisabledRowsOpenNothingAndStoppingEndsThePoll) {
    ASSERT_EQ(0, m_server.LoginServerByName(kRelay1));
    int32_t iLocal = 0;
    // Starts as true, so the false below must have been written by the poll.
    bool bSuccess = true;
    EXPECT_EQ(0, m_server.PollingLoginDev("SN1", 1, iLocal, bSuccess, 1));
    EXPECT_FALSE(bSuccess) << "the way-1 row is disabled";
    EXPECT_TRUE(Connects().empty());

    // The row is usable this time and the library itself refuses to open, which still gives result
    // 0 with bSuccess false.
    P2PSim::TunnelScript refuse;
    refuse.iOpenError = P2PSim::kErrOpenFailed;
    m_sim.sim.ScriptTunnels("SN2", refuse);
    EXPECT_EQ(0, m_server.PollingLoginDev("SN2", 1, iLocal, bSuccess, 0));
    EXPECT_FALSE(bSuccess) << "a failed open reports no success";

    m_server.SetStop(true);
    EXPECT_EQ(-1, m_server.PollingLoginDev("SN1", 1, iLocal, bSuccess, 0));
    // The single Connect is the refused one for SN2. The poll after SetStop gives -1 before it
    // reaches the library.
    EXPECT_EQ(1u, Connects().size());
}

TEST_F(P2PServerRowsTest, ClosingATunnelUsesTheNamedRowsHandle) {
    // An unknown relay is an error, while a known one that isn't logged in counts as done, and
    // neither calls the library.
    EXPECT_EQ(-1, m_server.CloseTunnel("127.0.0.9", "SN1", 1, 40001));
    EXPECT_EQ(0, m_server.CloseTunnel(kRelay1, "SN1", 1, 40001)) << "offline row: nothing to close";
    EXPECT_TRUE(m_sim.sim.Calls("Disconnect").empty());

    ASSERT_EQ(0, m_server.LoginServerByName(kRelay1));
    int32_t iLocal = 0;
    bool bSuccess = false;
    ASSERT_EQ(0, m_server.PollingLoginDev("SN1", 37777, iLocal, bSuccess, 0));
    // QueryTunnel finds its row by host, port and password, so a wrong password gives -1 although
    // the tunnel is open.
    EXPECT_EQ(-1, m_server.QueryTunnel(kRelay1, 8800, "wrong", iLocal));
    EXPECT_EQ(P2PDll::P2P_OK, m_server.QueryTunnel(kRelay1, 8800, p2ptest::kRelayPassword1, iLocal));
    EXPECT_EQ(0, m_server.CloseTunnel(kRelay1, "SN1", 37777, iLocal));
    std::vector<P2PSim::Call> closes = m_sim.sim.Calls("Disconnect");
    ASSERT_EQ(1u, closes.size());
    EXPECT_EQ(P2PDll::P2P_OK, closes[0].iResult);
    // The close has to use the handle under which the tunnel was opened, or the library wouldn't
    // find it.
    EXPECT_EQ(static_cast<uint32_t>(m_server.GetServerHandle()), closes[0].uHandle);
    EXPECT_TRUE(m_sim.sim.OpenTunnels().empty());

    m_server.LogoutAll();
    EXPECT_EQ(2u, m_sim.sim.Calls("Logout").size()) << "every row, logged in or not";
    P2PServerEntry row;
    m_server.GetServer(0, row);
    // Logging out clears the handle, so uOnline alone doesn't show that a row has a usable handle.
    EXPECT_EQ(0u, row.uHandle);
    EXPECT_EQ(1, row.uOnline) << "log-out leaves online set";
}

TEST(P2PSettingsTest, HostsAndPasswordsComeFromTheInstallationAndMustFitTheirFields) {
    kelvotest::TempDir dir;
    p2ptest::LogCapture log;
    // 32 characters are already too long for a password or host field, so the value is dropped
    // whole and not cut.
    const std::string strLong(32, 'p');
    p2ptest::WriteInstallation(dir.Path(), {{P2PSettings::KEY_RELAY_HOST_1, "relay.one"},
                                            {P2PSettings::KEY_RELAY_PASSWORD_1, "new-secret"},
                                            {P2PSettings::KEY_RELAY_PASSWORD_2, strLong},
                                            {P2PSettings::KEY_REGISTRY_HOST_2, std::string(32, 'h')},
                                            {P2PSettings::KEY_REGISTRY_PORT, "8080"},
                                            {P2PSettings::KEY_REGISTRY_PAUSE_MS, "0"},
                                            {P2PSettings::KEY_DEVICE_LIST_TIMEOUT_MS, "soon"}});
    // Each key is taken by itself: a refused or absent one keeps its built-in value and doesn't
    // affect its neighbours. "soon" is not a number, so the list timeout stays at 10000, while a
    // pause of 0 is a real value and is taken.
    P2PSettings s = P2PSettings::FromInstallation(
        InstallationSettings(InstallationSettings::PathInDirectory(dir.Path())));
    EXPECT_EQ("relay.one", s.strRelayHost[0]);
    EXPECT_EQ(kRelay2, s.strRelayHost[1]);
    EXPECT_EQ("new-secret", s.strRelayPassword[0]);
    EXPECT_EQ(p2ptest::kRelayPassword2, s.strRelayPassword[1]) << "too long for the row: built-in kept";
    EXPECT_EQ(kRegistry2, s.strRegistryHost[1]);
    EXPECT_EQ(8080, s.iRegistryPort);
    EXPECT_EQ(0, s.iRegistryPauseMs);
    EXPECT_EQ(10000, s.iDeviceListTimeoutMs);
    EXPECT_EQ(5000, s.iRegistryConnectTimeoutMs);
    EXPECT_EQ(6000, s.iRegistryAnswerWaitMs);
    EXPECT_TRUE(log.AnyContains(P2PSettings::KEY_RELAY_PASSWORD_2));
    EXPECT_FALSE(log.AnyContains(strLong)) << "passwords are never logged";
    EXPECT_FALSE(log.AnyContains("new-secret"));

    // Settings passed to the constructor fill the built-in rows at once; no selection file is
    // loaded here.
    P2PServer server(s);
    EXPECT_STREQ("relay.one", server.BuiltInRow(0).szRelayHost);
    EXPECT_STREQ("new-secret", server.BuiltInRow(0).szPassword);
    // The built-in passwords are checked by length only, which keeps their text out of the test.
    // Both lengths are below the 32 that is refused.
    EXPECT_EQ(20u, std::string(P2PSettings().strRelayPassword[0]).size());
    EXPECT_EQ(16u, std::string(P2PSettings().strRelayPassword[1]).size());
}

TEST(P2PSettingsTest, RefusedSettingsAreLoggedByNameNeverByValue) {
    // Each value is distinctive enough to be found in the log if it were written there. The first
    // three are too long by their 40 letters, 987654 is above the highest port 65535, -77777 is
    // negative, and the last is not a number.
    struct Case {
        const char* pszKey;
        std::string strValue;
    };
    // Too long for its field, or not a number in range: each refused, named in the log, its value not.
    const std::vector<Case> cases = {
        {P2PSettings::KEY_RELAY_HOST_1, "relay-host-" + std::string(40, 'a')},
        {P2PSettings::KEY_REGISTRY_HOST_1, "registry-host-" + std::string(40, 'b')},
        {P2PSettings::KEY_RELAY_PASSWORD_1, "secret-" + std::string(40, 'c')},
        {P2PSettings::KEY_REGISTRY_PORT, "987654"},
        {P2PSettings::KEY_REGISTRY_PAUSE_MS, "-77777"},
        {P2PSettings::KEY_REGISTRY_ANSWER_WAIT_MS, "twelve-seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKey);
        kelvotest::TempDir dir;
        // The capture is new for each case, so the key found below can't come from an earlier one.
        p2ptest::LogCapture log;
        p2ptest::WriteInstallation(dir.Path(), {{c.pszKey, c.strValue}});
        P2PSettings s = P2PSettings::FromInstallation(
            InstallationSettings(InstallationSettings::PathInDirectory(dir.Path())));
        EXPECT_TRUE(log.AnyContains(c.pszKey));
        EXPECT_FALSE(log.AnyContains(c.strValue));
        // A default object holds the built-in values, so it shows both what must have been kept
        // and what the log must not reveal.
        const P2PSettings d;
        EXPECT_EQ(s.strRelayHost[0], d.strRelayHost[0]);
        EXPECT_EQ(s.iRegistryPort, d.iRegistryPort);
        // The built-in values are not shown either.
        EXPECT_FALSE(log.AnyContains(d.strRelayHost[0]));
        EXPECT_FALSE(log.AnyContains(d.strRelayPassword[0]));
    }
}

}  // namespace

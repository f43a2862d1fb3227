// The poller's port table and single passes of the poller, run on the test's thread against the
// simulated P2P library: reports of tunnels that are up, the reopen after the 21st request, entries
// keyed by serial, port and relay handle, replaced entries asked with their own handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckPortThread.h"
#include "P2PTestSupport.h"

namespace {

using KelvoLogic::CheckPortThread;
using KelvoLogic::P2PTunnelEntry;
using KelvoLogic::PortTable;

// iRetry is not set here and keeps the value P2PTunnelEntry starts with; the replacement test
// relies on reading 0 from it.
P2PTunnelEntry Entry(const char* pszUuid, int32_t iPort, int32_t iLocal, int32_t iHandle, int32_t iKind = 0) {
    P2PTunnelEntry e;
    e.uuid = pszUuid;
    e.iDevicePort = iPort;
    e.iLocalPort = iLocal;
    e.iHandle = iHandle;
    e.iKind = iKind;
    return e;
}

struct Report {
    std::string strUuid;
    int32_t iPort;
    int32_t iLocal;
};

// Matches the poller's call-back type. pUser must be the address of a std::vector<Report>, and no
// lock is taken because the passes that call this run on the test's own thread.
int Record(const char* pszUuid, int32_t iPort, int32_t iLocal, void* pUser) {
    static_cast<std::vector<Report>*>(pUser)->push_back({pszUuid, iPort, iLocal});
    return 0;
}

TEST(PortTableTest, EntriesAreKeyedBySerialPortAndRelayHandleAndReplacedWhole) {
    PortTable table;
    EXPECT_FALSE(table.Insert(Entry("SN1", 37777, 5001, 7, 0)));
    EXPECT_FALSE(table.Insert(Entry("SN1", 37778, 5002, 7, 0)));
    EXPECT_FALSE(table.Insert(Entry("SN1", 37777, 5004, 8, 0)));
    ASSERT_EQ(3u, table.GetWatched().size()) << "another port, or another relay, is another tunnel";
    ASSERT_FALSE(table.CountRetry("SN1", 37777, 7));
    P2PTunnelEntry replaced;
    ASSERT_TRUE(table.Insert(Entry("SN1", 37777, 5003, 7, 2), &replaced)) << "the same relay's tunnel again";
    EXPECT_EQ(5001, replaced.iLocalPort);
    EXPECT_EQ(7, replaced.iHandle);
    P2PTunnelEntry e;
    ASSERT_TRUE(table.Find("SN1", 37777, 7, &e));
    EXPECT_EQ(5003, e.iLocalPort);
    EXPECT_EQ(2, e.iKind);
    EXPECT_EQ(0, e.iRetry);
    EXPECT_FALSE(table.Insert(Entry("SN1", 37777, 5003, 7, 2), &replaced)) << "the same tunnel replaces none";
    ASSERT_TRUE(table.Find("SN1", 37778, 7, &e));
    EXPECT_EQ(5002, e.iLocalPort) << "the other port's entry is untouched";
    ASSERT_TRUE(table.Find("SN1", 37777, 8, &e));
    EXPECT_EQ(5004, e.iLocalPort) << "the other relay's entry is untouched";

    table.SetLocalPort("SN1", 37778, 7, 6000);
    table.SetLocalPort("SN9", 1, 7, 6001);
    table.SetLocalPort("SN1", 37778, 8, 6002);
    ASSERT_TRUE(table.Find("SN1", 37778, 7, &e));
    EXPECT_EQ(6000, e.iLocalPort);
    EXPECT_FALSE(table.Find("SN1", 37778, 8, nullptr));
    EXPECT_FALSE(table.CountRetry("SN9", 1, 7)) << "absent entries count nothing";

    table.SetUp("SN1", 37778, 7);
    EXPECT_EQ(2u, table.GetWatched().size()) << "an up tunnel is no longer watched";
    ASSERT_TRUE(table.Find("SN1", 37778, 7, &e)) << "but still recorded";
    EXPECT_TRUE(e.bUp);
    EXPECT_TRUE(table.Remove("SN1", 37778, 7));
    EXPECT_FALSE(table.Remove("SN1", 37778, 7));

    table.Insert(Entry("SN0", 37777, 5005, 7));
    table.Insert(Entry("SN1", 37776, 5006, 7));
    std::vector<P2PTunnelEntry> taken = table.TakeDevice("SN1", 37777);
    ASSERT_EQ(2u, taken.size()) << "both relays' tunnels of the device";
    EXPECT_EQ(7, taken[0].iHandle);
    EXPECT_EQ(8, taken[1].iHandle);
    EXPECT_TRUE(table.TakeDevice("SN1", 37777).empty());
    EXPECT_EQ(2u, table.GetWatched().size()) << "the neighbours' tunnels stay";
}

TEST(PortTableTest, TheTwentyFirstRetryAnswersTrueAndStartsAgain) {
    PortTable table;
    table.Insert(Entry("SN1", 1, 5001, 7));
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= 20; ++i) EXPECT_FALSE(table.CountRetry("SN1", 1, 7)) << "request " << i;
        EXPECT_TRUE(table.CountRetry("SN1", 1, 7)) << "round " << round;
    }
}

class CheckPortPassTest : public ::testing::Test {
protected:
    // Opens a tunnel in the simulation through a fresh relay session; gives the local port.
    int32_t Open(const char* pszUuid, int32_t iPort, uint32_t* puHandle) {
        if (*puHandle == 0) P2PDll::P2P_Login(0, p2ptest::kRelay1, 8800, p2ptest::kRelayPassword1, puHandle);
        int32_t iLocal = 0;
        EXPECT_EQ(0, P2PDll::P2P_Connect(0, *puHandle, pszUuid, iPort, &iLocal));
        return iLocal;
    }
    void Watch(const P2PTunnelEntry& e) {
        ozl::DMutexGuard guard(m_poller.GetPortTable()->GetMutex());
        m_poller.GetPortTable()->Insert(e);
    }
    size_t Watched() {
        ozl::DMutexGuard guard(m_poller.GetPortTable()->GetMutex());
        return m_poller.GetPortTable()->GetWatched().size();
    }

    p2ptest::SimInstalled m_sim;
    CheckPortThread m_poller;  // never started: the test runs the passes
    std::vector<Report> m_reports;
};

TEST_F(CheckPortPassTest, AnEmptyTableAsksNothing) {
    m_poller.CheckPortState();
    // Looks at the whole journal and not just at TunnelState, so a pass over no entries must leave
    // no recorded call of another kind either.
    EXPECT_TRUE(m_sim.sim.Journal().empty());
}

TEST_F(CheckPortPassTest, ATunnelThatIsUpIsReportedOnceThenNoLongerAsked) {
    P2PSim::TunnelScript script;
    // With -1 the tunnel does not come up by itself; it waits until the test calls SetTunnelUp.
    script.iUpAfterMs = -1;
    m_sim.sim.ScriptTunnels("SN1", script);
    uint32_t uHandle = 0;
    int32_t iLocal = Open("SN1", 37777, &uHandle);
    // The entry holds the handle as int32_t while the library hands out uint32_t. The check on
    // calls[0].uHandle shows that the value survives both conversions.
    Watch(Entry("SN1", 37777, iLocal, static_cast<int32_t>(uHandle)));
    m_poller.SetCallback(&Record, &m_reports);
    m_sim.sim.ClearJournal();

    m_poller.CheckPortState();
    EXPECT_TRUE(m_reports.empty()) << "still waiting";
    ASSERT_TRUE(m_sim.sim.SetTunnelUp("SN1", 37777));
    m_poller.CheckPortState();
    m_poller.CheckPortState();
    ASSERT_EQ(1u, m_reports.size());
    EXPECT_EQ("SN1", m_reports[0].strUuid);
    EXPECT_EQ(37777, m_reports[0].iPort);
    EXPECT_EQ(iLocal, m_reports[0].iLocal);
    std::vector<P2PSim::Call> calls = m_sim.sim.Calls("TunnelState");
    // Three passes make two questions: the first hears that the tunnel waits, the second that it
    // is up, which reports it and drops the entry, and the third finds the table empty.
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(uHandle, calls[0].uHandle);
    EXPECT_EQ(iLocal, calls[0].iLocalPort);
    EXPECT_EQ(0u, Watched());
}

TEST_F(CheckPortPassTest, WithoutACallBackAnUpTunnelIsStillDropped) {
    uint32_t uHandle = 0;
    int32_t iLocal = Open("SN1", 1, &uHandle);
    Watch(Entry("SN1", 1, iLocal, static_cast<int32_t>(uHandle)));
    m_poller.SetCallback(&Record, &m_reports);
    // Setting the call-back first makes the empty m_reports meaningful: it shows that
    // ClearCallback took effect, not that nothing was ever registered.
    m_poller.ClearCallback();
    m_poller.CheckPortState();
    EXPECT_TRUE(m_reports.empty());
    EXPECT_EQ(0u, Watched());
}

TEST_F(CheckPortPassTest, TheTwentyFirstReopenRequestClosesAndReopensTheTunnel) {
    P2PSim::TunnelScript script;
    script.iUpAfterMs = -1;
    script.iWaitingState = P2PDll::P2P_TUNNEL_REOPEN;
    m_sim.sim.ScriptTunnels("SN1", script);
    uint32_t uHandle = 0;
    int32_t iLocal = Open("SN1", 37777, &uHandle);
    Watch(Entry("SN1", 37777, iLocal, static_cast<int32_t>(uHandle)));
    m_sim.sim.ClearJournal();
    for (int i = 0; i < 20; ++i) m_poller.CheckPortState();
    EXPECT_TRUE(m_sim.sim.Calls("Disconnect").empty()) << "twenty requests change nothing";
    m_poller.CheckPortState();
    std::vector<P2PSim::Call> closes = m_sim.sim.Calls("Disconnect");
    std::vector<P2PSim::Call> opens = m_sim.sim.Calls("Connect");
    ASSERT_EQ(1u, closes.size());
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ(iLocal, closes[0].iLocalPort);
    EXPECT_EQ(uHandle, opens[0].uHandle);
    EXPECT_EQ("SN1", opens[0].strUuid);
    EXPECT_EQ(37777, opens[0].iDevicePort);
    P2PTunnelEntry e;
    {
        ozl::DMutexGuard guard(m_poller.GetPortTable()->GetMutex());
        ASSERT_TRUE(m_poller.GetPortTable()->Find("SN1", 37777, static_cast<int32_t>(uHandle), &e));
    }
    EXPECT_EQ(opens[0].iLocalPort, e.iLocalPort) << "the reopened tunnel's port is watched";
    EXPECT_EQ(0, e.iRetry);

    m_sim.sim.ClearJournal();
    for (int i = 0; i < 20; ++i) m_poller.CheckPortState();
    EXPECT_TRUE(m_sim.sim.Calls("Disconnect").empty()) << "the count started again";
    m_poller.CheckPortState();
    EXPECT_EQ(1u, m_sim.sim.Calls("Disconnect").size());
    ASSERT_EQ(21u, m_sim.sim.Calls("TunnelState").size());
    EXPECT_EQ(e.iLocalPort, m_sim.sim.Calls("TunnelState").back().iLocalPort);
}

TEST_F(CheckPortPassTest, EachTunnelIsAskedWithItsOwnRowsHandle) {
    uint32_t uFirst = 0, uSecond = 0;
    // Logging in to the second relay beforehand makes Open keep uSecond, while uFirst is still 0
    // and gets a session on the first relay. The same serial thus has two tunnels under different
    // handles.
    P2PDll::P2P_Login(0, p2ptest::kRelay2, 8800, p2ptest::kRelayPassword2, &uSecond);
    P2PSim::TunnelScript script;
    script.iUpAfterMs = -1;
    m_sim.sim.ScriptTunnels("SN1", script);
    int32_t iA = Open("SN1", 37777, &uFirst);
    int32_t iB = Open("SN1", 37778, &uSecond);
    Watch(Entry("SN1", 37777, iA, static_cast<int32_t>(uFirst)));
    Watch(Entry("SN1", 37778, iB, static_cast<int32_t>(uSecond)));
    m_sim.sim.ClearJournal();
    m_poller.CheckPortState();
    std::vector<P2PSim::Call> calls = m_sim.sim.Calls("TunnelState");
    ASSERT_EQ(2u, calls.size());
    for (const P2PSim::Call& c : calls) {
        EXPECT_EQ(c.iLocalPort == iA ? uFirst : uSecond, c.uHandle) << c.iLocalPort;
        EXPECT_EQ(P2PSim::kStateWaiting, c.iResult) << "asked with the right handle";
    }
}

TEST_F(CheckPortPassTest, ATunnelThatWentDownIsReopenedAndComesUpAgain) {
    uint32_t uHandle = 0;
    int32_t iLocal = Open("SN1", 1, &uHandle);
    ASSERT_TRUE(m_sim.sim.SetTunnelDown("SN1", 1));
    Watch(Entry("SN1", 1, iLocal, static_cast<int32_t>(uHandle)));
    m_poller.SetCallback(&Record, &m_reports);
    // A tunnel that is down counts like a reopen request: twenty passes only count, and the 21st
    // closes and reopens it. The new tunnel is asked about for the first time in the pass after
    // the loop, so no report exists yet.
    for (int i = 0; i < 21; ++i) m_poller.CheckPortState();
    EXPECT_TRUE(m_reports.empty());
    // Exactly one open tunnel means the old one was closed and not merely joined by a new one.
    ASSERT_EQ(1u, m_sim.sim.OpenTunnels().size());
    const int32_t iNew = m_sim.sim.OpenTunnels()[0].iLocalPort;
    EXPECT_NE(iLocal, iNew) << "the down tunnel was closed and a new one opened";
    m_poller.CheckPortState();
    ASSERT_EQ(1u, m_reports.size());
    EXPECT_EQ(iNew, m_reports[0].iLocal);
}

}  // namespace

// The poller on its own thread, paced by the base library's manual clock: a pass at start and one per
// 500 ms of the clock, reports on the poller's thread, the reopen after 21 requests, a call-back cleared
// while it runs, and a prompt stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "CheckPortThread.h"
#include "P2PTestSupport.h"

namespace {

using KelvoLogic::CheckPortThread;
using KelvoLogic::P2PTunnelEntry;
using KelvoLogic::PortTable;

// Collects what the call-back receives. The poller's thread writes and the test's thread reads, so
// the vectors are used under the mutex and the two flags are atomic.
struct Reports {
    std::mutex mutex;
    std::vector<int32_t> vecLocal;
    std::vector<std::thread::id> vecThreads;
    // While set, holds a call-back inside Callback so that a test can act during the call.
    std::atomic<bool> bBlock{false};
    // Set on entry and never reset, so it means that a call-back has begun at least once.
    std::atomic<bool> bInside{false};

    // Static because the poller takes a plain function pointer; the object arrives through pUser.
    // The wait comes before the lock, so Count() still works while a call-back is held.
    static int Callback(const char*, int32_t, int32_t iLocal, void* pUser) {
        Reports* p = static_cast<Reports*>(pUser);
        p->bInside.store(true);
        while (p->bBlock.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(p->mutex);
        p->vecLocal.push_back(iLocal);
        p->vecThreads.push_back(std::this_thread::get_id());
        return 0;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return vecLocal.size();
    }
};

class CheckPortThreadConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, P2PDll::P2P_Login(0, p2ptest::kRelay1, 8800, p2ptest::kRelayPassword1, &m_uHandle));
    }
    // Ends the poller's thread before the fixture's members go away, even when a test has stopped
    // early at a failed ASSERT.
    void TearDown() override { m_poller.Stop(); }

    int32_t OpenAndWatch(const char* pszUuid, int32_t iPort) {
        int32_t iLocal = 0;
        EXPECT_EQ(0, P2PDll::P2P_Connect(0, m_uHandle, pszUuid, iPort, &iLocal));
        P2PTunnelEntry e;
        e.uuid = pszUuid;
        e.iDevicePort = iPort;
        e.iLocalPort = iLocal;
        e.iHandle = static_cast<int32_t>(m_uHandle);
        ozl::DMutexGuard guard(m_poller.GetPortTable()->GetMutex());
        m_poller.GetPortTable()->Insert(e);
        return iLocal;
    }
    size_t States() { return m_sim.sim.Calls("TunnelState").size(); }
    size_t StatesOf(int32_t iLocal) {
        size_t n = 0;
        for (const P2PSim::Call& c : m_sim.sim.Calls("TunnelState")) n += c.iLocalPort == iLocal ? 1 : 0;
        return n;
    }
    // A tunnel that is never up, under a serial ordered after the others: each pass asks it last, so once
    // it was asked, everything that pass did to the other tunnels is done.
    int32_t OpenWitness() {
        P2PSim::TunnelScript never;
        never.iUpAfterMs = -1;
        m_sim.sim.ScriptTunnels("SN9", never);
        return OpenAndWatch("SN9", 9);
    }
    // One more 500 ms of the clock, and the whole pass it makes.
    void NextCountedPass(int32_t iWitness) {
        size_t uBefore = StatesOf(iWitness);
        ozl::DClock::Advance(CheckPortThread::PASS_PERIOD_MS);
        ASSERT_TRUE(p2ptest::WaitUntil([&] { return StatesOf(iWitness) > uBefore; }));
    }
    // One more 500 ms of the clock, and the pass it makes.
    void NextPass() {
        size_t uBefore = States();
        ozl::DClock::Advance(CheckPortThread::PASS_PERIOD_MS);
        ASSERT_TRUE(p2ptest::WaitUntil([&] { return States() > uBefore; }));
    }

    // Members are destroyed in reverse order, so the poller goes first, while the clock and the
    // simulator it uses still exist.
    p2ptest::ManualClock m_clock;
    p2ptest::SimInstalled m_sim;
    uint32_t m_uHandle = 0;
    Reports m_reports;
    CheckPortThread m_poller;
};

TEST_F(CheckPortThreadConcurrencyTest, PassesFollowTheClockAndReportOnThePollersThread) {
    P2PSim::TunnelScript script;
    script.iUpAfterMs = 1500;  // on the test clock
    m_sim.sim.ScriptTunnels("SN1", script);
    int32_t iLocal = OpenAndWatch("SN1", 37777);
    m_poller.SetCallback(&Reports::Callback, &m_reports);
    ASSERT_EQ(0, m_poller.Start());
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return States() == 1; })) << "the first pass runs at start";
    NextPass();
    EXPECT_EQ(2u, States()) << "one pass per 500 ms of the clock, none before it moves";
    NextPass();
    EXPECT_EQ(0u, m_reports.Count()) << "1000 ms: still opening";
    NextPass();
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return m_reports.Count() == 1; }));
    const int32_t iWitness = OpenWitness();
    for (int i = 0; i < 4; ++i) NextCountedPass(iWitness);
    EXPECT_EQ(4u, StatesOf(iWitness));
    std::lock_guard<std::mutex> lock(m_reports.mutex);
    ASSERT_EQ(1u, m_reports.vecLocal.size()) << "reported once";
    EXPECT_EQ(iLocal, m_reports.vecLocal[0]);
    EXPECT_NE(std::this_thread::get_id(), m_reports.vecThreads[0]);
    EXPECT_EQ(4u, StatesOf(iLocal)) << "no longer asked once up";
}

TEST_F(CheckPortThreadConcurrencyTest, ATunnelAskingToBeReopenedIsReopenedOnTheTwentyFirstRequest) {
    P2PSim::TunnelScript script;
    // With -1 the tunnel never comes up by itself, so each request gets the reopen state as its
    // answer.
    script.iUpAfterMs = -1;
    script.iWaitingState = P2PDll::P2P_TUNNEL_REOPEN;
    m_sim.sim.ScriptTunnels("SN1", script);
    int32_t iLocal = OpenAndWatch("SN1", 37777);
    // Drops the connect made by OpenAndWatch, so that journal entry 0 is the first state request
    // and the indexes below hold.
    m_sim.sim.ClearJournal();
    ASSERT_EQ(0, m_poller.Start());
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return States() == 1; }));
    while (States() < 21) NextPass();
    // 21 requests, one disconnect and one connect make 23 entries. The wait is needed because the
    // 21st request is counted before the poller has acted on its answer.
    ASSERT_TRUE(m_sim.sim.WaitFor([](const std::vector<P2PSim::Call>& j) { return j.size() >= 23; }));
    std::vector<P2PSim::Call> journal = m_sim.sim.Journal();
    ASSERT_EQ("Disconnect", journal[21].strOperation) << "right after the 21st request";
    EXPECT_EQ(iLocal, journal[21].iLocalPort);
    ASSERT_EQ("Connect", journal[22].strOperation);
    int32_t iNew = journal[22].iLocalPort;
    EXPECT_NE(iLocal, iNew);
    NextPass();
    // NextPass has waited for a new request, so the last entry belongs to the pass after the
    // reopen. Its port shows that the table entry now has the new local port.
    EXPECT_EQ(iNew, m_sim.sim.Calls("TunnelState").back().iLocalPort) << "the new tunnel is watched";
}

TEST_F(CheckPortThreadConcurrencyTest, ClearingTheCallBackWaitsForARunningOneAndStopsReports) {
    P2PSim::TunnelScript script;
    script.iUpAfterMs = -1;
    m_sim.sim.ScriptTunnels("SN1", script);
    m_sim.sim.ScriptTunnels("SN2", script);
    OpenAndWatch("SN1", 1);
    OpenAndWatch("SN2", 1);
    const int32_t iWitness = OpenWitness();
    m_reports.bBlock.store(true);
    m_poller.SetCallback(&Reports::Callback, &m_reports);
    ASSERT_EQ(0, m_poller.Start());
    // Let the pass at start ask every tunnel first: were SN1 up already, that pass would block in the
    // call-back and the next one could never start.
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return States() == 3; }));
    ASSERT_TRUE(m_sim.sim.SetTunnelUp("SN1", 1));
    NextPass();
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return m_reports.bInside.load(); }));
    std::atomic<bool> bCleared{false};
    std::thread clearer([&] {
        m_poller.ClearCallback();
        bCleared.store(true);
    });
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return m_poller.ClearWaits() == 1; })) << "found it running";
    EXPECT_FALSE(bCleared.load()) << "waits for the running call-back";
    m_reports.bBlock.store(false);
    clearer.join();
    EXPECT_EQ(1u, m_reports.Count());
    // The pass that was held ends (the one at start and that one) before SN2 comes up.
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return m_poller.Passes().uEnded == 2; }));
    ASSERT_TRUE(m_sim.sim.SetTunnelUp("SN2", 1));
    NextCountedPass(iWitness);
    EXPECT_EQ(1u, m_reports.Count()) << "no report after ClearCallback returned";
    ozl::DMutexGuard guard(m_poller.GetPortTable()->GetMutex());
    const PortTable::Map watched = m_poller.GetPortTable()->GetWatched();
    ASSERT_EQ(1u, watched.size()) << "up tunnels are dropped all the same";
    EXPECT_EQ(iWitness, watched.begin()->second.iLocalPort);
}

TEST_F(CheckPortThreadConcurrencyTest, StopEndsThePollerWithoutTheClockMoving) {
    ASSERT_EQ(0, m_poller.Start());
    EXPECT_EQ(-1, m_poller.Start()) << "already running";
    // Uses the real steady clock, as the test clock stands still here. The poller is waiting for
    // its next pass, so Stop has to wake it and can't rely on the period running out.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(0, m_poller.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(m_poller.IsRunning());
    ASSERT_EQ(0, m_poller.Start()) << "a stopped poller starts again";
    EXPECT_EQ(0, m_poller.Stop());
}

}  // namespace

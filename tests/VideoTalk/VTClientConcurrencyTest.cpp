#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "VTStackTestSupport.h"

using namespace KelvoLogic;
using namespace kelvotest;

namespace {

class VTStackConcurrencyTest : public VTStackTest {};

std::string RoomNumber(int i) {
    char sz[32];
    // The eight-digit field is padded with zeros: i = 3 gives 10003, so the number is
    // "330103010001000351", 18 digits ending in 51.
    snprintf(sz, sizeof sz, "33010301%08d51", 10000 + i);
    return sz;
}

// Terminals come and go on the server stack's thread, calls come in on the client stack's thread, while
// the host queries and the bus thread places and hangs up calls: nothing deadlocks, and once every
// terminal has left only the PC's client is known.
TEST_F(VTStackConcurrencyTest, RegistrationsCallsAndQueriesRunTogether) {
    constexpr int kTerminals = 12;
    constexpr int kRounds = 15;
    Server()->SetSupervisors({VTNumbers::kClientNumber});
    std::atomic<bool> bStop{false};
    std::thread host([&] {
        while (!bStop) {
            for (int i = 0; i < kTerminals; ++i) {
                Server()->IsOnline(RoomNumber(i));
                Client()->GetUserState(RoomNumber(i));
            }
            std::vector<std::string> vec;
            Server()->GetOnlineUsers(vec);
            Client()->IsBusy();
        }
    });
    std::thread bus([&] {
        int i = 0;
        while (!bStop) {
            std::string strNumber = RoomNumber(i++ % kTerminals);
            // Only a placed call is hung up; a refused one returns -1 and leaves nothing to end.
            if (Client()->Call(strNumber) == 0) Client()->HangupCall(strNumber);
            Client()->SetUserState(strNumber, 0);
        }
    });
    for (int iRound = 0; iRound < kRounds; ++iRound) {
        std::vector<uint32_t> vecConnections;
        for (int i = 0; i < kTerminals; ++i)
            vecConnections.push_back(m_sim.Register(RoomNumber(i), "10.0.0.9"));
        for (int i = 0; i < kTerminals; ++i) m_sim.Call(RoomNumber(i), 54, "0");
        // Odd connections unregister, even ones lose their keep-alive. Both ways of leaving have
        // to count as one unregistration each.
        for (size_t i = 0; i < vecConnections.size(); ++i) {
            if (i % 2)
                m_sim.UnRegister(vecConnections[i]);
            else
                m_sim.LoseKeepAlive(vecConnections[i]);
        }
    }
    // The wait comes before bStop is set, so the remaining registrations and calls are worked off
    // while both threads still press on the stacks.
    ASSERT_TRUE(m_sim.WaitIdle(20000));
    bStop = true;
    host.join();
    bus.join();
    std::vector<std::string> vecOnline;
    Server()->GetOnlineUsers(vecOnline);
    EXPECT_EQ(vecOnline, std::vector<std::string>{VTNumbers::kClientNumber});
    // State 1 is what GetUserState gives for a number that is not registered.
    for (int i = 0; i < kTerminals; ++i) EXPECT_EQ(Client()->GetUserState(RoomNumber(i)), 1);
    // A terminal may leave before its registration completed: then it never was announced.
    EXPECT_LE(Count(EventCode::VideoTalkNotifyRegister), 1u + kTerminals * kRounds);
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyUnRegister), static_cast<size_t>(kTerminals * kRounds));
}

// Routed calls race for the supervisors: each is reserved for one call only.
TEST_F(VTStackConcurrencyTest, EachSupervisorIsReservedOnce) {
    constexpr int kSupervisors = 4;
    constexpr int kCallers = 4;
    constexpr int kCallsEach = 5;
    m_sim.KeepHistory();  // every call is counted, closed ones too
    std::vector<std::string> vecSupervisors;
    for (int i = 0; i < kSupervisors; ++i) {
        char sz[32];
        snprintf(sz, sizeof sz, "3301030180000%03d54", 100 + i);
        vecSupervisors.push_back(sz);
        Register(sz);
        Client()->SetUserState(sz, 0);
    }
    Server()->SetSupervisors(vecSupervisors);
    for (int i = 0; i < kCallers; ++i) Register(RoomNumber(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < kCallers; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCallsEach; ++i) m_sim.Call(RoomNumber(t), 54, "0");
        });
    for (std::thread& t : threads) t.join();
    ASSERT_TRUE(m_sim.WaitIdle(20000));
    std::map<std::string, int> mapCallee;
    for (const auto& call : m_sim.Calls()) ++mapCallee[call.strCallee];
    for (const std::string& strSupervisor : vecSupervisors)
        EXPECT_EQ(mapCallee[strSupervisor], 1) << strSupervisor;
    EXPECT_EQ(mapCallee[VTNumbers::kClientNumber], kCallers * kCallsEach - kSupervisors);
}

// Releasing the client stack while it is delivering: no call-back runs after the release returned.
TEST_F(VTStackConcurrencyTest, NoCallbackAfterRelease) {
    for (int i = 0; i < 4; ++i) Register(RoomNumber(i));
    Server()->SetSupervisors({VTNumbers::kClientNumber});
    std::atomic<bool> bStop{false};
    std::thread caller([&] {
        int i = 0;
        while (!bStop) {
            m_sim.Call(RoomNumber(i++ % 4), 54, "0");
            std::this_thread::yield();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The caller thread is still placing calls here, so the release meets deliveries under way.
    Client()->UnInit();
    bStop = true;
    caller.join();
    ASSERT_TRUE(m_sim.WaitIdle(20000));
    auto journal = m_sim.Journal();
    // The journal's size stands for "no release found", which the ASSERT_LT below turns into a
    // failure.
    size_t uRelease = journal.size();
    for (size_t i = 0; i < journal.size(); ++i)
        if (journal[i].strOperation == "VTC_ReleaseInstance") uRelease = i;
    ASSERT_LT(uRelease, journal.size());
    for (size_t i = uRelease; i < journal.size(); ++i) EXPECT_NE(journal[i].strOperation, "Callback") << i;
    EXPECT_FALSE(Client()->IsRegistered());
}

}  // namespace

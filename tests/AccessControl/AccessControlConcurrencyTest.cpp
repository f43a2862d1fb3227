// The access-control module under several threads: host threads posting requests while the SDK answers
// and pushes rows on its own thread, and attendance calls racing UnInit.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "AccessControl.h"
#include "AccessControlSupport.h"
#include "TempDir.h"

namespace {

using namespace KelvoLogic;
using actest::World;
namespace Profiles = Tarsdk::SimProfiles;

TEST(AccessControlConcurrencyTest, RequestsFromManyThreadsEachGetOneResponseWhileRowsArePushed) {
    World w;
    const int64_t id = w.AddOnline(Profiles::Bsc("10.6.1.1", 4));
    ASSERT_NE(id, -1);
    // The pushed rows answer the module's own card-record query.
    ASSERT_EQ(w.m_recorder.Result(w->StartQueryAccessCardRec(id, 0, 0)), 0);
    int32_t iQuery = 0;
    for (const Tarsdk::SimCall& c : w.m_sim.Journal())
        if (c.strOperation == "StartQueryAccessCardRec") iQuery = c.iRequestID;
    ASSERT_GT(iQuery, 0);
    // Its own (empty) list comes first.
    const size_t uBefore = w.m_recorder
                               .Notifications<AccessControlNotifyQueryAccessCardRecEvent>(
                                   EventCode::AccessControlNotifyQueryAccessCardRec, 1)
                               .size();
    ASSERT_EQ(uBefore, 1u);
    constexpr int kThreads = 4;
    constexpr int kRequests = 40;
    std::vector<std::vector<int>> vecSequences(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                const int iChannel = i % 4;
                int s = -1;
                switch (i % 4) {
                    case 0:
                        s = w->OpenDoor(id, iChannel);
                        break;
                    case 1:
                        s = w->GetDoorStatus(id, iChannel);
                        break;
                    case 2:
                        s = w->SetOpenDoorRoute(id, iChannel, ACRouteGroups(2, std::vector<ACRouteInfo>(3)));
                        break;
                    default:
                        s = w->GetOpenDoorRoute(id, iChannel);
                        break;
                }
                vecSequences[t].push_back(s);
            }
        });
    }
    std::thread pusher([&] {
        for (int i = 0; i < 50; ++i) {
            auto pMsg = std::make_shared<Tarsdk::SdkCardRecRowsMsg>();
            pMsg->iType = Tarsdk::SDK_MSG_CARD_REC_ROWS;
            pMsg->llDeviceID = id;
            pMsg->iRequestID = iQuery;
            pMsg->stPayload.vecRecords.resize(static_cast<size_t>(i % 3));
            w.m_sim.Push(pMsg);
        }
    });
    for (auto& t : threads) t.join();
    pusher.join();
    std::set<int> setSeen;
    for (const auto& vec : vecSequences) {
        for (int s : vec) {
            ASSERT_GT(s, 0);
            EXPECT_TRUE(setSeen.insert(s).second) << "sequence " << s << " given twice";
            EXPECT_EQ(w.m_recorder.Result(s), 0);
            EXPECT_EQ(w.m_recorder.ResponsesTo(s), 1u);
        }
    }
    auto rows = w.m_recorder.Notifications<AccessControlNotifyQueryAccessCardRecEvent>(
        EventCode::AccessControlNotifyQueryAccessCardRec, uBefore + 50);
    EXPECT_EQ(rows.size(), uBefore + 50);
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    EXPECT_EQ(dynamic_cast<AccessControl*>(w.m_pModule)->PendingRequests(), 0u);
}

// Every round builds a new module on the same directory and shuts it down while three threads are
// still calling it.
TEST(AccessControlConcurrencyTest, AttendanceCallsRacingUnInitSucceedOrFailCleanly) {
    kelvotest::TempDir dir(true);
    for (int iRound = 0; iRound < 5; ++iRound) {
        AccessControl module(nullptr, nullptr, dir.Path().c_str());
        ASSERT_EQ(module.Init(), 0);
        std::atomic<bool> bGo{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&, t] {
                while (!bGo) std::this_thread::yield();
                for (int i = 0; i < 30; ++i) {
                    ATNDPointRecord point;
                    // Device t + 1 with channel i keeps the threads' points distinct within a
                    // round.
                    point.DeviceID = t + 1;
                    point.Channel = i;
                    const int r = module.SetATNDPoint(point);
                    std::vector<ATNDPointRecord> points;
                    const int g = module.GetATNDPoints(points);
                    // Either result is valid, since a call may land before or after the shutdown.
                    EXPECT_TRUE(r == 0 || r == -1);
                    EXPECT_TRUE(g == 0 || g == -1);
                }
            });
        }
        bGo = true;
        // The wait grows from 0 to 4 ms over the rounds, so UnInit meets the callers at different
        // depths of their loops.
        std::this_thread::sleep_for(std::chrono::milliseconds(iRound));
        EXPECT_EQ(module.UnInit(), 0);
        // The threads hold references to the module and the flag, so they must end before both go
        // out of scope.
        for (auto& t : threads) t.join();
        EXPECT_FALSE(module.HasAttendanceStore());
        std::vector<ATNDPointRecord> points;
        EXPECT_EQ(module.GetATNDPoints(points), -1);
    }
}

}  // namespace

/*
 * Two stress tests run the intercom module on a simulated network from several threads at once. In
 * the first, a helper thread registers terminals and drops some of them while the main thread
 * restarts the library three times. In the second, three host threads call the module while the
 * main thread updates one door station five times and waits for a notification each time. An
 * atomic flag ends the helper loops before they are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "VideoTalkTestSupport.h"

namespace {

using namespace vttest;
namespace Profiles = Tarsdk::SimProfiles;

// Management clients other than this PC's own.
std::string ClientNumber(int i) {
    char sz[32];
    // The modulus keeps the value inside seven digits, so the number is 18 characters long: i = 0
    // gives 330103018000010054, and i = 5000 gives it again.
    std::snprintf(sz, sizeof(sz), "330103018%07d54", 100 + i % 5000);
    return sz;
}

// Terminals keep registering and dropping (server call-backs reach into the client wrapper) while the
// library stops: no call-back may reach a wrapper that is gone, and a new start works each time.
TEST(VideoTalkConcurrencyTest, StoppingWithCallbacksInFlightThenStartingAgain) {
    World w;
    for (int iRound = 0; iRound < 3; ++iRound) {
        ASSERT_TRUE(WaitUntil([&] { return w->IsReady(); })) << iRound;
        std::atomic<bool> bStop{false};
        std::thread storm([&] {
            for (int i = 0; !bStop; ++i) {
                const uint32_t uConnection =
                    w.m_net.Register(ClientNumber(i), "10.3.0." + std::to_string(i % 200));
                // A result of 0 is no connection, so there is nothing to drop; otherwise i = 0, 3,
                // 6 and so on lose theirs.
                if (uConnection != 0 && i % 3 == 0) w.m_net.LoseKeepAlive(uConnection);
                if (i % 50 == 0) std::this_thread::yield();
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The flag is set only after this call, so both the stop and the new start meet incoming
        // registrations.
        w.Restart();
        bStop = true;
        storm.join();
        EXPECT_TRUE(w.m_net.WaitIdle()) << iRound;
    }
    EXPECT_TRUE(WaitUntil([&] { return w->IsReady(); }));
}

// Host threads read and set terminal states and the directory while the bus rebuilds a station's rooms
// and call groups and terminals register.
TEST(VideoTalkConcurrencyTest, HostThreadsUseTheModuleWhileTheBusKeepsItUpToDate) {
    World w;
    Tarsdk::SimDeviceProfile stStation = Profiles::Vto("10.3.1.1", 0);
    stStation.stVtoInfo = {"1", "2", "3", 1, false};
    for (const char* pszRoom : {"101", "199", "102", "198"})
        stStation.vecVtoRooms.push_back({pszRoom, "", ""});
    const int64_t id = w.AddDoorStation(stStation);
    const std::string strMain = "330103011012010151";
    std::atomic<bool> bStop{false};
    std::vector<std::thread> host;
    for (int t = 0; t < 3; ++t) {
        host.emplace_back([&, t] {
            std::vector<VTRoomRecord> vecRooms;
            std::vector<VTSupervisorRecord> vecSupervisors;
            for (int i = 0; !bStop; ++i) {
                w->IsGroupOnline(strMain.c_str());
                // At i = 0 threads 0 and 2 set true and thread 1 sets false, so opposing writes
                // meet.
                w->SetTalking(strMain.c_str(), (i + t) % 2 == 0);
                w->IsTalking(strMain.c_str());
                vecRooms.clear();
                EXPECT_EQ(w->GetRoomsByDevice(id, &vecRooms), 0);
                vecSupervisors.clear();
                w->GetSupervisors(&vecSupervisors);
                w->GetDeviceNumber(id);
            }
        });
    }
    for (int i = 0; i < 5; ++i) {
        // Counted before the update, so a notification that arrives before the wait begins still
        // counts as number n + 1.
        const size_t n = w.m_recorder.NotifyCount(EventCode::VideoTalkNotifyUpdateContacts);
        ASSERT_GE(w.m_pDeviceManager->UpdateDevice(id), 0);
        w.m_net.Register(ClientNumber(i), "10.3.1." + std::to_string(10 + i));
        w.m_net.Register(i % 2 == 0 ? strMain : "330103011012019951", "10.3.1.50");
        EXPECT_TRUE(w.m_recorder.WaitFor(n + 1, [](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_NOTIFY && e.iCode == EventCode::VideoTalkNotifyUpdateContacts;
        }));
    }
    bStop = true;
    for (std::thread& t : host) t.join();
    std::vector<VTRoomRecord> vecRooms;
    ASSERT_EQ(w->GetRoomsByDevice(id, &vecRooms), 0);
    EXPECT_EQ(vecRooms.size(), 5u);
}

}  // namespace

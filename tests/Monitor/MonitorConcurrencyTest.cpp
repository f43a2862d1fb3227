// The live-view module under load: host threads requesting snapshots and PTZ positions at once while the
// snapshot folder changes and bad pictures arrive, and a shut-down while pictures are still coming.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "KelvoEventCodes.h"
#include "MonitorSupport.h"

namespace {

using namespace KelvoLogic;
using montest::World;
namespace Profiles = Tarsdk::SimProfiles;

TEST(MonitorConcurrencyTest, RequestsFromManyThreadsAreEachAnsweredOnceAndEveryPictureIsWritten) {
    World w;
    const int64_t idA = w.AddOnline(Profiles::Ipc("10.5.0.1", 2));
    const int64_t idB = w.AddOnline(Profiles::Ipc("10.5.0.2", 1));
    ASSERT_NE(idA, -1);
    ASSERT_NE(idB, -1);
    const std::string strDirs[] = {w.m_dir.Path() + "/one", w.m_dir.Path() + "/two"};
    for (const std::string& strDir : strDirs) std::filesystem::create_directory(strDir);
    w->SetSnapshotDir(strDirs[0].c_str());

    constexpr int kThreads = 4;
    constexpr int kRounds = 15;
    // Each thread appends only to its own inner vector, and the outer ones are sized before any
    // thread starts, so recording sequences needs no lock.
    std::vector<std::vector<int>> vecSnapshots(kThreads);
    std::vector<std::vector<int>> vecOthers(kThreads);
    std::atomic<bool> bStop{false};
    std::thread disturber([&] {
        int i = 0;
        while (!bStop) {
            // The increment comes first, so the opening pass has i = 1 and picks "/two", the next
            // has i = 2 and picks "/one", and so on while requests are running.
            w->SetSnapshotDir(strDirs[++i % 2].c_str());
            Tarsdk::SimSnapshot stBad;
            stBad.llDeviceID = idA;
            // Ids from 100001 upward mark the bad pictures; the check loop below tells them from
            // requested ones by this range.
            stBad.iSnapshotID = 100000 + i;
            stBad.bNullData = true;
            w.m_sim.PushSnapshot(stBad);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Even threads ask idA with the second argument alternating 0 and 1; odd threads
                // ask idB, whose profile was made with 1 instead of 2, with 0 only.
                vecSnapshots[t].push_back(w->GetSnapshot(t % 2 == 0 ? idA : idB, t % 2 == 0 ? i % 2 : 0));
                vecOthers[t].push_back(w->GetPTZLocationInfo(idA, 1));
            }
        });
    }
    // The sequence vectors may be read only after these joins. The disturber keeps running, so
    // answers are still awaited under load.
    for (auto& thread : threads) thread.join();
    // Ends at 4 threads * 15 rounds = 60, the number of good pictures to wait for.
    size_t nSnapshots = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (int iSequence : vecSnapshots[t]) {
            ASSERT_GT(iSequence, 0);
            EXPECT_EQ(w.m_recorder.Result(iSequence), 0);
            ++nSnapshots;
        }
        for (int iSequence : vecOthers[t]) EXPECT_EQ(w.m_recorder.Result(iSequence), 0);
    }
    // The source of bad pictures has to end before the wait for delivery, or new ones could keep
    // arriving behind it.
    bStop = true;
    disturber.join();
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    // Every good picture is written (some may share a name within one millisecond) and each request was
    // answered once; the bad ones failed.
    auto isGood = [](const kelvotest::SeenEvent& e) {
        // Bad pictures are notified with result 1, so testing for 0 keeps them from filling up the
        // awaited count.
        return e.iStage == EVENT_STAGE_NOTIFY && e.iCode == KelvoLogic::EventCode::MonitorNotifySnapshot &&
               e.iResult == 0;
    };
    ASSERT_TRUE(w.m_recorder.WaitFor(nSnapshots, isGood));
    for (const auto& e : w.m_recorder.Snapshots(nSnapshots)) {
        if (e->m_iSnapshotID >= 100000) {
            EXPECT_EQ(e->m_iResult, 1);
            continue;
        }
        EXPECT_EQ(e->m_iResult, 0);
        // Every good picture is expected to hold the same sample bytes, so the comparison still
        // works when two notifications name one file.
        EXPECT_EQ(montest::ReadFile(e->m_strFilePath), Tarsdk::SimSdk::SampleJpeg()) << e->m_strFilePath;
    }
    for (int t = 0; t < kThreads; ++t) {
        // A repeated response would not show in the result checks above, only in this count.
        for (int iSequence : vecSnapshots[t]) EXPECT_EQ(w.m_recorder.ResponsesTo(iSequence), 1u);
    }
}

TEST(MonitorConcurrencyTest, ShuttingDownWhilePicturesAndAnswersAreComing) {
    // Each round builds a new World, giving the shut-down another chance to meet the threads at a
    // different moment.
    for (int iRound = 0; iRound < 5; ++iRound) {
        World w;
        const int64_t id = w.AddOnline(Profiles::Ipc("10.5.1.1", 1));
        ASSERT_NE(id, -1);
        std::atomic<bool> bStop{false};
        std::thread pusher([&] {
            Tarsdk::SimSnapshot stPicture;
            stPicture.llDeviceID = id;
            stPicture.strBytes = "picture";
            while (!bStop) {
                ++stPicture.iSnapshotID;
                w.m_sim.PushSnapshot(stPicture);
                std::this_thread::yield();
            }
        });
        // The returned sequences are dropped and nothing is awaited, so requests can still be open
        // when Stop begins.
        for (int i = 0; i < 20; ++i) w->GetSnapshot(id, 0);
        // Stop runs before bStop is set, so the pusher is still pushing during the shut-down. The
        // simulated SDK belongs to w and must outlive the pusher, hence the join before the round
        // ends.
        w.Stop();
        bStop = true;
        pusher.join();
    }
}

}  // namespace

/*
 * Drives a simulated video wall from several threads at once and checks that lookups stay right
 * and requests are answered. In the first test reader threads look up output names and channels
 * while the main thread sends update and scene requests and another thread pushes window tour
 * messages. In the second, host threads change tours and windows while the simulated decoder steps
 * its own tours. Both load the walls before the threads start, keep the sequence numbers that
 * requests return, and ask the observer for the responses and notifications afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VideoWall.h"
#include "VideoWallModuleSupport.h"

namespace {

using KelvoLogic::EventCode::VideoWallNotifyWindowTour;

// Host threads read the tables and the store while the bus thread rebuilds them from answers and the
// SDK thread turns pushes into notifications.
TEST(VideoWallConcurrencyTest, TablesAndStoresStayConsistentUnderRequestsPushesAndReaders) {
    vwtest::WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.30.0.1", 4);
    const int64_t idLocal = rig.AddLocalDecoder("10.30.0.2", 4);
    ASSERT_GT(idNvd, 0);
    ASSERT_GT(idLocal, 0);
    // The first updates must be answered before the readers start, since they count an output that
    // is not found as a bad read.
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idNvd)).iResult, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);

    std::atomic<bool> bStop{false};
    std::atomic<int> iBadReads{0};
    std::vector<std::thread> vecReaders;
    for (int t = 0; t < 3; ++t) {
        vecReaders.emplace_back([&] {
            while (!bStop) {
                // Channels count from 0, so "Output 3" is channel 2, and below, channel 1 is
                // "Output 2".
                const int32_t iChannel = rig.m_pModule->GetDecoderChannel(idNvd, "Output 3");
                if (iChannel != 2) ++iBadReads;
                const std::string strName = rig.m_pModule->GetOutputName(idNvd, 1);
                if (strName != "Output 2") ++iBadReads;
                // The result is not used; the call only adds another concurrent read.
                rig.m_pModule->GetOutputValue(idLocal, 0, 0);
                std::vector<KelvoLogic::SingleWall> vecSingle;
                std::vector<KelvoLogic::MultipleWall> vecMultiple;
                rig.m_pWall->GetAllWall(vecSingle, vecMultiple);
            }
        });
    }
    std::thread pusher([&] {
        for (int i = 0; i < 50; ++i) {
            auto pMsg = std::make_shared<Tarsdk::SdkWindowTourMsg>();
            pMsg->iType = Tarsdk::SDK_MSG_TVWALL_WINDOW_TOUR;
            pMsg->llDeviceID = idNvd;
            pMsg->iChannel = i % 4;
            rig.m_lib.m_sim.Push(pMsg);
        }
    });
    std::vector<int> vecSequences;
    for (int i = 0; i < 20; ++i) {
        vecSequences.push_back(rig.m_pWall->UpdateSingleWall(i % 2 == 0 ? idNvd : idLocal));
        vecSequences.push_back(rig.m_pWall->GetScene(i % 2 == 0 ? idNvd : idLocal, i % 2 == 0 ? 1 : 0));
    }
    // Responses are collected after all 40 requests are sent, so that rebuilds can overlap with
    // the reads.
    for (int iSequence : vecSequences) EXPECT_EQ(rig.m_observer.Response(iSequence).iResult, 0);
    pusher.join();
    EXPECT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifyWindowTour, 50));
    // The readers are stopped only after the waits for responses and notifications, so they run
    // beside all of that work.
    bStop = true;
    for (std::thread& reader : vecReaders) reader.join();
    EXPECT_EQ(iBadReads.load(), 0);
}

// The decoder's own window tours tick on the timer thread while host threads change the tours and the
// windows they run in; every request is answered and the pushed steps reach the host.
TEST(VideoWallConcurrencyTest, DecoderToursTickBesideTourAndWindowChanges) {
    vwtest::WallRig rig;
    Tarsdk::SimDeviceProfile stLocal =
        Tarsdk::SimProfiles::LocalDecoder("10.30.0.3", KelvoLogic::DecoderModelTable[1], 4);
    // A short period lets many tour steps fall between the host calls.
    stLocal.iWindowTourMs = 2;
    const int64_t idLocal = rig.Add(stLocal);
    ASSERT_GT(idLocal, 0);
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idLocal)).iResult, 0);
    const KelvoLogic::SingleWall stWall = rig.Stored(idLocal, 0);
    ASSERT_EQ(stWall.layout.screens.size(), 4u);
    KelvoLogic::WindowSource stSource;
    stSource.enable = true;
    stSource.address = {"10.30.9.9", 37777, "viewer", "pw"};
    const std::vector<KelvoLogic::WindowSource> vecTour = {stSource, stSource, stSource};
    KelvoLogic::WindowRect stRect;
    stRect.right = 10;
    stRect.bottom = 10;
    // Window 0 of every output gets a running tour; the host threads below use only the first
    // three outputs.
    for (const KelvoLogic::WallScreen& stScreen : stWall.layout.screens) {
        const char* pszOutput = stScreen.idComposite.c_str();
        ASSERT_EQ(rig.m_observer.Response(wall.OpenWindows(idLocal, pszOutput, {0}, {stRect})).iResult, 0);
        ASSERT_EQ(rig.m_observer.Response(wall.SetWindowTour(idLocal, pszOutput, 0, vecTour)).iResult, 0);
        ASSERT_EQ(rig.m_observer.Response(wall.EnableWindowTour(idLocal, pszOutput, 0, true)).iResult, 0);
    }
    std::vector<std::thread> vecHosts;
    // Each host thread appends to its own vector, so no lock is needed.
    std::vector<std::vector<int>> vecSequences(3);
    for (size_t t = 0; t < vecSequences.size(); ++t) {
        vecHosts.emplace_back([&, t] {
            const std::string strOutput = stWall.layout.screens[t].idComposite;
            for (int i = 0; i < 30; ++i) {
                std::vector<int>& vec = vecSequences[t];
                // Off when i is 0, 3, 6 and so on: 10 of the 30 rounds.
                vec.push_back(wall.EnableWindowTour(idLocal, strOutput.c_str(), 0, i % 3 != 0));
                vec.push_back(wall.SetWindowTour(idLocal, strOutput.c_str(), 0, vecTour));
                vec.push_back(wall.QueryWindowTourStatus(idLocal, strOutput.c_str(), 0));
                vec.push_back(wall.OpenWindows(idLocal, strOutput.c_str(), {0}, {stRect}));
                vec.push_back(wall.CloseWindow(idLocal, strOutput.c_str(), 1));
            }
        });
    }
    for (std::thread& host : vecHosts) host.join();
    for (const std::vector<int>& vec : vecSequences) {
        // A request may fail while its window is being replaced, so any result but -99 passes.
        for (int iSequence : vec) EXPECT_NE(rig.m_observer.Response(iSequence).iResult, -99);
    }
    // The fourth output's tour was left running throughout.
    EXPECT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifyWindowTour, 20));
    for (const KelvoLogic::WallScreen& stScreen : stWall.layout.screens) {
        EXPECT_EQ(
            rig.m_observer.Response(wall.EnableWindowTour(idLocal, stScreen.idComposite.c_str(), 0, false))
                .iResult,
            0);
    }
}

}  // namespace

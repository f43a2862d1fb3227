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
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idNvd)).iResult, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);

    std::atomic<bool> bStop{false};
    std::atomic<int> iBadReads{0};
    std::vector<std::thread> vecReaders;
    for (int t = 0; t < 3; ++t) {
        vecReaders.emplace_back([&] {
            while (!bStop) {
                const int32_t iChannel = rig.m_pModule->GetDecoderChannel(idNvd, "Output 3");
                if (iChannel != 2) ++iBadReads;
                const std::string strName = rig.m_pModule->GetOutputName(idNvd, 1);
                if (strName != "Output 2") ++iBadReads;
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
    for (int iSequence : vecSequences) EXPECT_EQ(rig.m_observer.Response(iSequence).iResult, 0);
    pusher.join();
    EXPECT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifyWindowTour, 50));
    bStop = true;
    for (std::thread& reader : vecReaders) reader.join();
    EXPECT_EQ(iBadReads.load(), 0);
}

}  // namespace

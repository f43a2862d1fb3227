#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DeviceTestSupport.h"

using namespace KelvoLogic;
using devicetest::Indexes;
using devicetest::Owned;

namespace {

class DeviceRefreshConcurrencyTest : public devicetest::SimDeviceTest {};

// As the device updater does: copies of one stored device refreshed on several threads at once, while the
// stored object is only read. The copies share the SDK and nothing else.
TEST_F(DeviceRefreshConcurrencyTest, ClonesRefreshIndependentlyOnSeveralThreads) {
    auto pStored = Prepare<DeviceNVR>(Tarsdk::SimProfiles::Nvr("10.0.9.1", 16));
    ASSERT_EQ(pStored->Refresh(), 0);
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::vector<Owned<IDevice>> vecCopies;
    for (int i = 0; i < kThreads; ++i) vecCopies.emplace_back(pStored->Clone());
    std::atomic<int> iFailures{0};
    std::vector<std::thread> vecThreads;
    for (int i = 0; i < kThreads; ++i) {
        vecThreads.emplace_back([&, i] {
            IDevice& copy = *vecCopies[i];
            for (int r = 0; r < kRounds; ++r) {
                copy.SetVideoInStateA(r % 16, true);
                if (copy.Refresh() != 0 || Indexes(copy, CHANNEL_TYPE_VIDEO_IN).size() != 16u) ++iFailures;
                Owned<IDevice> pAgain(copy.Clone());
                if (!pAgain || pAgain->GetChannelCount(CHANNEL_TYPE_ALARM_IN) != 4) ++iFailures;
            }
        });
    }
    for (int r = 0; r < kRounds; ++r) {
        Owned<IChannel> pChannel(pStored->GetChannel(CHANNEL_TYPE_VIDEO_IN, r % 16));
        EXPECT_TRUE(pChannel);
    }
    for (std::thread& thread : vecThreads) thread.join();
    EXPECT_EQ(iFailures.load(), 0);
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(pStored->GetVideoInStateA(i));
}

}  // namespace

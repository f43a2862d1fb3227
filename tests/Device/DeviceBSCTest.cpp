/*
 * Runs DeviceBSC against the simulated SDK and checks which queries its refresh makes, which
 * channels result, and what happens when the door query fails or there is no SDK. Prepare gives a
 * device for a profile, Refresh loads it, and the tests then compare the SDK's journal with the
 * device's counts and channel indexes. Count and indexes are checked apart because the stored
 * count may differ from the number of channels made.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "ozl/DPrintLog.h"

using namespace KelvoLogic;
using devicetest::DeviceQueries;
using devicetest::Indexes;
using devicetest::Owned;
using Ops = std::vector<std::string>;

namespace {

class DeviceBSCTest : public devicetest::SimDeviceTest {};

TEST_F(DeviceBSCTest, DoorsAndAlarmInputsAreItsOnlyChannels) {
    Tarsdk::SimDeviceProfile stProfile = Tarsdk::SimProfiles::Bsc("10.0.3.1", 4);
    // Video inputs are offered on purpose: the journal below must hold no query for them and the
    // device must show none.
    stProfile.iVideoInCount = 8;
    stProfile.vecVideoInputs = {{0, "x", true, true, "", 0}};
    auto pController = Prepare<DeviceBSC>(stProfile);
    EXPECT_FALSE(pController->GetDoorFlag());
    ASSERT_EQ(pController->Refresh(), 0);
    EXPECT_EQ(DeviceQueries(m_sim), (Ops{"GetDeviceInfo", "GetDoorInfo", "FinishRefresh"}));
    EXPECT_TRUE(pController->GetDoorFlag());
    EXPECT_EQ(pController->GetChannelCount(CHANNEL_TYPE_DOOR), 4);
    EXPECT_EQ(Indexes(*pController, CHANNEL_TYPE_DOOR), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(pController->GetChannel(CHANNEL_TYPE_DOOR, 4), nullptr);
    // No alarm-input query appears in the journal, so these two channels are made without asking
    // the SDK.
    EXPECT_EQ(Indexes(*pController, CHANNEL_TYPE_ALARM_IN), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(pController->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 0);
    EXPECT_TRUE(Indexes(*pController, CHANNEL_TYPE_VIDEO_IN).empty());
}

// The reported door count is stored as it comes, even when negative, while the number of channels
// made is held between 0 and 1024.
TEST_F(DeviceBSCTest, DoorCountsTheControllerReports) {
    struct DoorCase {
        int32_t iReported;
        size_t uMade;
    };
    std::vector<ozl::DLogLine> vecLines;
    ozl::DPrintLog::instance()->SetSink([&](const ozl::DLogLine& stLine) { vecLines.push_back(stLine); });
    int32_t iHost = 10;
    // A count equal to the limit makes all 1024 channels silently; INT_MAX makes 1024 too but logs
    // a line. That is why exactly one line is expected after four cases.
    for (const DoorCase& stCase :
         {DoorCase{0, 0}, DoorCase{-5, 0}, DoorCase{kMaxCountedChannels, 1024}, DoorCase{INT_MAX, 1024}}) {
        SCOPED_TRACE(stCase.iReported);
        auto pController = Prepare<DeviceBSC>(
            Tarsdk::SimProfiles::Bsc("10.0.3." + std::to_string(iHost++), stCase.iReported));
        ASSERT_EQ(pController->Refresh(), 0);
        EXPECT_EQ(pController->GetChannelCount(CHANNEL_TYPE_DOOR), stCase.iReported);
        EXPECT_EQ(Indexes(*pController, CHANNEL_TYPE_DOOR).size(), stCase.uMade);
        EXPECT_EQ(Indexes(*pController, CHANNEL_TYPE_ALARM_IN).size(), 2u);
    }
    // The sink refers to the local vecLines, so it is taken out before that vector goes away.
    ozl::DPrintLog::instance()->SetSink({});
    ASSERT_EQ(vecLines.size(), 1u);
    EXPECT_EQ(vecLines[0].strText, "door count 2147483647 reported, only 1024 channels made.");
}

TEST_F(DeviceBSCTest, UnreadableDoorsStillCompleteTheRefresh) {
    auto pController = Prepare<DeviceBSC>(Tarsdk::SimProfiles::Bsc("10.0.3.2", 3));
    ASSERT_EQ(pController->Refresh(), 0);
    // Only the clone is refreshed under the failure, so the source can show at the end that its
    // own three doors were not touched.
    Owned<IDevice> pClone(pController->Clone());
    EXPECT_EQ(Indexes(*pClone, CHANNEL_TYPE_DOOR).size(), 3u);

    Fail("GetDoorInfo");
    Change([](Tarsdk::SimDeviceProfile& stDevice) { stDevice.stDoorInfo.bFlag = false; });
    ASSERT_EQ(pClone->Refresh(), 0);
    EXPECT_TRUE(pClone->IsInfoLoaded());
    EXPECT_EQ(pClone->GetChannelCount(CHANNEL_TYPE_DOOR), 0);
    EXPECT_TRUE(Indexes(*pClone, CHANNEL_TYPE_DOOR).empty());
    // The device now reports false, but the query that would have told so failed. The flag
    // therefore keeps the true of the first refresh, while the door count and channels are
    // cleared.
    EXPECT_TRUE(dynamic_cast<IDeviceBSC&>(*pClone).GetDoorFlag());
    EXPECT_EQ(Indexes(*pClone, CHANNEL_TYPE_ALARM_IN).size(), 2u);
    // The source keeps its doors.
    EXPECT_EQ(Indexes(*pController, CHANNEL_TYPE_DOOR).size(), 3u);
}

TEST_F(DeviceBSCTest, WithoutSdkTheChannelsAreClearedBeforeTheLoadFails) {
    // LoadChannels is called directly, since it is its own clearing that is looked at, not the
    // result of a whole Refresh.
    DeviceBSC controller(nullptr);
    for (int32_t t = CHANNEL_TYPE_VIDEO_IN; t <= CHANNEL_TYPE_DOOR; ++t) controller.SetChannelCount(t, 2);
    EXPECT_EQ(controller.LoadChannels(), -1);
    for (int32_t t = CHANNEL_TYPE_VIDEO_IN; t <= CHANNEL_TYPE_DOOR; ++t) {
        // The alarm-input count has no query that could bring it back, so it must survive the
        // clearing; the other counts drop from 2 to 0.
        EXPECT_EQ(controller.GetChannelCount(t), t == CHANNEL_TYPE_ALARM_IN ? 2 : 0) << t;
    }
}

}  // namespace

/*
 * Checks how matrix, Dscon and PCNVR devices turn the SDK's lists into channels. Most cases shape
 * a simulator profile, let Prepare make the device from it, refresh, and then compare the queries
 * seen by m_sim with the resulting counts and channels. Failures are scripted on the same
 * simulator, so a script stays in force for later loads until it is cleared. The last case runs a
 * device with no SDK at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceTestSupport.h"

using namespace KelvoLogic;
using devicetest::ArgsOf;
using devicetest::ChannelName;
using devicetest::DeviceQueries;
using devicetest::Indexes;
using devicetest::Owned;
using Ops = std::vector<std::string>;

namespace {

class DeviceMatrixTest : public devicetest::SimDeviceTest {
protected:
    // Matrix and Dscon load alike; every case runs on both.
    template <class Kind>
    void CheckSwitch(const Tarsdk::SimDeviceProfile& stProfile);
};

// The expected values are fixed for 3 inputs and 2 outputs, so callers must pass a profile of that
// size.
template <class Kind>
void DeviceMatrixTest::CheckSwitch(const Tarsdk::SimDeviceProfile& stProfile) {
    auto pDevice = Prepare<Kind>(stProfile);
    // Starting from 2 proves that the refresh resets the alarm inputs; a count that began at 0
    // would show nothing.
    pDevice->SetChannelCount(CHANNEL_TYPE_ALARM_IN, 2);
    ASSERT_EQ(pDevice->Refresh(), 0);
    EXPECT_EQ(DeviceQueries(m_sim),
              (Ops{"GetDeviceInfo", "GetDecoderInputs", "GetDecoderOutputs", "FinishRefresh"}));
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 3);
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_OUT), 2);
    for (int32_t t : {CHANNEL_TYPE_ALARM_IN, CHANNEL_TYPE_ALARM_OUT, CHANNEL_TYPE_VTH, CHANNEL_TYPE_DOOR}) {
        EXPECT_EQ(pDevice->GetChannelCount(t), 0) << t;
        EXPECT_TRUE(Indexes(*pDevice, t).empty()) << t;
    }
    // Indexes start at 0, so index 2 is the third input, "Source 3" with value 3. The static_cast
    // is unchecked: channel type and interface must match.
    Owned<IChannelVideoIn> pInput(
        static_cast<IChannelVideoIn*>(pDevice->GetChannel(CHANNEL_TYPE_VIDEO_IN, 2)));
    EXPECT_STREQ(pInput->GetName(), "Source 3");
    EXPECT_STREQ(pInput->GetText(), "rtsp://10.1.0.3/live");
    EXPECT_EQ(pInput->GetValue(), 3);
    EXPECT_TRUE(pInput->IsFlagA());
    Owned<IChannelVideoOut> pOutput(
        static_cast<IChannelVideoOut*>(pDevice->GetChannel(CHANNEL_TYPE_VIDEO_OUT, 1)));
    EXPECT_STREQ(pOutput->GetName(), "Screen 2");
    EXPECT_EQ(pOutput->GetValueA(), 1920);
    EXPECT_EQ(pOutput->GetValueB(), 1080);

    // A failing input list leaves the outputs in place and the load succeeds.
    Fail("GetDecoderInputs");
    EXPECT_EQ(pDevice->LoadChannels(), 0);
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 0);
    EXPECT_TRUE(Indexes(*pDevice, CHANNEL_TYPE_VIDEO_IN).empty());
    EXPECT_EQ(Indexes(*pDevice, CHANNEL_TYPE_VIDEO_OUT), (std::vector<int32_t>{0, 1}));
    // Without this the input failure would still apply, and the inputs could not come back as 3
    // below.
    m_sim.ClearScripts();
    Fail("GetDecoderOutputs");
    EXPECT_EQ(pDevice->LoadChannels(), 0);
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 3);
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_OUT), 0);
}

TEST_F(DeviceMatrixTest, MatrixLoadsDecoderInputsAndOutputs) {
    CheckSwitch<DeviceMatrix>(Tarsdk::SimProfiles::Matrix("10.0.5.1", 3, 2));
}

TEST_F(DeviceMatrixTest, DsconLoadsDecoderInputsAndOutputs) {
    CheckSwitch<DeviceDscon>(Tarsdk::SimProfiles::Dscon("10.0.5.2", 3, 2));
}

// The count follows the records received, not the distinct indexes: two records for output 6 give
// a count of 2, yet looking up 6 finds the second record's name.
TEST_F(DeviceMatrixTest, RepeatedOutputIndexKeepsTheLaterRecord) {
    Tarsdk::SimDeviceProfile stProfile = Tarsdk::SimProfiles::Matrix("10.0.5.3", 0, 0);
    stProfile.vecDecoderOutputs = {{6, 1, 1, "old"}, {6, 2, 2, "new"}};
    auto pDevice = Prepare<DeviceMatrix>(stProfile);
    ASSERT_EQ(pDevice->Refresh(), 0);
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_OUT), 2);
    EXPECT_EQ(ChannelName(*pDevice, CHANNEL_TYPE_VIDEO_OUT, 6), "new");
}

TEST_F(DeviceMatrixTest, PcnvrKeepsAtMost32OfThe64InputsItAsksFor) {
    Tarsdk::SimDeviceProfile stProfile = Tarsdk::SimProfiles::Pcnvr("10.0.5.4", 40);
    // Text and value are filled in so that the empty text and 0 checked below prove the load does
    // not take them over.
    for (Tarsdk::VideoInputRecord& stInput : stProfile.vecVideoInputs) {
        stInput.strText = "ignored";
        stInput.iValue = 9;
    }
    stProfile.iAlarmInCount = 3;
    auto pDevice = Prepare<DevicePCNVR>(stProfile);
    ASSERT_EQ(pDevice->Refresh(), 0);
    EXPECT_EQ(DeviceQueries(m_sim), (Ops{"GetDeviceInfo", "GetVideoInputs", "FinishRefresh"}));
    EXPECT_EQ(ArgsOf(m_sim, "GetVideoInputs"), (Ops{"14", "64"}));
    // The profile offers 40 inputs and the query has room for 64, so the cut to 32 happens in the
    // device; the last index kept is 31.
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 32);
    const std::vector<int32_t> vecIndexes = Indexes(*pDevice, CHANNEL_TYPE_VIDEO_IN);
    ASSERT_EQ(vecIndexes.size(), 32u);
    EXPECT_EQ(vecIndexes.back(), 31);
    Owned<IChannelVideoIn> pInput(
        static_cast<IChannelVideoIn*>(pDevice->GetChannel(CHANNEL_TYPE_VIDEO_IN, 1)));
    EXPECT_STREQ(pInput->GetName(), "Camera 2");
    EXPECT_STREQ(pInput->GetText(), "");
    EXPECT_EQ(pInput->GetValue(), 0);
    EXPECT_TRUE(pInput->IsFlagA());
    EXPECT_TRUE(pInput->IsFlagB());
    // The profile has 3 alarm inputs, but this device sends no alarm query and reports none.
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_ALARM_IN), 0);
    EXPECT_TRUE(Indexes(*pDevice, CHANNEL_TYPE_ALARM_IN).empty());

    // A failing list is not a failed refresh.
    Fail("GetVideoInputs");
    EXPECT_EQ(pDevice->Refresh(), 0);
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 0);
}

// The alarm input count is reset from 4 to 0 even though the load fails, while the video input
// count of 16 survives. A missing SDK therefore differs from a failing list, which sets the video
// count to 0.
TEST_F(DeviceMatrixTest, PcnvrWithoutSdkKeepsItsVideoInputCount) {
    DevicePCNVR device(nullptr);
    device.SetChannelCount(CHANNEL_TYPE_VIDEO_IN, 16);
    device.SetChannelCount(CHANNEL_TYPE_ALARM_IN, 4);
    EXPECT_EQ(device.LoadChannels(), -1);
    EXPECT_EQ(device.GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 16);
    EXPECT_EQ(device.GetChannelCount(CHANNEL_TYPE_ALARM_IN), 0);
}

}  // namespace

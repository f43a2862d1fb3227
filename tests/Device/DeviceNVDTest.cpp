/*
 * Checks how a decoder's model steers its refresh and which channels the load then builds. The
 * model query runs before the lists and settles the model flag, and the flag decides whether
 * decoder inputs are requested at all. Failed queries leave the refresh successful, so the cases
 * look at counts, indexes and texts to see what was kept or emptied. DecoderModelTable supplies
 * the listed models, which ties the expectations to the table in use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DecoderModelTable.h"
#include "DeviceTestSupport.h"

using namespace KelvoLogic;
using devicetest::ChannelName;
using devicetest::DeviceQueries;
using devicetest::Indexes;
using devicetest::Owned;
using Ops = std::vector<std::string>;

namespace {

class DeviceNVDTest : public devicetest::SimDeviceTest {};

// A model found in DecoderModelTable clears the flag, and so does an empty one; other models leave
// it set. The whole string has to match: the first table entry with "X" appended counts as
// unlisted and gives true.
TEST_F(DeviceNVDTest, ModelDecidesTheFlag) {
    struct ModelCase {
        std::string strModel;
        bool bFlag;
        std::string strInfo4;  // empty: the device-information text stays
    };
    std::vector<ModelCase> vecCases = {
        {"SIM-NVD-0804", true, "SIM-NVD-0804"},
        {"", false, ""},
        {std::string(DecoderModelTable[0]) + "X", true, std::string(DecoderModelTable[0]) + "X"},
        {"placeholder-decoder-1", true, "placeholder-decoder-1"},
    };
    // Looping over the table means a newly listed model is covered without touching this test.
    for (const char* pszListed : DecoderModelTable) vecCases.push_back({pszListed, false, pszListed});
    int32_t iHost = 1;
    for (const ModelCase& stCase : vecCases) {
        SCOPED_TRACE("model '" + stCase.strModel + "'");
        Tarsdk::SimDeviceProfile stProfile = Tarsdk::SimProfiles::Nvd("10.0.2." + std::to_string(iHost++), 2);
        stProfile.strModel = stCase.strModel;
        auto pDecoder = Prepare<DeviceNVD>(stProfile);
        ASSERT_EQ(pDecoder->Refresh(), 0);
        EXPECT_EQ(pDecoder->GetModelFlag(), stCase.bFlag);
        // An empty model does not blank the text: "SIM-NVD" from the device information remains.
        // Otherwise the model replaces it.
        EXPECT_STREQ(pDecoder->GetInfo4(), stCase.strInfo4.empty() ? "SIM-NVD" : stCase.strInfo4.c_str());
        if (stCase.bFlag) {
            EXPECT_EQ(DeviceQueries(m_sim), (Ops{"GetDeviceInfo", "GetDeviceModel", "GetDecoderInputs",
                                                 "GetVideoOutputs", "GetAlarmOutputs", "FinishRefresh"}));
            EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 4);
        } else {
            // With the flag cleared, GetDecoderInputs is skipped entirely, so the zero below comes
            // from not asking rather than from an empty answer.
            EXPECT_EQ(DeviceQueries(m_sim), (Ops{"GetDeviceInfo", "GetDeviceModel", "GetVideoOutputs",
                                                 "GetAlarmOutputs", "FinishRefresh"}));
            EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 0);
            EXPECT_TRUE(Indexes(*pDecoder, CHANNEL_TYPE_VIDEO_IN).empty());
        }
    }
}

TEST_F(DeviceNVDTest, LocalDecoderProfileIsALocalDecoder) {
    auto pDecoder =
        Prepare<DeviceNVD>(Tarsdk::SimProfiles::LocalDecoder("10.0.2.20", DecoderModelTable[0], 3));
    ASSERT_EQ(pDecoder->Refresh(), 0);
    EXPECT_FALSE(pDecoder->GetModelFlag());
    EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_VIDEO_OUT), 3);

    // Once cleared the flag stays cleared, also when the model changes; clones carry it.
    Change([](Tarsdk::SimDeviceProfile& stDevice) { stDevice.strModel = "SIM-NVD-0804"; });
    ASSERT_EQ(pDecoder->Refresh(), 0);
    EXPECT_FALSE(pDecoder->GetModelFlag());
    Owned<IDevice> pClone(pDecoder->Clone());
    // The cast to a reference throws if the clone is not a decoder, so a wrong clone type fails
    // the test too.
    EXPECT_FALSE(dynamic_cast<IDeviceNVD&>(*pClone).GetModelFlag());
}

// The flag is true without any model answer, so a decoder whose model is unknown is treated like
// an unlisted one.
TEST_F(DeviceNVDTest, FailingModelQueryChangesNothing) {
    auto pDecoder = Prepare<DeviceNVD>(Tarsdk::SimProfiles::Nvd("10.0.2.21"));
    Fail("GetDeviceModel");
    ASSERT_EQ(pDecoder->Refresh(), 0);
    EXPECT_TRUE(pDecoder->GetModelFlag());
    EXPECT_STREQ(pDecoder->GetInfo4(), "SIM-NVD");
}

TEST_F(DeviceNVDTest, ChannelsOfADecoder) {
    Tarsdk::SimDeviceProfile stProfile = Tarsdk::SimProfiles::Nvd("10.0.2.22");
    // The gap between 1 and 4 shows that outputs keep the index from their record instead of being
    // renumbered. The sizes and names are set so that their absence below means something.
    stProfile.vecVideoOutputs = {{0, 5, 6, "A"}, {1, 5, 6, "B"}, {4, 5, 6, "C"}};
    // Both records claim index 3 and differ in each remaining field except one flag, which tells
    // the winner apart.
    stProfile.vecDecoderInputs = {{3, "early", false, false, "t1", 1}, {3, "late", true, false, "t2", 2}};
    stProfile.iAlarmInCount = 3;
    auto pDecoder = Prepare<DeviceNVD>(stProfile);
    pDecoder->SetChannelCount(CHANNEL_TYPE_VTH, 2);
    pDecoder->SetChannelCount(CHANNEL_TYPE_DOOR, 2);
    ASSERT_EQ(pDecoder->Refresh(), 0);

    EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_VIDEO_OUT), 3);
    EXPECT_EQ(Indexes(*pDecoder, CHANNEL_TYPE_VIDEO_OUT), (std::vector<int32_t>{0, 1, 4}));
    // Only the index of an output is taken.
    Owned<IChannelVideoOut> pOutput(
        static_cast<IChannelVideoOut*>(pDecoder->GetChannel(CHANNEL_TYPE_VIDEO_OUT, 4)));
    EXPECT_STREQ(pOutput->GetName(), "");
    EXPECT_EQ(pOutput->GetValueA(), 0);

    // Two records arrived, so the count is 2, but they share one index and leave a single channel
    // holding the later data.
    EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 2);
    EXPECT_EQ(Indexes(*pDecoder, CHANNEL_TYPE_VIDEO_IN), (std::vector<int32_t>{3}));
    Owned<IChannelVideoIn> pInput(
        static_cast<IChannelVideoIn*>(pDecoder->GetChannel(CHANNEL_TYPE_VIDEO_IN, 3)));
    EXPECT_STREQ(pInput->GetName(), "late");
    EXPECT_STREQ(pInput->GetText(), "t2");
    EXPECT_EQ(pInput->GetValue(), 2);
    EXPECT_FALSE(pInput->IsFlagA());
    EXPECT_TRUE(pInput->IsFlagB());

    EXPECT_EQ(Indexes(*pDecoder, CHANNEL_TYPE_ALARM_IN), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_ALARM_OUT), 1);
    // Both counts were preset to 2, so the zeros show that the load clears types a decoder does
    // not fill.
    EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_VTH), 0);
    EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_DOOR), 0);
}

// Each list fails on its own: two alarm inputs are still loaded although both video lists failed.
TEST_F(DeviceNVDTest, FailingListsLeaveTheirTypeEmpty) {
    auto pDecoder = Prepare<DeviceNVD>(Tarsdk::SimProfiles::Nvd("10.0.2.23"));
    Fail("GetDecoderInputs");
    Fail("GetVideoOutputs");
    ASSERT_EQ(pDecoder->Refresh(), 0);
    EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 0);
    EXPECT_EQ(pDecoder->GetChannelCount(CHANNEL_TYPE_VIDEO_OUT), 0);
    EXPECT_EQ(Indexes(*pDecoder, CHANNEL_TYPE_ALARM_IN).size(), 2u);
    EXPECT_EQ(ChannelName(*pDecoder, CHANNEL_TYPE_ALARM_OUT, 0), "");
}

// The order matters: LoadChannels resets the other counts before it finds the SDK missing and
// returns -1. The alarm input count is the exception and keeps its 4.
TEST_F(DeviceNVDTest, WithoutSdkTheChannelsAreClearedBeforeTheLoadFails) {
    DeviceNVD decoder(nullptr);
    for (int32_t t = CHANNEL_TYPE_VIDEO_IN; t <= CHANNEL_TYPE_DOOR; ++t) decoder.SetChannelCount(t, 4);
    EXPECT_EQ(decoder.QueryKindInfoEx(), -1);
    EXPECT_EQ(decoder.LoadChannels(), -1);
    for (int32_t t = CHANNEL_TYPE_VIDEO_IN; t <= CHANNEL_TYPE_DOOR; ++t) {
        EXPECT_EQ(decoder.GetChannelCount(t), t == CHANNEL_TYPE_ALARM_IN ? 4 : 0) << t;
    }
}

}  // namespace

/*
 * Covers what the device kinds share: starting values, setters, range checks, the refresh
 * sequence, and cloning. A refresh reads the device information, loads the channels, tells the SDK
 * it has finished and only then marks the information as loaded; a failing step ends it, but a
 * failing channel list only leaves its own type empty. The first tests need no device and mostly
 * pass a null entity, while the fixture-based ones prepare a simulated device, make chosen SDK
 * calls fail and compare the journal with the device's state. Counts and channels are checked
 * separately, since a count can be stored without any channel behind it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "ozl/DPrintLog.h"

using namespace KelvoLogic;
using devicetest::AllKinds;
using devicetest::ArgsOf;
using devicetest::ChannelName;
using devicetest::DeviceQueries;
using devicetest::Indexes;
using devicetest::KindCase;
using devicetest::Owned;
using Ops = std::vector<std::string>;

namespace {

TEST(DeviceBaseTest, NewObjectOfEveryKindStartsEmpty) {
    Tarsdk::SimSdk sim;
    for (const KindCase& stKind : AllKinds()) {
        SCOPED_TRACE(stKind.pszName);
        Owned<IDevice> pDevice(stKind.fnMake(&sim));
        EXPECT_EQ(pDevice->GetType(), stKind.iType);
        for (const char* psz :
             {pDevice->GetName(), pDevice->GetDomain(), pDevice->GetUserName(), pDevice->GetPassword(),
              pDevice->GetInfo1(), pDevice->GetInfo2(), pDevice->GetInfo3(), pDevice->GetInfo4()}) {
            EXPECT_STREQ(psz, "");
        }
        EXPECT_EQ(pDevice->GetPort(), 0);
        EXPECT_EQ(pDevice->GetDevicePort(), 0);
        EXPECT_EQ(pDevice->GetLoginHandle(), 0);
        EXPECT_FALSE(pDevice->IsOnline());
        EXPECT_FALSE(pDevice->IsInfoLoaded());
        EXPECT_TRUE(pDevice->IsShowBinding());
        EXPECT_FALSE(pDevice->GetStateA());
        EXPECT_FALSE(pDevice->GetStateB());
        for (int32_t t = CHANNEL_TYPE_UNKNOWN; t <= CHANNEL_TYPE_DOOR; ++t) {
            EXPECT_EQ(pDevice->GetChannelCount(t), 0);
            EXPECT_TRUE(Indexes(*pDevice, t).empty());
            EXPECT_EQ(pDevice->GetChannel(t, 0), nullptr);
        }
        // One SDK serves all kinds in the loop, so a query made by any constructor would show here
        // and in the rounds after it.
        EXPECT_TRUE(DeviceQueries(sim).empty()) << "construction asks the SDK nothing";
    }
}

TEST(DeviceBaseTest, WithoutEntityEveryKindFailsItsRefresh) {
    for (const KindCase& stKind : AllKinds()) {
        SCOPED_TRACE(stKind.pszName);
        Owned<IDevice> pDevice(stKind.fnMake(nullptr));
        // Gives the refresh something to build: the count must stay at 2 and no alarm channel may
        // appear, because the failure comes before the channels are touched.
        pDevice->SetChannelCount(CHANNEL_TYPE_ALARM_IN, 2);
        EXPECT_EQ(pDevice->Refresh(), -1);
        EXPECT_FALSE(pDevice->IsInfoLoaded());
        EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_ALARM_IN), 2);
        EXPECT_TRUE(Indexes(*pDevice, CHANNEL_TYPE_ALARM_IN).empty());
    }
}

// Setting a state on an offline device stores it without showing it. A new device is offline, so
// both states read false until SetOnline(true), with no second set needed.
TEST(DeviceBaseTest, StatusFlagsReadTrueOnlyWhileOnline) {
    DeviceUnknown device(nullptr);
    device.SetStateA(true);
    device.SetStateB(true);
    EXPECT_FALSE(device.GetStateA());
    EXPECT_FALSE(device.GetStateB());
    device.SetOnline(true);
    EXPECT_TRUE(device.GetStateA());
    EXPECT_TRUE(device.GetStateB());
    device.SetStateA(false);
    EXPECT_FALSE(device.GetStateA());
    EXPECT_TRUE(device.GetStateB());
}

TEST(DeviceBaseTest, SettersCopyAndTakeNullAsEmpty) {
    DeviceEVS device(nullptr);
    std::string strName = "Lobby";
    device.SetName(strName.c_str());
    device.SetDomain("10.0.0.5");
    device.SetUserName("admin");
    device.SetPassword("pw");
    device.SetPort(37777);
    device.SetDevicePort(37778);
    // The largest 64-bit value would come back changed if the handle were narrowed to 32 bits on
    // its way.
    device.SetLoginHandle(INT64_MAX);
    device.SetShowBinding(false);
    device.SetInfoLoaded(true);
    // The buffer is changed after the call; a device that had kept the pointer instead of copying
    // the text would no longer read "Lobby".
    strName = "changed";
    EXPECT_STREQ(device.GetName(), "Lobby");
    EXPECT_STREQ(device.GetDomain(), "10.0.0.5");
    EXPECT_STREQ(device.GetUserName(), "admin");
    EXPECT_STREQ(device.GetPassword(), "pw");
    EXPECT_EQ(device.GetPort(), 37777);
    EXPECT_EQ(device.GetDevicePort(), 37778);
    EXPECT_EQ(device.GetLoginHandle(), INT64_MAX);
    EXPECT_FALSE(device.IsShowBinding());
    EXPECT_TRUE(device.IsInfoLoaded());
    device.SetName(nullptr);
    device.SetDomain(nullptr);
    device.SetUserName(nullptr);
    device.SetPassword(nullptr);
    for (const char* psz :
         {device.GetName(), device.GetDomain(), device.GetUserName(), device.GetPassword()}) {
        EXPECT_STREQ(psz, "");
    }
}

TEST(DeviceBaseTest, ChannelTypeOutOfRangeReadsNothingAndChangesNothing) {
    std::vector<ozl::DLogLine> vecLines;
    ozl::DPrintLog::instance()->SetSink([&](const ozl::DLogLine& stLine) { vecLines.push_back(stLine); });
    DeviceNVS device(nullptr);
    // Each valid type gets a count of 5, so a write that went past the range and landed in a
    // neighbour would show in the loop at the end.
    for (int32_t t = CHANNEL_TYPE_UNKNOWN; t <= CHANNEL_TYPE_DOOR; ++t) device.SetChannelCount(t, 5);
    // -1 and 7 lie just outside the valid types 0 to 6; the other two are the extremes of the
    // integer range.
    for (int32_t iType : {-1, 7, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(iType);
        device.SetChannelCount(iType, 9);
        EXPECT_EQ(device.GetChannelCount(iType), 0);
        // The list is filled beforehand to tell "left alone" from "cleared": on failure the
        // caller's 42 must still be there.
        std::vector<int32_t> vecIndexes = {42};
        EXPECT_EQ(device.GetChannelIndexes(iType, vecIndexes), -1);
        EXPECT_EQ(vecIndexes, std::vector<int32_t>{42});
        EXPECT_EQ(device.GetChannel(iType, 0), nullptr);
    }
    ozl::DPrintLog::instance()->SetSink({});
    for (int32_t t = CHANNEL_TYPE_UNKNOWN; t <= CHANNEL_TYPE_DOOR; ++t)
        EXPECT_EQ(device.GetChannelCount(t), 5);
    ASSERT_FALSE(vecLines.empty());
    // The first line logged belongs to the first bad type of the loop, -1.
    EXPECT_EQ(vecLines.front().iLevel, 6);
    EXPECT_EQ(vecLines.front().strText, "channel type -1 out of range.");
}

// The device was never refreshed and has no channels. Setters for index 3 must neither crash nor
// create a channel, and the getters answer false.
TEST(DeviceBaseTest, ChannelLookupsWithoutChannelDoNothing) {
    DeviceUnknown device(nullptr);
    device.SetVideoInStateA(3, true);
    device.SetVideoInStateB(3, true);
    device.SetAlarmOutEnabled(3, true);
    EXPECT_FALSE(device.GetVideoInFlagA(3));
    EXPECT_FALSE(device.GetVideoInFlagB(3));
    EXPECT_FALSE(device.GetVideoInStateA(3));
    EXPECT_FALSE(device.GetVideoInStateB(3));
    EXPECT_FALSE(device.IsAlarmOutEnabled(3));
}

class DeviceRefreshTest : public devicetest::SimDeviceTest {};

// The kinds that add nothing of their own load the same channels from the same device.
TEST_F(DeviceRefreshTest, PlainKindsLoadThroughTheSharedLoaders) {
    for (const KindCase& stKind : AllKinds()) {
        // Picks the kinds expected to load exactly alike; the others are left out because the
        // expected journal and counts below would not be theirs.
        if (stKind.iType != 0 && stKind.iType != 4 && stKind.iType != 6 && stKind.iType != 11 &&
            stKind.iType != 13) {
            continue;
        }
        SCOPED_TRACE(stKind.pszName);
        Tarsdk::SimDeviceProfile stProfile =
            Tarsdk::SimProfiles::Nvs("10.0.4." + std::to_string(stKind.iType), 3);
        stProfile.iVideoOutCount = 2;
        // The steps of preparing a device are written out here because the object comes from the
        // kind's factory rather than from a type known when compiling.
        const int32_t idDevice = m_sim.AddDevice(stProfile);
        Owned<IDevice> pDevice(stKind.fnMake(&m_sim));
        pDevice->SetLoginHandle(devicetest::LogIn(m_sim, stProfile));
        pDevice->SetChannelCount(CHANNEL_TYPE_VIDEO_IN, 4);
        // The counts for video outputs, VTH and doors are set only to see them go back to 0: these
        // kinds load no such channels, although the profile itself has two video outputs.
        pDevice->SetChannelCount(CHANNEL_TYPE_VIDEO_OUT, 2);
        pDevice->SetChannelCount(CHANNEL_TYPE_ALARM_IN, 4);
        pDevice->SetChannelCount(CHANNEL_TYPE_VTH, 3);
        pDevice->SetChannelCount(CHANNEL_TYPE_DOOR, 1);
        // Forgets the log-in, so the journal holds just what the refresh asks for.
        m_sim.ClearJournal();

        ASSERT_EQ(pDevice->Refresh(), 0);
        EXPECT_TRUE(pDevice->IsInfoLoaded());
        // Alarm inputs have no query of their own. Their four channels further down come from the
        // count set above, which is also why they have no names.
        EXPECT_EQ(DeviceQueries(m_sim),
                  (Ops{"GetDeviceInfo", "GetVideoInputs", "GetAlarmOutputs", "FinishRefresh"}));
        // The video inputs are asked for with the stored type and the count the log-in reported.
        EXPECT_EQ(ArgsOf(m_sim, "GetVideoInputs"), (Ops{std::to_string(stKind.iType), "4"}));
        EXPECT_STREQ(pDevice->GetInfo1(), "NVS");
        EXPECT_STREQ(pDevice->GetInfo2(), ("SN-" + stProfile.strAddress).c_str());
        // The count of 4 from before the refresh is replaced by the number of records received,
        // here 3.
        EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 3);
        EXPECT_EQ(Indexes(*pDevice, CHANNEL_TYPE_VIDEO_IN), (std::vector<int32_t>{0, 1, 2}));
        EXPECT_EQ(ChannelName(*pDevice, CHANNEL_TYPE_VIDEO_IN, 2), "Camera 3");
        EXPECT_TRUE(pDevice->GetVideoInFlagA(0));
        EXPECT_TRUE(pDevice->GetVideoInFlagB(1));
        EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_ALARM_IN), 4);
        EXPECT_EQ(Indexes(*pDevice, CHANNEL_TYPE_ALARM_IN), (std::vector<int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(ChannelName(*pDevice, CHANNEL_TYPE_ALARM_IN, 0), "");
        EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_ALARM_OUT), 2);
        EXPECT_TRUE(pDevice->IsAlarmOutEnabled(0));
        EXPECT_FALSE(pDevice->IsAlarmOutEnabled(1));
        for (int32_t t : {CHANNEL_TYPE_VIDEO_OUT, CHANNEL_TYPE_VTH, CHANNEL_TYPE_DOOR}) {
            EXPECT_EQ(pDevice->GetChannelCount(t), 0);
            EXPECT_TRUE(Indexes(*pDevice, t).empty());
        }
        m_sim.RemoveDevice(idDevice);
    }
}

TEST_F(DeviceRefreshTest, VideoInputRecordsAreTakenAsTheyCome) {
    Tarsdk::SimDeviceProfile stProfile = Tarsdk::SimProfiles::Nvr("10.0.0.3", 0);
    stProfile.iVideoInCount = 4;
    // Indexes 5 then 2; index 5 repeated (the later record wins); first flag set, second clear on 2.
    stProfile.vecVideoInputs = {{5, "first five", false, true, "", 0},
                                {2, "two", true, false, "", 0},
                                {5, "second five", true, true, "", 0}};
    auto pDevice = Prepare<DeviceNVR>(stProfile);
    ASSERT_EQ(pDevice->Refresh(), 0);
    // The count is that of the records, not of the channels: three records came in, but index 5
    // came twice, so there are two channels.
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 3);
    // Indexes are listed in ascending order, whatever the order of the records (5, 2, 5).
    EXPECT_EQ(Indexes(*pDevice, CHANNEL_TYPE_VIDEO_IN), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(ChannelName(*pDevice, CHANNEL_TYPE_VIDEO_IN, 5), "second five");
    // A record's first flag becomes flag B and its second becomes flag A, so record 2 with true,
    // false reads B set and A clear.
    EXPECT_TRUE(pDevice->GetVideoInFlagB(2));
    EXPECT_FALSE(pDevice->GetVideoInFlagA(2));

    // Indexes are appended after what the list holds.
    std::vector<int32_t> vecIndexes = {99};
    EXPECT_EQ(pDevice->GetChannelIndexes(CHANNEL_TYPE_VIDEO_IN, vecIndexes), 0);
    EXPECT_EQ(vecIndexes, (std::vector<int32_t>{99, 2, 5}));

    // A reload leaves nothing of the first run.
    Change([](Tarsdk::SimDeviceProfile& stDevice) {
        // The new list shares no index with the old one, so any channel left over from the first
        // run would show beside 7.
        stDevice.vecVideoInputs = {{7, "seven", false, false, "", 0}};
    });
    ASSERT_EQ(pDevice->Refresh(), 0);
    EXPECT_EQ(Indexes(*pDevice, CHANNEL_TYPE_VIDEO_IN), (std::vector<int32_t>{7}));
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 1);
    EXPECT_EQ(ArgsOf(m_sim, "GetVideoInputs"), (Ops{"3", "4"}));
}

TEST_F(DeviceRefreshTest, FailingChannelListsLeaveTheirTypeEmptyAndTheRefreshGoesOn) {
    auto pDevice = Prepare<DeviceEVS>(Tarsdk::SimProfiles::Evs("10.0.0.4", 4));
    Fail("GetVideoInputs");
    Fail("GetAlarmOutputs");
    ASSERT_EQ(pDevice->Refresh(), 0);
    EXPECT_TRUE(pDevice->IsInfoLoaded());
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 0);
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_ALARM_OUT), 0);
    EXPECT_TRUE(Indexes(*pDevice, CHANNEL_TYPE_VIDEO_IN).empty());
    // Alarm inputs are made from a stored count without a query, so the two failing lists do not
    // affect them.
    EXPECT_EQ(Indexes(*pDevice, CHANNEL_TYPE_ALARM_IN).size(), 4u);
    EXPECT_EQ(DeviceQueries(m_sim).back(), "FinishRefresh");
}

TEST_F(DeviceRefreshTest, RefreshStopsAtTheFirstFailingStep) {
    auto pDevice = Prepare<DeviceATM>(Tarsdk::SimProfiles::Atm("10.0.0.5", 2));
    // The 1 makes a single call fail; the refresh after this one gets past the same step.
    Fail("GetDeviceInfo", 1);
    EXPECT_EQ(pDevice->Refresh(), -1);
    EXPECT_EQ(DeviceQueries(m_sim), (Ops{"GetDeviceInfo"}));
    EXPECT_STREQ(pDevice->GetInfo1(), "");
    EXPECT_FALSE(pDevice->IsInfoLoaded());

    // The last step fails after the channels were loaded; the loaded flag keeps its value.
    m_sim.ClearJournal();
    Fail("FinishRefresh", 1);
    EXPECT_EQ(pDevice->Refresh(), -1);
    EXPECT_FALSE(pDevice->IsInfoLoaded());
    // The information and the channels from the steps before the failure stay in place; only the
    // loaded flag tells that the refresh did not finish.
    EXPECT_STREQ(pDevice->GetInfo1(), "ATM");
    EXPECT_EQ(Indexes(*pDevice, CHANNEL_TYPE_VIDEO_IN).size(), 2u);
    // The one failure is used up, so the same object can simply be refreshed again and now
    // completes.
    EXPECT_EQ(pDevice->Refresh(), 0);
    EXPECT_TRUE(pDevice->IsInfoLoaded());
}

// A kind whose fourth step fails: the earlier steps' changes stay, the later step does not run.
class FailingLoadDevice final : public DeviceBase<IDevice> {
public:
    explicit FailingLoadDevice(Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_UNKNOWN, pEntity) {}
    // Copies the whole object, the failure switch included.
    IDevice* Clone() const override { return new FailingLoadDevice(*this); }
    // Fails before the shared loader runs, so no channel query reaches the SDK and the channels
    // loaded earlier are not cleared.
    int32_t LoadChannels() override { return m_bFail ? -1 : DeviceBase::LoadChannels(); }
    bool m_bFail = false;
};

TEST_F(DeviceRefreshTest, FailingChannelLoadKeepsTheInformationAndTheLoadedFlag) {
    auto pDevice = Prepare<FailingLoadDevice>(Tarsdk::SimProfiles::Nvs("10.0.0.6", 1));
    // A good refresh comes first so that the loaded flag is true; otherwise the check at the end
    // could not tell a kept flag from one that was never set.
    ASSERT_EQ(pDevice->Refresh(), 0);
    Change([](Tarsdk::SimDeviceProfile& stDevice) { stDevice.stInfo.strInfo3 = "V2.0.0"; });
    pDevice->m_bFail = true;
    m_sim.ClearJournal();
    EXPECT_EQ(pDevice->Refresh(), -1);
    // FinishRefresh is absent: the SDK is not told of an end when the channel load failed.
    EXPECT_EQ(DeviceQueries(m_sim), (Ops{"GetDeviceInfo"}));
    // The new text arrived although the refresh failed, since the information is stored before the
    // channels are loaded.
    EXPECT_STREQ(pDevice->GetInfo3(), "V2.0.0");
    EXPECT_TRUE(pDevice->IsInfoLoaded());
}

TEST_F(DeviceRefreshTest, OnlineReachesExistingChannelsButNotLaterOnes) {
    auto pDevice = Prepare<DeviceNVS>(Tarsdk::SimProfiles::Nvs("10.0.0.7", 2));
    ASSERT_EQ(pDevice->Refresh(), 0);
    pDevice->SetVideoInStateA(1, true);
    EXPECT_TRUE(pDevice->GetVideoInStateA(1));
    // Passes the flag on to the channels that exist at this moment, of each type.
    pDevice->SetOnline(false);
    for (int32_t t : {CHANNEL_TYPE_VIDEO_IN, CHANNEL_TYPE_ALARM_IN, CHANNEL_TYPE_ALARM_OUT}) {
        for (int32_t iIndex : Indexes(*pDevice, t)) {
            // GetChannel hands out a clone that the caller must release, hence Owned.
            Owned<IChannel> pChannel(pDevice->GetChannel(t, iIndex));
            EXPECT_FALSE(pChannel->IsOnline()) << t << "/" << iIndex;
        }
    }
    EXPECT_FALSE(pDevice->GetVideoInStateA(1));
    ASSERT_EQ(pDevice->Refresh(), 0);
    Owned<IChannel> pReloaded(pDevice->GetChannel(CHANNEL_TYPE_VIDEO_IN, 0));
    // The refresh replaced the channels with new ones, and a new channel starts online. The device
    // itself stays offline, so the two disagree until SetOnline is called again.
    EXPECT_TRUE(pReloaded->IsOnline());
    EXPECT_FALSE(pDevice->IsOnline());
}

TEST_F(DeviceRefreshTest, VideoInputStatesFollowTheChannelsOnlineFlag) {
    auto pDevice = Prepare<DeviceEVS>(Tarsdk::SimProfiles::Evs("10.0.0.8", 2));
    ASSERT_EQ(pDevice->Refresh(), 0);
    // State B is set once only. Going offline hides it and going online brings it back, so the
    // channel must keep the stored value in between; state A, never set, stays false.
    pDevice->SetVideoInStateB(0, true);
    pDevice->SetOnline(false);
    EXPECT_FALSE(pDevice->GetVideoInStateB(0));
    pDevice->SetOnline(true);
    EXPECT_TRUE(pDevice->GetVideoInStateB(0));
    EXPECT_FALSE(pDevice->GetVideoInStateA(0));
}

TEST_F(DeviceRefreshTest, CloneIsIndependentOfItsSource) {
    auto pDevice = Prepare<DeviceEVS>(Tarsdk::SimProfiles::Evs("10.0.0.9", 3));
    pDevice->SetName("Hall");
    pDevice->SetPassword("secret");
    pDevice->SetStateA(true);
    ASSERT_EQ(pDevice->Refresh(), 0);
    Owned<IDevice> pClone(pDevice->Clone());
    ASSERT_TRUE(pClone);
    EXPECT_EQ(pClone->GetType(), DEVICE_TYPE_EVS);
    EXPECT_NE(dynamic_cast<IDeviceEVS*>(pClone.get()), nullptr);
    EXPECT_STREQ(pClone->GetName(), "Hall");
    EXPECT_STREQ(pClone->GetPassword(), "secret");
    EXPECT_EQ(pClone->GetLoginHandle(), pDevice->GetLoginHandle());
    EXPECT_TRUE(pClone->IsInfoLoaded());
    // This getter answers true only on an online device, so it shows that the clone took over the
    // online flag along with the state.
    EXPECT_TRUE(pClone->GetStateA());
    EXPECT_STREQ(pClone->GetInfo1(), "EVS");
    for (int32_t t = CHANNEL_TYPE_UNKNOWN; t <= CHANNEL_TYPE_DOOR; ++t) {
        EXPECT_EQ(pClone->GetChannelCount(t), pDevice->GetChannelCount(t));
        EXPECT_EQ(Indexes(*pClone, t), Indexes(*pDevice, t));
    }

    // From here only the clone is written to and the source read, which would reveal a channel or
    // text shared by both.
    pClone->SetVideoInStateA(0, true);
    pClone->SetAlarmOutEnabled(1, true);
    pClone->SetName("Other");
    EXPECT_FALSE(pDevice->GetVideoInStateA(0));
    EXPECT_FALSE(pDevice->IsAlarmOutEnabled(1));
    EXPECT_STREQ(pDevice->GetName(), "Hall");

    // A channel handed out is a clone too.
    Owned<IChannel> pChannel(pDevice->GetChannel(CHANNEL_TYPE_VIDEO_IN, 2));
    pChannel->SetName("renamed");
    EXPECT_EQ(ChannelName(*pDevice, CHANNEL_TYPE_VIDEO_IN, 2), "Camera 3");

    // Releasing the source leaves the clone whole; the clone refreshes on the shared SDK.
    pDevice.reset();
    EXPECT_EQ(ChannelName(*pClone, CHANNEL_TYPE_VIDEO_IN, 2), "Camera 3");
    EXPECT_TRUE(pClone->GetVideoInStateA(0));
    EXPECT_EQ(pClone->Refresh(), 0);
    EXPECT_EQ(Indexes(*pClone, CHANNEL_TYPE_VIDEO_IN).size(), 3u);
}

TEST_F(DeviceRefreshTest, BareAlarmInputCountIsKeptButItsLoopIsCapped) {
    std::vector<ozl::DLogLine> vecLines;
    auto pDevice = Prepare<DeviceNVS>(Tarsdk::SimProfiles::Nvs("10.0.0.10", 1));
    // Stands for a wildly wrong count. Making a channel for each would exhaust memory, so the loop
    // is capped at 1024 while the stored count stays as given.
    pDevice->SetChannelCount(CHANNEL_TYPE_ALARM_IN, INT_MAX);
    ozl::DPrintLog::instance()->SetSink([&](const ozl::DLogLine& stLine) { vecLines.push_back(stLine); });
    ASSERT_EQ(pDevice->Refresh(), 0);
    ozl::DPrintLog::instance()->SetSink({});
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_ALARM_IN), INT_MAX);
    const std::vector<int32_t> vecIndexes = Indexes(*pDevice, CHANNEL_TYPE_ALARM_IN);
    ASSERT_EQ(vecIndexes.size(), static_cast<size_t>(kMaxCountedChannels));
    // Indexes start at 0, so the last of 1024 channels has index 1023.
    EXPECT_EQ(vecIndexes.back(), kMaxCountedChannels - 1);
    ASSERT_EQ(vecLines.size(), 1u);
    EXPECT_EQ(vecLines[0].iLevel, 6);
    EXPECT_EQ(vecLines[0].strText, "alarm-input count 2147483647 reported, only 1024 channels made.");

    // A negative count makes no channels and is not corrected to 0. The 1024 channels of the run
    // before must be gone, which shows that the old ones are cleared even when none are made.
    pDevice->SetChannelCount(CHANNEL_TYPE_ALARM_IN, -3);
    ASSERT_EQ(pDevice->Refresh(), 0);
    EXPECT_TRUE(Indexes(*pDevice, CHANNEL_TYPE_ALARM_IN).empty());
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_ALARM_IN), -3);
}

}  // namespace

/*
 * Checks how a door station reads its building plan and turns room records into VTH channels. A
 * refresh queries the plan first and the rooms second; the plan's extension count and numbering
 * mode then shape the channel names. Channels are looked up by the number parsed from the room
 * text, not by list position. The cases also cover what survives when these queries fail or no SDK
 * is present.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceTestSupport.h"

using namespace KelvoLogic;
using devicetest::ChannelName;
using devicetest::DeviceQueries;
using devicetest::Indexes;
using devicetest::Owned;
using Ops = std::vector<std::string>;

namespace {

class DeviceVTOTest : public devicetest::SimDeviceTest {};

// The plan texts start as "0", not as empty strings, and no channels exist before a refresh.
TEST_F(DeviceVTOTest, NewDoorStationHasTheDefaultPlan) {
    DeviceVTO station(&m_sim);
    EXPECT_EQ(station.GetBuilding(), "0");
    EXPECT_EQ(station.GetUnit(), "0");
    EXPECT_EQ(station.GetRoom(), "0");
    EXPECT_EQ(station.GetExtensionsPerRoom(), 0);
    EXPECT_FALSE(station.IsRoomNumberContinuous());
    for (int32_t t = CHANNEL_TYPE_UNKNOWN; t <= CHANNEL_TYPE_DOOR; ++t)
        EXPECT_TRUE(Indexes(station, t).empty());
}

TEST_F(DeviceVTOTest, RefreshReadsThePlanAndMakesOneVthChannelPerRoom) {
    auto pStation = Prepare<DeviceVTO>(Tarsdk::SimProfiles::Vto("10.0.6.1", 4));
    // A door station loads no video inputs, so this preset must be back at 0 after the refresh.
    pStation->SetChannelCount(CHANNEL_TYPE_VIDEO_IN, 1);
    ASSERT_EQ(pStation->Refresh(), 0);
    EXPECT_EQ(DeviceQueries(m_sim), (Ops{"GetDeviceInfo", "GetVtoInfo", "GetVtoRooms", "FinishRefresh"}));
    EXPECT_EQ(pStation->GetBuilding(), "3");
    EXPECT_EQ(pStation->GetUnit(), "1");
    EXPECT_EQ(pStation->GetRoom(), "1");
    EXPECT_EQ(pStation->GetChannelCount(CHANNEL_TYPE_VTH), 4);
    // Four rooms give indexes 101, 102, 201 and 202, so code walking the channels must not assume
    // 0 to 3.
    EXPECT_EQ(Indexes(*pStation, CHANNEL_TYPE_VTH), (std::vector<int32_t>{101, 102, 201, 202}));
    EXPECT_EQ(ChannelName(*pStation, CHANNEL_TYPE_VTH, 101), "101");
    EXPECT_EQ(pStation->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 0);

    Owned<IDevice> pClone(pStation->Clone());
    auto& stationClone = dynamic_cast<IDeviceVTO&>(*pClone);
    EXPECT_EQ(stationClone.GetBuilding(), "3");
    EXPECT_EQ(Indexes(*pClone, CHANNEL_TYPE_VTH).size(), 4u);
}

// The index is the leading number of the room text: " 12abc" gives 12, "lobby" gives 0, and a
// number too large for 32 bits stops at 2147483647. Names are padded to three digits, so 12
// becomes "012". With one extension per room, 149 stays plain while 150 becomes "150-1"; a count
// of 0 or -1 adds no suffix. The name may show a different room from the index, as 190 with ten
// extensions is named "101-10".
TEST_F(DeviceVTOTest, RoomRecordsAndTheirNames) {
    struct RoomCase {
        std::vector<std::string> vecRooms;
        int32_t iExtensionsPerRoom;
        bool bContinuous;
        int32_t iIndex;
        std::string strName;
        size_t uChannels;
    };
    const std::vector<RoomCase> vecCases = {
        {{"101"}, 0, false, 101, "101", 1},
        {{"lobby"}, 0, false, 0, "000", 1},
        {{" 12abc"}, 0, false, 12, "012", 1},
        {{"150"}, 1, false, 150, "150-1", 1},
        {{"149"}, 1, false, 149, "149", 1},
        {{"399"}, 1, true, 399, "148-1", 1},
        {{"150"}, -1, false, 150, "150", 1},
        {{"190"}, 10, false, 190, "101-10", 1},
        {{"99999999999"}, 0, false, 2147483647, "2147483647", 1},
        {{"101", "101"}, 0, false, 101, "101", 1},
    };
    int32_t iHost = 10;
    for (const RoomCase& stCase : vecCases) {
        SCOPED_TRACE(stCase.vecRooms.front() + " / " + std::to_string(stCase.iExtensionsPerRoom));
        // Zero generated rooms leave the list to the records of the case alone.
        Tarsdk::SimDeviceProfile stProfile = Tarsdk::SimProfiles::Vto("10.0.6." + std::to_string(iHost++), 0);
        stProfile.stVtoInfo.iExtensionsPerRoom = stCase.iExtensionsPerRoom;
        stProfile.stVtoInfo.bRoomNumberContinuous = stCase.bContinuous;
        for (const std::string& strRoom : stCase.vecRooms)
            stProfile.vecVtoRooms.push_back({strRoom, "a", "b"});
        auto pStation = Prepare<DeviceVTO>(stProfile);
        ASSERT_EQ(pStation->Refresh(), 0);
        EXPECT_EQ(pStation->GetExtensionsPerRoom(), stCase.iExtensionsPerRoom);
        // The count includes duplicates: "101" twice gives 2 here but one index on the next line.
        EXPECT_EQ(pStation->GetChannelCount(CHANNEL_TYPE_VTH), static_cast<int32_t>(stCase.vecRooms.size()));
        EXPECT_EQ(Indexes(*pStation, CHANNEL_TYPE_VTH).size(), stCase.uChannels);
        EXPECT_EQ(ChannelName(*pStation, CHANNEL_TYPE_VTH, stCase.iIndex), stCase.strName);
    }
}

TEST_F(DeviceVTOTest, FailingQueriesDoNotFailTheRefresh) {
    auto pStation = Prepare<DeviceVTO>(Tarsdk::SimProfiles::Vto("10.0.6.2", 2));
    ASSERT_EQ(pStation->Refresh(), 0);
    // The new value makes the check meaningful: a building still reading "3" must be the one from
    // the first refresh.
    Change([](Tarsdk::SimDeviceProfile& stDevice) { stDevice.stVtoInfo.strBuilding = "9"; });
    Fail("GetVtoInfo");
    Fail("GetVtoRooms");
    ASSERT_EQ(pStation->Refresh(), 0);
    EXPECT_EQ(pStation->GetBuilding(), "3");
    // Unlike the plan, the rooms are not kept: a failed room query drops the channels loaded
    // earlier.
    for (int32_t t = CHANNEL_TYPE_UNKNOWN; t <= CHANNEL_TYPE_DOOR; ++t) {
        EXPECT_EQ(pStation->GetChannelCount(t), 0) << t;
        EXPECT_TRUE(Indexes(*pStation, t).empty()) << t;
    }
}

// Called directly, both steps return -1, whereas failing queries inside a refresh leave its result
// at 0.
TEST_F(DeviceVTOTest, WithoutSdkBothOwnStepsFail) {
    DeviceVTO station(nullptr);
    EXPECT_EQ(station.QueryKindInfoEx(), -1);
    EXPECT_EQ(station.LoadChannels(), -1);
}

}  // namespace

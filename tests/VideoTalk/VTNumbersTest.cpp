// Terminal numbers built and read, door-station positions converted to rooms and back, and the numbers
// of door stations logged in through device management.
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "VTNumbers.h"
#include "VideoTalkDBManager.h"

namespace {

using KelvoLogic::VTNumbers;

TEST(VTNumbersTest, NumbersHaveTheirFixedLayout) {
    EXPECT_EQ(VTNumbers::DoorStationNumber(3, 1, 1), "330103011031000152");
    EXPECT_EQ(VTNumbers::RoomNumber(3, 1, 399), "330103011031039951");
    EXPECT_EQ(VTNumbers::DoorStationNumber(0, 0, 0).size(), VTNumbers::kNumberLength);
    // Values outside their fields make longer numbers, never cut ones.
    EXPECT_EQ(VTNumbers::DoorStationNumber(100, 1, 1), "3301030111001000152");
    EXPECT_EQ(VTNumbers::RoomNumber(1, 10, 10000), "33010301101101000051");
}

TEST(VTNumbersTest, PositionsConvertToRoomsAndExtensions) {
    struct Case {
        int32_t iIndex, iExtensions;
        bool bContinuous;
        int32_t iRoom, iExtension;
    };
    const Case cases[] = {
        {205, 0, false, 205, 0},   {205, 0, true, 203, 0},  // two floors of 99 rooms, then room 5
        {399, 2, false, 301, 1},   {398, 2, false, 301, 2},  {397, 2, false, 302, 1}, {334, 2, false, 333, 2},
        {101, 2, true, 34, 0},     {399, -1, false, 399, 0},  // below 0 extensions counts as none
        {150, 99, false, 101, 50},  // no room places on a floor: every place is an extension
        {5, 99, true, 1, 95},
    };
    for (const Case& c : cases) {
        int32_t iRoom = -7, iExtension = -7;
        EXPECT_EQ(VTNumbers::RoomToExtension(c.iIndex, c.iExtensions, c.bContinuous, iRoom, iExtension), 0);
        EXPECT_EQ(iRoom, c.iRoom) << c.iIndex << " n=" << c.iExtensions << " continuous=" << c.bContinuous;
        EXPECT_EQ(iExtension, c.iExtension) << c.iIndex << " n=" << c.iExtensions;
    }
}

TEST(VTNumbersTest, RoomsConvertBackToPositions) {
    struct Case {
        int32_t iRoom, iExtensions;
        bool bContinuous;
        int32_t iIndex;
    };
    const Case cases[] = {
        {34, 2, true, 101},
        {33, 2, true, 33},
        {101, 2, false, 101},
        {203, 0, true, 205},
        {5, 99, true, 5},  // no room places on a floor: unchanged, never a division by
                           // zero
        {5, -1, true, 5},  // below 0 extensions counts as none
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTNumbers::ExtensionToRoom(c.iRoom, c.iExtensions, c.bContinuous), c.iIndex)
            << c.iRoom << " n=" << c.iExtensions;
}

}  // namespace

// Door stations logged in through device management, and room numbers found through the directory.

namespace {

using KelvoLogic::VTNumberInfo;

class VTNumbersDeviceTest : public ::testing::Test {
protected:
    VTNumbersDeviceTest() : m_directory(m_lib.m_dir.File("VideoTalk.db")) {}

    // A door station of building 3, unit 1, own room 7 with the given room numbering.
    int64_t AddDoorStation(const std::string& strAddress, int32_t iExtensions, bool bContinuous) {
        Tarsdk::SimDeviceProfile stProfile = Tarsdk::SimProfiles::Vto(strAddress);
        stProfile.stVtoInfo = {"3", "1", "7", iExtensions, bContinuous};
        return m_lib.AddOnline(stProfile);
    }

    kelvotest::LibraryFixture m_lib;
    KelvoLogic::VideoTalkDBManager m_directory;
};

TEST_F(VTNumbersDeviceTest, DoorStationNumbersComeFromTheDeviceSettings) {
    const int64_t idStation = AddDoorStation("10.7.0.1", 2, false);
    const int64_t idCamera = m_lib.AddOnline(Tarsdk::SimProfiles::Ipc("10.7.0.2"));
    ASSERT_NE(idStation, -1);
    ASSERT_NE(idCamera, -1);
    EXPECT_EQ(VTNumbers::GetDeviceNumber(m_lib.m_pDeviceManager, idStation), "330103011031000752");
    EXPECT_EQ(VTNumbers::GetDeviceNumber(m_lib.m_pDeviceManager, idCamera), "");
    EXPECT_EQ(VTNumbers::GetDeviceNumber(m_lib.m_pDeviceManager, idStation + 1000), "");
    EXPECT_EQ(VTNumbers::GetDeviceNumber(nullptr, idStation), "");

    VTNumberInfo info;
    ASSERT_EQ(VTNumbers::GetRoomNumberInfo(m_lib.m_pDeviceManager, idStation, 398, &info), 0);
    EXPECT_EQ(info.Kind, KelvoLogic::VT_TERMINAL_ROOM);
    EXPECT_EQ(info.Building, 3);
    EXPECT_EQ(info.Unit, 1);
    EXPECT_EQ(info.Room, 301);
    EXPECT_EQ(info.Extension, 2);
    VTNumberInfo untouched;
    untouched.Room = 55;
    EXPECT_EQ(VTNumbers::GetRoomNumberInfo(m_lib.m_pDeviceManager, idCamera, 398, &untouched), -1);
    EXPECT_EQ(untouched.Room, 55);
    EXPECT_EQ(VTNumbers::GetRoomNumberInfo(m_lib.m_pDeviceManager, idStation, 398, nullptr), -1);
}

TEST_F(VTNumbersDeviceTest, ParseNumberReadsEveryKindAndFindsRoomsThroughTheDirectory) {
    const int64_t idStation = AddDoorStation("10.7.0.3", 2, true);
    ASSERT_NE(idStation, -1);
    KelvoLogic::IDeviceManager* pDevices = m_lib.m_pDeviceManager;
    KelvoLogic::VTRoomRecord stRoom;
    stRoom.Number = VTNumbers::RoomNumber(3, 1, 101);
    stRoom.DeviceID = idStation;
    stRoom.Type = KelvoLogic::VT_TERMINAL_ROOM;
    ASSERT_EQ(m_directory.ReplaceRooms({stRoom}), 0);

    struct Case {
        const char* pszNumber;
        int iResult;
        int32_t iKind, iBuilding, iUnit, iRoom, iExtension;
    };
    const Case cases[] = {
        {VTNumbers::kServerNumber, 0, KelvoLogic::VT_TERMINAL_SERVER, 0, 0, 0, -1},
        {VTNumbers::kClientNumber, 0, KelvoLogic::VT_TERMINAL_CLIENT, 0, 0, 0, -1},
        {"330103011031000752", 0, KelvoLogic::VT_TERMINAL_DOOR_STATION, 3, 1, 7, -1},
        // Position 101 of a continuous door station with two extensions: floor 1, room 33 + 1.
        {"330103011031010151", 0, KelvoLogic::VT_TERMINAL_ROOM, 3, 1, 34, 0},
        // A room the directory does not know: kind and parts written, then refused.
        {"330103011031010251", -1, KelvoLogic::VT_TERMINAL_ROOM, 3, 1, 102, -1},
        // Another type keeps the caller's kind and extension.
        {"330103011031000799", 0, -1, 3, 1, 7, -1},
        {"3301030110310007x2", 0, -1, 3, 1, 7, -1},
    };
    for (const Case& c : cases) {
        VTNumberInfo info;
        info.Kind = -1;
        info.Extension = -1;
        EXPECT_EQ(VTNumbers::ParseNumber(pDevices, &m_directory, c.pszNumber, &info), c.iResult)
            << c.pszNumber;
        EXPECT_EQ(info.Kind, c.iKind) << c.pszNumber;
        EXPECT_EQ(info.Building, c.iBuilding) << c.pszNumber;
        EXPECT_EQ(info.Unit, c.iUnit) << c.pszNumber;
        EXPECT_EQ(info.Room, c.iRoom) << c.pszNumber;
        EXPECT_EQ(info.Extension, c.iExtension) << c.pszNumber;
    }
    for (const char* pszBad : {"33010301000000005", "3301030100000000531", ""}) {
        VTNumberInfo info;
        info.Room = 77;
        EXPECT_EQ(VTNumbers::ParseNumber(pDevices, &m_directory, pszBad, &info), -1) << pszBad;
        EXPECT_EQ(info.Room, 77);
    }
    VTNumberInfo info;
    EXPECT_EQ(VTNumbers::ParseNumber(nullptr, &m_directory, VTNumbers::kServerNumber, &info), -1);
    EXPECT_EQ(VTNumbers::ParseNumber(pDevices, &m_directory, nullptr, &info), -1);
    EXPECT_EQ(VTNumbers::ParseNumber(pDevices, &m_directory, VTNumbers::kServerNumber, nullptr), -1);
}

}  // namespace

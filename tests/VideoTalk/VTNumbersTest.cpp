// Terminal numbers built and read, and door-station positions converted to rooms and back.
#include <gtest/gtest.h>

#include "VTNumbers.h"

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
        {34, 2, true, 101},  {33, 2, true, 33}, {101, 2, false, 101},
        {203, 0, true, 205}, {5, 99, true, 5},  // no room places on a floor: unchanged, never a division by
                                                // zero
        {5, -1, true, 5},                       // below 0 extensions counts as none
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTNumbers::ExtensionToRoom(c.iRoom, c.iExtensions, c.bContinuous), c.iIndex)
            << c.iRoom << " n=" << c.iExtensions;
}

}  // namespace

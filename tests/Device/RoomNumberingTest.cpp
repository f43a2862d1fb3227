/*
 * Checks with value tables how a position number is split into floor, room and extension, how a
 * room name is built from it, and how decimal text is read. The last two digits are the place on
 * the floor, the rest is the floor. With n extensions per room a floor has 99 / (n + 1) rooms;
 * higher places are extensions, counted down from 99. Out-of-range input must give a clamped or
 * otherwise defined value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "RoomNumbering.h"

using namespace KelvoLogic::RoomNumbering;

namespace {

struct NameCase {
    int32_t iIndex;
    int32_t iExtensionsPerRoom;
    bool bContinuous;
    const char* pszName;
};

// Worked through for 298 with 2 extensions: floor 2, place 98, and 99 / 3 = 33 rooms, so 98 is an
// extension. It lies 1 below 99, which gives room 1 / 2 + 1 = 1 and extension 1 % 2 + 1 = 2, hence
// 201-2. Continuous numbering adds the rooms of the floors below: 305 with 1 extension is 3 * 49 +
// 5 = 152.
TEST(RoomNumberingTest, MakeRoomName) {
    const std::vector<NameCase> vecCases = {
        // The worked values of the numbering plan.
        {5, 0, false, "005"},
        {101, 0, false, "101"},
        {1203, 0, false, "1203"},
        {149, 1, false, "149"},
        {150, 1, false, "150-1"},
        {199, 1, false, "101-1"},
        {233, 2, false, "233"},
        {234, 2, false, "233-2"},
        {297, 2, false, "202-1"},
        {298, 2, false, "201-2"},
        {305, 1, true, "152"},
        {399, 1, true, "148-1"},
        {0, 0, false, "000"},
        // Extensions per room below 0 are taken as 0 (no division by zero).
        {150, -1, false, "150"},
        {5, -7, false, "005"},
        {399, -1, true, "396"},
        {199, INT_MIN, false, "199"},
        // Two-digit extensions keep both digits.
        {190, 10, false, "101-10"},
        {199, 10, false, "101-1"},
        {150, 98, false, "101-50"},
        // 99 and more extensions per room leave no room place above 0; no overflow for the largest value.
        {100, 99, false, "100"},
        {150, INT_MAX, false, "101-50"},
        // The extremes of the index do not overflow.
        {INT_MAX, 1, true, "1052267011"},
        {INT_MIN, 0, true, "-2126008812"},
        {INT_MIN, 0, false, "-21474836-48"},
    };
    for (const NameCase& stCase : vecCases) {
        SCOPED_TRACE(std::to_string(stCase.iIndex) + " / " + std::to_string(stCase.iExtensionsPerRoom) +
                     (stCase.bContinuous ? " continuous" : ""));
        EXPECT_EQ(MakeRoomName(stCase.iIndex, stCase.iExtensionsPerRoom, stCase.bContinuous), stCase.pszName);
    }
}

TEST(RoomNumberingTest, RoomsPerFloorClampsTheExtensions) {
    const std::vector<std::pair<int32_t, int32_t>> vecCases = {
        {INT_MIN, 99}, {-1, 99}, {0, 99}, {1, 49}, {2, 33}, {98, 1}, {99, 0}, {INT_MAX, 0}};
    // The division drops the remainder: 1 extension gives 99 / 2 = 49 rooms, and from 99
    // extensions on the result is 0.
    for (const auto& stCase : vecCases) EXPECT_EQ(RoomsPerFloor(stCase.first), stCase.second) << stCase.first;
    EXPECT_EQ(ClampExtensionsPerRoom(-3), 0);
    EXPECT_EQ(ClampExtensionsPerRoom(4), 4);
}

// The split the intercom's position conversions build on.
TEST(RoomNumberingTest, SplitPositionGivesFloorRoomAndExtension) {
    struct SplitCase {
        int32_t iIndex, iExtensions;
        bool bContinuous;
        int32_t iFloor, iRoom, iExtension;
    };
    // With continuous numbering the room already includes the floors below, as in 2 * 99 + 5 =
    // 203, while the floor is still reported as 2.
    const std::vector<SplitCase> vecCases = {
        {205, 0, false, 2, 5, 0}, {205, 0, true, 2, 203, 0}, {399, 2, false, 3, 1, 1},
        {398, 2, false, 3, 1, 2}, {397, 2, false, 3, 2, 1},  {334, 2, false, 3, 33, 2},
    };
    for (const SplitCase& stCase : vecCases) {
        SCOPED_TRACE(stCase.iIndex);
        const RoomPosition stPosition = SplitPosition(stCase.iIndex, stCase.iExtensions, stCase.bContinuous);
        EXPECT_EQ(stPosition.iFloor, stCase.iFloor);
        EXPECT_EQ(stPosition.iRoom, stCase.iRoom);
        EXPECT_EQ(stPosition.iExtension, stCase.iExtension);
    }
}

TEST(RoomNumberingTest, ParseDecimalReadsLikeAtoiWithoutOverflow) {
    // Text without a digit directly after the optional sign gives 0, trailing characters end the
    // number, and values outside 32 bits stop at the nearest limit.
    const std::vector<std::pair<const char*, int32_t>> vecCases = {
        {"101", 101},
        {"  -12x", -12},
        {"\t\n+7", 7},
        {"0042", 42},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
        {nullptr, 0},
    };
    for (const auto& stCase : vecCases) {
        EXPECT_EQ(ParseDecimal(stCase.first), stCase.second) << (stCase.first ? stCase.first : "(null)");
    }
}

}  // namespace

// Indoor-monitor positions behind a door station: floor × 100 plus a two-digit place, the places above a
// floor's rooms being extensions counted down from 99. Door stations name rooms with it, the intercom
// converts positions with it. Pure functions; any thread, no lock.
#pragma once

#include <cstdint>
#include <string>

namespace KelvoLogic {
namespace RoomNumbering {

// Extensions per room as the arithmetic takes it: a value below 0 (which would divide by zero) is 0.
int32_t ClampExtensionsPerRoom(int32_t iExtensionsPerRoom);
// Room places on one floor, 99 / (extensions + 1); 0 for 99 extensions per room or more.
int32_t RoomsPerFloor(int32_t iExtensionsPerRoom);

struct RoomPosition {
    int32_t iFloor = 0;      // index / 100
    int32_t iRoom = 0;       // the room on its floor, or numbered on across floors when continuous
    int32_t iExtension = 0;  // 0 for the room's main monitor, 1 and up for its extensions
};
RoomPosition SplitPosition(int32_t iIndex, int32_t iExtensionsPerRoom, bool bContinuous);

// "<room>" when continuous, else "<floor><room as two digits>"; "-<extension>" appended for an extension.
std::string MakeRoomName(int32_t iIndex, int32_t iExtensionsPerRoom, bool bContinuous);

// Decimal text read the way atoi reads it (leading blanks, one sign, digits; anything else ends it, no
// digits give 0), saturating at the int32 limits instead of overflowing; null gives 0.
int32_t ParseDecimal(const char* pszText);

}  // namespace RoomNumbering
}  // namespace KelvoLogic

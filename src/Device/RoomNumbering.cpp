/*
 * Splits a door-station position into floor, room and extension and turns the result into a
 * display name; ParseDecimal reads such a position from text. MakeRoomName gets its parts from
 * SplitPosition, which takes its floor size from RoomsPerFloor, and both clamp the extension count
 * first, so a negative count acts as 0 along the whole path.
 */
#include "RoomNumbering.h"

#include <cinttypes>
#include <limits>

#include "ozl/DStr.h"

namespace KelvoLogic {
namespace RoomNumbering {

namespace {
constexpr int64_t kLastPlace = 99;
constexpr int64_t kPlacesPerFloor = 100;
}  // namespace

int32_t ClampExtensionsPerRoom(int32_t iExtensionsPerRoom) {
    return iExtensionsPerRoom < 0 ? 0 : iExtensionsPerRoom;
}

int32_t RoomsPerFloor(int32_t iExtensionsPerRoom) {
    // In 64 bits: extensions + 1 overflows int32 for the largest value a device could report.
    const int64_t llExtensions = ClampExtensionsPerRoom(iExtensionsPerRoom);
    // No extensions give 99 / 1 = 99 rooms, two give 99 / 3 = 33, and 99 give 99 / 100 = 0.
    return static_cast<int32_t>(kLastPlace / (llExtensions + 1));
}

RoomPosition SplitPosition(int32_t iIndex, int32_t iExtensionsPerRoom, bool bContinuous) {
    // All in 64 bits; every result stays within int32 (|floor| < 2^31 / 100 and at most 99 rooms a floor).
    const int64_t llExtensions = ClampExtensionsPerRoom(iExtensionsPerRoom);
    const int64_t llPerFloor = RoomsPerFloor(iExtensionsPerRoom);
    const int64_t llFloor = iIndex / kPlacesPerFloor;
    const int64_t llPlace = iIndex % kPlacesPerFloor;
    // Continuous numbering carries on from floor to floor: with 33 rooms a floor, place 5 of floor
    // 2 is room 5 + 66 = 71.
    const int64_t llShift = bContinuous ? llFloor * llPerFloor : 0;
    RoomPosition stPosition;
    stPosition.iFloor = static_cast<int32_t>(llFloor);
    if (llPlace <= llPerFloor) {
        stPosition.iRoom = static_cast<int32_t>(llPlace + llShift);
        return stPosition;
    }
    // Here llExtensions > 0: with none, every place is a room.
    const int64_t llDown = kLastPlace - llPlace;
    // With two extensions per room, index 197 has llDown = 2: room 2 / 2 + 1 = 2, extension 2 % 2
    // + 1 = 1, named 102-1. Places 99 and 98 are extensions 1 and 2 of room 1.
    stPosition.iRoom = static_cast<int32_t>(llDown / llExtensions + llShift + 1);
    stPosition.iExtension = static_cast<int32_t>(llDown % llExtensions + 1);
    return stPosition;
}

std::string MakeRoomName(int32_t iIndex, int32_t iExtensionsPerRoom, bool bContinuous) {
    const RoomPosition stPosition = SplitPosition(iIndex, iExtensionsPerRoom, bContinuous);
    char szName[16] = {};
    if (bContinuous) {
        ozl::DStr::sprintf_x(szName, sizeof(szName), "%d", stPosition.iRoom);
    } else {
        ozl::DStr::sprintf_x(szName, sizeof(szName), "%d%02d", stPosition.iFloor, stPosition.iRoom);
    }
    std::string strName = szName;
    if (stPosition.iExtension != 0) {
        // Room for any int32, so extensions of two digits keep both.
        char szExtension[16] = {};
        ozl::DStr::sprintf_x(szExtension, sizeof(szExtension), "-%d", stPosition.iExtension);
        strName += szExtension;
    }
    return strName;
}

int32_t ParseDecimal(const char* pszText) {
    if (pszText == nullptr) return 0;
    const char* p = pszText;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-') bNegative = *p++ == '-';
    // The limit is a magnitude, 2147483648 for a negative number and 2147483647 otherwise; the
    // first fits only because this is done in 64 bits.
    const int64_t llLimit = bNegative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                      : std::numeric_limits<int32_t>::max();
    int64_t llValue = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        llValue = llValue * 10 + (*p - '0');
        // Stopping at the limit keeps llValue far inside int64 however many digits follow.
        if (llValue >= llLimit) {
            llValue = llLimit;
            break;
        }
    }
    return static_cast<int32_t>(bNegative ? -llValue : llValue);
}

}  // namespace RoomNumbering
}  // namespace KelvoLogic

/*
 * Composes terminal numbers from building, unit and room and cuts them apart again at fixed
 * offsets. Where a room has to be split into room and extension, the numbering settings come from
 * the door station: DoorStation fetches it, the caller copies what it needs and releases it.
 * ParseNumber first has to find that station through the directory, then ends in the same
 * RoomToExtension as GetRoomNumberInfo.
 */
#include "VTNumbers.h"

#include <cstring>

#include "IDeviceManager.h"
#include "IDeviceVTO.h"
#include "RoomNumbering.h"
#include "VideoTalkDBManager.h"
#include "ozl/DStr.h"

namespace KelvoLogic {

namespace {

std::string Format(const char* pszFormat, int32_t iBuilding, int32_t iUnit, int32_t iRoom) {
    // Room for any three int32: an out-of-range value gives a longer number, never a cut one.
    char szNumber[64] = {};
    // The format must take exactly three ints. The longest result is 9 fixed digits, three values
    // of up to 11 characters and 2 digits of type, 44 in all.
    ozl::DStr::sprintf_x(szNumber, sizeof(szNumber), pszFormat, iBuilding, iUnit, iRoom);
    return szNumber;
}

// Digits [first, first + count) of the number, read as atoi reads them.
int32_t Field(const char* pszNumber, size_t uFirst, size_t uCount) {
    // Zeroed, so up to 7 copied digits stay terminated. The number's length is not checked here;
    // ParseNumber does that first, and its last field ends exactly at 18.
    char szField[8] = {};
    std::memcpy(szField, pszNumber + uFirst, uCount);
    return RoomNumbering::ParseDecimal(szField);
}

}  // namespace

IDeviceVTO* VTNumbers::DoorStation(IDeviceManager* pDevices, int64_t i64DeviceID) {
    if (pDevices == nullptr) return nullptr;
    IDevice* pDevice = pDevices->GetDevice(i64DeviceID);
    if (pDevice == nullptr) return nullptr;
    if (pDevice->GetType() != DEVICE_TYPE_VTO) {
        // A device of another kind is not passed on, so its reference has to be given back here.
        pDevice->Release();
        return nullptr;
    }
    // The cast relies on the type check above. The reference now belongs to the caller.
    return static_cast<IDeviceVTO*>(pDevice);
}

// Building 1, unit 2, room 304 give "330103011" "01" "2" "0304" "52", that is
// "330103011012030452".
std::string VTNumbers::DoorStationNumber(int32_t iBuilding, int32_t iUnit, int32_t iRoom) {
    return Format("330103011%02d%d%04d52", iBuilding, iUnit, iRoom);
}

std::string VTNumbers::RoomNumber(int32_t iBuilding, int32_t iUnit, int32_t iIndex) {
    return Format("330103011%02d%d%04d51", iBuilding, iUnit, iIndex);
}

int VTNumbers::RoomToExtension(int32_t iIndex, int32_t iExtensionsPerRoom, bool bContinuous, int32_t& iRoom,
                               int32_t& iExtension) {
    const RoomNumbering::RoomPosition stPosition =
        RoomNumbering::SplitPosition(iIndex, iExtensionsPerRoom, bContinuous);
    iExtension = stPosition.iExtension;
    // With continuous numbering the split already yields the full room number. Otherwise it yields
    // floor and room apart, and floor 12 with room 3 becomes 1203.
    if (bContinuous) {
        iRoom = stPosition.iRoom;
    } else {
        // "<floor><room as two digits>" as a number, in 64 bits so no floor overflows it.
        const int64_t llRoom = static_cast<int64_t>(stPosition.iFloor) * 100 + stPosition.iRoom;
        iRoom = static_cast<int32_t>(llRoom);
    }
    return 0;
}

int32_t VTNumbers::ExtensionToRoom(int32_t iRoom, int32_t iExtensionsPerRoom, bool bContinuous) {
    if (!bContinuous) return iRoom;
    const int64_t llPerFloor = RoomNumbering::RoomsPerFloor(iExtensionsPerRoom);
    // Guards the division below.
    if (llPerFloor == 0) return iRoom;
    // Subtracting 1 keeps the last room of a floor on its floor. With 4 rooms per floor, room 4
    // gives floor 0 and 4, room 5 gives floor 1 and 101, room 6 gives 102.
    const int64_t llFloor = (static_cast<int64_t>(iRoom) - 1) / llPerFloor;
    return static_cast<int32_t>(llFloor * 100 + (iRoom - llFloor * llPerFloor));
}

std::string VTNumbers::GetDeviceNumber(IDeviceManager* pDevices, int64_t i64DeviceID) {
    IDeviceVTO* pStation = DoorStation(pDevices, i64DeviceID);
    if (pStation == nullptr) return std::string();
    // The station keeps these as text; parsing and padding them again makes "1" and "01" give the
    // same number.
    std::string strNumber = DoorStationNumber(RoomNumbering::ParseDecimal(pStation->GetBuilding().c_str()),
                                              RoomNumbering::ParseDecimal(pStation->GetUnit().c_str()),
                                              RoomNumbering::ParseDecimal(pStation->GetRoom().c_str()));
    pStation->Release();
    return strNumber;
}

int VTNumbers::GetRoomNumberInfo(IDeviceManager* pDevices, int64_t i64DeviceID, int32_t iIndex,
                                 VTNumberInfo* pInfo) {
    if (pInfo == nullptr) return -1;
    // Both failures come before the first write, so on -1 the caller's record is unchanged.
    IDeviceVTO* pStation = DoorStation(pDevices, i64DeviceID);
    if (pStation == nullptr) return -1;
    pInfo->Kind = VT_TERMINAL_ROOM;
    pInfo->Building = RoomNumbering::ParseDecimal(pStation->GetBuilding().c_str());
    pInfo->Unit = RoomNumbering::ParseDecimal(pStation->GetUnit().c_str());
    const int32_t iExtensions = pStation->GetExtensionsPerRoom();
    const bool bContinuous = pStation->IsRoomNumberContinuous();
    pStation->Release();
    return RoomToExtension(iIndex, iExtensions, bContinuous, pInfo->Room, pInfo->Extension);
}

int VTNumbers::ParseNumber(IDeviceManager* pDevices, VideoTalkDBManager* pDirectory, const char* pszNumber,
                           VTNumberInfo* pInfo) {
    if (pDevices == nullptr || pszNumber == nullptr || pInfo == nullptr) return -1;
    // Every offset below depends on this length.
    if (std::strlen(pszNumber) != kNumberLength) return -1;
    pInfo->Building = Field(pszNumber, 9, 2);
    pInfo->Unit = Field(pszNumber, 11, 1);
    pInfo->Room = Field(pszNumber, 12, 4);
    // Only a room number needs the directory. The other codes return at once with Extension
    // untouched, and an unlisted code also leaves Kind as the caller set it.
    switch (Field(pszNumber, 16, 2)) {
        case 52:
            pInfo->Kind = VT_TERMINAL_DOOR_STATION;
            return 0;
        case 53:
            pInfo->Kind = VT_TERMINAL_SERVER;
            return 0;
        case 54:
            pInfo->Kind = VT_TERMINAL_CLIENT;
            return 0;
        case 51:
            break;
        default:
            return 0;
    }
    pInfo->Kind = VT_TERMINAL_ROOM;
    if (pDirectory == nullptr) return -1;
    IDeviceVTO* pStation =
        DoorStation(pDevices, pDirectory->GetDeviceIdByNumber(VT_TERMINAL_ROOM, pszNumber));
    // Building, unit, kind and the raw position in Room are already filled in when this returns
    // -1.
    if (pStation == nullptr) return -1;
    const int32_t iExtensions = pStation->GetExtensionsPerRoom();
    const bool bContinuous = pStation->IsRoomNumberContinuous();
    pStation->Release();
    // Room is both input and output. The position is passed by value, so writing the result cannot
    // disturb the calculation.
    return RoomToExtension(pInfo->Room, iExtensions, bContinuous, pInfo->Room, pInfo->Extension);
}

}  // namespace KelvoLogic

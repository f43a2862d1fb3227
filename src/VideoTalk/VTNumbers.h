// Building and reading the 18-digit intercom terminal numbers ("33010301", one digit of role, building,
// unit, four digits of room, two of type), and converting a door station's indoor-monitor positions to
// rooms and extensions (the arithmetic is the device model's RoomNumbering). Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "VideoTalkNumbers.h"

namespace KelvoLogic {

class IDeviceManager;
class IDeviceVTO;
class VideoTalkDBManager;

class VTNumbers {
public:
    static constexpr const char* kServerNumber = "330103010000000053";
    static constexpr const char* kClientNumber = "330103018000000054";
    static constexpr size_t kNumberLength = 18;

    // "330103011" + building (2) + unit (1) + room (4) + "52"; values outside 0-99, 0-9, 0-9999 give a
    // number that is not 18 digits long, which ParseNumber refuses.
    static std::string DoorStationNumber(int32_t iBuilding, int32_t iUnit, int32_t iRoom);
    // The same with an indoor monitor's position in place of the room and "51".
    static std::string RoomNumber(int32_t iBuilding, int32_t iUnit, int32_t iIndex);

    // A position (floor × 100 + place) to (room, extension); the room is "<floor><room as two digits>"
    // read as a number unless the door station numbers its rooms continuously. Always 0.
    static int RoomToExtension(int32_t iIndex, int32_t iExtensionsPerRoom, bool bContinuous, int32_t& iRoom,
                               int32_t& iExtension);
    // A continuous room number back to floor × 100 + place; unchanged when not continuous or when a floor
    // holds no room (99 extensions per room or more).
    static int32_t ExtensionToRoom(int32_t iRoom, int32_t iExtensionsPerRoom, bool bContinuous);

    // A clone of the door station behind the id (the caller releases it), or null: no device manager, no
    // such device, or a device of another kind (released here).
    static IDeviceVTO* DoorStation(IDeviceManager* pDevices, int64_t i64DeviceID);
    // The door-station number of a device, or "" (no device manager, no such device, not a door station).
    static std::string GetDeviceNumber(IDeviceManager* pDevices, int64_t i64DeviceID);
    // Kind, building, unit, room and extension of one indoor-monitor position of a door station; 0 or -1.
    static int GetRoomNumberInfo(IDeviceManager* pDevices, int64_t i64DeviceID, int32_t iIndex,
                                 VTNumberInfo* pInfo);
    // Takes a number apart; 0, or -1 (no device manager, no number or record, not 18 characters; a room
    // number whose door station the directory does not know or that is not a door station).
    static int ParseNumber(IDeviceManager* pDevices, VideoTalkDBManager* pDirectory, const char* pszNumber,
                           VTNumberInfo* pInfo);
};

}  // namespace KelvoLogic

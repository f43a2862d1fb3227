// The door-event records of the access-control module: an event to store, a snapshot file of an event, and
// a stored event as the search reads it back (the same record serves as the search's filter). Plain
// copyable values: the caller owns them and may use them on any thread.
#pragma once

#include <cstdint>
#include <string>

namespace KelvoLogic {

// The event type of a device-level event: its ChnlUniqueID is the device's id, not a door channel's.
constexpr int32_t ACS_EVENT_TYPE_DEVICE = 10000;

struct ACSEventItem {
    int64_t ChnlUniqueID = 0;
    int64_t DeviceID = 0;
    int32_t ChannelNo = 0;
    uint32_t JobNumber = 0;
    std::string CardNumber;
    std::string CamerID;
    int32_t bHaveRecord = 0;
    int32_t EventType = 0;
    std::string EventTime;
    std::string LocalEventTime;
    std::string UserName;
    int32_t OpenDoorType = 0;
    int32_t InOrOutState = 0;
    int32_t CardType = 0;
};

struct ACSSnapInfo {
    int32_t iReserved = 0;  // not stored
    int32_t iWinIndex = 0;
    int32_t iNo = 0;
    int64_t UniqueID = 0;  // the door's channel id
    std::string EventTime;
    std::string strPath;
};

// As a filter: empty texts, 0 numbers, Category outside 1..3 and CardType -1 mean "any"; the time range
// applies when both EventTime and EndTime are set; SkipCount nonzero runs no count.
struct ACSEventInfo {
    int32_t SkipCount = 0;
    int64_t DeviceID = 0;
    int32_t ChannelNo = 0;
    bool bHaveRecord = false;
    std::string CamerID;
    std::string EventTime;
    std::string LocalEventTime;
    std::string EndTime;
    uint32_t JobNumber = 0;
    std::string UserName;
    std::string CardNumber;
    std::string DeviceName;
    std::string DoorName;
    int32_t OpenDoorType = 0;
    int32_t InOrOutState = 0;
    int32_t Category = -1;
    int32_t EventType = 0;
    int32_t CardType = -1;
};

}  // namespace KelvoLogic

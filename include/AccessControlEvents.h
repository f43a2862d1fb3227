// Event classes of the access-control module (codes 1149-1168) and the records they carry: requests
// 1149-1165 come back to the host at stage 1 with their result; the query rows 1166-1168 arrive at stage 2.
// An event that holds a list through a pointer owns it: copies get their own, the destructor frees it.
// Built by the event factory and owned by the bus message; one thread owns an event at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KelvoExport.h"
#include "KelvoLogicEvent.h"

namespace KelvoLogic {

// One entry of an open-door route group: the device's own 28-byte entry, passed on bit for bit.
struct KELVO_EXPORT ACRouteInfo {
    int32_t Door = 0;
    int32_t Direction = 0;
    int32_t Order = 0;
    int32_t Reserved[4] = {};
};

using ACRouteGroups = std::vector<std::vector<ACRouteInfo>>;

struct KELVO_EXPORT ACHolidayInfo {
    int32_t No = 0;
    bool Enable = false;
    int64_t BeginTime = 0;  // the device's time form
    int64_t EndTime = 0;
    std::vector<int32_t> Doors;
};

constexpr int32_t AC_FINGERPRINT_PACKETS = 3;
constexpr int32_t AC_FINGERPRINT_PACKET_BYTES = 1024;

// One card row of a card query. Packet k of Fingerprint holds FingerprintLength bytes at its start for
// k < FingerprintCount; every other byte is zero. Count and length always lie within the packets.
struct KELVO_EXPORT ACCardInfo {
    std::string CardNumber;
    int32_t Type = 0;
    int32_t FingerprintCount = 0;
    int32_t FingerprintLength = 0;
    unsigned char Fingerprint[AC_FINGERPRINT_PACKETS][AC_FINGERPRINT_PACKET_BYTES] = {};
};

// One card-record row, as the device reports it.
struct KELVO_EXPORT ACCardRecInfo {
    std::string Text;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int64_t Time = 0;
    bool Flag = false;
    int32_t Value3 = 0;
};

struct KELVO_EXPORT ACLogInfo {
    int64_t Time = 0;
    std::string Text;
};

// The four special members every event class exports.
#define KELVO_ACCESS_CONTROL_EVENT(Class) \
    Class();                              \
    Class(const Class& other);            \
    Class& operator=(const Class& other); \
    ~Class() override

// A door of a device: the two fields every door event starts with.
#define KELVO_AC_DOOR_FIELDS    \
    int64_t m_i64DeviceID = -1; \
    int32_t m_iChannel = -1

class KELVO_EXPORT AccessControlOpenDoorEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlOpenDoorEvent);
    KELVO_AC_DOOR_FIELDS;
};

class KELVO_EXPORT AccessControlCloseDoorEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlCloseDoorEvent);
    KELVO_AC_DOOR_FIELDS;
};

class KELVO_EXPORT AccessControlGetDoorStatusEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlGetDoorStatusEvent);
    KELVO_AC_DOOR_FIELDS;
    int32_t m_iStatus = 0;  // out: 0, 1 or 2
};

class KELVO_EXPORT AccessControlSetDoorStatusEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlSetDoorStatusEvent);
    KELVO_AC_DOOR_FIELDS;
    int32_t m_iStatus = 0;
};

class KELVO_EXPORT AccessControlQueryDoorStatusEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlQueryDoorStatusEvent);
    KELVO_AC_DOOR_FIELDS;
    bool m_bStatus = false;  // out: the door's state flag
};

class KELVO_EXPORT AccessControlGetRepeatEnterAlarmEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlGetRepeatEnterAlarmEvent);
    KELVO_AC_DOOR_FIELDS;
    bool m_bEnable = false;  // out
};

class KELVO_EXPORT AccessControlSetRepeatEnterAlarmEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlSetRepeatEnterAlarmEvent);
    KELVO_AC_DOOR_FIELDS;
    bool m_bEnable = false;
};

class KELVO_EXPORT AccessControlGetOpenDoorRouteEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlGetOpenDoorRouteEvent);
    KELVO_AC_DOOR_FIELDS;
    ACRouteGroups* m_pRouteGroups = nullptr;  // owned; out, null until a successful answer
};

class KELVO_EXPORT AccessControlSetOpenDoorRouteEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlSetOpenDoorRouteEvent);
    KELVO_AC_DOOR_FIELDS;
    ACRouteGroups* m_pRouteGroups = nullptr;  // owned
};

class KELVO_EXPORT AccessControlSetHolidayEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlSetHolidayEvent);
    int64_t m_i64DeviceID = -1;
    std::vector<ACHolidayInfo>* m_pHolidays = nullptr;  // owned
};

class KELVO_EXPORT AccessControlCaptureFingerprintEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlCaptureFingerprintEvent);
    KELVO_AC_DOOR_FIELDS;
    std::string m_strText;
};

// The query requests name only the device.
#define KELVO_AC_DEVICE_EVENT(Class)                    \
    class KELVO_EXPORT Class : public KelvoLogicEvent { \
    public:                                             \
        KELVO_ACCESS_CONTROL_EVENT(Class);              \
        int64_t m_i64DeviceID = -1;                     \
    }

KELVO_AC_DEVICE_EVENT(AccessControlStartQueryAccessCardEvent);
KELVO_AC_DEVICE_EVENT(AccessControlStopQueryAccessCardEvent);
KELVO_AC_DEVICE_EVENT(AccessControlStopQueryAccessCardRecEvent);
KELVO_AC_DEVICE_EVENT(AccessControlStartQueryAccessLogEvent);
KELVO_AC_DEVICE_EVENT(AccessControlStopQueryAccessLogEvent);

#undef KELVO_AC_DEVICE_EVENT

class KELVO_EXPORT AccessControlStartQueryAccessCardRecEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlStartQueryAccessCardRecEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64StartTime = 0;
    int64_t m_i64EndTime = 0;
};

// The rows of one delivery of a running query, for the device queried.
class KELVO_EXPORT AccessControlNotifyQueryAccessCardEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlNotifyQueryAccessCardEvent);
    int64_t m_i64DeviceID = -1;
    std::vector<ACCardInfo>* m_pRecords = nullptr;  // owned
};

class KELVO_EXPORT AccessControlNotifyQueryAccessCardRecEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlNotifyQueryAccessCardRecEvent);
    int64_t m_i64DeviceID = -1;
    std::vector<ACCardRecInfo>* m_pRecords = nullptr;  // owned
};

class KELVO_EXPORT AccessControlNotifyQueryAccessLogEvent : public KelvoLogicEvent {
public:
    KELVO_ACCESS_CONTROL_EVENT(AccessControlNotifyQueryAccessLogEvent);
    int64_t m_i64DeviceID = -1;
    std::vector<ACLogInfo>* m_pRecords = nullptr;  // owned
};

#undef KELVO_AC_DOOR_FIELDS
#undef KELVO_ACCESS_CONTROL_EVENT

}  // namespace KelvoLogic

// The alarm records and the event class of the alarm module (code 1052). A record's m_iType names its
// class (AlarmType); the event owns its record and copies it deep by that type. No lock: one thread owns
// an event at a time (the SDK thread that builds it, then the bus thread).
#pragma once

#include <cstdint>
#include <string>

#include "KelvoExport.h"
#include "KelvoLogicEvent.h"

namespace KelvoLogic {

enum AlarmType : int32_t {
    ALARM_TYPE_UNKNOWN = -1,
    ALARM_TYPE_PROFILE_ALARM_TRANSMIT = 0,  // AlarmProfileAlarmTransmit: passed on by a door station
    ALARM_TYPE_VTS_STATE_UPDATE = 1,        // AlarmVtsStateUpdate: an intercom terminal's state
};

class KELVO_EXPORT IAlarmBase {
public:
    explicit IAlarmBase(int32_t iType) : m_iType(iType) {}
    virtual ~IAlarmBase();

    int32_t m_iType;
    int64_t m_i64Time = 0;  // when the device raised it (ms since 1970, from the device's local time)
};

class KELVO_EXPORT AlarmUnknown : public IAlarmBase {
public:
    AlarmUnknown() : IAlarmBase(ALARM_TYPE_UNKNOWN) {}
    ~AlarmUnknown() override;
};

class KELVO_EXPORT AlarmProfileAlarmTransmit : public IAlarmBase {
public:
    AlarmProfileAlarmTransmit() : IAlarmBase(ALARM_TYPE_PROFILE_ALARM_TRANSMIT) {}
    ~AlarmProfileAlarmTransmit() override;

    int32_t m_iAlarmKind = -1;
    int32_t m_iNumber = 0;
};

class KELVO_EXPORT AlarmVtsStateUpdate : public IAlarmBase {
public:
    AlarmVtsStateUpdate() : IAlarmBase(ALARM_TYPE_VTS_STATE_UPDATE) {}
    ~AlarmVtsStateUpdate() override;

    std::string m_strNumber;
    bool m_bState = false;
};

// 1052: a device alarm. The event owns m_pAlarm (deleted with the event); copies get their own record.
class KELVO_EXPORT AlarmManagerNotifyAlarmComingEvent : public KelvoLogicEvent {
public:
    AlarmManagerNotifyAlarmComingEvent();
    AlarmManagerNotifyAlarmComingEvent(const AlarmManagerNotifyAlarmComingEvent& other);
    AlarmManagerNotifyAlarmComingEvent& operator=(const AlarmManagerNotifyAlarmComingEvent& other);
    ~AlarmManagerNotifyAlarmComingEvent() override;

    int64_t m_i64DeviceID = -1;
    IAlarmBase* m_pAlarm = nullptr;
};

}  // namespace KelvoLogic

#include "AlarmManager.h"
#include "EventDefinition.h"
#include "KelvoEventCodes.h"

namespace KelvoLogic {

namespace {

// A copy of the record as the class its m_iType names; null stays null.
IAlarmBase* CopyOf(const IAlarmBase* p) {
    if (p == nullptr) return nullptr;
    // The casts are unchecked, so m_iType must match the object's real class. A new record class
    // needs its own case here; through the default only its IAlarmBase part would be copied.
    switch (p->m_iType) {
        case ALARM_TYPE_PROFILE_ALARM_TRANSMIT:
            return new AlarmProfileAlarmTransmit(*static_cast<const AlarmProfileAlarmTransmit*>(p));
        case ALARM_TYPE_VTS_STATE_UPDATE:
            return new AlarmVtsStateUpdate(*static_cast<const AlarmVtsStateUpdate*>(p));
        case ALARM_TYPE_UNKNOWN:
            return new AlarmUnknown(*static_cast<const AlarmUnknown*>(p));
        default:
            return new IAlarmBase(*p);
    }
}

}  // namespace

IAlarmBase::~IAlarmBase() = default;
AlarmUnknown::~AlarmUnknown() = default;
AlarmProfileAlarmTransmit::~AlarmProfileAlarmTransmit() = default;
AlarmVtsStateUpdate::~AlarmVtsStateUpdate() = default;

// The record is copied as the class its m_iType names (the CopyOf above).
#define FIELDS(PLAIN, OWNED) PLAIN(m_i64DeviceID) OWNED(m_pAlarm)
KELVO_OWNING_EVENT(AlarmManagerNotifyAlarmComingEvent, EventCode::AlarmManagerNotifyAlarmComing, FIELDS);
#undef FIELDS

namespace {

// Pairs the code with the class HandleNotify and OnSdkNotify expect for it, so the two must change
// together.
const EventRow kAlarmManagerEventRows[] = {
    {EventCode::AlarmManagerNotifyAlarmComing, &MakeEvent<AlarmManagerNotifyAlarmComingEvent>},
};

}  // namespace

EventRows AlarmManagerEventRows() { return RowsOf(kAlarmManagerEventRows); }

}  // namespace KelvoLogic

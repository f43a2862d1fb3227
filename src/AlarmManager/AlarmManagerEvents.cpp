/*
 * Gives the alarm event sole ownership of its record: copying an event clones the record, and
 * destroying it deletes the record. Two events therefore never share one, and each can be freed
 * independently. The clone's class is chosen from the record's type field.
 */
#include "AlarmManager.h"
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

AlarmManagerNotifyAlarmComingEvent::AlarmManagerNotifyAlarmComingEvent()
    : KelvoLogicEvent(EventCode::AlarmManagerNotifyAlarmComing) {}

AlarmManagerNotifyAlarmComingEvent::AlarmManagerNotifyAlarmComingEvent(
    const AlarmManagerNotifyAlarmComingEvent& other)
    : KelvoLogicEvent(other), m_i64DeviceID(other.m_i64DeviceID), m_pAlarm(CopyOf(other.m_pAlarm)) {}

AlarmManagerNotifyAlarmComingEvent& AlarmManagerNotifyAlarmComingEvent::operator=(
    const AlarmManagerNotifyAlarmComingEvent& other) {
    // Only spares a needless copy; the order below would also survive self-assignment.
    if (this == &other) return *this;
    // If this allocation throws, the event still holds its old record intact.
    IAlarmBase* pAlarm = CopyOf(other.m_pAlarm);  // before anything of ours is freed
    KelvoLogicEvent::operator=(other);
    m_i64DeviceID = other.m_i64DeviceID;
    delete m_pAlarm;
    m_pAlarm = pAlarm;
    return *this;
}

AlarmManagerNotifyAlarmComingEvent::~AlarmManagerNotifyAlarmComingEvent() {
    delete m_pAlarm;
    m_pAlarm = nullptr;
}

namespace {

// Pairs the code with the class HandleNotify and OnSdkNotify expect for it, so the two must change
// together.
const EventRow kAlarmManagerEventRows[] = {
    {EventCode::AlarmManagerNotifyAlarmComing, &MakeEvent<AlarmManagerNotifyAlarmComingEvent>},
};

}  // namespace

EventRows AlarmManagerEventRows() { return RowsOf(kAlarmManagerEventRows); }

}  // namespace KelvoLogic

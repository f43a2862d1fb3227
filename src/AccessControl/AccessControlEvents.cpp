#include "AccessControl.h"
#include "EventDefinition.h"
#include "KelvoEventCodes.h"

namespace KelvoLogic {

KELVO_PLAIN_EVENT(AccessControlOpenDoorEvent, EventCode::AccessControlOpenDoor);
KELVO_PLAIN_EVENT(AccessControlCloseDoorEvent, EventCode::AccessControlCloseDoor);
KELVO_PLAIN_EVENT(AccessControlGetDoorStatusEvent, EventCode::AccessControlGetDoorStatus);
KELVO_PLAIN_EVENT(AccessControlSetDoorStatusEvent, EventCode::AccessControlSetDoorStatus);
KELVO_PLAIN_EVENT(AccessControlQueryDoorStatusEvent, EventCode::AccessControlQueryDoorStatus);
KELVO_PLAIN_EVENT(AccessControlGetRepeatEnterAlarmEvent, EventCode::AccessControlGetRepeatEnterAlarm);
KELVO_PLAIN_EVENT(AccessControlSetRepeatEnterAlarmEvent, EventCode::AccessControlSetRepeatEnterAlarm);
KELVO_PLAIN_EVENT(AccessControlCaptureFingerprintEvent, EventCode::AccessControlCaptureFingerprint);
KELVO_PLAIN_EVENT(AccessControlStartQueryAccessCardEvent, EventCode::AccessControlStartQueryAccessCard);
KELVO_PLAIN_EVENT(AccessControlStopQueryAccessCardEvent, EventCode::AccessControlStopQueryAccessCard);
KELVO_PLAIN_EVENT(AccessControlStartQueryAccessCardRecEvent, EventCode::AccessControlStartQueryAccessCardRec);
KELVO_PLAIN_EVENT(AccessControlStopQueryAccessCardRecEvent, EventCode::AccessControlStopQueryAccessCardRec);
KELVO_PLAIN_EVENT(AccessControlStartQueryAccessLogEvent, EventCode::AccessControlStartQueryAccessLog);
KELVO_PLAIN_EVENT(AccessControlStopQueryAccessLogEvent, EventCode::AccessControlStopQueryAccessLog);

// The classes that own a list.
#define FIELDS(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_iChannel) OWNED(m_pRouteGroups)
KELVO_OWNING_EVENT(AccessControlGetOpenDoorRouteEvent, EventCode::AccessControlGetOpenDoorRoute, FIELDS);
KELVO_OWNING_EVENT(AccessControlSetOpenDoorRouteEvent, EventCode::AccessControlSetOpenDoorRoute, FIELDS);
#undef FIELDS
#define FIELDS(PLAIN, OWNED) PLAIN(m_i64DeviceID) OWNED(m_pHolidays)
KELVO_OWNING_EVENT(AccessControlSetHolidayEvent, EventCode::AccessControlSetHoliday, FIELDS);
#undef FIELDS
#define FIELDS(PLAIN, OWNED) PLAIN(m_i64DeviceID) OWNED(m_pRecords)
KELVO_OWNING_EVENT(AccessControlNotifyQueryAccessCardEvent, EventCode::AccessControlNotifyQueryAccessCard,
                   FIELDS);
KELVO_OWNING_EVENT(AccessControlNotifyQueryAccessCardRecEvent,
                   EventCode::AccessControlNotifyQueryAccessCardRec, FIELDS);
KELVO_OWNING_EVENT(AccessControlNotifyQueryAccessLogEvent, EventCode::AccessControlNotifyQueryAccessLog,
                   FIELDS);
#undef FIELDS

namespace {

// Each row's code must be the one the class passes to its base constructor above; a mismatched row
// would make an event that reports a different code from the one asked for. The rows hold the
// address of a MakeEvent instantiation, so no event is built until a maker is called. Plain and
// list events are mixed here, as both are made the same way.
const EventRow kAccessControlEventRows[] = {
    {EventCode::AccessControlOpenDoor, &MakeEvent<AccessControlOpenDoorEvent>},
    {EventCode::AccessControlCloseDoor, &MakeEvent<AccessControlCloseDoorEvent>},
    {EventCode::AccessControlGetDoorStatus, &MakeEvent<AccessControlGetDoorStatusEvent>},
    {EventCode::AccessControlSetDoorStatus, &MakeEvent<AccessControlSetDoorStatusEvent>},
    {EventCode::AccessControlQueryDoorStatus, &MakeEvent<AccessControlQueryDoorStatusEvent>},
    {EventCode::AccessControlGetRepeatEnterAlarm, &MakeEvent<AccessControlGetRepeatEnterAlarmEvent>},
    {EventCode::AccessControlSetRepeatEnterAlarm, &MakeEvent<AccessControlSetRepeatEnterAlarmEvent>},
    {EventCode::AccessControlGetOpenDoorRoute, &MakeEvent<AccessControlGetOpenDoorRouteEvent>},
    {EventCode::AccessControlSetOpenDoorRoute, &MakeEvent<AccessControlSetOpenDoorRouteEvent>},
    {EventCode::AccessControlSetHoliday, &MakeEvent<AccessControlSetHolidayEvent>},
    {EventCode::AccessControlCaptureFingerprint, &MakeEvent<AccessControlCaptureFingerprintEvent>},
    {EventCode::AccessControlStartQueryAccessCard, &MakeEvent<AccessControlStartQueryAccessCardEvent>},
    {EventCode::AccessControlStopQueryAccessCard, &MakeEvent<AccessControlStopQueryAccessCardEvent>},
    {EventCode::AccessControlStartQueryAccessCardRec, &MakeEvent<AccessControlStartQueryAccessCardRecEvent>},
    {EventCode::AccessControlStopQueryAccessCardRec, &MakeEvent<AccessControlStopQueryAccessCardRecEvent>},
    {EventCode::AccessControlStartQueryAccessLog, &MakeEvent<AccessControlStartQueryAccessLogEvent>},
    {EventCode::AccessControlStopQueryAccessLog, &MakeEvent<AccessControlStopQueryAccessLogEvent>},
    {EventCode::AccessControlNotifyQueryAccessCard, &MakeEvent<AccessControlNotifyQueryAccessCardEvent>},
    {EventCode::AccessControlNotifyQueryAccessCardRec,
     &MakeEvent<AccessControlNotifyQueryAccessCardRecEvent>},
    {EventCode::AccessControlNotifyQueryAccessLog, &MakeEvent<AccessControlNotifyQueryAccessLogEvent>},
};

}  // namespace

// The array has static storage, so anything that refers to its rows stays valid after the return.
EventRows AccessControlEventRows() { return RowsOf(kAccessControlEventRows); }

}  // namespace KelvoLogic

/*
 * Defines the lifetime code of the access-control events and the table that makes them from an
 * event code. Two macros write the bodies: one for events whose members are plain values, one for
 * events that own a heap list. Each constructor hands its fixed code to KelvoLogicEvent, and the
 * table near the end pairs that same code with a maker for the class, so the two must agree.
 * AccessControlEventRows gives the table out. A new event needs both a macro line and a table row.
 */
#include <utility>

#include "AccessControl.h"
#include "KelvoEventCodes.h"

namespace KelvoLogic {

namespace {

// A copy of an owned list in a list of its own; null stays null.
template <class List>
List* CopyOf(const List* p) {
    // The list's own copy constructor does the work, so elements are copied as deeply as their
    // type copies itself. Keeping null apart from an empty list lets a copied event still tell "no
    // list" from "a list with no entries".
    return p != nullptr ? new List(*p) : nullptr;
}

}  // namespace

// Every payload is plain values: member-wise copies.
#define KELVO_AC_PLAIN_EVENT(Class, iCode)                 \
    Class::Class() : KelvoLogicEvent(iCode) {}             \
    Class::Class(const Class& other) = default;            \
    Class& Class::operator=(const Class& other) = default; \
    Class::~Class() = default

// The defaulted members suit only classes without owning pointers: a raw pointer added to one of
// these events would be shared by the copies and deleted by none of them. Such a class belongs
// with the list events below. New value fields need no change here, since the defaulted copies
// pick them up. The macro leaves off its last semicolon, which each use supplies.
KELVO_AC_PLAIN_EVENT(AccessControlOpenDoorEvent, EventCode::AccessControlOpenDoor);
KELVO_AC_PLAIN_EVENT(AccessControlCloseDoorEvent, EventCode::AccessControlCloseDoor);
KELVO_AC_PLAIN_EVENT(AccessControlGetDoorStatusEvent, EventCode::AccessControlGetDoorStatus);
KELVO_AC_PLAIN_EVENT(AccessControlSetDoorStatusEvent, EventCode::AccessControlSetDoorStatus);
KELVO_AC_PLAIN_EVENT(AccessControlQueryDoorStatusEvent, EventCode::AccessControlQueryDoorStatus);
KELVO_AC_PLAIN_EVENT(AccessControlGetRepeatEnterAlarmEvent, EventCode::AccessControlGetRepeatEnterAlarm);
KELVO_AC_PLAIN_EVENT(AccessControlSetRepeatEnterAlarmEvent, EventCode::AccessControlSetRepeatEnterAlarm);
KELVO_AC_PLAIN_EVENT(AccessControlCaptureFingerprintEvent, EventCode::AccessControlCaptureFingerprint);
KELVO_AC_PLAIN_EVENT(AccessControlStartQueryAccessCardEvent, EventCode::AccessControlStartQueryAccessCard);
KELVO_AC_PLAIN_EVENT(AccessControlStopQueryAccessCardEvent, EventCode::AccessControlStopQueryAccessCard);
// This start request and its stop carry values only; the records travel in the matching Notify
// event, which owns a list.
KELVO_AC_PLAIN_EVENT(AccessControlStartQueryAccessCardRecEvent,
                     EventCode::AccessControlStartQueryAccessCardRec);
KELVO_AC_PLAIN_EVENT(AccessControlStopQueryAccessCardRecEvent,
                     EventCode::AccessControlStopQueryAccessCardRec);
KELVO_AC_PLAIN_EVENT(AccessControlStartQueryAccessLogEvent, EventCode::AccessControlStartQueryAccessLog);
KELVO_AC_PLAIN_EVENT(AccessControlStopQueryAccessLogEvent, EventCode::AccessControlStopQueryAccessLog);

#undef KELVO_AC_PLAIN_EVENT

// An event owning one list (pMember): the copy gets its own list; assignment copies into a temporary
// and swaps, so self-assignment is harmless and the target's old list is freed with the temporary.
#define KELVO_AC_LIST_EVENT(Class, iCode, pMember, ...)                                                \
    Class::Class() : KelvoLogicEvent(iCode) {}                                                         \
    Class::Class(const Class& other)                                                                   \
        : KelvoLogicEvent(other), m_i64DeviceID(other.m_i64DeviceID), pMember(CopyOf(other.pMember)) { \
        __VA_ARGS__;                                                                                   \
    }                                                                                                  \
    Class& Class::operator=(const Class& other) {                                                      \
        Class copy(other);                                                                             \
        KelvoLogicEvent::operator=(copy);                                                              \
        m_i64DeviceID = copy.m_i64DeviceID;                                                            \
        std::swap(pMember, copy.pMember);                                                              \
        __VA_ARGS__;                                                                                   \
        return *this;                                                                                  \
    }                                                                                                  \
    Class::~Class() {                                                                                  \
        delete pMember;                                                                                \
        pMember = nullptr;                                                                             \
    }

// The last argument is a statement run in both the copy constructor and the assignment, so a
// further field must be named there or copies will lose it; (void)0 fills the place when there is
// none. Example: assigning b to a, copy first clones b's list, the swap gives a the clone, and
// copy's destructor frees a's old list. If the clone throws, a is still untouched. The destructor
// deletes the list, so it must come from plain new and have no other owner. The default
// constructor sets no list, which leaves the null start to the member's declaration.
KELVO_AC_LIST_EVENT(AccessControlGetOpenDoorRouteEvent, EventCode::AccessControlGetOpenDoorRoute,
                    m_pRouteGroups, m_iChannel = other.m_iChannel)
KELVO_AC_LIST_EVENT(AccessControlSetOpenDoorRouteEvent, EventCode::AccessControlSetOpenDoorRoute,
                    m_pRouteGroups, m_iChannel = other.m_iChannel)
KELVO_AC_LIST_EVENT(AccessControlSetHolidayEvent, EventCode::AccessControlSetHoliday, m_pHolidays, (void)0)
KELVO_AC_LIST_EVENT(AccessControlNotifyQueryAccessCardEvent, EventCode::AccessControlNotifyQueryAccessCard,
                    m_pRecords, (void)0)
KELVO_AC_LIST_EVENT(AccessControlNotifyQueryAccessCardRecEvent,
                    EventCode::AccessControlNotifyQueryAccessCardRec, m_pRecords, (void)0)
KELVO_AC_LIST_EVENT(AccessControlNotifyQueryAccessLogEvent, EventCode::AccessControlNotifyQueryAccessLog,
                    m_pRecords, (void)0)

#undef KELVO_AC_LIST_EVENT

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

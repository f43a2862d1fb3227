/*
 * Defines the intercom events and a table that pairs each of their codes with the function making
 * the event object. Events without an owned pointer are produced by one macro line each. The six
 * that own a heap object spell out copy constructor, assignment and destructor, so that two events
 * never delete the same object. Assignment builds on the other two: it copies the source, swaps
 * the copy's fields in, and leaves the old object to the copy's destructor. VideoTalkEventRows
 * hands the table out, and code that receives an event picks the class to cast to from its code.
 */
#include "VideoTalkEvents.h"

#include <utility>

#include "EventDefinition.h"
#include "InheritVideoTalkAddCardEvent.h"
#include "KelvoEventCodes.h"
#include "VideoTalk.h"

namespace KelvoLogic {

// These classes have no hand-written copy or destructor here, so an event that gains an owning raw
// pointer has to leave this list and get the three members written out as below. Each class also
// needs its row in the table at the end.
KELVO_PLAIN_EVENT(VideoTalkShoutEvent, EventCode::VideoTalkShout);
KELVO_PLAIN_EVENT(VideoTalkCallEvent, EventCode::VideoTalkCall);
KELVO_PLAIN_EVENT(VideoTalkAcceptCallEvent, EventCode::VideoTalkAcceptCall);
KELVO_PLAIN_EVENT(VideoTalkHangupCallEvent, EventCode::VideoTalkHangupCall);
KELVO_PLAIN_EVENT(VideoTalkUnlockEvent, EventCode::VideoTalkUnlock);
KELVO_PLAIN_EVENT(VideoTalkStartQueryTalkLogEvent, EventCode::VideoTalkStartQueryTalkLog);
KELVO_PLAIN_EVENT(VideoTalkStopQueryTalkLogEvent, EventCode::VideoTalkStopQueryTalkLog);
KELVO_PLAIN_EVENT(VideoTalkStartQueryAlarmRecordEvent, EventCode::VideoTalkStartQueryAlarmRecord);
KELVO_PLAIN_EVENT(VideoTalkStopQueryAlarmRecordEvent, EventCode::VideoTalkStopQueryAlarmRecord);
KELVO_PLAIN_EVENT(VideoTalkStartQueryUnlockLogEvent, EventCode::VideoTalkStartQueryUnlockLog);
KELVO_PLAIN_EVENT(VideoTalkStopQueryUnlockLogEvent, EventCode::VideoTalkStopQueryUnlockLog);
KELVO_PLAIN_EVENT(VideoTalkDelCardEvent, EventCode::VideoTalkDelCard);
KELVO_PLAIN_EVENT(VideoTalkNotifyUpdateSupervisorEvent, EventCode::VideoTalkNotifyUpdateSupervisor);
KELVO_PLAIN_EVENT(VideoTalkNotifyUpdateContactsEvent, EventCode::VideoTalkNotifyUpdateContacts);
KELVO_PLAIN_EVENT(VideoTalkNotifyRegisterEvent, EventCode::VideoTalkNotifyRegister);
KELVO_PLAIN_EVENT(VideoTalkNotifyUnRegisterEvent, EventCode::VideoTalkNotifyUnRegister);
KELVO_PLAIN_EVENT(VideoTalkNotifyStartShoutEvent, EventCode::VideoTalkNotifyStartShout);
KELVO_PLAIN_EVENT(VideoTalkNotifyStopShoutEvent, EventCode::VideoTalkNotifyStopShout);
KELVO_PLAIN_EVENT(VideoTalkNotifyCallComingEvent, EventCode::VideoTalkNotifyCallComing);
KELVO_PLAIN_EVENT(VideoTalkNotifyCallRingingEvent, EventCode::VideoTalkNotifyCallRinging);
KELVO_PLAIN_EVENT(VideoTalkNotifyCallAcceptEvent, EventCode::VideoTalkNotifyCallAccept);
KELVO_PLAIN_EVENT(VideoTalkNotifyCallHangupEvent, EventCode::VideoTalkNotifyCallHangup);

// ---- VideoTalkSendAnnouncement: owns m_pTargets ----

VideoTalkSendAnnouncementEvent::VideoTalkSendAnnouncementEvent()
    : KelvoLogicEvent(EventCode::VideoTalkSendAnnouncement) {}

// The targets go through CopyOf instead of a plain pointer copy, because both events delete their
// own m_pTargets when they end. A shared pointer would be deleted twice.
VideoTalkSendAnnouncementEvent::VideoTalkSendAnnouncementEvent(const VideoTalkSendAnnouncementEvent& other)
    : KelvoLogicEvent(other),
      m_i64DeviceID(other.m_i64DeviceID),
      m_strTitle(other.m_strTitle),
      m_strContent(other.m_strContent),
      m_pTargets(CopyOf(other.m_pTargets)),
      m_iAckCount(other.m_iAckCount) {}

// Takes the source's values by copy and swap. If making the copy throws, this event still has its
// old title, content and targets. A field added to the class needs a line both here and in the
// copy constructor, otherwise it keeps its old value after an assignment.
VideoTalkSendAnnouncementEvent& VideoTalkSendAnnouncementEvent::operator=(
    const VideoTalkSendAnnouncementEvent& other) {
    // Everything is copied before anything of ours changes, so self-assignment is safe.
    VideoTalkSendAnnouncementEvent copy(other);
    // The base part is assigned from the copy, while the fields of this class are swapped below.
    KelvoLogicEvent::operator=(copy);
    std::swap(m_i64DeviceID, copy.m_i64DeviceID);
    std::swap(m_strTitle, copy.m_strTitle);
    std::swap(m_strContent, copy.m_strContent);
    std::swap(m_iAckCount, copy.m_iAckCount);
    // The pointers trade places: this event now owns the new targets, and the local copy deletes
    // the old ones when the function returns. Assigning the pointer instead would leak the old
    // targets and leave the new ones with two owners.
    std::swap(m_pTargets, copy.m_pTargets);
    return *this;
}

// Ends the ownership that the copy constructor and the swap keep single. Deleting a null pointer
// does nothing, so an event without targets needs no check.
VideoTalkSendAnnouncementEvent::~VideoTalkSendAnnouncementEvent() {
    delete m_pTargets;
    m_pTargets = nullptr;
}

// ---- VideoTalkAddCard: owns m_pCard ----

VideoTalkAddCardEvent::VideoTalkAddCardEvent() : KelvoLogicEvent(EventCode::VideoTalkAddCard) {}

// Gives the new event a card of its own, since the destructor of each event deletes m_pCard.
VideoTalkAddCardEvent::VideoTalkAddCardEvent(const VideoTalkAddCardEvent& other)
    : KelvoLogicEvent(other),
      m_i64DeviceID(other.m_i64DeviceID),
      m_i64PersonID(other.m_i64PersonID),
      m_strRoom(other.m_strRoom),
      m_pCard(CopyOf(other.m_pCard)) {}

// Works by copy and swap, so a throw while copying the card or the room string leaves this event
// as it was.
VideoTalkAddCardEvent& VideoTalkAddCardEvent::operator=(const VideoTalkAddCardEvent& other) {
    // Everything is copied before anything of ours changes, so self-assignment is safe.
    VideoTalkAddCardEvent copy(other);
    KelvoLogicEvent::operator=(copy);
    std::swap(m_i64DeviceID, copy.m_i64DeviceID);
    std::swap(m_i64PersonID, copy.m_i64PersonID);
    std::swap(m_strRoom, copy.m_strRoom);
    // After this swap the local copy holds the former card and deletes it on return.
    std::swap(m_pCard, copy.m_pCard);
    return *this;
}

// Whoever puts a card into the event gives it up: it has to come from new, and must not be deleted
// elsewhere.
VideoTalkAddCardEvent::~VideoTalkAddCardEvent() {
    delete m_pCard;
    m_pCard = nullptr;
}

// ---- VideoTalkModifyCard: owns m_pCard ----

VideoTalkModifyCardEvent::VideoTalkModifyCardEvent() : KelvoLogicEvent(EventCode::VideoTalkModifyCard) {}

// Same ownership rule as for adding a card: device, person and room are copied by value, the card
// through CopyOf, so changing or destroying one event leaves the other's card alone.
VideoTalkModifyCardEvent::VideoTalkModifyCardEvent(const VideoTalkModifyCardEvent& other)
    : KelvoLogicEvent(other),
      m_i64DeviceID(other.m_i64DeviceID),
      m_i64PersonID(other.m_i64PersonID),
      m_strRoom(other.m_strRoom),
      m_pCard(CopyOf(other.m_pCard)) {}

// The temporary takes the risk of failing first; the swaps after it only exchange fields.
VideoTalkModifyCardEvent& VideoTalkModifyCardEvent::operator=(const VideoTalkModifyCardEvent& other) {
    // Everything is copied before anything of ours changes, so self-assignment is safe.
    VideoTalkModifyCardEvent copy(other);
    KelvoLogicEvent::operator=(copy);
    std::swap(m_i64DeviceID, copy.m_i64DeviceID);
    std::swap(m_i64PersonID, copy.m_i64PersonID);
    std::swap(m_strRoom, copy.m_strRoom);
    // The former card leaves with the temporary, so there is no explicit delete in this function.
    std::swap(m_pCard, copy.m_pCard);
    return *this;
}

// Frees the card held at this moment, which after an assignment is the copied one and not the one
// first set.
VideoTalkModifyCardEvent::~VideoTalkModifyCardEvent() {
    delete m_pCard;
    m_pCard = nullptr;
}

// ---- VideoTalkNotifyQueryTalkLog: owns m_pRecords ----

VideoTalkNotifyQueryTalkLogEvent::VideoTalkNotifyQueryTalkLogEvent()
    : KelvoLogicEvent(EventCode::VideoTalkNotifyQueryTalkLog) {}

// The record list is duplicated for the new event, so a copy can outlive the event it was taken
// from.
VideoTalkNotifyQueryTalkLogEvent::VideoTalkNotifyQueryTalkLogEvent(
    const VideoTalkNotifyQueryTalkLogEvent& other)
    : KelvoLogicEvent(other), m_i64DeviceID(other.m_i64DeviceID), m_pRecords(CopyOf(other.m_pRecords)) {}

// Replaces device and records together. The previous record list is freed when the local copy
// ends.
VideoTalkNotifyQueryTalkLogEvent& VideoTalkNotifyQueryTalkLogEvent::operator=(
    const VideoTalkNotifyQueryTalkLogEvent& other) {
    // Everything is copied before anything of ours changes, so self-assignment is safe.
    VideoTalkNotifyQueryTalkLogEvent copy(other);
    KelvoLogicEvent::operator=(copy);
    std::swap(m_i64DeviceID, copy.m_i64DeviceID);
    // Device and records have to change together, as the id tells which device the records belong
    // to.
    std::swap(m_pRecords, copy.m_pRecords);
    return *this;
}

// Frees the records with the event, so a receiver that needs them longer has to copy the event or
// the records.
VideoTalkNotifyQueryTalkLogEvent::~VideoTalkNotifyQueryTalkLogEvent() {
    delete m_pRecords;
    m_pRecords = nullptr;
}

// ---- VideoTalkNotifyQueryAlarmLog: owns m_pRecords ----

VideoTalkNotifyQueryAlarmLogEvent::VideoTalkNotifyQueryAlarmLogEvent()
    : KelvoLogicEvent(EventCode::VideoTalkNotifyQueryAlarmLog) {}

// Copies the alarm records through CopyOf for the same reason: each event deletes its own list.
VideoTalkNotifyQueryAlarmLogEvent::VideoTalkNotifyQueryAlarmLogEvent(
    const VideoTalkNotifyQueryAlarmLogEvent& other)
    : KelvoLogicEvent(other), m_i64DeviceID(other.m_i64DeviceID), m_pRecords(CopyOf(other.m_pRecords)) {}

// Copy and swap again; the old alarm records stay in place until the new ones have been copied in
// full.
VideoTalkNotifyQueryAlarmLogEvent& VideoTalkNotifyQueryAlarmLogEvent::operator=(
    const VideoTalkNotifyQueryAlarmLogEvent& other) {
    // Everything is copied before anything of ours changes, so self-assignment is safe.
    VideoTalkNotifyQueryAlarmLogEvent copy(other);
    KelvoLogicEvent::operator=(copy);
    std::swap(m_i64DeviceID, copy.m_i64DeviceID);
    // Hands the old list to the local copy, which deletes it on return.
    std::swap(m_pRecords, copy.m_pRecords);
    return *this;
}

// The records end with the event; a pointer taken from m_pRecords is dangling afterwards.
VideoTalkNotifyQueryAlarmLogEvent::~VideoTalkNotifyQueryAlarmLogEvent() {
    delete m_pRecords;
    m_pRecords = nullptr;
}

// ---- VideoTalkNotifyQueryUnlockLog: owns m_pRecords ----

VideoTalkNotifyQueryUnlockLogEvent::VideoTalkNotifyQueryUnlockLogEvent()
    : KelvoLogicEvent(EventCode::VideoTalkNotifyQueryUnlockLog) {}

// The unlock records are likewise duplicated, never shared between two events.
VideoTalkNotifyQueryUnlockLogEvent::VideoTalkNotifyQueryUnlockLogEvent(
    const VideoTalkNotifyQueryUnlockLogEvent& other)
    : KelvoLogicEvent(other), m_i64DeviceID(other.m_i64DeviceID), m_pRecords(CopyOf(other.m_pRecords)) {}

// Leaves this event unchanged if copying the source throws, and otherwise takes over the copy's
// device and records.
VideoTalkNotifyQueryUnlockLogEvent& VideoTalkNotifyQueryUnlockLogEvent::operator=(
    const VideoTalkNotifyQueryUnlockLogEvent& other) {
    // Everything is copied before anything of ours changes, so self-assignment is safe.
    VideoTalkNotifyQueryUnlockLogEvent copy(other);
    KelvoLogicEvent::operator=(copy);
    std::swap(m_i64DeviceID, copy.m_i64DeviceID);
    // The list this event had until now is freed by the destructor of the local copy.
    std::swap(m_pRecords, copy.m_pRecords);
    return *this;
}

// Counterpart of the copy constructor: one list per event, deleted once.
VideoTalkNotifyQueryUnlockLogEvent::~VideoTalkNotifyQueryUnlockLogEvent() {
    delete m_pRecords;
    m_pRecords = nullptr;
}

namespace {

// One row for each code defined above. HandleNotify casts events with static_cast on the strength
// of the code alone, so a row naming an unrelated class would lead to undefined behaviour there.
// The VideoTalkAddCard row differs from the others: it makes an InheritVideoTalkAddCardEvent, not
// the VideoTalkAddCardEvent defined in this file.
const EventRow kVideoTalkEventRows[] = {
    {EventCode::VideoTalkShout, &MakeEvent<VideoTalkShoutEvent>},
    {EventCode::VideoTalkCall, &MakeEvent<VideoTalkCallEvent>},
    {EventCode::VideoTalkAcceptCall, &MakeEvent<VideoTalkAcceptCallEvent>},
    {EventCode::VideoTalkHangupCall, &MakeEvent<VideoTalkHangupCallEvent>},
    {EventCode::VideoTalkUnlock, &MakeEvent<VideoTalkUnlockEvent>},
    {EventCode::VideoTalkSendAnnouncement, &MakeEvent<VideoTalkSendAnnouncementEvent>},
    {EventCode::VideoTalkStartQueryTalkLog, &MakeEvent<VideoTalkStartQueryTalkLogEvent>},
    {EventCode::VideoTalkStopQueryTalkLog, &MakeEvent<VideoTalkStopQueryTalkLogEvent>},
    {EventCode::VideoTalkStartQueryAlarmRecord, &MakeEvent<VideoTalkStartQueryAlarmRecordEvent>},
    {EventCode::VideoTalkStopQueryAlarmRecord, &MakeEvent<VideoTalkStopQueryAlarmRecordEvent>},
    {EventCode::VideoTalkStartQueryUnlockLog, &MakeEvent<VideoTalkStartQueryUnlockLogEvent>},
    {EventCode::VideoTalkStopQueryUnlockLog, &MakeEvent<VideoTalkStopQueryUnlockLogEvent>},
    {EventCode::VideoTalkAddCard, &MakeEvent<InheritVideoTalkAddCardEvent>},
    {EventCode::VideoTalkDelCard, &MakeEvent<VideoTalkDelCardEvent>},
    {EventCode::VideoTalkModifyCard, &MakeEvent<VideoTalkModifyCardEvent>},
    {EventCode::VideoTalkNotifyUpdateSupervisor, &MakeEvent<VideoTalkNotifyUpdateSupervisorEvent>},
    {EventCode::VideoTalkNotifyUpdateContacts, &MakeEvent<VideoTalkNotifyUpdateContactsEvent>},
    {EventCode::VideoTalkNotifyRegister, &MakeEvent<VideoTalkNotifyRegisterEvent>},
    {EventCode::VideoTalkNotifyUnRegister, &MakeEvent<VideoTalkNotifyUnRegisterEvent>},
    {EventCode::VideoTalkNotifyStartShout, &MakeEvent<VideoTalkNotifyStartShoutEvent>},
    {EventCode::VideoTalkNotifyStopShout, &MakeEvent<VideoTalkNotifyStopShoutEvent>},
    {EventCode::VideoTalkNotifyCallComing, &MakeEvent<VideoTalkNotifyCallComingEvent>},
    {EventCode::VideoTalkNotifyCallRinging, &MakeEvent<VideoTalkNotifyCallRingingEvent>},
    {EventCode::VideoTalkNotifyCallAccept, &MakeEvent<VideoTalkNotifyCallAcceptEvent>},
    {EventCode::VideoTalkNotifyCallHangup, &MakeEvent<VideoTalkNotifyCallHangupEvent>},
    {EventCode::VideoTalkNotifyQueryTalkLog, &MakeEvent<VideoTalkNotifyQueryTalkLogEvent>},
    {EventCode::VideoTalkNotifyQueryAlarmLog, &MakeEvent<VideoTalkNotifyQueryAlarmLogEvent>},
    {EventCode::VideoTalkNotifyQueryUnlockLog, &MakeEvent<VideoTalkNotifyQueryUnlockLogEvent>},
};

}  // namespace

// The table has internal linkage, so this function is the way for other code to reach the rows.
EventRows VideoTalkEventRows() { return RowsOf(kVideoTalkEventRows); }

}  // namespace KelvoLogic

#include "VideoTalkEvents.h"

#include "EventDefinition.h"
#include "InheritVideoTalkAddCardEvent.h"
#include "KelvoEventCodes.h"
#include "VideoTalk.h"

namespace KelvoLogic {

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

// The classes that own a record or a list.
#define FIELDS(PLAIN, OWNED) \
    PLAIN(m_i64DeviceID) PLAIN(m_strTitle) PLAIN(m_strContent) OWNED(m_pTargets) PLAIN(m_iAckCount)
KELVO_OWNING_EVENT(VideoTalkSendAnnouncementEvent, EventCode::VideoTalkSendAnnouncement, FIELDS);
#undef FIELDS
#define FIELDS(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_i64PersonID) PLAIN(m_strRoom) OWNED(m_pCard)
KELVO_OWNING_EVENT(VideoTalkAddCardEvent, EventCode::VideoTalkAddCard, FIELDS);
KELVO_OWNING_EVENT(VideoTalkModifyCardEvent, EventCode::VideoTalkModifyCard, FIELDS);
#undef FIELDS
#define FIELDS(PLAIN, OWNED) PLAIN(m_i64DeviceID) OWNED(m_pRecords)
KELVO_OWNING_EVENT(VideoTalkNotifyQueryTalkLogEvent, EventCode::VideoTalkNotifyQueryTalkLog, FIELDS);
KELVO_OWNING_EVENT(VideoTalkNotifyQueryAlarmLogEvent, EventCode::VideoTalkNotifyQueryAlarmLog, FIELDS);
KELVO_OWNING_EVENT(VideoTalkNotifyQueryUnlockLogEvent, EventCode::VideoTalkNotifyQueryUnlockLog, FIELDS);
#undef FIELDS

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

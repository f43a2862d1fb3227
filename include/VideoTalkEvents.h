// Event classes of the intercom module (codes 1119-1146): requests 1119-1133 come back to the host at
// stage 1 with their result; notifications 1134-1146 arrive at stage 2. An event that holds a list or a
// record through a pointer owns it: copies get their own, the destructor frees it. Built by the event
// factory and owned by the bus message that carries them; one thread owns an event at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KelvoExport.h"
#include "KelvoLogicEvent.h"
#include "VideoTalkRecords.h"

namespace KelvoLogic {

// One talk-log entry of a door station: Room is the room number in decimal, or "8000".
struct KELVO_EXPORT VTTalkLogRecord {
    std::string Room;
    int64_t Time = 0;
    int32_t Value = 0;
    bool FlagA = false;
    bool FlagB = false;
};

// One unlock-log entry of a door station: Room is the room number in decimal, empty when not positive;
// Type is 0 to 4.
struct KELVO_EXPORT VTUnlockLogRecord {
    std::string Text;
    std::string Room;
    int64_t Time = 0;
    int32_t Type = 0;
    bool Flag = false;
};

// The four special members every event class exports.
#define KELVO_VIDEO_TALK_EVENT(Class)     \
    Class();                              \
    Class(const Class& other);            \
    Class& operator=(const Class& other); \
    ~Class() override

// 1119: shout to a terminal.
class KELVO_EXPORT VideoTalkShoutEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkShoutEvent);
    std::string m_strNumber;
};

// 1120: call a terminal.
class KELVO_EXPORT VideoTalkCallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkCallEvent);
    std::string m_strNumber;
};

// 1121: accept the call of a terminal.
class KELVO_EXPORT VideoTalkAcceptCallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkAcceptCallEvent);
    std::string m_strNumber;
};

// 1122: end the call or shout with a terminal.
class KELVO_EXPORT VideoTalkHangupCallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkHangupCallEvent);
    std::string m_strNumber;
};

// 1123: unlock a door station.
class KELVO_EXPORT VideoTalkUnlockEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkUnlockEvent);
    int64_t m_i64DeviceID = -1;
};

// 1124: send an announcement to targets of a door station.
class KELVO_EXPORT VideoTalkSendAnnouncementEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkSendAnnouncementEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strTitle;
    std::string m_strContent;
    std::vector<int32_t>* m_pTargets = nullptr;  // owned
    int32_t m_iAckCount = 0;                     // out: targets that acknowledged
};

// 1125-1130: start and stop the log queries of a door station.
class KELVO_EXPORT VideoTalkStartQueryTalkLogEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkStartQueryTalkLogEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64StartTime = 0;
    int64_t m_i64EndTime = 0;
};

class KELVO_EXPORT VideoTalkStopQueryTalkLogEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkStopQueryTalkLogEvent);
    int64_t m_i64DeviceID = -1;
};

class KELVO_EXPORT VideoTalkStartQueryAlarmRecordEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkStartQueryAlarmRecordEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64StartTime = 0;
    int64_t m_i64EndTime = 0;
};

class KELVO_EXPORT VideoTalkStopQueryAlarmRecordEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkStopQueryAlarmRecordEvent);
    int64_t m_i64DeviceID = -1;
};

class KELVO_EXPORT VideoTalkStartQueryUnlockLogEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkStartQueryUnlockLogEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64StartTime = 0;
    int64_t m_i64EndTime = 0;
};

class KELVO_EXPORT VideoTalkStopQueryUnlockLogEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkStopQueryUnlockLogEvent);
    int64_t m_i64DeviceID = -1;
};

// 1131: write a directory person's card to a door station.
class KELVO_EXPORT VideoTalkAddCardEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkAddCardEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64PersonID = -1;
    std::string m_strRoom;
    VTCardRecord* m_pCard = nullptr;  // owned
};

// 1132: remove a person's card from a door station (result 3: no card record there).
class KELVO_EXPORT VideoTalkDelCardEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkDelCardEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64PersonID = -1;
};

// 1133: change a person's card on a door station (result 3: no card record there).
class KELVO_EXPORT VideoTalkModifyCardEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkModifyCardEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64PersonID = -1;
    std::string m_strRoom;
    VTCardRecord* m_pCard = nullptr;  // owned
};

// 1134: the supervisor list changed.
class KELVO_EXPORT VideoTalkNotifyUpdateSupervisorEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyUpdateSupervisorEvent);
};

// 1135: the rooms of a door station were written again.
class KELVO_EXPORT VideoTalkNotifyUpdateContactsEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyUpdateContactsEvent);
    int64_t m_i64DeviceID = -1;
};

// 1136: a terminal registered.
class KELVO_EXPORT VideoTalkNotifyRegisterEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyRegisterEvent);
    std::string m_strNumber;
    std::string m_strAddress;
    int32_t m_iKind = 0;  // VTTerminalKind
};

// 1137: a terminal left or was lost.
class KELVO_EXPORT VideoTalkNotifyUnRegisterEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyUnRegisterEvent);
    std::string m_strNumber;
};

// 1138: a shout started.
class KELVO_EXPORT VideoTalkNotifyStartShoutEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyStartShoutEvent);
    int32_t m_iLocalPort = 0;
    std::string m_strRemoteAddress;
    int32_t m_iRemotePort = 0;
};

// 1139: the shout ended.
class KELVO_EXPORT VideoTalkNotifyStopShoutEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyStopShoutEvent);
};

// 1140: an incoming call.
class KELVO_EXPORT VideoTalkNotifyCallComingEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyCallComingEvent);
    std::string m_strNumber;
    int32_t m_iLocalPort = 0;
    std::string m_strRemoteAddress;
    int32_t m_iRemotePort = 0;
    int32_t m_iStatus = 0;  // 0 taken in, -8 this client was busy
};

// 1141: the called terminal rings.
class KELVO_EXPORT VideoTalkNotifyCallRingingEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyCallRingingEvent);
    std::string m_strNumber;
    int32_t m_iMaxRingTime = 0;
    int32_t m_iMaxTalkTime = 0;
};

// 1142: the call was answered.
class KELVO_EXPORT VideoTalkNotifyCallAcceptEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyCallAcceptEvent);
    std::string m_strNumber;
    int32_t m_iLocalPort = 0;
    std::string m_strRemoteAddress;
    int32_t m_iRemotePort = 0;
};

// 1143: the call ended (the client stack's reason code).
class KELVO_EXPORT VideoTalkNotifyCallHangupEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyCallHangupEvent);
    std::string m_strNumber;
    int32_t m_iReason = 0;
};

// 1144-1146: one batch of a door station's log query.
class KELVO_EXPORT VideoTalkNotifyQueryTalkLogEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyQueryTalkLogEvent);
    int64_t m_i64DeviceID = -1;
    std::vector<VTTalkLogRecord>* m_pRecords = nullptr;  // owned
};

class KELVO_EXPORT VideoTalkNotifyQueryAlarmLogEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyQueryAlarmLogEvent);
    int64_t m_i64DeviceID = -1;
    std::vector<VTAlarmRecord>* m_pRecords = nullptr;  // owned
};

class KELVO_EXPORT VideoTalkNotifyQueryUnlockLogEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_TALK_EVENT(VideoTalkNotifyQueryUnlockLogEvent);
    int64_t m_i64DeviceID = -1;
    std::vector<VTUnlockLogRecord>* m_pRecords = nullptr;  // owned
};

#undef KELVO_VIDEO_TALK_EVENT

}  // namespace KelvoLogic

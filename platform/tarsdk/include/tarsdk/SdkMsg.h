// The message the device SDK hands to a registered call-back: five 32-bit header words, then a payload
// whose layout depends on the type. The SDK owns every message and keeps it alive only for the call;
// a reader static_casts the header to the payload struct of the type and copies what it keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tarsdk/SdkRecords.h"

namespace Tarsdk {

enum SdkMsgKind : int32_t {
    SDK_MSG_RESPONSE = 1,  // the answer to a request, carrying its request id
    SDK_MSG_NOTIFY = 2,    // data the SDK pushes on its own
};

// Message types. The answer types other than SDK_MSG_SEARCH_STARTED are this SDK's own numbering; nobody
// reads their payload, only the header.
enum SdkMsgType : int32_t {
    // DeviceSubModule
    SDK_MSG_SEARCH_STARTED = 10002,   // answer to StartSearchDevice: SdkSearchStartedMsg
    SDK_MSG_SEARCH_STOPPED = 10003,   // answer to StopSearchDevice: SdkMsg
    SDK_MSG_SEARCH_DIRECTED = 10004,  // answer to SearchDevice: SdkMsg
    SDK_MSG_SEARCH_RESULT = 10005,    // push, one device found: SdkSearchResultMsg
    SDK_MSG_IP_MODIFIED = 10006,      // answer to ModifyDeviceIp: SdkMsg
    SDK_MSG_LOGIN_ACCEPTED = 10007,   // answer to LoginDevice: SdkMsg (the outcome follows as 10009)
    SDK_MSG_LOGOUT_DONE = 10008,      // answer to LogoutDevice: SdkMsg
    SDK_MSG_DEVICE_STATUS = 10009,    // push, log-in and connection status: SdkDeviceStatusMsg
    SDK_MSG_STATE_A_ON = 12004,       // pushes of a channel status change: SdkChannelStatusMsg
    SDK_MSG_STATE_A_OFF = 12005,
    SDK_MSG_STATE_B_ON = 321,
    SDK_MSG_STATE_B_OFF = 322,
    // ConfigSubModule answers: SdkDeviceMsg
    SDK_MSG_REBOOT_DONE = 10101,
    SDK_MSG_TIME_SET = 10102,
    SDK_MSG_TIME_ZONE_SET = 10103,
    SDK_MSG_CHANNEL_NAME_SET = 10104,
    SDK_MSG_ALARM_OUT_SET = 10105,
    // SubModule102 answers
    SDK_MSG_IFRAME_MADE = 10201,  // answer to MakeIFrame: SdkChannelAnswerMsg
    // Live view on ConfigSubModule
    SDK_MSG_SNAPSHOT_STARTED = 11010,  // answer to GetSnapshot: SdkSnapshotAnswerMsg
    SDK_MSG_SNAPSHOT_DATA = 11011,     // push, one picture: SdkSnapshotDataMsg
    SDK_MSG_PTZ_LOCATION = 11041,      // answer to GetPTZLocationInfo: SdkPTZLocationMsg
    SDK_MSG_FISHEYE_LINK_CFG = 11042,  // answer to GetFisheyeLinkCfg: SdkFisheyeLinkCfgMsg
    SDK_MSG_FISHEYE_LINK_SET = 11043,  // answer to SetFisheyeLinkCfg: SdkChannelAnswerMsg
    SDK_MSG_MASTER_SLAVE_CFG = 11044,  // answer to MasterSlaveCfg: SdkMasterSlaveCfgMsg
    // Door controllers on ConfigSubModule; the answers without a payload of their own are SdkDeviceMsg
    SDK_MSG_DOOR_CONTROLLED = 11012,       // answer to ControlDoor
    SDK_MSG_DOOR_STATUS = 11013,           // answer to GetDoorStatus: SdkDoorStatusMsg
    SDK_MSG_DOOR_STATUS_SET = 11014,       // answer to SetDoorStatus
    SDK_MSG_DOOR_STATE = 11015,            // answer to QueryDoorStatus: SdkDoorStateMsg
    SDK_MSG_REPEAT_ENTER_ALARM = 11016,    // answer to GetRepeatEnterAlarm: SdkRepeatEnterAlarmMsg
    SDK_MSG_REPEAT_ENTER_SET = 11017,      // answer to SetRepeatEnterAlarm
    SDK_MSG_OPEN_DOOR_ROUTE = 11018,       // answer to GetOpenDoorRoute: SdkOpenDoorRouteMsg
    SDK_MSG_OPEN_DOOR_ROUTE_SET = 11019,   // answer to SetOpenDoorRoute
    // Door stations on ConfigSubModule; the answers without a payload of their own are SdkDeviceMsg
    SDK_MSG_TALK_LOG_QUERY_STARTED = 11020,      // answer to StartQueryTalkLog
    SDK_MSG_TALK_LOG_QUERY_STOPPED = 11021,      // answer to StopQueryTalkLog
    SDK_MSG_TALK_LOG_ROWS = 11022,               // push, talk-log rows of a running query: SdkTalkLogRowsMsg
    SDK_MSG_ALARM_RECORD_QUERY_STARTED = 11023,  // answer to StartQueryAlarmRecord
    SDK_MSG_ALARM_RECORD_QUERY_STOPPED = 11024,  // answer to StopQueryAlarmRecord
    SDK_MSG_ALARM_RECORD_ROWS = 11025,           // push, alarm-record rows: SdkAlarmRecordRowsMsg
    SDK_MSG_CARD_ADDED = 11029,                  // answer to AddCard: SdkCardAddedMsg
    SDK_MSG_CARD_DELETED = 11030,                // answer to DelCard
    SDK_MSG_CARD_MODIFIED = 11031,               // answer to ModifyCard
    SDK_MSG_ANNOUNCEMENT_SENT = 11040,           // answer to SendAnnouncement: SdkAnnouncementSentMsg
    SDK_MSG_CARD_QUERY_STARTED = 11026,    // answer to StartQueryAccessCard
    SDK_MSG_CARD_QUERY_STOPPED = 11027,    // answer to StopQueryAccessCard
    SDK_MSG_CARD_ROWS = 11028,             // push, card rows of a running query: SdkCardRowsMsg
    SDK_MSG_CARD_REC_QUERY_STARTED = 11032,  // answer to StartQueryAccessCardRec
    SDK_MSG_CARD_REC_QUERY_STOPPED = 11033,  // answer to StopQueryAccessCardRec
    SDK_MSG_CARD_REC_ROWS = 11034,         // push, card records (unlock and access records): SdkCardRecRowsMsg
    SDK_MSG_LOG_QUERY_STARTED = 11035,     // answer to StartQueryAccessLog
    SDK_MSG_LOG_QUERY_STOPPED = 11036,     // answer to StopQueryAccessLog
    SDK_MSG_LOG_ROWS = 11037,              // push, access-log rows: SdkLogRowsMsg
    SDK_MSG_HOLIDAY_SET = 11038,           // answer to SetHoliday
    SDK_MSG_FINGERPRINT_CAPTURED = 11039,  // answer to CaptureFingerprint
    // AlarmSubModule
    SDK_MSG_ALARM = 452,  // push, one device alarm: SdkAlarmMsg
    // TvWallSubModule: the answer to the operation in slot N (4-29) has type 13002 + (N - 4)
    SDK_MSG_TVWALL_WALLS = 13002,                  // UpdateSingleWall: SdkWallLayoutsMsg
    SDK_MSG_TVWALL_WALL_STATUS = 13003,            // QuerySingleWallStatus: SdkWallStatusMsg
    SDK_MSG_TVWALL_WALL_ADDED = 13004,             // AddSingleWall: SdkWallAddedMsg
    SDK_MSG_TVWALL_WALL_DELETED = 13005,           // DelSingleWall: SdkWallNameMsg
    SDK_MSG_TVWALL_WALL_MODIFIED = 13006,          // ModifySingleWall: SdkWallModifiedMsg
    SDK_MSG_TVWALL_WALL_ENABLED = 13007,           // EnableSingleWall: SdkWallEnabledMsg
    SDK_MSG_TVWALL_SCENE = 13008,                  // GetScene: SdkScenesMsg
    SDK_MSG_TVWALL_SCENE_CLEARED = 13009,          // ClearScene: SdkDeviceMsg
    SDK_MSG_TVWALL_DECODER_SCENE = 13010,          // GetDecoderScene: SdkScenesMsg, idComposite = channel
    SDK_MSG_TVWALL_DECODER_SCENE_CLEARED = 13011,  // ClearDecoderScene: SdkDeviceMsg
    SDK_MSG_TVWALL_SPLIT_CAP = 13012,              // GetSplitCap: SdkIntListMsg
    SDK_MSG_TVWALL_SPLIT_MODE_SET = 13013,         // SetSplitMode: SdkDeviceMsg
    SDK_MSG_TVWALL_WINDOWS_OPENED = 13014,         // OpenWindows: SdkWindowsMsg
    SDK_MSG_TVWALL_WINDOW_CLOSED = 13015,          // CloseWindow: SdkDeviceMsg
    SDK_MSG_TVWALL_WINDOW_MOVED = 13016,           // MoveWindow: SdkWindowRectMsg (also on failure)
    SDK_MSG_TVWALL_WINDOW_TOP = 13017,             // SetWindowTop: SdkWindowOrderMsg
    SDK_MSG_TVWALL_WINDOW_BOTTOM = 13018,          // SetWindowBottom: SdkWindowOrderMsg
    SDK_MSG_TVWALL_WINDOW_SOURCE_SET = 13019,      // SetWindowSource: SdkDeviceMsg
    SDK_MSG_TVWALL_WINDOW_TOUR_GOT = 13020,        // GetWindowTour: SdkSourcesMsg
    SDK_MSG_TVWALL_WINDOW_TOUR_SET = 13021,        // SetWindowTour: SdkDeviceMsg
    SDK_MSG_TVWALL_WINDOW_TOUR_ENABLED = 13022,    // EnableWindowTour: SdkDeviceMsg
    SDK_MSG_TVWALL_WINDOW_TOUR_STATUS = 13023,     // QueryWindowTourStatus: SdkFlagMsg
    SDK_MSG_TVWALL_DECODER_TOUR_GOT = 13024,       // GetDecoderWindowTour: SdkSourcesMsg
    SDK_MSG_TVWALL_DECODER_TOUR_SET = 13025,       // SetDecoderWindowTour: SdkDeviceMsg
    SDK_MSG_TVWALL_DECODER_TOUR_ENABLED = 13026,   // EnableDecoderWindowTour: SdkDeviceMsg
    SDK_MSG_TVWALL_DECODER_TOUR_STATUS = 13027,    // QueryDecoderWindowTourStatus: SdkFlagMsg
    // The answer to slot N (30-38) has type 13029 + (N - 30).
    SDK_MSG_TVWALL_SCHEME_NAMES = 13029,           // GetSchemeNames: SdkNamesMsg
    SDK_MSG_TVWALL_CURRENT_SCHEME = 13030,         // GetCurrentScheme: SdkCurrentSchemeMsg
    SDK_MSG_TVWALL_SCHEME_LOADED = 13031,          // LoadScheme: SdkDeviceMsg
    SDK_MSG_TVWALL_SCHEME_SAVED = 13032,           // SaveScheme: SdkDeviceMsg
    SDK_MSG_TVWALL_SCHEME_RENAMED = 13033,         // RenameScheme: SdkDeviceMsg
    SDK_MSG_TVWALL_SCHEME_DELETED = 13034,         // DelScheme: SdkDeviceMsg
    SDK_MSG_TVWALL_SCHEME_TOUR_GOT = 13035,        // GetSchemeTour: SdkSchemeTourAnswerMsg
    SDK_MSG_TVWALL_SCHEME_TOUR_SET = 13036,        // SetSchemeTour: SdkDeviceMsg
    SDK_MSG_TVWALL_SCHEME_TOUR_ENABLED = 13037,    // EnableSchemeTour: SdkDeviceMsg
    // The answer to slot N (39-60) has type 13039 + (N - 39).
    SDK_MSG_TVWALL_WORK_MODE = 13039,              // GetWindowWorkMode: SdkValueMsg
    SDK_MSG_TVWALL_WORK_MODE_SET = 13040,          // SetWindowWorkMode: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_INSTANCE = 13041,        // GetReplayInstance: SdkInt64Msg
    SDK_MSG_TVWALL_REPLAY_OPENED = 13042,          // OpenReplay: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_CLOSED = 13043,          // CloseReplay: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_LIST = 13044,            // GetReplayList: SdkReplayListMsg
    SDK_MSG_TVWALL_REPLAY_STARTED = 13045,         // StartReplay: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_STOPPED = 13046,         // StopReplay: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_PAUSED = 13047,          // PauseReplay: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_RESUMED = 13048,         // ResumeReplay: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_SEEKED = 13049,          // SeekReplay: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_STEPPED = 13050,         // StepReplay: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_TIME = 13051,            // GetReplayTime: SdkInt64Msg
    SDK_MSG_TVWALL_REPLAY_STATUS = 13052,          // GetReplayStatus: SdkValueMsg
    SDK_MSG_TVWALL_REPLAY_SPEED = 13053,           // GetReplaySpeed: SdkFloatMsg
    SDK_MSG_TVWALL_REPLAY_SPEED_SET = 13054,       // SetReplaySpeed: SdkDeviceMsg
    SDK_MSG_TVWALL_REPLAY_VOLUME = 13055,          // GetReplayVolume: SdkValueMsg
    SDK_MSG_TVWALL_REPLAY_VOLUME_SET = 13056,      // SetReplayVolume: SdkDeviceMsg
    SDK_MSG_TVWALL_OUTPUT_SCREEN_SHOWN = 13057,    // DisplayOutputScreen: SdkDeviceMsg
    SDK_MSG_TVWALL_POWER_CONTROLLED = 13058,       // ControlPower: SdkDeviceMsg
    SDK_MSG_TVWALL_AUDIO_STATUS = 13059,           // QueryAudioStatus: SdkAudioStatusMsg
    SDK_MSG_TVWALL_AUDIO_ENABLED = 13060,          // EnableAudio: SdkDeviceMsg
    SDK_MSG_TVWALL_WINDOW_TOUR = 13028,            // push, a window tour switched: SdkWindowTourMsg
    SDK_MSG_TVWALL_SCHEME_TOUR = 13038,  // push, the decoder's scheme tour loaded a scheme: SdkSchemeTourMsg
};

// The alarm codes of SDK_MSG_ALARM that carry a detail record.
enum SdkAlarmCode : int32_t {
    SDK_ALARM_PROFILE_ALARM_TRANSMIT = 12709,  // passed on by a door station: SdkProfileAlarmTransmitInfo
    SDK_ALARM_VTS_STATE_UPDATE = 12791,        // an intercom server's state: SdkVtsStateUpdateInfo
};

struct SdkMsg {
    int32_t iReserved = 0;  // never read
    int32_t iType = 0;      // SdkMsgType
    int32_t iKind = 0;      // SdkMsgKind
    int32_t iRequestID = 0;
    int32_t iErrorCode = 0;  // 0 = success
};

// Base of every message that names a device by the library's id: the id at byte 24, the payload at 32.
struct SdkDeviceMsg : SdkMsg {
    int32_t iReserved2 = 0;  // never read
    int64_t llDeviceID = 0;
};

struct SdkSearchStartedMsg : SdkMsg {
    int64_t llSearchHandle = 0;
};

// One device found by a LAN search; the SDK gives the nine fields their meaning.
struct SdkSearchResultMsg : SdkMsg {
    std::string strText1;
    std::string strText2;
    std::string strText3;
    int32_t iValue1 = 0;
    std::string strText4;
    int32_t iValue2 = 0;
    std::string strText5;
    std::string strText6;
    std::string strText7;
};

// The outcome of a log-in and every later change of a logged-in device's connection.
struct SdkDeviceStatusMsg : SdkMsg {
    int64_t llLoginHandle = 0;
    std::string strAddress;    // as given to LoginDevice
    int32_t iConnect = 0;      // as given to LoginDevice
    int32_t iPort = 0;         // as given to LoginDevice
    int32_t iDeviceClass = 0;  // SdkDeviceClass
    bool bOnline = false;
    bool bKeep = false;
    bool bReconnect = false;
    int32_t iVideoInCount = 0;
    int32_t iVideoOutCount = 0;
    int32_t iAlarmInCount = 0;
    int32_t iAlarmOutCount = 0;
    int32_t iStatus = 0;  // 0 after a successful log-in
};

// SDK_MSG_STATE_A_ON / _A_OFF / _B_ON / _B_OFF.
struct SdkChannelStatusMsg : SdkDeviceMsg {
    int32_t iChannel = 0;
};

// The live-view messages: the device header, then a payload struct that starts with the channel. Each
// payload lies at message byte 32 (sizeof(SdkDeviceMsg)); its offsets below count from there.
static_assert(sizeof(SdkDeviceMsg) == 32 && alignof(SdkDeviceMsg) == 8, "the payload starts at byte 32");

struct SdkChannelPayload {
    int32_t iChannel = 0;
};
// SDK_MSG_IFRAME_MADE, SDK_MSG_FISHEYE_LINK_SET.
struct SdkChannelAnswerMsg : SdkDeviceMsg {
    SdkChannelPayload stPayload;
};

struct SdkSnapshotAnswerPayload {
    int32_t iChannel = 0;
    int32_t iSnapshotID = 0;
};
static_assert(offsetof(SdkSnapshotAnswerPayload, iSnapshotID) == 4, "11010 layout");
struct SdkSnapshotAnswerMsg : SdkDeviceMsg {
    SdkSnapshotAnswerPayload stPayload;
};

// One picture: iLength bytes at the pointer stored (unaligned) in abData. The SDK owns the bytes for the
// call only; read the pointer with SnapshotDataOf.
struct SdkSnapshotDataPayload {
    int32_t iChannel = 0;
    int32_t iSnapshotID = 0;
    int32_t iLength = 0;
    unsigned char abData[sizeof(const void*)] = {};
};
static_assert(offsetof(SdkSnapshotDataPayload, iSnapshotID) == 4 &&
                  offsetof(SdkSnapshotDataPayload, iLength) == 8 &&
                  offsetof(SdkSnapshotDataPayload, abData) == 12,
              "11011 layout");
struct SdkSnapshotDataMsg : SdkDeviceMsg {
    SdkSnapshotDataPayload stPayload;
};
inline const unsigned char* SnapshotDataOf(const SdkSnapshotDataPayload& stPayload) {
    const unsigned char* p = nullptr;
    std::memcpy(&p, stPayload.abData, sizeof(p));
    return p;
}
inline void SetSnapshotData(SdkSnapshotDataPayload& stPayload, const unsigned char* p) {
    std::memcpy(stPayload.abData, &p, sizeof(p));
}

struct SdkPTZLocationPayload {
    int32_t iChannel = 0;
    int32_t aLocation[3] = {};
};
static_assert(offsetof(SdkPTZLocationPayload, aLocation) == 4 && sizeof(SdkPTZLocationPayload) == 16,
              "11041 layout");
struct SdkPTZLocationMsg : SdkDeviceMsg {
    SdkPTZLocationPayload stPayload;
};

struct SdkFisheyeLinkCfgPayload {
    int32_t iChannel = 0;
    FisheyeLinkCfgInfo stCfg;
};
static_assert(offsetof(SdkFisheyeLinkCfgPayload, stCfg) == 4, "11042 layout");
struct SdkFisheyeLinkCfgMsg : SdkDeviceMsg {
    SdkFisheyeLinkCfgPayload stPayload;
};

struct SdkMasterSlaveCfgPayload {
    int32_t iChannel = 0;
    MasterSlaveCfgInfo stCfg;
};
static_assert(offsetof(SdkMasterSlaveCfgPayload, stCfg) == 4, "11044 layout");
struct SdkMasterSlaveCfgMsg : SdkDeviceMsg {
    SdkMasterSlaveCfgPayload stPayload;
};

// SDK_MSG_ALARM: the alarm code at message byte 608 and the detail record's pointer at byte 5888 (null
// when the alarm has none); the detail is the SDK's for the call only. The rest is not read.
struct SdkAlarmPayload {
    unsigned char abReserved1[576] = {};
    int32_t iAlarmCode = 0;  // SdkAlarmCode, or another code
    unsigned char abReserved2[5276] = {};
    const void* pDetail = nullptr;
};
static_assert(32 + offsetof(SdkAlarmPayload, iAlarmCode) == 608 &&
                  32 + offsetof(SdkAlarmPayload, pDetail) == 5888,
              "452 layout");
struct SdkAlarmMsg : SdkDeviceMsg {
    SdkAlarmPayload stPayload;
};

// TV-wall answers and pushes: the device header, then the fields below. Records given by pointer
// belong to the SDK for the call only and may be null.
struct SdkWallLayoutsMsg : SdkDeviceMsg {
    std::vector<SdkWallLayout> vecLayouts;
};
struct SdkWallStatusMsg : SdkDeviceMsg {
    std::vector<SdkWallStatus> vecStatus;
};
struct SdkWallAddedMsg : SdkDeviceMsg {
    int32_t iLayoutID = 0;  // the id the decoder gave the new layout
    const SdkWallLayout* pLayout = nullptr;
};
struct SdkWallNameMsg : SdkDeviceMsg {
    std::string strName;
};
struct SdkWallModifiedMsg : SdkDeviceMsg {
    const SdkWallLayout* pLayout = nullptr;
    bool bFlag = false;
    bool bSchemesCleared = false;
};
struct SdkWallEnabledMsg : SdkDeviceMsg {
    std::string strName;
    bool bEnable = false;
};
struct SdkScenesMsg : SdkDeviceMsg {
    std::vector<SdkScene> vecScenes;
};
struct SdkWindowTourMsg : SdkDeviceMsg {
    int32_t iChannel = 0;
    int32_t iWindow = 0;
    const SdkSource* pSource = nullptr;
};
struct SdkSchemeTourMsg : SdkDeviceMsg {
    int32_t iLayoutID = 0;
    std::string strScheme;
};

// The answers of the window, scheme, replay and audio slots.
struct SdkIntListMsg : SdkDeviceMsg {
    std::vector<int32_t> vecValues;
};
struct SdkWindowsMsg : SdkDeviceMsg {
    std::vector<SdkWindow> vecWindows;
};
struct SdkWindowRectMsg : SdkDeviceMsg {
    const SdkWindowRect* pRect = nullptr;
};
struct SdkWindowOrderMsg : SdkDeviceMsg {
    std::vector<SdkWindowOrderPair> vecOrder;
};
struct SdkSourcesMsg : SdkDeviceMsg {
    std::vector<SdkSource> vecSources;
};
struct SdkFlagMsg : SdkDeviceMsg {
    bool bFlag = false;
};
struct SdkNamesMsg : SdkDeviceMsg {
    std::vector<std::string> vecNames;
};
struct SdkCurrentSchemeMsg : SdkDeviceMsg {
    std::string strScheme;
    bool bTourRunning = false;
};
struct SdkSchemeTourAnswerMsg : SdkDeviceMsg {
    int32_t iInterval = 0;  // seconds
    std::vector<std::string> vecNames;
};
struct SdkValueMsg : SdkDeviceMsg {
    int32_t iValue = 0;
};
struct SdkInt64Msg : SdkDeviceMsg {
    int64_t llValue = 0;
};
struct SdkFloatMsg : SdkDeviceMsg {
    float fValue = 0.0f;
};
struct SdkReplayListMsg : SdkDeviceMsg {
    std::vector<SdkReplayListEntry> vecEntries;
};
struct SdkAudioStatusMsg : SdkDeviceMsg {
    std::vector<SdkAudioStatus> vecStatus;
};

// The detail of SDK_ALARM_PROFILE_ALARM_TRANSMIT: the time as year, month, day, hour, minute, second at
// bytes 12-35, the sub-type at 36 and the number text at 40.
struct SdkProfileAlarmTransmitInfo {
    int32_t aReserved[3] = {};
    int32_t aTime[6] = {};
    int32_t iSubType = 0;
    char szNumber[32] = {};
};
static_assert(offsetof(SdkProfileAlarmTransmitInfo, aTime) == 12 &&
                  offsetof(SdkProfileAlarmTransmitInfo, iSubType) == 36 &&
                  offsetof(SdkProfileAlarmTransmitInfo, szNumber) == 40,
              "12709 detail layout");

// The detail of SDK_ALARM_VTS_STATE_UPDATE: the time at bytes 4-27, the state at 28 (2: online) and the
// terminal number at 32.
struct SdkVtsStateUpdateInfo {
    int32_t iReserved = 0;
    int32_t aTime[6] = {};
    int32_t iState = 0;
    char szNumber[32] = {};
};
static_assert(offsetof(SdkVtsStateUpdateInfo, aTime) == 4 && offsetof(SdkVtsStateUpdateInfo, iState) == 28 &&
                  offsetof(SdkVtsStateUpdateInfo, szNumber) == 32,
              "12791 detail layout");

// Door-controller answers: the channel at payload byte 0, the answer at byte 4.
struct SdkDoorStatusPayload {
    int32_t iChannel = 0;
    int32_t iStatus = 0;  // 1 and 2 are the device's door states; other values carry none
};
static_assert(offsetof(SdkDoorStatusPayload, iStatus) == 4, "11013 layout");
struct SdkDoorStatusMsg : SdkDeviceMsg {
    SdkDoorStatusPayload stPayload;
};

struct SdkDoorStatePayload {
    int32_t iChannel = 0;
    unsigned char bState = 0;
};
static_assert(offsetof(SdkDoorStatePayload, bState) == 4, "11015 layout");
struct SdkDoorStateMsg : SdkDeviceMsg {
    SdkDoorStatePayload stPayload;
};

// The repeat-enter flag: a byte at payload byte 4 like the door state.
struct SdkRepeatEnterAlarmPayload {
    int32_t iChannel = 0;
    unsigned char bEnable = 0;
};
static_assert(offsetof(SdkRepeatEnterAlarmPayload, bEnable) == 4, "11016 layout");
struct SdkRepeatEnterAlarmMsg : SdkDeviceMsg {
    SdkRepeatEnterAlarmPayload stPayload;
};

// The route groups, as a pointer stored (unaligned) at payload byte 4; the SDK owns the list for the call
// only. Read it with RouteGroupsOf.
struct SdkOpenDoorRoutePayload {
    int32_t iChannel = 0;
    unsigned char abGroups[sizeof(const void*)] = {};
};
static_assert(offsetof(SdkOpenDoorRoutePayload, abGroups) == 4, "11018 layout");
struct SdkOpenDoorRouteMsg : SdkDeviceMsg {
    SdkOpenDoorRoutePayload stPayload;
};
inline const SdkRouteGroups* RouteGroupsOf(const SdkOpenDoorRoutePayload& stPayload) {
    const SdkRouteGroups* p = nullptr;
    std::memcpy(&p, stPayload.abGroups, sizeof(p));
    return p;
}
inline void SetRouteGroups(SdkOpenDoorRoutePayload& stPayload, const SdkRouteGroups* p) {
    std::memcpy(stPayload.abGroups, &p, sizeof(p));
}

// The rows of a running query, at payload byte 0; the device id is the message's.
template <class Record>
struct SdkRowsPayload {
    std::vector<Record> vecRecords;
};
struct SdkCardRowsMsg : SdkDeviceMsg {
    SdkRowsPayload<SdkCardRecord> stPayload;
};
struct SdkCardRecRowsMsg : SdkDeviceMsg {
    SdkRowsPayload<SdkCardRecRecord> stPayload;
};
struct SdkLogRowsMsg : SdkDeviceMsg {
    SdkRowsPayload<SdkLogRecord> stPayload;
};
struct SdkTalkLogRowsMsg : SdkDeviceMsg {
    SdkRowsPayload<SdkTalkLogRecord> stPayload;
};
struct SdkAlarmRecordRowsMsg : SdkDeviceMsg {
    SdkRowsPayload<SdkAlarmRecordRecord> stPayload;
};

// The record number a door station gave a new card, at payload byte 0.
struct SdkCardAddedPayload {
    int32_t iRecordNo = 0;
};
struct SdkCardAddedMsg : SdkDeviceMsg {
    SdkCardAddedPayload stPayload;
};

// How many targets of an announcement acknowledged it, at payload byte 72; the rest is not read.
struct SdkAnnouncementSentPayload {
    unsigned char abReserved[72] = {};
    int32_t iAckCount = 0;
};
static_assert(offsetof(SdkAnnouncementSentPayload, iAckCount) == 72, "11040 layout");
struct SdkAnnouncementSentMsg : SdkDeviceMsg {
    SdkAnnouncementSentPayload stPayload;
};

}  // namespace Tarsdk

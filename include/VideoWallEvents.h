// The event classes of the video-wall module (codes 1055-1116): one class per request or notification,
// the event base with its payload. Owned pointers (null by default) belong to the event: it deletes them,
// and copies get their own. Built by the event factory and owned by the bus message that carries them; no
// lock: one thread owns an event at a time (poster, then bus thread, then observers during their call).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KelvoExport.h"
#include "KelvoLogicEvent.h"
#include "VideoWallRecords.h"

namespace KelvoLogic {

// The four special members every event class exports.
#define KELVO_VIDEO_WALL_EVENT(Class)     \
    Class();                              \
    Class(const Class& other);            \
    Class& operator=(const Class& other); \
    ~Class() override

// 1055: load the wall file.
class KELVO_EXPORT VideoWallLoadAllWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallLoadAllWallEvent);
    std::string m_strFilePath;
};

// 1056: write the wall file.
class KELVO_EXPORT VideoWallSaveAllWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSaveAllWallEvent);
    std::string m_strFilePath;
};

// 1057: read a decoder's layouts again.
class KELVO_EXPORT VideoWallUpdateSingleWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallUpdateSingleWallEvent);
    int64_t m_i64DeviceID = -1;
};

// 1058: which layouts of a decoder are enabled.
class KELVO_EXPORT VideoWallQuerySingleWallStatusEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallQuerySingleWallStatusEvent);
    int64_t m_i64DeviceID = -1;
    std::vector<SingleWallStatus>* m_pStatusList = nullptr;
};

// 1059: add a layout; m_iLayoutID out: the id the decoder gave it (0 for one kept by the client).
class KELVO_EXPORT VideoWallAddSingleWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallAddSingleWallEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    SingleWall* m_pSingleWall = nullptr;
};

// 1060: delete a layout.
class KELVO_EXPORT VideoWallDelSingleWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallDelSingleWallEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
};

// 1061: change a layout; m_bClearScheme in/out, m_bSchemeCleared out.
class KELVO_EXPORT VideoWallModifySingleWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallModifySingleWallEvent);
    int64_t m_i64DeviceID = -1;
    SingleWall* m_pSingleWall = nullptr;
    bool m_bClearScheme = false;
    bool m_bSchemeCleared = true;
};

// 1062: enable or disable a layout.
class KELVO_EXPORT VideoWallEnableSingleWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallEnableSingleWallEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    bool m_bEnable = false;
};

// 1063: add a composed wall; m_i64WallID out.
class KELVO_EXPORT VideoWallAddMultipleWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallAddMultipleWallEvent);
    int64_t m_i64WallID = -1;
    MultipleWall* m_pMultipleWall = nullptr;
};

// 1064: delete a composed wall.
class KELVO_EXPORT VideoWallDelMultipleWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallDelMultipleWallEvent);
    int64_t m_i64WallID = -1;
};

// 1065: replace the composed wall with the record's id.
class KELVO_EXPORT VideoWallModifyMultipleWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallModifyMultipleWallEvent);
    MultipleWall* m_pMultipleWall = nullptr;
};

// 1066: enable or disable a composed wall.
class KELVO_EXPORT VideoWallEnableMultipleWallEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallEnableMultipleWallEvent);
    int64_t m_i64WallID = -1;
    bool m_bEnable = false;
};

// 1067: close every window of a layout.
class KELVO_EXPORT VideoWallClearSceneEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallClearSceneEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
};

// 1068: what a layout shows; m_pSceneList out.
class KELVO_EXPORT VideoWallGetSceneEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetSceneEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    std::vector<SchemeScene>* m_pSceneList = nullptr;
};

// 1069: split modes an output supports; m_pSplitModes out.
class KELVO_EXPORT VideoWallGetSplitCapEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetSplitCapEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    std::vector<int32_t>* m_pSplitModes = nullptr;
};

// 1070: split an output.
class KELVO_EXPORT VideoWallSetSplitModeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSetSplitModeEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iSplitMode = 0;
};

// 1071: open windows on an output; m_pWindows out.
class KELVO_EXPORT VideoWallOpenWindowsEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallOpenWindowsEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    std::vector<int32_t>* m_pWindowParams = nullptr;
    std::vector<WindowRect>* m_pWindowRects = nullptr;
    std::vector<SchemeWindow>* m_pWindows = nullptr;
};

// 1072: close a window.
class KELVO_EXPORT VideoWallCloseWindowEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallCloseWindowEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
};

// 1073: move a window; m_pNewRect out.
class KELVO_EXPORT VideoWallMoveWindowEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallMoveWindowEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    WindowRect* m_pRect = nullptr;
    WindowRect* m_pNewRect = nullptr;
};

// 1074: raise a window; m_pOrderList out.
class KELVO_EXPORT VideoWallSetWindowTopEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSetWindowTopEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    std::vector<WindowOrderPair>* m_pOrderList = nullptr;
};

// 1075: lower a window; m_pOrderList out.
class KELVO_EXPORT VideoWallSetWindowBottomEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSetWindowBottomEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    std::vector<WindowOrderPair>* m_pOrderList = nullptr;
};

// 1076: show a source in a window.
class KELVO_EXPORT VideoWallSetWindowSourceEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSetWindowSourceEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    WindowSource* m_pSource = nullptr;
};

// 1077: clear a window tour.
class KELVO_EXPORT VideoWallClearWindowTourEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallClearWindowTourEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
};

// 1078: the sources a window cycles through; m_pSources out.
class KELVO_EXPORT VideoWallGetWindowTourEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetWindowTourEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    std::vector<WindowSource>* m_pSources = nullptr;
};

// 1079: set the sources a window cycles through.
class KELVO_EXPORT VideoWallSetWindowTourEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSetWindowTourEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    std::vector<WindowSource>* m_pSources = nullptr;
};

// 1080: start or stop a window tour.
class KELVO_EXPORT VideoWallEnableWindowTourEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallEnableWindowTourEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    bool m_bEnable = false;
};

// 1081: whether a window tour runs; m_bRunning out.
class KELVO_EXPORT VideoWallQueryWindowTourStatusEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallQueryWindowTourStatusEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    bool m_bRunning = false;
};

// 1082: load the scheme file.
class KELVO_EXPORT VideoWallLoadAllSchemeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallLoadAllSchemeEvent);
    std::string m_strFilePath;
};

// 1083: write the scheme file.
class KELVO_EXPORT VideoWallSaveAllSchemeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSaveAllSchemeEvent);
    std::string m_strFilePath;
};

// 1084: the schemes of a layout; m_pNames out.
class KELVO_EXPORT VideoWallGetSchemeNamesEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetSchemeNamesEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    std::vector<std::string>* m_pNames = nullptr;
};

// 1085: the scheme of the latest tour step; both payload fields out.
class KELVO_EXPORT VideoWallGetCurrentSchemeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetCurrentSchemeEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    std::string m_strScheme;
    bool m_bTourRunning = false;
};

// 1086: show a scheme on a layout.
class KELVO_EXPORT VideoWallLoadSchemeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallLoadSchemeEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    std::string m_strScheme;
};

// 1087: keep what a layout shows as a scheme.
class KELVO_EXPORT VideoWallSaveSchemeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSaveSchemeEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    std::string m_strScheme;
};

// 1088: rename a scheme.
class KELVO_EXPORT VideoWallRenameSchemeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallRenameSchemeEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    std::string m_strScheme;
    std::string m_strNewScheme;
};

// 1089: delete a scheme.
class KELVO_EXPORT VideoWallDelSchemeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallDelSchemeEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    std::string m_strScheme;
};

// 1090: a layout's scheme tour; m_iInterval and m_pNames out.
class KELVO_EXPORT VideoWallGetSchemeTourEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetSchemeTourEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    int32_t m_iInterval = 0;
    std::vector<std::string>* m_pNames = nullptr;
};

// 1091: set a layout's scheme tour.
class KELVO_EXPORT VideoWallSetSchemeTourEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSetSchemeTourEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    int32_t m_iInterval = 0;
    std::vector<std::string>* m_pNames = nullptr;
};

// 1092: start or stop a scheme tour.
class KELVO_EXPORT VideoWallEnableSchemeTourEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallEnableSchemeTourEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    bool m_bEnable = false;
};

// 1093: a window's work mode; m_iWorkMode out.
class KELVO_EXPORT VideoWallGetWindowWorkModeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetWindowWorkModeEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    int32_t m_iWorkMode = 0;
};

// 1094: set a window's work mode.
class KELVO_EXPORT VideoWallSetWindowWorkModeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSetWindowWorkModeEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    int32_t m_iWorkMode = 0;
};

// 1095: a window's replay instance; m_i64ReplayID out.
class KELVO_EXPORT VideoWallGetReplayInstanceEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetReplayInstanceEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    int64_t m_i64ReplayID = -1;
};

// 1096: open a replay.
class KELVO_EXPORT VideoWallOpenReplayEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallOpenReplayEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    ReplaySource* m_pReplaySource = nullptr;
};

// 1097: close a replay.
class KELVO_EXPORT VideoWallCloseReplayEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallCloseReplayEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
};

// 1098: the replay list; m_pReplayList out.
class KELVO_EXPORT VideoWallGetReplayListEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetReplayListEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    std::vector<ReplayListEntry>* m_pReplayList = nullptr;
};

// 1099: start a replay.
class KELVO_EXPORT VideoWallStartReplayEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallStartReplayEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
};

// 1100: stop a replay.
class KELVO_EXPORT VideoWallStopReplayEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallStopReplayEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
};

// 1101: pause a replay.
class KELVO_EXPORT VideoWallPauseReplayEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallPauseReplayEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
};

// 1102: resume a replay.
class KELVO_EXPORT VideoWallResumeReplayEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallResumeReplayEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
};

// 1103: seek a replay.
class KELVO_EXPORT VideoWallSeekReplayEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSeekReplayEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    int64_t m_i64Position = 0;
};

// 1104: step a replay.
class KELVO_EXPORT VideoWallStepReplayEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallStepReplayEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    bool m_bStepFlag = true;
};

// 1105: a replay's play time; m_i64PlayTime out.
class KELVO_EXPORT VideoWallGetReplayTimeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetReplayTimeEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    int64_t m_i64PlayTime = 0;
};

// 1106: a replay's status; m_iReplayStatus out.
class KELVO_EXPORT VideoWallGetReplayStatusEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetReplayStatusEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    int32_t m_iReplayStatus = 0;
};

// 1107: a replay's speed; m_fSpeed out.
class KELVO_EXPORT VideoWallGetReplaySpeedEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetReplaySpeedEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    float m_fSpeed = 1.0f;
};

// 1108: set a replay's speed.
class KELVO_EXPORT VideoWallSetReplaySpeedEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSetReplaySpeedEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    float m_fSpeed = 1.0f;
};

// 1109: a replay's volume; m_iVolume out.
class KELVO_EXPORT VideoWallGetReplayVolumeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallGetReplayVolumeEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    int32_t m_iVolume = 0;
};

// 1110: set a replay's volume.
class KELVO_EXPORT VideoWallSetReplayVolumeEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallSetReplayVolumeEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64ReplayID = -1;
    int32_t m_iVolume = 0;
};

// 1111: show or hide the output screens.
class KELVO_EXPORT VideoWallDisplayOutputScreenEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallDisplayOutputScreenEvent);
    int64_t m_i64DeviceID = -1;
    bool m_bDisplay = false;
};

// 1112: the decoder's power operation, its operands in order.
class KELVO_EXPORT VideoWallControlPowerEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallControlPowerEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iPowerParam1 = -1;
    std::string m_strPowerParam;
    int32_t m_iPowerParam2 = -1;
    bool m_bPowerFlag = false;
};

// 1113: the audio of an output; m_pAudioList out.
class KELVO_EXPORT VideoWallQueryAudioStatusEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallQueryAudioStatusEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    std::vector<AudioStatus>* m_pAudioList = nullptr;
};

// 1114: switch the audio of an output.
class KELVO_EXPORT VideoWallEnableAudioEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallEnableAudioEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iAudioParam = -1;
    bool m_bEnable = false;
};

// 1115: a window tour switched; m_pSource null when the decoder sent no source.
class KELVO_EXPORT VideoWallNotifyWindowTourEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallNotifyWindowTourEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strOutput;
    int32_t m_iWindow = -1;
    WindowSource* m_pSource = nullptr;
};

// 1116: a scheme tour step loaded a scheme.
class KELVO_EXPORT VideoWallNotifySchemeTourEvent : public KelvoLogicEvent {
public:
    KELVO_VIDEO_WALL_EVENT(VideoWallNotifySchemeTourEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    std::string m_strScheme;
};

#undef KELVO_VIDEO_WALL_EVENT

}  // namespace KelvoLogic

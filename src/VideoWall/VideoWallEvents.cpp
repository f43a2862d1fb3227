/*
 * Defines the video wall event classes and publishes a table that maps event codes to functions
 * making those events. Each macro line names a class and its number. Where a class has fields
 * tagged OWNED, a FIELDS list just above names its fields for the macro, and is undefined right
 * after use. The table then pairs an EventCode name with the matching MakeEvent instantiation, and
 * VideoWallEventRows hands it to the rest of the program. An event therefore needs both its macro
 * line and its table row.
 */
#include "VideoWallEvents.h"

#include <utility>

#include "EventDefinition.h"
#include "KelvoEventCodes.h"
#include "VideoWall.h"

namespace KelvoLogic {

// The short form takes a class and a number and no field list. An event with a field to be tagged
// OWNED uses the long form below, so adding such a field to one of these classes means writing a
// list and switching macros.
KELVO_PLAIN_EVENT(VideoWallLoadAllWallEvent, 1055);
KELVO_PLAIN_EVENT(VideoWallSaveAllWallEvent, 1056);
KELVO_PLAIN_EVENT(VideoWallUpdateSingleWallEvent, 1057);
// The list is itself a macro whose two parameters are macros, so the event macro decides what
// happens to a field by what it passes in. With P and O passed, FIELDS_1058(P, O) becomes
// P(m_i64DeviceID) O(m_pStatusList). There is no comma or semicolon between the entries, so the
// expansions have to bring their own separators.
#define FIELDS_1058(PLAIN, OWNED) PLAIN(m_i64DeviceID) OWNED(m_pStatusList)
// FIELDS_1058 is given here without parentheses, so it is handed over as a name and expanded
// inside the event macro. That happens at this line, so the list must be defined above it and
// undefined below it.
KELVO_OWNING_EVENT(VideoWallQuerySingleWallStatusEvent, 1058, FIELDS_1058);
#undef FIELDS_1058
// The number in the list name repeats the event number. When a block is copied for a new event,
// the number has to change in the #define, in both places of the event line and in the #undef.
#define FIELDS_1059(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_iLayoutID) OWNED(m_pSingleWall)
KELVO_OWNING_EVENT(VideoWallAddSingleWallEvent, 1059, FIELDS_1059);
#undef FIELDS_1059
KELVO_PLAIN_EVENT(VideoWallDelSingleWallEvent, 1060);
// The owned field stands between plain ones: its tag, not its position, selects the expansion it
// gets. The backslash must stay the last character of its line, or the list ends there and is
// empty.
#define FIELDS_1061(PLAIN, OWNED) \
    PLAIN(m_i64DeviceID) OWNED(m_pSingleWall) PLAIN(m_bClearScheme) PLAIN(m_bSchemeCleared)
KELVO_OWNING_EVENT(VideoWallModifySingleWallEvent, 1061, FIELDS_1061);
#undef FIELDS_1061
KELVO_PLAIN_EVENT(VideoWallEnableSingleWallEvent, 1062);
// The owned pointer is paired with a wall id here, not with the device id that most of the other
// lists start with.
#define FIELDS_1063(PLAIN, OWNED) PLAIN(m_i64WallID) OWNED(m_pMultipleWall)
KELVO_OWNING_EVENT(VideoWallAddMultipleWallEvent, 1063, FIELDS_1063);
#undef FIELDS_1063
KELVO_PLAIN_EVENT(VideoWallDelMultipleWallEvent, 1064);
// Here PLAIN goes unused but must stay a parameter: the event macro gives every list the same two
// arguments, and a list with one parameter would fail to expand.
#define FIELDS_1065(PLAIN, OWNED) OWNED(m_pMultipleWall)
KELVO_OWNING_EVENT(VideoWallModifyMultipleWallEvent, 1065, FIELDS_1065);
#undef FIELDS_1065
KELVO_PLAIN_EVENT(VideoWallEnableMultipleWallEvent, 1066);
KELVO_PLAIN_EVENT(VideoWallClearSceneEvent, 1067);
// A field's tag has to match how the class holds it. Moving m_pSceneList to PLAIN would give the
// pointer the same expansion as the two integer ids beside it.
#define FIELDS_1068(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_iLayoutID) OWNED(m_pSceneList)
KELVO_OWNING_EVENT(VideoWallGetSceneEvent, 1068, FIELDS_1068);
#undef FIELDS_1068
#define FIELDS_1069(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_strOutput) OWNED(m_pSplitModes)
KELVO_OWNING_EVENT(VideoWallGetSplitCapEvent, 1069, FIELDS_1069);
#undef FIELDS_1069
KELVO_PLAIN_EVENT(VideoWallSetSplitModeEvent, 1070);
// Three owned fields in one event: each has its own tag and gets the OWNED expansion separately,
// so a further pointer added to the class needs its own entry here.
#define FIELDS_1071(PLAIN, OWNED) \
    PLAIN(m_i64DeviceID) PLAIN(m_strOutput) OWNED(m_pWindowParams) OWNED(m_pWindowRects) OWNED(m_pWindows)
KELVO_OWNING_EVENT(VideoWallOpenWindowsEvent, 1071, FIELDS_1071);
#undef FIELDS_1071
KELVO_PLAIN_EVENT(VideoWallCloseWindowEvent, 1072);
// The two rectangles are tagged one by one. With just m_pRect listed, m_pNewRect would be missed
// without a compile error at this line.
#define FIELDS_1073(PLAIN, OWNED) \
    PLAIN(m_i64DeviceID) PLAIN(m_strOutput) PLAIN(m_iWindow) OWNED(m_pRect) OWNED(m_pNewRect)
KELVO_OWNING_EVENT(VideoWallMoveWindowEvent, 1073, FIELDS_1073);
#undef FIELDS_1073
// The entries equal those of the next list. They are still written twice, because each list is
// undefined straight after its event, so either event can gain a field without touching the other.
#define FIELDS_1074(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_strOutput) PLAIN(m_iWindow) OWNED(m_pOrderList)
KELVO_OWNING_EVENT(VideoWallSetWindowTopEvent, 1074, FIELDS_1074);
#undef FIELDS_1074
#define FIELDS_1075(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_strOutput) PLAIN(m_iWindow) OWNED(m_pOrderList)
KELVO_OWNING_EVENT(VideoWallSetWindowBottomEvent, 1075, FIELDS_1075);
#undef FIELDS_1075
#define FIELDS_1076(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_strOutput) PLAIN(m_iWindow) OWNED(m_pSource)
KELVO_OWNING_EVENT(VideoWallSetWindowSourceEvent, 1076, FIELDS_1076);
#undef FIELDS_1076
KELVO_PLAIN_EVENT(VideoWallClearWindowTourEvent, 1077);
// The get and the set event for a window tour tag m_pSources alike: the tag follows the field, not
// the direction in which the data travels.
#define FIELDS_1078(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_strOutput) PLAIN(m_iWindow) OWNED(m_pSources)
KELVO_OWNING_EVENT(VideoWallGetWindowTourEvent, 1078, FIELDS_1078);
#undef FIELDS_1078
#define FIELDS_1079(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_strOutput) PLAIN(m_iWindow) OWNED(m_pSources)
KELVO_OWNING_EVENT(VideoWallSetWindowTourEvent, 1079, FIELDS_1079);
#undef FIELDS_1079
KELVO_PLAIN_EVENT(VideoWallEnableWindowTourEvent, 1080);
KELVO_PLAIN_EVENT(VideoWallQueryWindowTourStatusEvent, 1081);
KELVO_PLAIN_EVENT(VideoWallLoadAllSchemeEvent, 1082);
KELVO_PLAIN_EVENT(VideoWallSaveAllSchemeEvent, 1083);
#define FIELDS_1084(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_iLayoutID) OWNED(m_pNames)
KELVO_OWNING_EVENT(VideoWallGetSchemeNamesEvent, 1084, FIELDS_1084);
#undef FIELDS_1084
KELVO_PLAIN_EVENT(VideoWallGetCurrentSchemeEvent, 1085);
KELVO_PLAIN_EVENT(VideoWallLoadSchemeEvent, 1086);
KELVO_PLAIN_EVENT(VideoWallSaveSchemeEvent, 1087);
KELVO_PLAIN_EVENT(VideoWallRenameSchemeEvent, 1088);
KELVO_PLAIN_EVENT(VideoWallDelSchemeEvent, 1089);
// m_iInterval is a number held in the event and so is tagged PLAIN, while the names sit behind a
// pointer and are tagged OWNED.
#define FIELDS_1090(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_iLayoutID) PLAIN(m_iInterval) OWNED(m_pNames)
KELVO_OWNING_EVENT(VideoWallGetSchemeTourEvent, 1090, FIELDS_1090);
#undef FIELDS_1090
#define FIELDS_1091(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_iLayoutID) PLAIN(m_iInterval) OWNED(m_pNames)
KELVO_OWNING_EVENT(VideoWallSetSchemeTourEvent, 1091, FIELDS_1091);
#undef FIELDS_1091
KELVO_PLAIN_EVENT(VideoWallEnableSchemeTourEvent, 1092);
KELVO_PLAIN_EVENT(VideoWallGetWindowWorkModeEvent, 1093);
KELVO_PLAIN_EVENT(VideoWallSetWindowWorkModeEvent, 1094);
KELVO_PLAIN_EVENT(VideoWallGetReplayInstanceEvent, 1095);
// Both ids are listed ahead of the owned source. The replay list event further down has the same
// shape and differs just in its owned field.
#define FIELDS_1096(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_i64ReplayID) OWNED(m_pReplaySource)
KELVO_OWNING_EVENT(VideoWallOpenReplayEvent, 1096, FIELDS_1096);
#undef FIELDS_1096
KELVO_PLAIN_EVENT(VideoWallCloseReplayEvent, 1097);
#define FIELDS_1098(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_i64ReplayID) OWNED(m_pReplayList)
KELVO_OWNING_EVENT(VideoWallGetReplayListEvent, 1098, FIELDS_1098);
#undef FIELDS_1098
KELVO_PLAIN_EVENT(VideoWallStartReplayEvent, 1099);
KELVO_PLAIN_EVENT(VideoWallStopReplayEvent, 1100);
KELVO_PLAIN_EVENT(VideoWallPauseReplayEvent, 1101);
KELVO_PLAIN_EVENT(VideoWallResumeReplayEvent, 1102);
KELVO_PLAIN_EVENT(VideoWallSeekReplayEvent, 1103);
KELVO_PLAIN_EVENT(VideoWallStepReplayEvent, 1104);
KELVO_PLAIN_EVENT(VideoWallGetReplayTimeEvent, 1105);
KELVO_PLAIN_EVENT(VideoWallGetReplayStatusEvent, 1106);
KELVO_PLAIN_EVENT(VideoWallGetReplaySpeedEvent, 1107);
KELVO_PLAIN_EVENT(VideoWallSetReplaySpeedEvent, 1108);
KELVO_PLAIN_EVENT(VideoWallGetReplayVolumeEvent, 1109);
KELVO_PLAIN_EVENT(VideoWallSetReplayVolumeEvent, 1110);
KELVO_PLAIN_EVENT(VideoWallDisplayOutputScreenEvent, 1111);
KELVO_PLAIN_EVENT(VideoWallControlPowerEvent, 1112);
#define FIELDS_1113(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_strOutput) OWNED(m_pAudioList)
KELVO_OWNING_EVENT(VideoWallQueryAudioStatusEvent, 1113, FIELDS_1113);
#undef FIELDS_1113
KELVO_PLAIN_EVENT(VideoWallEnableAudioEvent, 1114);
// Same four entries as the list for VideoWallSetWindowSourceEvent. A field added to one of the two
// classes does not reach the other through these lists.
#define FIELDS_1115(PLAIN, OWNED) PLAIN(m_i64DeviceID) PLAIN(m_strOutput) PLAIN(m_iWindow) OWNED(m_pSource)
KELVO_OWNING_EVENT(VideoWallNotifyWindowTourEvent, 1115, FIELDS_1115);
#undef FIELDS_1115
// The numbers run from 1055 to 1116 without a gap, which makes 62 events, and the table below has
// 62 rows in the same order. Keeping that order makes a forgotten row easy to spot.
KELVO_PLAIN_EVENT(VideoWallNotifySchemeTourEvent, 1116);

namespace {

// A row stores the address of a MakeEvent instantiation, so building the table creates no event.
// An event class left out here still compiles but cannot be found through this table. A row that
// pairs a code with the wrong class compiles as well, because the function pointers share one
// type, so check both halves of a new row against each other.
const EventRow kVideoWallEventRows[] = {
    {EventCode::VideoWallLoadAllWall, &MakeEvent<VideoWallLoadAllWallEvent>},
    {EventCode::VideoWallSaveAllWall, &MakeEvent<VideoWallSaveAllWallEvent>},
    {EventCode::VideoWallUpdateSingleWall, &MakeEvent<VideoWallUpdateSingleWallEvent>},
    {EventCode::VideoWallQuerySingleWallStatus, &MakeEvent<VideoWallQuerySingleWallStatusEvent>},
    {EventCode::VideoWallAddSingleWall, &MakeEvent<VideoWallAddSingleWallEvent>},
    {EventCode::VideoWallDelSingleWall, &MakeEvent<VideoWallDelSingleWallEvent>},
    {EventCode::VideoWallModifySingleWall, &MakeEvent<VideoWallModifySingleWallEvent>},
    {EventCode::VideoWallEnableSingleWall, &MakeEvent<VideoWallEnableSingleWallEvent>},
    {EventCode::VideoWallAddMultipleWall, &MakeEvent<VideoWallAddMultipleWallEvent>},
    {EventCode::VideoWallDelMultipleWall, &MakeEvent<VideoWallDelMultipleWallEvent>},
    {EventCode::VideoWallModifyMultipleWall, &MakeEvent<VideoWallModifyMultipleWallEvent>},
    {EventCode::VideoWallEnableMultipleWall, &MakeEvent<VideoWallEnableMultipleWallEvent>},
    {EventCode::VideoWallClearScene, &MakeEvent<VideoWallClearSceneEvent>},
    {EventCode::VideoWallGetScene, &MakeEvent<VideoWallGetSceneEvent>},
    {EventCode::VideoWallGetSplitCap, &MakeEvent<VideoWallGetSplitCapEvent>},
    {EventCode::VideoWallSetSplitMode, &MakeEvent<VideoWallSetSplitModeEvent>},
    {EventCode::VideoWallOpenWindows, &MakeEvent<VideoWallOpenWindowsEvent>},
    {EventCode::VideoWallCloseWindow, &MakeEvent<VideoWallCloseWindowEvent>},
    {EventCode::VideoWallMoveWindow, &MakeEvent<VideoWallMoveWindowEvent>},
    {EventCode::VideoWallSetWindowTop, &MakeEvent<VideoWallSetWindowTopEvent>},
    {EventCode::VideoWallSetWindowBottom, &MakeEvent<VideoWallSetWindowBottomEvent>},
    {EventCode::VideoWallSetWindowSource, &MakeEvent<VideoWallSetWindowSourceEvent>},
    {EventCode::VideoWallClearWindowTour, &MakeEvent<VideoWallClearWindowTourEvent>},
    {EventCode::VideoWallGetWindowTour, &MakeEvent<VideoWallGetWindowTourEvent>},
    {EventCode::VideoWallSetWindowTour, &MakeEvent<VideoWallSetWindowTourEvent>},
    {EventCode::VideoWallEnableWindowTour, &MakeEvent<VideoWallEnableWindowTourEvent>},
    {EventCode::VideoWallQueryWindowTourStatus, &MakeEvent<VideoWallQueryWindowTourStatusEvent>},
    {EventCode::VideoWallLoadAllScheme, &MakeEvent<VideoWallLoadAllSchemeEvent>},
    {EventCode::VideoWallSaveAllScheme, &MakeEvent<VideoWallSaveAllSchemeEvent>},
    {EventCode::VideoWallGetSchemeNames, &MakeEvent<VideoWallGetSchemeNamesEvent>},
    {EventCode::VideoWallGetCurrentScheme, &MakeEvent<VideoWallGetCurrentSchemeEvent>},
    {EventCode::VideoWallLoadScheme, &MakeEvent<VideoWallLoadSchemeEvent>},
    {EventCode::VideoWallSaveScheme, &MakeEvent<VideoWallSaveSchemeEvent>},
    {EventCode::VideoWallRenameScheme, &MakeEvent<VideoWallRenameSchemeEvent>},
    {EventCode::VideoWallDelScheme, &MakeEvent<VideoWallDelSchemeEvent>},
    {EventCode::VideoWallGetSchemeTour, &MakeEvent<VideoWallGetSchemeTourEvent>},
    {EventCode::VideoWallSetSchemeTour, &MakeEvent<VideoWallSetSchemeTourEvent>},
    {EventCode::VideoWallEnableSchemeTour, &MakeEvent<VideoWallEnableSchemeTourEvent>},
    {EventCode::VideoWallGetWindowWorkMode, &MakeEvent<VideoWallGetWindowWorkModeEvent>},
    {EventCode::VideoWallSetWindowWorkMode, &MakeEvent<VideoWallSetWindowWorkModeEvent>},
    {EventCode::VideoWallGetReplayInstance, &MakeEvent<VideoWallGetReplayInstanceEvent>},
    {EventCode::VideoWallOpenReplay, &MakeEvent<VideoWallOpenReplayEvent>},
    {EventCode::VideoWallCloseReplay, &MakeEvent<VideoWallCloseReplayEvent>},
    {EventCode::VideoWallGetReplayList, &MakeEvent<VideoWallGetReplayListEvent>},
    {EventCode::VideoWallStartReplay, &MakeEvent<VideoWallStartReplayEvent>},
    {EventCode::VideoWallStopReplay, &MakeEvent<VideoWallStopReplayEvent>},
    {EventCode::VideoWallPauseReplay, &MakeEvent<VideoWallPauseReplayEvent>},
    {EventCode::VideoWallResumeReplay, &MakeEvent<VideoWallResumeReplayEvent>},
    {EventCode::VideoWallSeekReplay, &MakeEvent<VideoWallSeekReplayEvent>},
    {EventCode::VideoWallStepReplay, &MakeEvent<VideoWallStepReplayEvent>},
    {EventCode::VideoWallGetReplayTime, &MakeEvent<VideoWallGetReplayTimeEvent>},
    {EventCode::VideoWallGetReplayStatus, &MakeEvent<VideoWallGetReplayStatusEvent>},
    {EventCode::VideoWallGetReplaySpeed, &MakeEvent<VideoWallGetReplaySpeedEvent>},
    {EventCode::VideoWallSetReplaySpeed, &MakeEvent<VideoWallSetReplaySpeedEvent>},
    {EventCode::VideoWallGetReplayVolume, &MakeEvent<VideoWallGetReplayVolumeEvent>},
    {EventCode::VideoWallSetReplayVolume, &MakeEvent<VideoWallSetReplayVolumeEvent>},
    {EventCode::VideoWallDisplayOutputScreen, &MakeEvent<VideoWallDisplayOutputScreenEvent>},
    {EventCode::VideoWallControlPower, &MakeEvent<VideoWallControlPowerEvent>},
    {EventCode::VideoWallQueryAudioStatus, &MakeEvent<VideoWallQueryAudioStatusEvent>},
    {EventCode::VideoWallEnableAudio, &MakeEvent<VideoWallEnableAudioEvent>},
    {EventCode::VideoWallNotifyWindowTour, &MakeEvent<VideoWallNotifyWindowTourEvent>},
    {EventCode::VideoWallNotifySchemeTour, &MakeEvent<VideoWallNotifySchemeTourEvent>},
};

}  // namespace

// The array has internal linkage, so other source files reach the rows through this function. It
// has static storage duration and therefore outlives the call.
EventRows VideoWallEventRows() { return RowsOf(kVideoWallEventRows); }

}  // namespace KelvoLogic

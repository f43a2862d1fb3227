// The event codes by name, one block per module; the value of each is the code of its event class
// (the class is the name with "Event" appended). Blocks: 1002-1039 device management, 1042-1049 live
// view, 1052 alarms, 1055-1116 video wall, 1119-1146 intercom, 1149-1168 access control, 1171-1176
// events the modules send one another (not exported as classes).
#pragma once

namespace KelvoLogic {
namespace EventCode {

// Device management
constexpr int DeviceManagerLoad = 1002;
// Each constant has internal linkage and is a compile-time value, so the header can be included by
// many source files and the names can serve as case labels. The numbers are compiled into the
// host, so changing one needs a rebuild on both sides.
constexpr int DeviceManagerSave = 1003;
constexpr int DeviceManagerAddGroup = 1004;
constexpr int DeviceManagerDelGroup = 1005;
constexpr int DeviceManagerModifyGroup = 1006;
constexpr int DeviceManagerMoveGroup = 1007;
constexpr int DeviceManagerAddRegion = 1008;
constexpr int DeviceManagerDelRegion = 1009;
constexpr int DeviceManagerModifyRegion = 1010;
constexpr int DeviceManagerMoveRegion = 1011;
// Starting a search and the one-shot search with a text and a list (1014) have separate codes, so
// a handler for one does not see the response of the other.
constexpr int DeviceManagerStartSearchDevice = 1012;
constexpr int DeviceManagerStopSearchDevice = 1013;
constexpr int DeviceManagerSearchDevice = 1014;
constexpr int DeviceManagerModifyDeviceIp = 1015;
constexpr int DeviceManagerAddDevice = 1016;
constexpr int DeviceManagerDelDevice = 1017;
constexpr int DeviceManagerModifyDevice = 1018;
constexpr int DeviceManagerMoveDevice = 1019;
constexpr int DeviceManagerUpdateDevice = 1020;
constexpr int DeviceManagerRebootDevice = 1021;
constexpr int DeviceManagerManualLoginDevice = 1022;
constexpr int DeviceManagerManualLogoutDevice = 1023;
constexpr int DeviceManagerEnableShowBinding = 1024;
constexpr int DeviceManagerSetDeviceTime = 1025;
constexpr int DeviceManagerSetDeviceTimeZone = 1026;
constexpr int DeviceManagerQueryFarvoyDevice = 1027;
constexpr int DeviceManagerModifyChannel = 1028;
constexpr int DeviceManagerMoveChannel = 1029;
constexpr int DeviceManagerEnableAlarmOut = 1030;
constexpr int DeviceManagerAddEmap = 1031;
constexpr int DeviceManagerDelEmap = 1032;
constexpr int DeviceManagerModifyEmap = 1033;
// One code stands for two requests, MoveEmapToGroup and MoveEmapToRegion. The code alone does not
// tell a handler which was sent; the sequence number returned by the call does.
constexpr int DeviceManagerMoveEmap = 1034;
// From here to 1039 the codes name notifications, which observers receive through OnNotify; the
// codes before them belong to requests and come back through OnResponse.
constexpr int DeviceManagerNotifySearchDevice = 1035;
constexpr int DeviceManagerNotifyConnectStatus = 1036;
constexpr int DeviceManagerNotifyUpdateFinish = 1037;
constexpr int DeviceManagerNotifyChannelStatus = 1038;
constexpr int DeviceManagerNotifyDeviceLimit = 1039;

// Live view
constexpr int MonitorGetSnapshot = 1042;
constexpr int MonitorMakeIFrame = 1043;
constexpr int MonitorGetPTZLocationInfo = 1044;
// The number 1045 has no name, so from here on a code in this block cannot be worked out by
// counting from 1042: this is the fourth name, yet its value is 1046, not 1045.
constexpr int MonitorGetFisheyeLinkCfg = 1046;
constexpr int MonitorSetFisheyeLinkCfg = 1047;
// Shared by both MasterSlaveCfg overloads, the short one being operation 0 with a default
// configuration.
constexpr int MonitorMasterSlaveCfg = 1048;
// Second half of a snapshot: 1042 answers the request with an id, and this arrives later when the
// file exists. A host that treats 1042 as completion would look for a picture that may not be
// written yet.
constexpr int MonitorNotifySnapshot = 1049;

// Alarms
constexpr int AlarmManagerNotifyAlarmComing = 1052;

// Video wall
constexpr int VideoWallLoadAllWall = 1055;
// Neighbouring blocks are separated by two unused numbers, here 1053 and 1054 after the alarm
// code. A new code placed in such a gap would fall outside the ranges listed at the top.
constexpr int VideoWallSaveAllWall = 1056;
constexpr int VideoWallUpdateSingleWall = 1057;
constexpr int VideoWallQuerySingleWallStatus = 1058;
constexpr int VideoWallAddSingleWall = 1059;
constexpr int VideoWallDelSingleWall = 1060;
constexpr int VideoWallModifySingleWall = 1061;
constexpr int VideoWallEnableSingleWall = 1062;
constexpr int VideoWallAddMultipleWall = 1063;
constexpr int VideoWallDelMultipleWall = 1064;
constexpr int VideoWallModifyMultipleWall = 1065;
constexpr int VideoWallEnableMultipleWall = 1066;
constexpr int VideoWallClearScene = 1067;
// Has the same value as its position in IVideoWall implies: GetScene is the fourteenth request,
// and 1054 + 14 = 1068.
constexpr int VideoWallGetScene = 1068;
constexpr int VideoWallGetSplitCap = 1069;
constexpr int VideoWallSetSplitMode = 1070;
constexpr int VideoWallOpenWindows = 1071;
constexpr int VideoWallCloseWindow = 1072;
constexpr int VideoWallMoveWindow = 1073;
constexpr int VideoWallSetWindowTop = 1074;
constexpr int VideoWallSetWindowBottom = 1075;
constexpr int VideoWallSetWindowSource = 1076;
constexpr int VideoWallClearWindowTour = 1077;
constexpr int VideoWallGetWindowTour = 1078;
constexpr int VideoWallSetWindowTour = 1079;
constexpr int VideoWallEnableWindowTour = 1080;
constexpr int VideoWallQueryWindowTourStatus = 1081;
constexpr int VideoWallLoadAllScheme = 1082;
constexpr int VideoWallSaveAllScheme = 1083;
constexpr int VideoWallGetSchemeNames = 1084;
constexpr int VideoWallGetCurrentScheme = 1085;
constexpr int VideoWallLoadScheme = 1086;
constexpr int VideoWallSaveScheme = 1087;
constexpr int VideoWallRenameScheme = 1088;
constexpr int VideoWallDelScheme = 1089;
constexpr int VideoWallGetSchemeTour = 1090;
constexpr int VideoWallSetSchemeTour = 1091;
constexpr int VideoWallEnableSchemeTour = 1092;
constexpr int VideoWallGetWindowWorkMode = 1093;
constexpr int VideoWallSetWindowWorkMode = 1094;
// Replay codes run from here to 1110, in the order of the replay requests in IVideoWall.
constexpr int VideoWallGetReplayInstance = 1095;
constexpr int VideoWallOpenReplay = 1096;
constexpr int VideoWallCloseReplay = 1097;
constexpr int VideoWallGetReplayList = 1098;
constexpr int VideoWallStartReplay = 1099;
constexpr int VideoWallStopReplay = 1100;
constexpr int VideoWallPauseReplay = 1101;
constexpr int VideoWallResumeReplay = 1102;
constexpr int VideoWallSeekReplay = 1103;
constexpr int VideoWallStepReplay = 1104;
constexpr int VideoWallGetReplayTime = 1105;
constexpr int VideoWallGetReplayStatus = 1106;
constexpr int VideoWallGetReplaySpeed = 1107;
constexpr int VideoWallSetReplaySpeed = 1108;
constexpr int VideoWallGetReplayVolume = 1109;
constexpr int VideoWallSetReplayVolume = 1110;
constexpr int VideoWallDisplayOutputScreen = 1111;
constexpr int VideoWallControlPower = 1112;
constexpr int VideoWallQueryAudioStatus = 1113;
constexpr int VideoWallEnableAudio = 1114;
// This and 1116 are the only notifications of the block; they follow the sixty request codes and
// have no method of their own in IVideoWall.
constexpr int VideoWallNotifyWindowTour = 1115;
constexpr int VideoWallNotifySchemeTour = 1116;

// Intercom
constexpr int VideoTalkShout = 1119;
// The codes 1119 to 1133 follow the order of the posted requests in IVideoTalk, from Shout to
// ModifyCard. The operations that answer directly on the caller's thread have no code here.
constexpr int VideoTalkCall = 1120;
constexpr int VideoTalkAcceptCall = 1121;
constexpr int VideoTalkHangupCall = 1122;
constexpr int VideoTalkUnlock = 1123;
constexpr int VideoTalkSendAnnouncement = 1124;
// Start and stop are separate requests with separate responses. The rows come under a third code:
// the starts 1125, 1127 and 1129 lead to the notifications 1144, 1145 and 1146.
constexpr int VideoTalkStartQueryTalkLog = 1125;
constexpr int VideoTalkStopQueryTalkLog = 1126;
constexpr int VideoTalkStartQueryAlarmRecord = 1127;
constexpr int VideoTalkStopQueryAlarmRecord = 1128;
constexpr int VideoTalkStartQueryUnlockLog = 1129;
constexpr int VideoTalkStopQueryUnlockLog = 1130;
constexpr int VideoTalkAddCard = 1131;
constexpr int VideoTalkDelCard = 1132;
constexpr int VideoTalkModifyCard = 1133;
// Sent after a successful SetSupervisorPriority, which itself returns directly; the notification
// reaches observers on the bus thread, so the two can overlap in time.
constexpr int VideoTalkNotifyUpdateSupervisor = 1134;
constexpr int VideoTalkNotifyUpdateContacts = 1135;
constexpr int VideoTalkNotifyRegister = 1136;
constexpr int VideoTalkNotifyUnRegister = 1137;
constexpr int VideoTalkNotifyStartShout = 1138;
constexpr int VideoTalkNotifyStopShout = 1139;
constexpr int VideoTalkNotifyCallComing = 1140;
constexpr int VideoTalkNotifyCallRinging = 1141;
constexpr int VideoTalkNotifyCallAccept = 1142;
constexpr int VideoTalkNotifyCallHangup = 1143;
constexpr int VideoTalkNotifyQueryTalkLog = 1144;
// Carries the rows asked for with StartQueryAlarmRecord (1127); the name says log where the
// request says record, so searching for one spelling misses the other.
constexpr int VideoTalkNotifyQueryAlarmLog = 1145;
constexpr int VideoTalkNotifyQueryUnlockLog = 1146;

// Access control
constexpr int AccessControlOpenDoor = 1149;
constexpr int AccessControlCloseDoor = 1150;
constexpr int AccessControlGetDoorStatus = 1151;
constexpr int AccessControlSetDoorStatus = 1152;
constexpr int AccessControlQueryDoorStatus = 1153;
constexpr int AccessControlGetRepeatEnterAlarm = 1154;
constexpr int AccessControlSetRepeatEnterAlarm = 1155;
constexpr int AccessControlGetOpenDoorRoute = 1156;
constexpr int AccessControlSetOpenDoorRoute = 1157;
constexpr int AccessControlSetHoliday = 1158;
constexpr int AccessControlCaptureFingerprint = 1159;
// The three queries come as start and stop pairs, the start even and the stop odd: 1160/1161,
// 1162/1163 and 1164/1165.
constexpr int AccessControlStartQueryAccessCard = 1160;
constexpr int AccessControlStopQueryAccessCard = 1161;
constexpr int AccessControlStartQueryAccessCardRec = 1162;
constexpr int AccessControlStopQueryAccessCardRec = 1163;
constexpr int AccessControlStartQueryAccessLog = 1164;
constexpr int AccessControlStopQueryAccessLog = 1165;
// The query notifications keep the order of the pairs above, one code for each pair: 1166, 1167
// and 1168 for the starts 1160, 1162 and 1164.
constexpr int AccessControlNotifyQueryAccessCard = 1166;
constexpr int AccessControlNotifyQueryAccessCardRec = 1167;
constexpr int AccessControlNotifyQueryAccessLog = 1168;

// Between modules
constexpr int InternalNotifyDeviceChanged = 1171;
// Not the same event as VideoWallNotifySchemeTour (1116), despite the similar name. The two shout
// codes that follow likewise differ from 1138 and 1139, so code that observes one of a pair must
// not compare against the other.
constexpr int InternalNotifySchemeTour = 1172;
constexpr int InternalNotifyStartShout = 1173;
constexpr int InternalNotifyStopShout = 1174;
constexpr int InternalNotifyInterruptShout = 1175;
constexpr int InternalNotifyHangupCallGroup = 1176;

}  // namespace EventCode
}  // namespace KelvoLogic

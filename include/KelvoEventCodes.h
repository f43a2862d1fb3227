// The event codes by name, one block per module; the value of each is the code of its event class
// (the class is the name with "Event" appended). Blocks: 1002-1039 device management, 1042-1049 live
// view, 1052 alarms, 1055-1116 video wall, 1119-1146 intercom, 1149-1168 access control, 1171-1176
// events the modules send one another (not exported as classes).
#pragma once

namespace KelvoLogic {
namespace EventCode {

// Device management
constexpr int DeviceManagerLoad = 1002;
constexpr int DeviceManagerSave = 1003;
constexpr int DeviceManagerAddGroup = 1004;
constexpr int DeviceManagerDelGroup = 1005;
constexpr int DeviceManagerModifyGroup = 1006;
constexpr int DeviceManagerMoveGroup = 1007;
constexpr int DeviceManagerAddRegion = 1008;
constexpr int DeviceManagerDelRegion = 1009;
constexpr int DeviceManagerModifyRegion = 1010;
constexpr int DeviceManagerMoveRegion = 1011;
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
constexpr int DeviceManagerMoveEmap = 1034;
constexpr int DeviceManagerNotifySearchDevice = 1035;
constexpr int DeviceManagerNotifyConnectStatus = 1036;
constexpr int DeviceManagerNotifyUpdateFinish = 1037;
constexpr int DeviceManagerNotifyChannelStatus = 1038;
constexpr int DeviceManagerNotifyDeviceLimit = 1039;

// Live view
constexpr int MonitorGetSnapshot = 1042;
constexpr int MonitorMakeIFrame = 1043;
constexpr int MonitorGetPTZLocationInfo = 1044;
constexpr int MonitorGetFisheyeLinkCfg = 1046;
constexpr int MonitorSetFisheyeLinkCfg = 1047;
constexpr int MonitorMasterSlaveCfg = 1048;
constexpr int MonitorNotifySnapshot = 1049;

// Alarms
constexpr int AlarmManagerNotifyAlarmComing = 1052;

// Intercom
constexpr int VideoTalkShout = 1119;
constexpr int VideoTalkCall = 1120;
constexpr int VideoTalkAcceptCall = 1121;
constexpr int VideoTalkHangupCall = 1122;
constexpr int VideoTalkUnlock = 1123;
constexpr int VideoTalkSendAnnouncement = 1124;
constexpr int VideoTalkStartQueryTalkLog = 1125;
constexpr int VideoTalkStopQueryTalkLog = 1126;
constexpr int VideoTalkStartQueryAlarmRecord = 1127;
constexpr int VideoTalkStopQueryAlarmRecord = 1128;
constexpr int VideoTalkStartQueryUnlockLog = 1129;
constexpr int VideoTalkStopQueryUnlockLog = 1130;
constexpr int VideoTalkAddCard = 1131;
constexpr int VideoTalkDelCard = 1132;
constexpr int VideoTalkModifyCard = 1133;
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
constexpr int VideoTalkNotifyQueryAlarmLog = 1145;
constexpr int VideoTalkNotifyQueryUnlockLog = 1146;

// Between modules
constexpr int InternalNotifyDeviceChanged = 1171;
constexpr int InternalNotifySchemeTour = 1172;
constexpr int InternalNotifyStartShout = 1173;
constexpr int InternalNotifyStopShout = 1174;
constexpr int InternalNotifyInterruptShout = 1175;
constexpr int InternalNotifyHangupCallGroup = 1176;

}  // namespace EventCode
}  // namespace KelvoLogic

// The message the device SDK hands to a registered call-back: five 32-bit header words, then a payload
// whose layout depends on the type. The SDK owns every message and keeps it alive only for the call;
// a reader static_casts the header to the payload struct of the type and copies what it keeps.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace Tarsdk

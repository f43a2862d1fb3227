// The records the device SDK fills or reads in the caller's memory during a direct query or a request,
// and the SDK's own numbering of device classes. Plain data owned by whoever declares them; no locking:
// one thread fills a record, and the SDK copies what it needs during the call that receives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarsdk {

// The device class the SDK reports in its log-in status push; gapless and used nowhere else.
enum SdkDeviceClass : int32_t {
    SDK_DEVICE_CLASS_IPC = 1,
    SDK_DEVICE_CLASS_DVR = 2,
    SDK_DEVICE_CLASS_NVR = 3,
    SDK_DEVICE_CLASS_EVS = 4,
    SDK_DEVICE_CLASS_NVS = 5,
    SDK_DEVICE_CLASS_NVD = 6,
    SDK_DEVICE_CLASS_MATRIX = 7,
    SDK_DEVICE_CLASS_DSCON = 8,
    SDK_DEVICE_CLASS_VTO = 9,
    SDK_DEVICE_CLASS_VTS = 10,
    SDK_DEVICE_CLASS_BSC = 11,
    SDK_DEVICE_CLASS_ATM = 12,
    SDK_DEVICE_CLASS_PCNVR = 13,
};

// Four information texts of a device, in the device's order.
struct DeviceInfoRecord {
    std::string strInfo1;
    std::string strInfo2;
    std::string strInfo3;
    std::string strInfo4;
};

// One video input (also one decoder or matrix input). The first flag byte feeds the channel's flag B and
// the second its flag A, hence the names.
struct VideoInputRecord {
    int32_t iIndex = 0;
    std::string strName;
    bool bFlagB = false;
    bool bFlagA = false;
    std::string strText;
    int32_t iValue = 0;
};

struct AlarmOutputRecord {
    int32_t iIndex = 0;
    bool bOn = false;
};

// One video output of a decoder or matrix.
struct VideoOutputRecord {
    int32_t iIndex = 0;
    int32_t iValueA = 0;
    int32_t iValueB = 0;
    std::string strName;
};

// One room of a door station; the first text is the room number as decimal text.
struct VtoRoomRecord {
    std::string strRoom;
    std::string strText2;
    std::string strText3;
};

struct VtoInfoRecord {
    std::string strBuilding;
    std::string strUnit;
    std::string strRoom;
    int32_t iExtensionsPerRoom = 0;
    bool bRoomNumberContinuous = false;
};

// The records below are laid out byte for byte as the SDK reads and writes them.
struct IpcInfoRecord {
    int32_t iValue1 = 0;
    bool bFlag1 = false;
    bool bFlag2 = false;
    bool bFlag3 = false;
    bool bFlag4 = false;
    bool bFlag5 = false;
    int32_t iValue2 = 0;
};

struct ChannelInfoRecord {
    bool bFlag = false;
    int32_t iCount = 0;  // valid entries of iValue
    int32_t iValue[36] = {};
};

struct ValueQueryRecord {
    int32_t iKey = 0;    // set by the caller
    int32_t iValue = 0;  // written by the SDK
};

struct DoorInfoRecord {
    int32_t iDoorCount = 0;
    bool bFlag = false;
};

// The network settings handed to ModifyDeviceIp; the caller copies its own record into this one.
struct SdkIpSettingsRecord {
    int32_t iValue = 0;
    std::string strText1;
    std::string strText2;
    std::string strText3;
    std::string strText4;
};

// Live-view configurations: the SDK's own records, read and written whole by its callers. Plain
// fixed-size data (4-byte aligned, so an answer can carry one right after its channel); texts are
// NUL-terminated within their field.
struct FisheyeLinkItem {
    int32_t iChannel = 0;
    int32_t iX = 0;
    int32_t iY = 0;
    int32_t iZoom = 0;
};

struct FisheyeLinkCfgInfo {
    static constexpr int kMaxLinks = 16;
    char szName[64] = {};
    int32_t iLinkCount = 0;  // valid entries of aLinks
    FisheyeLinkItem aLinks[kMaxLinks] = {};
};

struct MasterSlaveItem {
    int32_t iChannel = 0;
    int32_t iValue = 0;
    char szText[32] = {};
};

struct MasterSlaveCfgInfo {
    static constexpr int kMaxItems = 8;
    int32_t iEnable = 0;
    int32_t iMode = 0;
    int32_t iValue = 0;
    uint8_t abBlock[256] = {};
    char szText1[64] = {};
    char szText2[64] = {};
    char szText3[64] = {};
    int32_t iItemCount = 0;  // valid entries of aItems
    MasterSlaveItem aItems[kMaxItems] = {};
};

// A decoder window's video source, window and the windows of one decoder channel, as the TV-wall
// sub-interface exchanges them (the fields of the library's scheme records, in the same order).
struct SdkSourceAddress {
    std::string domain;
    int32_t port = 0;
    std::string username;
    std::string password;
};

struct SdkSource {
    bool enable = false;
    SdkSourceAddress address;
    int32_t iExtra1 = 0;
    int32_t no = 0;
    int32_t stream = 0;
    int32_t iExtra2 = 0;
};

struct SdkWindow {
    int32_t idWindow = 0;
    int32_t zOrder = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    SdkSource source;
};

struct SdkScene {
    std::string idComposite;
    bool bExtra = false;
    std::vector<SdkWindow> windows;
};

// A decoder's wall layout as the TV-wall sub-interface exchanges it (the fields of the library's wall
// records, in the same order).
struct SdkWallOutput {
    std::string name;
    int32_t no = 0;
};

struct SdkWallScreen {
    std::string idComposite;
    std::string name;
    int32_t row = 0;
    int32_t col = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    std::vector<SdkWallOutput> outputs;
};

struct SdkWallLayout {
    int32_t idLayout = 0;
    bool enable = false;
    std::string name;
    int32_t row = 0;
    int32_t col = 0;
    std::vector<SdkWallScreen> screens;
};

// Whether the layout of that name is enabled.
struct SdkWallStatus {
    std::string name;
    bool enable = false;
};

// The id by which a decoder names the window of that number on that channel.
struct SdkWindowId {
    int32_t channel = 0;
    int32_t window = 0;
    int32_t id = 0;
};

// Window places, stacking, audio and replay records of the TV-wall sub-interface (the fields of the
// library's records of the same names, in the same order; the unnamed values are the decoder's).
struct SdkWindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct SdkWindowOrderPair {
    int32_t iValue1 = 0;
    int32_t iValue2 = 0;
};

struct SdkAudioStatus {
    int32_t iValue = 0;
    bool bEnable = false;
};

struct SdkReplayListEntry {
    int32_t iValue1 = 0;
    int32_t iValue2 = 0;
    int32_t iValue3 = 0;
    int32_t iValue4 = 0;
    int32_t iValue5 = 0;
    int32_t iValue6 = 0;
    int32_t iValue7 = 0;
};

struct SdkReplaySource {
    bool bFlag = false;
    std::string strText;
    int32_t iValue1 = 0;
    SdkSourceAddress address;
    int32_t iValue2 = 0;
    int32_t iValue3 = 0;
    int64_t i64Value1 = 0;
    int64_t i64Value2 = 0;
};

static_assert(sizeof(bool) == 1, "the SDK's records hold a bool in one byte");
static_assert(sizeof(IpcInfoRecord) == 16 && offsetof(IpcInfoRecord, bFlag1) == 4 &&
                  offsetof(IpcInfoRecord, bFlag5) == 8 && offsetof(IpcInfoRecord, iValue2) == 12,
              "IpcInfoRecord layout");
static_assert(sizeof(ChannelInfoRecord) == 152 && offsetof(ChannelInfoRecord, iCount) == 4 &&
                  offsetof(ChannelInfoRecord, iValue) == 8,
              "ChannelInfoRecord layout");
static_assert(sizeof(ValueQueryRecord) == 8 && offsetof(ValueQueryRecord, iValue) == 4,
              "ValueQueryRecord layout");
static_assert(alignof(FisheyeLinkCfgInfo) == 4 && alignof(MasterSlaveCfgInfo) == 4,
              "live-view configurations fit right after a 32-bit channel");
static_assert(sizeof(DoorInfoRecord) == 8 && offsetof(DoorInfoRecord, bFlag) == 4, "DoorInfoRecord layout");

// Door controllers. One entry of an open-door route group: plain bits, copied as they are.
struct SdkRouteEntry {
    int32_t iDoor = 0;
    int32_t iDirection = 0;
    int32_t iOrder = 0;
    int32_t aReserved[4] = {};
};
using SdkRouteGroups = std::vector<std::vector<SdkRouteEntry>>;

// A holiday of a door controller, handed to SetHoliday.
struct SdkHolidayRecord {
    int32_t iNo = 0;
    bool bEnable = false;
    int64_t llBeginTime = 0;
    int64_t llEndTime = 0;
    std::vector<int32_t> vecDoors;
};

// The fingerprint area of a card row: up to three packets of up to 1024 bytes.
constexpr int32_t SDK_FINGERPRINT_PACKETS = 3;
constexpr int32_t SDK_FINGERPRINT_PACKET_BYTES = 1024;

// One card row of a card query (pushed in SDK_MSG_CARD_ROWS). The count and length are the device's and
// may lie outside the area.
struct SdkCardRecord {
    int32_t iReserved = 0;
    char szCardNumber[56] = {};
    int32_t iType = 0;
    int32_t iReserved2 = 0;
    int32_t iFingerprintCount = 0;
    int32_t iFingerprintLength = 0;
    unsigned char abFingerprint[SDK_FINGERPRINT_PACKETS][SDK_FINGERPRINT_PACKET_BYTES] = {};
};

// One card-record row (pushed in SDK_MSG_CARD_REC_ROWS): the access control and the intercom read it.
struct SdkCardRecRecord {
    char szText[28] = {};
    char szText2[28] = {};
    int32_t iValue1 = 0;
    int32_t iValue2 = 0;
    int64_t llTime = 0;
    bool bFlag = false;
    int32_t iValue4 = 0;
    int32_t iValue3 = 0;
};

// One access-log row (pushed in SDK_MSG_LOG_ROWS).
struct SdkLogRecord {
    int64_t llTime = 0;
    char szText[32] = {};
};

// Door stations. A card as AddCard and ModifyCard hand it over: the record number (0 for a new card, else
// the one the device gave it), card number, room text, type and status; the other fields are the
// device's own.
struct SdkCardInfo {
    int32_t RecordNo = 0;
    std::string CardNumber;
    std::string Room;
    int32_t Type = 0;
    int32_t Status = 0;
    int32_t aReserved[4] = {};
};

// One talk-log row (pushed in SDK_MSG_TALK_LOG_ROWS): the room as decimal text ("8000" for the
// management centre), the time, a value and two flags.
struct SdkTalkLogRecord {
    char szRoom[28] = {};
    int64_t llTime = 0;
    int32_t iValue = 0;
    bool bFlagA = false;
    bool bFlagB = false;
};

// One alarm-record row (pushed in SDK_MSG_ALARM_RECORD_ROWS): the room as decimal text, the device's alarm
// type and the time.
struct SdkAlarmRecordRecord {
    char szRoom[28] = {};
    int32_t iAlarmType = 0;
    int64_t llTime = 0;
};

static_assert(sizeof(SdkRouteEntry) == 28, "route entry layout");
static_assert(sizeof(SdkCardRecord) == 3148 && offsetof(SdkCardRecord, szCardNumber) == 4 &&
                  offsetof(SdkCardRecord, iType) == 60 && offsetof(SdkCardRecord, iFingerprintCount) == 68 &&
                  offsetof(SdkCardRecord, iFingerprintLength) == 72 &&
                  offsetof(SdkCardRecord, abFingerprint) == 76,
              "card record layout");
static_assert(sizeof(SdkCardRecRecord) == 88 && offsetof(SdkCardRecRecord, szText2) == 28 &&
                  offsetof(SdkCardRecRecord, iValue1) == 56 && offsetof(SdkCardRecRecord, iValue2) == 60 &&
                  offsetof(SdkCardRecRecord, llTime) == 64 && offsetof(SdkCardRecRecord, bFlag) == 72 &&
                  offsetof(SdkCardRecRecord, iValue4) == 76 && offsetof(SdkCardRecRecord, iValue3) == 80,
              "card-record record layout");
static_assert(sizeof(SdkLogRecord) == 40 && offsetof(SdkLogRecord, szText) == 8, "log record layout");

}  // namespace Tarsdk

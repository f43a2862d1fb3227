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

}  // namespace Tarsdk

// The event records of the device-management module (codes 1002-1039): one class per request or
// notification, each the event base with its payload. Built by the event factory, owned by the bus
// message that carries them; no lock: one thread owns an event at a time (poster, then bus thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KelvoExport.h"
#include "KelvoLogicEvent.h"

namespace KelvoLogic {

class IDevice;

// The network settings an IP-change request hands to the device SDK; the module gives its fields no
// meaning of its own.
struct KELVO_EXPORT IpSettingsRecord {
    int32_t m_iValue = 0;
    std::string m_strText1;
    std::string m_strText2;
    std::string m_strText3;
    std::string m_strText4;
};

// The four special members every event class exports.
#define KELVO_DEVICE_MANAGER_EVENT(Class) \
    Class();                              \
    Class(const Class& other);            \
    Class& operator=(const Class& other); \
    ~Class() override

// ---- Organisation files ----

class KELVO_EXPORT DeviceManagerLoadEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerLoadEvent);
    std::string m_strPath;
};

class KELVO_EXPORT DeviceManagerSaveEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerSaveEvent);
    std::string m_strPath;
};

// ---- Groups ----

class KELVO_EXPORT DeviceManagerAddGroupEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerAddGroupEvent);
    int64_t m_i64GroupID = -1;  // out: the new group
    int64_t m_i64ParentID = -1;
    std::string m_strName;
};

class KELVO_EXPORT DeviceManagerDelGroupEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerDelGroupEvent);
    int64_t m_i64GroupID = -1;
};

class KELVO_EXPORT DeviceManagerModifyGroupEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerModifyGroupEvent);
    int64_t m_i64GroupID = -1;
    std::string m_strName;
};

class KELVO_EXPORT DeviceManagerMoveGroupEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerMoveGroupEvent);
    int64_t m_i64GroupID = -1;
    int64_t m_i64ParentID = -1;
};

// ---- Regions ----

class KELVO_EXPORT DeviceManagerAddRegionEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerAddRegionEvent);
    int64_t m_i64RegionID = -1;  // out: the new region
    int64_t m_i64ParentID = -1;
    std::string m_strName;
};

class KELVO_EXPORT DeviceManagerDelRegionEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerDelRegionEvent);
    int64_t m_i64RegionID = -1;
};

class KELVO_EXPORT DeviceManagerModifyRegionEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerModifyRegionEvent);
    int64_t m_i64RegionID = -1;
    std::string m_strName;
};

class KELVO_EXPORT DeviceManagerMoveRegionEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerMoveRegionEvent);
    int64_t m_i64RegionID = -1;
    int64_t m_i64ParentID = -1;
};

// ---- LAN search and network settings ----

class KELVO_EXPORT DeviceManagerStartSearchDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerStartSearchDeviceEvent);
    int64_t m_i64SearchHandle = 0;  // out: from the SDK's answer
};

class KELVO_EXPORT DeviceManagerStopSearchDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerStopSearchDeviceEvent);
    int64_t m_i64SearchHandle = 0;
};

class KELVO_EXPORT DeviceManagerSearchDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerSearchDeviceEvent);
    std::string m_strSearchText;
    std::vector<std::string>* m_pSearchList = nullptr;  // owned by the event; copies get their own
};

class KELVO_EXPORT DeviceManagerModifyDeviceIpEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerModifyDeviceIpEvent);
    std::string m_strText1;
    int32_t m_iValue = 0;
    std::string m_strText2;
    std::string m_strText3;
    IpSettingsRecord* m_pIpSettings = nullptr;  // owned by the event; copies get their own
};

// ---- Devices ----

class KELVO_EXPORT DeviceManagerAddDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerAddDeviceEvent);
    int64_t m_i64DeviceID = -1;  // out: the new device
    int64_t m_i64GroupID = -1;
    std::string m_strName;
    std::string m_strDomain;  // address, domain name, or the serial of a P2P device
    int32_t m_iPort = 0;
    std::string m_strUserName;
    std::string m_strPassword;
    int32_t m_iProtocol = 1;
    int32_t m_iConnect = 0;  // 19: reached through a P2P tunnel
    int32_t m_iP2PWay = 0;   // always filled by the request
};

class KELVO_EXPORT DeviceManagerDelDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerDelDeviceEvent);
    int64_t m_i64DeviceID = -1;
};

class KELVO_EXPORT DeviceManagerModifyDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerModifyDeviceEvent);
    int64_t m_i64DeviceID = -1;
    std::string m_strName;
    std::string m_strDomain;
    int32_t m_iPort = 0;
    std::string m_strUserName;
    std::string m_strPassword;
    int32_t m_iProtocol = 1;
    int32_t m_iConnect = 0;
    int32_t m_iP2PWay = 0;  // always filled by the request
};

class KELVO_EXPORT DeviceManagerMoveDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerMoveDeviceEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64GroupID = -1;  // target group
};

class KELVO_EXPORT DeviceManagerUpdateDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerUpdateDeviceEvent);
    int64_t m_i64DeviceID = -1;
};

class KELVO_EXPORT DeviceManagerRebootDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerRebootDeviceEvent);
    int64_t m_i64DeviceID = -1;
};

class KELVO_EXPORT DeviceManagerManualLoginDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerManualLoginDeviceEvent);
    int64_t m_i64DeviceID = -1;
};

class KELVO_EXPORT DeviceManagerManualLogoutDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerManualLogoutDeviceEvent);
    int64_t m_i64DeviceID = -1;
};

class KELVO_EXPORT DeviceManagerEnableShowBindingEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerEnableShowBindingEvent);
    int64_t m_i64DeviceID = -1;
    bool m_bEnable = true;
};

class KELVO_EXPORT DeviceManagerSetDeviceTimeEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerSetDeviceTimeEvent);
    int64_t m_i64DeviceID = -1;
    int64_t m_i64DeviceTime = 0;
};

class KELVO_EXPORT DeviceManagerSetDeviceTimeZoneEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerSetDeviceTimeZoneEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iTimeZone = 0;
};

class KELVO_EXPORT DeviceManagerQueryFarvoyDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerQueryFarvoyDeviceEvent);
    std::string m_strEmail;
    std::string m_strPassword;
};

// ---- Channels ----

class KELVO_EXPORT DeviceManagerModifyChannelEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerModifyChannelEvent);
    int64_t m_i64ChannelID = -1;
    std::string m_strName;
};

class KELVO_EXPORT DeviceManagerMoveChannelEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerMoveChannelEvent);
    int64_t m_i64ChannelID = -1;
    int64_t m_i64RegionID = -1;  // target region
};

class KELVO_EXPORT DeviceManagerEnableAlarmOutEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerEnableAlarmOutEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iIndex = -1;
    bool m_bEnable = false;
};

// ---- E-maps ----

class KELVO_EXPORT DeviceManagerAddEmapEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerAddEmapEvent);
    int64_t m_i64EmapID = -1;  // out: the new e-map
    int64_t m_i64ParentID = -1;
    int64_t m_i64GroupID = -1;
    int64_t m_i64RegionID = -1;
    std::string m_strName;
    std::string m_strHyperlink;
    std::string m_strImage;
};

class KELVO_EXPORT DeviceManagerDelEmapEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerDelEmapEvent);
    int64_t m_i64EmapID = -1;
};

class KELVO_EXPORT DeviceManagerModifyEmapEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerModifyEmapEvent);
    int64_t m_i64EmapID = -1;
    std::string m_strName;
    std::string m_strHyperlink;
    std::string m_strImage;
};

class KELVO_EXPORT DeviceManagerMoveEmapEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerMoveEmapEvent);
    int64_t m_i64EmapID = -1;
    bool m_bToGroup = false;
    int64_t m_i64GroupID = -1;
    bool m_bToRegion = false;
    int64_t m_i64RegionID = -1;
};

// ---- Notifications ----

// One device found by a LAN search, the SDK's nine fields in their order.
class KELVO_EXPORT DeviceManagerNotifySearchDeviceEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerNotifySearchDeviceEvent);
    std::string m_strText1;
    std::string m_strText2;
    std::string m_strText3;
    int32_t m_iValue1 = 4;
    std::string m_strText4;
    int32_t m_iValue2 = 0;
    std::string m_strText5;
    std::string m_strText6;
    std::string m_strText7;
};

class KELVO_EXPORT DeviceManagerNotifyConnectStatusEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerNotifyConnectStatusEvent);
    int64_t m_i64DeviceID = -1;
    bool m_bOnline = false;
    int32_t m_iStatus = 0;  // the SDK's status code, 0 when the module posts the event itself
};

class KELVO_EXPORT DeviceManagerNotifyUpdateFinishEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerNotifyUpdateFinishEvent);
    int64_t m_i64DeviceID = -1;
    bool m_bRefreshed = true;  // false when the host's update request made the event
    // The refreshed device: the module takes it over; neither copies nor the destructor free it.
    IDevice* m_pDevice = nullptr;
};

class KELVO_EXPORT DeviceManagerNotifyChannelStatusEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerNotifyChannelStatusEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iChannel = -1;
    int32_t m_iChannelType = 0;
    // 0 device offline, 1 device online, 2 state A, 3 state B.
    int32_t m_iOldStatus = 0;
    int32_t m_iNewStatus = 0;
};

class KELVO_EXPORT DeviceManagerNotifyDeviceLimitEvent : public KelvoLogicEvent {
public:
    KELVO_DEVICE_MANAGER_EVENT(DeviceManagerNotifyDeviceLimitEvent);
    int64_t m_i64DeviceID = -1;
    bool m_bDeviceLimit = false;  // true: the device-count limit, false: the channel-count limit
    std::string m_strName;
    int32_t m_iLimit = 0;
};

#undef KELVO_DEVICE_MANAGER_EVENT

}  // namespace KelvoLogic

#include "DeviceManagerEvents.h"

#include "DeviceManager.h"
#include "KelvoEventCodes.h"

namespace KelvoLogic {

namespace {

// A deep copy of an owned member; null stays null.
template <class T>
T* CopyOf(const T* p) {
    return p != nullptr ? new T(*p) : nullptr;
}

}  // namespace

// The classes whose payload is plain values: member-wise copies.
#define KELVO_PLAIN_EVENT(Class, iCode)                    \
    Class::Class() : KelvoLogicEvent(iCode) {}             \
    Class::Class(const Class& other) = default;            \
    Class& Class::operator=(const Class& other) = default; \
    Class::~Class() = default

KELVO_PLAIN_EVENT(DeviceManagerLoadEvent, 1002);
KELVO_PLAIN_EVENT(DeviceManagerSaveEvent, 1003);
KELVO_PLAIN_EVENT(DeviceManagerAddGroupEvent, 1004);
KELVO_PLAIN_EVENT(DeviceManagerDelGroupEvent, 1005);
KELVO_PLAIN_EVENT(DeviceManagerModifyGroupEvent, 1006);
KELVO_PLAIN_EVENT(DeviceManagerMoveGroupEvent, 1007);
KELVO_PLAIN_EVENT(DeviceManagerAddRegionEvent, 1008);
KELVO_PLAIN_EVENT(DeviceManagerDelRegionEvent, 1009);
KELVO_PLAIN_EVENT(DeviceManagerModifyRegionEvent, 1010);
KELVO_PLAIN_EVENT(DeviceManagerMoveRegionEvent, 1011);
KELVO_PLAIN_EVENT(DeviceManagerStartSearchDeviceEvent, 1012);
KELVO_PLAIN_EVENT(DeviceManagerStopSearchDeviceEvent, 1013);
KELVO_PLAIN_EVENT(DeviceManagerAddDeviceEvent, 1016);
KELVO_PLAIN_EVENT(DeviceManagerDelDeviceEvent, 1017);
KELVO_PLAIN_EVENT(DeviceManagerModifyDeviceEvent, 1018);
KELVO_PLAIN_EVENT(DeviceManagerMoveDeviceEvent, 1019);
KELVO_PLAIN_EVENT(DeviceManagerUpdateDeviceEvent, 1020);
KELVO_PLAIN_EVENT(DeviceManagerRebootDeviceEvent, 1021);
KELVO_PLAIN_EVENT(DeviceManagerManualLoginDeviceEvent, 1022);
KELVO_PLAIN_EVENT(DeviceManagerManualLogoutDeviceEvent, 1023);
KELVO_PLAIN_EVENT(DeviceManagerEnableShowBindingEvent, 1024);
KELVO_PLAIN_EVENT(DeviceManagerSetDeviceTimeEvent, 1025);
KELVO_PLAIN_EVENT(DeviceManagerSetDeviceTimeZoneEvent, 1026);
KELVO_PLAIN_EVENT(DeviceManagerQueryFarvoyDeviceEvent, 1027);
KELVO_PLAIN_EVENT(DeviceManagerModifyChannelEvent, 1028);
KELVO_PLAIN_EVENT(DeviceManagerMoveChannelEvent, 1029);
KELVO_PLAIN_EVENT(DeviceManagerEnableAlarmOutEvent, 1030);
KELVO_PLAIN_EVENT(DeviceManagerAddEmapEvent, 1031);
KELVO_PLAIN_EVENT(DeviceManagerDelEmapEvent, 1032);
KELVO_PLAIN_EVENT(DeviceManagerModifyEmapEvent, 1033);
KELVO_PLAIN_EVENT(DeviceManagerMoveEmapEvent, 1034);
KELVO_PLAIN_EVENT(DeviceManagerNotifySearchDeviceEvent, 1035);
KELVO_PLAIN_EVENT(DeviceManagerNotifyConnectStatusEvent, 1036);
// The device pointer is copied as a plain pointer: the event never owns the device.
KELVO_PLAIN_EVENT(DeviceManagerNotifyUpdateFinishEvent, 1037);
KELVO_PLAIN_EVENT(DeviceManagerNotifyChannelStatusEvent, 1038);
KELVO_PLAIN_EVENT(DeviceManagerNotifyDeviceLimitEvent, 1039);

#undef KELVO_PLAIN_EVENT

// ---- 1014: owns its search list ----

DeviceManagerSearchDeviceEvent::DeviceManagerSearchDeviceEvent() : KelvoLogicEvent(1014) {}

DeviceManagerSearchDeviceEvent::DeviceManagerSearchDeviceEvent(const DeviceManagerSearchDeviceEvent& other)
    : KelvoLogicEvent(other),
      m_strSearchText(other.m_strSearchText),
      m_pSearchList(CopyOf(other.m_pSearchList)) {}

DeviceManagerSearchDeviceEvent& DeviceManagerSearchDeviceEvent::operator=(
    const DeviceManagerSearchDeviceEvent& other) {
    if (this == &other) return *this;
    std::vector<std::string>* pList = CopyOf(other.m_pSearchList);  // before anything of ours is freed
    KelvoLogicEvent::operator=(other);
    m_strSearchText = other.m_strSearchText;
    delete m_pSearchList;
    m_pSearchList = pList;
    return *this;
}

DeviceManagerSearchDeviceEvent::~DeviceManagerSearchDeviceEvent() {
    delete m_pSearchList;
    m_pSearchList = nullptr;
}

// ---- 1015: owns its settings record ----

DeviceManagerModifyDeviceIpEvent::DeviceManagerModifyDeviceIpEvent() : KelvoLogicEvent(1015) {}

DeviceManagerModifyDeviceIpEvent::DeviceManagerModifyDeviceIpEvent(
    const DeviceManagerModifyDeviceIpEvent& other)
    : KelvoLogicEvent(other),
      m_strText1(other.m_strText1),
      m_iValue(other.m_iValue),
      m_strText2(other.m_strText2),
      m_strText3(other.m_strText3),
      m_pIpSettings(CopyOf(other.m_pIpSettings)) {}

DeviceManagerModifyDeviceIpEvent& DeviceManagerModifyDeviceIpEvent::operator=(
    const DeviceManagerModifyDeviceIpEvent& other) {
    if (this == &other) return *this;
    IpSettingsRecord* pSettings = CopyOf(other.m_pIpSettings);
    KelvoLogicEvent::operator=(other);
    m_strText1 = other.m_strText1;
    m_iValue = other.m_iValue;
    m_strText2 = other.m_strText2;
    m_strText3 = other.m_strText3;
    delete m_pIpSettings;
    m_pIpSettings = pSettings;
    return *this;
}

DeviceManagerModifyDeviceIpEvent::~DeviceManagerModifyDeviceIpEvent() {
    delete m_pIpSettings;
    m_pIpSettings = nullptr;
}

namespace {

const EventRow kDeviceManagerEventRows[] = {
    {EventCode::DeviceManagerLoad, &MakeEvent<DeviceManagerLoadEvent>},
    {EventCode::DeviceManagerSave, &MakeEvent<DeviceManagerSaveEvent>},
    {EventCode::DeviceManagerAddGroup, &MakeEvent<DeviceManagerAddGroupEvent>},
    {EventCode::DeviceManagerDelGroup, &MakeEvent<DeviceManagerDelGroupEvent>},
    {EventCode::DeviceManagerModifyGroup, &MakeEvent<DeviceManagerModifyGroupEvent>},
    {EventCode::DeviceManagerMoveGroup, &MakeEvent<DeviceManagerMoveGroupEvent>},
    {EventCode::DeviceManagerAddRegion, &MakeEvent<DeviceManagerAddRegionEvent>},
    {EventCode::DeviceManagerDelRegion, &MakeEvent<DeviceManagerDelRegionEvent>},
    {EventCode::DeviceManagerModifyRegion, &MakeEvent<DeviceManagerModifyRegionEvent>},
    {EventCode::DeviceManagerMoveRegion, &MakeEvent<DeviceManagerMoveRegionEvent>},
    {EventCode::DeviceManagerStartSearchDevice, &MakeEvent<DeviceManagerStartSearchDeviceEvent>},
    {EventCode::DeviceManagerStopSearchDevice, &MakeEvent<DeviceManagerStopSearchDeviceEvent>},
    {EventCode::DeviceManagerSearchDevice, &MakeEvent<DeviceManagerSearchDeviceEvent>},
    {EventCode::DeviceManagerModifyDeviceIp, &MakeEvent<DeviceManagerModifyDeviceIpEvent>},
    {EventCode::DeviceManagerAddDevice, &MakeEvent<DeviceManagerAddDeviceEvent>},
    {EventCode::DeviceManagerDelDevice, &MakeEvent<DeviceManagerDelDeviceEvent>},
    {EventCode::DeviceManagerModifyDevice, &MakeEvent<DeviceManagerModifyDeviceEvent>},
    {EventCode::DeviceManagerMoveDevice, &MakeEvent<DeviceManagerMoveDeviceEvent>},
    {EventCode::DeviceManagerUpdateDevice, &MakeEvent<DeviceManagerUpdateDeviceEvent>},
    {EventCode::DeviceManagerRebootDevice, &MakeEvent<DeviceManagerRebootDeviceEvent>},
    {EventCode::DeviceManagerManualLoginDevice, &MakeEvent<DeviceManagerManualLoginDeviceEvent>},
    {EventCode::DeviceManagerManualLogoutDevice, &MakeEvent<DeviceManagerManualLogoutDeviceEvent>},
    {EventCode::DeviceManagerEnableShowBinding, &MakeEvent<DeviceManagerEnableShowBindingEvent>},
    {EventCode::DeviceManagerSetDeviceTime, &MakeEvent<DeviceManagerSetDeviceTimeEvent>},
    {EventCode::DeviceManagerSetDeviceTimeZone, &MakeEvent<DeviceManagerSetDeviceTimeZoneEvent>},
    {EventCode::DeviceManagerQueryFarvoyDevice, &MakeEvent<DeviceManagerQueryFarvoyDeviceEvent>},
    {EventCode::DeviceManagerModifyChannel, &MakeEvent<DeviceManagerModifyChannelEvent>},
    {EventCode::DeviceManagerMoveChannel, &MakeEvent<DeviceManagerMoveChannelEvent>},
    {EventCode::DeviceManagerEnableAlarmOut, &MakeEvent<DeviceManagerEnableAlarmOutEvent>},
    {EventCode::DeviceManagerAddEmap, &MakeEvent<DeviceManagerAddEmapEvent>},
    {EventCode::DeviceManagerDelEmap, &MakeEvent<DeviceManagerDelEmapEvent>},
    {EventCode::DeviceManagerModifyEmap, &MakeEvent<DeviceManagerModifyEmapEvent>},
    {EventCode::DeviceManagerMoveEmap, &MakeEvent<DeviceManagerMoveEmapEvent>},
    {EventCode::DeviceManagerNotifySearchDevice, &MakeEvent<DeviceManagerNotifySearchDeviceEvent>},
    {EventCode::DeviceManagerNotifyConnectStatus, &MakeEvent<DeviceManagerNotifyConnectStatusEvent>},
    {EventCode::DeviceManagerNotifyUpdateFinish, &MakeEvent<DeviceManagerNotifyUpdateFinishEvent>},
    {EventCode::DeviceManagerNotifyChannelStatus, &MakeEvent<DeviceManagerNotifyChannelStatusEvent>},
    {EventCode::DeviceManagerNotifyDeviceLimit, &MakeEvent<DeviceManagerNotifyDeviceLimitEvent>},
};

}  // namespace

EventRows DeviceManagerEventRows() { return RowsOf(kDeviceManagerEventRows); }

}  // namespace KelvoLogic

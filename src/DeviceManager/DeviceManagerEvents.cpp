#include "DeviceManagerEvents.h"

#include "DeviceManager.h"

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
    {1002, &MakeEvent<DeviceManagerLoadEvent>},
    {1003, &MakeEvent<DeviceManagerSaveEvent>},
    {1004, &MakeEvent<DeviceManagerAddGroupEvent>},
    {1005, &MakeEvent<DeviceManagerDelGroupEvent>},
    {1006, &MakeEvent<DeviceManagerModifyGroupEvent>},
    {1007, &MakeEvent<DeviceManagerMoveGroupEvent>},
    {1008, &MakeEvent<DeviceManagerAddRegionEvent>},
    {1009, &MakeEvent<DeviceManagerDelRegionEvent>},
    {1010, &MakeEvent<DeviceManagerModifyRegionEvent>},
    {1011, &MakeEvent<DeviceManagerMoveRegionEvent>},
    {1012, &MakeEvent<DeviceManagerStartSearchDeviceEvent>},
    {1013, &MakeEvent<DeviceManagerStopSearchDeviceEvent>},
    {1014, &MakeEvent<DeviceManagerSearchDeviceEvent>},
    {1015, &MakeEvent<DeviceManagerModifyDeviceIpEvent>},
    {1016, &MakeEvent<DeviceManagerAddDeviceEvent>},
    {1017, &MakeEvent<DeviceManagerDelDeviceEvent>},
    {1018, &MakeEvent<DeviceManagerModifyDeviceEvent>},
    {1019, &MakeEvent<DeviceManagerMoveDeviceEvent>},
    {1020, &MakeEvent<DeviceManagerUpdateDeviceEvent>},
    {1021, &MakeEvent<DeviceManagerRebootDeviceEvent>},
    {1022, &MakeEvent<DeviceManagerManualLoginDeviceEvent>},
    {1023, &MakeEvent<DeviceManagerManualLogoutDeviceEvent>},
    {1024, &MakeEvent<DeviceManagerEnableShowBindingEvent>},
    {1025, &MakeEvent<DeviceManagerSetDeviceTimeEvent>},
    {1026, &MakeEvent<DeviceManagerSetDeviceTimeZoneEvent>},
    {1027, &MakeEvent<DeviceManagerQueryFarvoyDeviceEvent>},
    {1028, &MakeEvent<DeviceManagerModifyChannelEvent>},
    {1029, &MakeEvent<DeviceManagerMoveChannelEvent>},
    {1030, &MakeEvent<DeviceManagerEnableAlarmOutEvent>},
    {1031, &MakeEvent<DeviceManagerAddEmapEvent>},
    {1032, &MakeEvent<DeviceManagerDelEmapEvent>},
    {1033, &MakeEvent<DeviceManagerModifyEmapEvent>},
    {1034, &MakeEvent<DeviceManagerMoveEmapEvent>},
    {1035, &MakeEvent<DeviceManagerNotifySearchDeviceEvent>},
    {1036, &MakeEvent<DeviceManagerNotifyConnectStatusEvent>},
    {1037, &MakeEvent<DeviceManagerNotifyUpdateFinishEvent>},
    {1038, &MakeEvent<DeviceManagerNotifyChannelStatusEvent>},
    {1039, &MakeEvent<DeviceManagerNotifyDeviceLimitEvent>},
};

}  // namespace

EventRows DeviceManagerEventRows() { return RowsOf(kDeviceManagerEventRows); }

}  // namespace KelvoLogic

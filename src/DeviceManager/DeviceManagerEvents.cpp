#include "DeviceManagerEvents.h"

#include "DeviceManager.h"
#include "EventDefinition.h"
#include "KelvoEventCodes.h"

namespace KelvoLogic {

KELVO_PLAIN_EVENT(DeviceManagerLoadEvent, EventCode::DeviceManagerLoad);
KELVO_PLAIN_EVENT(DeviceManagerSaveEvent, EventCode::DeviceManagerSave);
KELVO_PLAIN_EVENT(DeviceManagerAddGroupEvent, EventCode::DeviceManagerAddGroup);
KELVO_PLAIN_EVENT(DeviceManagerDelGroupEvent, EventCode::DeviceManagerDelGroup);
KELVO_PLAIN_EVENT(DeviceManagerModifyGroupEvent, EventCode::DeviceManagerModifyGroup);
KELVO_PLAIN_EVENT(DeviceManagerMoveGroupEvent, EventCode::DeviceManagerMoveGroup);
KELVO_PLAIN_EVENT(DeviceManagerAddRegionEvent, EventCode::DeviceManagerAddRegion);
KELVO_PLAIN_EVENT(DeviceManagerDelRegionEvent, EventCode::DeviceManagerDelRegion);
KELVO_PLAIN_EVENT(DeviceManagerModifyRegionEvent, EventCode::DeviceManagerModifyRegion);
KELVO_PLAIN_EVENT(DeviceManagerMoveRegionEvent, EventCode::DeviceManagerMoveRegion);
KELVO_PLAIN_EVENT(DeviceManagerStartSearchDeviceEvent, EventCode::DeviceManagerStartSearchDevice);
KELVO_PLAIN_EVENT(DeviceManagerStopSearchDeviceEvent, EventCode::DeviceManagerStopSearchDevice);
KELVO_PLAIN_EVENT(DeviceManagerAddDeviceEvent, EventCode::DeviceManagerAddDevice);
KELVO_PLAIN_EVENT(DeviceManagerDelDeviceEvent, EventCode::DeviceManagerDelDevice);
KELVO_PLAIN_EVENT(DeviceManagerModifyDeviceEvent, EventCode::DeviceManagerModifyDevice);
KELVO_PLAIN_EVENT(DeviceManagerMoveDeviceEvent, EventCode::DeviceManagerMoveDevice);
KELVO_PLAIN_EVENT(DeviceManagerUpdateDeviceEvent, EventCode::DeviceManagerUpdateDevice);
KELVO_PLAIN_EVENT(DeviceManagerRebootDeviceEvent, EventCode::DeviceManagerRebootDevice);
KELVO_PLAIN_EVENT(DeviceManagerManualLoginDeviceEvent, EventCode::DeviceManagerManualLoginDevice);
KELVO_PLAIN_EVENT(DeviceManagerManualLogoutDeviceEvent, EventCode::DeviceManagerManualLogoutDevice);
KELVO_PLAIN_EVENT(DeviceManagerEnableShowBindingEvent, EventCode::DeviceManagerEnableShowBinding);
KELVO_PLAIN_EVENT(DeviceManagerSetDeviceTimeEvent, EventCode::DeviceManagerSetDeviceTime);
KELVO_PLAIN_EVENT(DeviceManagerSetDeviceTimeZoneEvent, EventCode::DeviceManagerSetDeviceTimeZone);
KELVO_PLAIN_EVENT(DeviceManagerQueryFarvoyDeviceEvent, EventCode::DeviceManagerQueryFarvoyDevice);
KELVO_PLAIN_EVENT(DeviceManagerModifyChannelEvent, EventCode::DeviceManagerModifyChannel);
KELVO_PLAIN_EVENT(DeviceManagerMoveChannelEvent, EventCode::DeviceManagerMoveChannel);
KELVO_PLAIN_EVENT(DeviceManagerEnableAlarmOutEvent, EventCode::DeviceManagerEnableAlarmOut);
KELVO_PLAIN_EVENT(DeviceManagerAddEmapEvent, EventCode::DeviceManagerAddEmap);
KELVO_PLAIN_EVENT(DeviceManagerDelEmapEvent, EventCode::DeviceManagerDelEmap);
KELVO_PLAIN_EVENT(DeviceManagerModifyEmapEvent, EventCode::DeviceManagerModifyEmap);
KELVO_PLAIN_EVENT(DeviceManagerMoveEmapEvent, EventCode::DeviceManagerMoveEmap);
KELVO_PLAIN_EVENT(DeviceManagerNotifySearchDeviceEvent, EventCode::DeviceManagerNotifySearchDevice);
KELVO_PLAIN_EVENT(DeviceManagerNotifyConnectStatusEvent, EventCode::DeviceManagerNotifyConnectStatus);
// The device pointer is copied as a plain pointer: the event never owns the device.
KELVO_PLAIN_EVENT(DeviceManagerNotifyUpdateFinishEvent, EventCode::DeviceManagerNotifyUpdateFinish);
KELVO_PLAIN_EVENT(DeviceManagerNotifyChannelStatusEvent, EventCode::DeviceManagerNotifyChannelStatus);
KELVO_PLAIN_EVENT(DeviceManagerNotifyDeviceLimitEvent, EventCode::DeviceManagerNotifyDeviceLimit);

// The classes that own a list or a record.
#define FIELDS(PLAIN, OWNED) PLAIN(m_strSearchText) OWNED(m_pSearchList)
KELVO_OWNING_EVENT(DeviceManagerSearchDeviceEvent, EventCode::DeviceManagerSearchDevice, FIELDS);
#undef FIELDS
#define FIELDS(PLAIN, OWNED) \
    PLAIN(m_strText1) PLAIN(m_iValue) PLAIN(m_strText2) PLAIN(m_strText3) OWNED(m_pIpSettings)
KELVO_OWNING_EVENT(DeviceManagerModifyDeviceIpEvent, EventCode::DeviceManagerModifyDeviceIp, FIELDS);
#undef FIELDS

namespace {

// The rows share one function pointer type, so a code paired with the wrong class still compiles.
// The module's handlers static_cast the event to the class they expect and would then read the
// wrong object.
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

// The table is local to this source, so other code reaches it through this call. It has static
// storage and lasts as long as the program.
EventRows DeviceManagerEventRows() { return RowsOf(kDeviceManagerEventRows); }

}  // namespace KelvoLogic

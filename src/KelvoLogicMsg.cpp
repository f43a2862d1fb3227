/*
 * Turns a numeric event code into a bus message that carries the matching event object. The
 * constructor passes the code to CreateEvent, which looks it up in a map built from the static
 * table and runs the maker found there, then stamps the new event with the current time. The
 * message owns its event and deletes it on destruction. A code without a maker still gives a valid
 * message, but its m_pEvent is null, so callers check that before they fill it.
 */
#include "KelvoLogicMsg.h"

#include <map>

#include "DeviceManagerEvents.h"
#include "InternalEvents.h"
#include "ozl/DTime.h"

namespace KelvoLogic {

namespace {

using EventMaker = KelvoLogicEvent* (*)();

template <class E>
KelvoLogicEvent* Make() {
    // E needs a default constructor, as the maker takes no arguments; the new object belongs to
    // the caller.
    return new E;
}

// Code -> class. Each module adds the rows of its own block; a code without a row has no event.
const std::pair<int, EventMaker> kEventTable[] = {
    // Device management
    {1002, &Make<DeviceManagerLoadEvent>},
    {1003, &Make<DeviceManagerSaveEvent>},
    {1004, &Make<DeviceManagerAddGroupEvent>},
    {1005, &Make<DeviceManagerDelGroupEvent>},
    {1006, &Make<DeviceManagerModifyGroupEvent>},
    {1007, &Make<DeviceManagerMoveGroupEvent>},
    {1008, &Make<DeviceManagerAddRegionEvent>},
    {1009, &Make<DeviceManagerDelRegionEvent>},
    {1010, &Make<DeviceManagerModifyRegionEvent>},
    {1011, &Make<DeviceManagerMoveRegionEvent>},
    {1012, &Make<DeviceManagerStartSearchDeviceEvent>},
    {1013, &Make<DeviceManagerStopSearchDeviceEvent>},
    {1014, &Make<DeviceManagerSearchDeviceEvent>},
    {1015, &Make<DeviceManagerModifyDeviceIpEvent>},
    {1016, &Make<DeviceManagerAddDeviceEvent>},
    {1017, &Make<DeviceManagerDelDeviceEvent>},
    {1018, &Make<DeviceManagerModifyDeviceEvent>},
    {1019, &Make<DeviceManagerMoveDeviceEvent>},
    {1020, &Make<DeviceManagerUpdateDeviceEvent>},
    {1021, &Make<DeviceManagerRebootDeviceEvent>},
    {1022, &Make<DeviceManagerManualLoginDeviceEvent>},
    {1023, &Make<DeviceManagerManualLogoutDeviceEvent>},
    {1024, &Make<DeviceManagerEnableShowBindingEvent>},
    {1025, &Make<DeviceManagerSetDeviceTimeEvent>},
    {1026, &Make<DeviceManagerSetDeviceTimeZoneEvent>},
    {1027, &Make<DeviceManagerQueryFarvoyDeviceEvent>},
    {1028, &Make<DeviceManagerModifyChannelEvent>},
    {1029, &Make<DeviceManagerMoveChannelEvent>},
    {1030, &Make<DeviceManagerEnableAlarmOutEvent>},
    {1031, &Make<DeviceManagerAddEmapEvent>},
    {1032, &Make<DeviceManagerDelEmapEvent>},
    {1033, &Make<DeviceManagerModifyEmapEvent>},
    {1034, &Make<DeviceManagerMoveEmapEvent>},
    {1035, &Make<DeviceManagerNotifySearchDeviceEvent>},
    {1036, &Make<DeviceManagerNotifyConnectStatusEvent>},
    {1037, &Make<DeviceManagerNotifyUpdateFinishEvent>},
    {1038, &Make<DeviceManagerNotifyChannelStatusEvent>},
    {1039, &Make<DeviceManagerNotifyDeviceLimitEvent>},
    // Intercom
    {1131, &Make<InheritVideoTalkAddCardEvent>},
    // Internal
    {1171, &Make<InternalNotifyDeviceChangedEvent>},
    {1172, &Make<InternalNotifySchemeTourEvent>},
    {1173, &Make<InternalNotifyStartShoutEvent>},
    {1174, &Make<InternalNotifyStopShoutEvent>},
    {1175, &Make<InternalNotifyInterruptShoutEvent>},
    {1176, &Make<InternalNotifyHangupCallGroupEvent>},
};

const std::map<int, EventMaker>& EventMap() {
    // Built on the first call, and the language runs this initialiser once even when several
    // threads arrive together. If two rows shared a code, the map would keep the first one it met.
    static const std::map<int, EventMaker> s_map(std::begin(kEventTable), std::end(kEventTable));
    return s_map;
}

}  // namespace

KelvoLogicMsg::KelvoLogicMsg(int iCode)
    : ozl::DMsg(iCode, ozl::NO_HANDLER_ID, ozl::NO_HANDLER_ID), m_pEvent(CreateEvent(iCode)) {
    // The stamp is the creation time of the message; Monitor reuses it as the time of a snapshot
    // and in its file name.
    if (m_pEvent != nullptr) m_pEvent->m_i64Time = ozl::DTime::Now();
}

KelvoLogicMsg::~KelvoLogicMsg() {
    delete m_pEvent;
    m_pEvent = nullptr;
}

KelvoLogicEvent* KelvoLogicMsg::CreateEvent(int iCode) {
    // The bounds are the lowest and highest codes of the table, so a row outside them also needs
    // this line changed. Being inside is not enough: 1040 passes here but has no row and still
    // gives null.
    if (iCode < 1002 || iCode > 1176) return nullptr;
    const auto& map = EventMap();
    auto it = map.find(iCode);
    return it == map.end() ? nullptr : it->second();
}

}  // namespace KelvoLogic

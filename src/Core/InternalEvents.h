// Events the modules send one another (codes 1171-1176); never passed to observers, not exported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KelvoEventCodes.h"
#include "KelvoLogicEvent.h"

namespace KelvoLogic {

enum DeviceChangeType { DEVICE_CHANGE_ADDED = 1, DEVICE_CHANGE_DELETED = 2, DEVICE_CHANGE_UPDATED = 3 };

// 1171: device management tells modules 2 to 6 that a device was added, deleted or updated.
class InternalNotifyDeviceChangedEvent : public KelvoLogicEvent {
public:
    InternalNotifyDeviceChangedEvent() : KelvoLogicEvent(EventCode::InternalNotifyDeviceChanged) {}
    int64_t m_i64DeviceID = -1;
    int32_t m_iDeviceType = 0;
    int32_t m_iChangeType = 0;
};

// 1172: the video wall's tour timer says which scheme is due.
class InternalNotifySchemeTourEvent : public KelvoLogicEvent {
public:
    InternalNotifySchemeTourEvent() : KelvoLogicEvent(EventCode::InternalNotifySchemeTour) {}
    int64_t m_i64DeviceID = -1;
    int32_t m_iLayoutID = -1;
    std::string m_strSchemeName;
};

// 1173-1175: the intercom client stack's shout (monitor) call changed state.
class InternalNotifyStartShoutEvent : public KelvoLogicEvent {
public:
    InternalNotifyStartShoutEvent() : KelvoLogicEvent(EventCode::InternalNotifyStartShout) {}
    int32_t m_iCallID = 0;
};

class InternalNotifyStopShoutEvent : public KelvoLogicEvent {
public:
    InternalNotifyStopShoutEvent() : KelvoLogicEvent(EventCode::InternalNotifyStopShout) {}
    int32_t m_iCallID = 0;
};

class InternalNotifyInterruptShoutEvent : public KelvoLogicEvent {
public:
    InternalNotifyInterruptShoutEvent() : KelvoLogicEvent(EventCode::InternalNotifyInterruptShout) {}
    int32_t m_iCallID = 0;
};

// 1176: the members of a call group to hang up.
class InternalNotifyHangupCallGroupEvent : public KelvoLogicEvent {
public:
    InternalNotifyHangupCallGroupEvent() : KelvoLogicEvent(EventCode::InternalNotifyHangupCallGroup) {}
    std::vector<std::string> m_vecMembers;
};

}  // namespace KelvoLogic

#include "KelvoLogicMsg.h"

#include <map>

#include "InternalEvents.h"
#include "ozl/DTime.h"

namespace KelvoLogic {

namespace {

using EventMaker = KelvoLogicEvent* (*)();

template <class E>
KelvoLogicEvent* Make() {
    return new E;
}

// Code -> class. Each module adds the rows of its own block; a code without a row has no event.
const std::pair<int, EventMaker> kEventTable[] = {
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
    static const std::map<int, EventMaker> s_map(std::begin(kEventTable), std::end(kEventTable));
    return s_map;
}

}  // namespace

KelvoLogicMsg::KelvoLogicMsg(int iCode)
    : ozl::DMsg(iCode, ozl::NO_HANDLER_ID, ozl::NO_HANDLER_ID), m_pEvent(CreateEvent(iCode)) {
    if (m_pEvent != nullptr) m_pEvent->m_i64Time = ozl::DTime::Now();
}

KelvoLogicMsg::~KelvoLogicMsg() {
    delete m_pEvent;
    m_pEvent = nullptr;
}

KelvoLogicEvent* KelvoLogicMsg::CreateEvent(int iCode) {
    if (iCode < 1002 || iCode > 1176) return nullptr;
    const auto& map = EventMap();
    auto it = map.find(iCode);
    return it == map.end() ? nullptr : it->second();
}

}  // namespace KelvoLogic

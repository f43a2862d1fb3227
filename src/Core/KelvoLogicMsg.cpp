#include "KelvoLogicMsg.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "ozl/DTime.h"

namespace KelvoLogic {

namespace {

// The core's own rows: the events modules send one another.
const EventRow kCoreEventRows[] = {
    {EventCode::InternalNotifyDeviceChanged, &MakeEvent<InternalNotifyDeviceChangedEvent>},
    {EventCode::InternalNotifySchemeTour, &MakeEvent<InternalNotifySchemeTourEvent>},
    {EventCode::InternalNotifyStartShout, &MakeEvent<InternalNotifyStartShoutEvent>},
    {EventCode::InternalNotifyStopShout, &MakeEvent<InternalNotifyStopShoutEvent>},
    {EventCode::InternalNotifyInterruptShout, &MakeEvent<InternalNotifyInterruptShoutEvent>},
    {EventCode::InternalNotifyHangupCallGroup, &MakeEvent<InternalNotifyHangupCallGroupEvent>},
};

using EventMap = std::map<int, KelvoLogicEvent* (*)()>;

// Readers take the published map without a lock; a writer publishes a new map that holds the old rows
// and the added ones. Maps are never freed: there are as many as blocks of rows added.
std::mutex g_addMutex;
std::atomic<const EventMap*> g_pEventMap{nullptr};

const EventMap* CoreMap() {
    static const EventMap* s_pMap = [] {
        auto* pMap = new EventMap;
        for (const EventRow& row : kCoreEventRows) pMap->emplace(row.iCode, row.pfnMake);
        return pMap;
    }();
    return s_pMap;
}

const EventMap* PublishedMap() {
    const EventMap* pMap = g_pEventMap.load(std::memory_order_acquire);
    return pMap != nullptr ? pMap : CoreMap();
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
    const EventMap* pMap = PublishedMap();
    auto it = pMap->find(iCode);
    return it == pMap->end() ? nullptr : it->second();
}

void KelvoLogicMsg::AddEventRows(EventRows rows) {
    if (rows.pRows == nullptr || rows.uCount == 0) return;
    std::lock_guard<std::mutex> lock(g_addMutex);
    const EventMap* pOld = PublishedMap();
    bool bNew = false;
    for (size_t i = 0; i < rows.uCount && !bNew; ++i) bNew = pOld->count(rows.pRows[i].iCode) == 0;
    if (!bNew) return;
    auto* pMap = new EventMap(*pOld);
    for (size_t i = 0; i < rows.uCount; ++i) pMap->emplace(rows.pRows[i].iCode, rows.pRows[i].pfnMake);
    // A replaced map stays reachable to the end (a reader may still walk it), so leak checkers do not
    // count it: the list is never destroyed.
    static auto* s_pReplaced = new std::vector<const EventMap*>;
    if (pOld != CoreMap()) s_pReplaced->push_back(pOld);
    g_pEventMap.store(pMap, std::memory_order_release);
}

}  // namespace KelvoLogic

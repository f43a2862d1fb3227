// Reading what the device SDK hands a module: fixed text fields and pushed rows. Plain helpers without
// state, any thread; and the record of which row queries are a module's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "KelvoLogicMsg.h"
#include "tarsdk/SdkMsg.h"

namespace KelvoLogic {

// A device text: at most the field, up to its first NUL.
template <size_t N>
std::string TextOf(const char (&szField)[N]) {
    return std::string(szField, strnlen(szField, N));
}

// The rows of a pushed SDK message (type Rows, with its records in stPayload.vecRecords) as the event's own
// list, each converted by fnConvert; the event also gets the message's device id.
template <class Event, class Rows, class Convert>
void FillRows(Event* pEvent, const Tarsdk::SdkMsg* pMsg, Convert&& fnConvert) {
    const auto* pRows = static_cast<const Rows*>(pMsg);
    pEvent->m_i64DeviceID = pRows->llDeviceID;
    pEvent->m_pRecords = new std::remove_pointer_t<decltype(pEvent->m_pRecords)>;
    pEvent->m_pRecords->reserve(pRows->stPayload.vecRecords.size());
    for (const auto& stRecord : pRows->stPayload.vecRecords)
        pEvent->m_pRecords->push_back(fnConvert(stRecord));
}

// A notification of the code (whose event class is Event) carrying the pushed rows, filled as FillRows
// does; an empty reference when the code makes no event.
template <class Event, class Rows, class Convert>
ozl::DRef<KelvoLogicMsg> RowsNotifyMsg(int iCode, const Tarsdk::SdkMsg* pMsg, Convert&& fnConvert) {
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(iCode));
    if (msg->m_pEvent == nullptr) return ozl::DRef<KelvoLogicMsg>();
    FillRows<Event, Rows>(msg->EventAs<Event>(), pMsg, std::forward<Convert>(fnConvert));
    return msg;
}

// The row queries of one kind a module has started: for each device, the request id of its latest start.
// Pushed rows carry the id of the start that asked for them, and modules that share a sub-interface all
// receive every push, so a module turns only the rows of its own queries into notifications. Guarded by
// the module's pending mutex, which ParkRequest holds across the start call: rows that follow the start
// at once still find its id.
class RowQueries {
public:
    void Started(int64_t llDeviceID, int iRequestID) {
        if (iRequestID >= 0) m_mapStarted[llDeviceID] = iRequestID;
    }
    bool Asked(const Tarsdk::SdkMsg* pMsg) const {
        auto it = m_mapStarted.find(static_cast<const Tarsdk::SdkDeviceMsg*>(pMsg)->llDeviceID);
        return it != m_mapStarted.end() && it->second == pMsg->iRequestID;
    }

private:
    std::map<int64_t, int> m_mapStarted;
};

}  // namespace KelvoLogic

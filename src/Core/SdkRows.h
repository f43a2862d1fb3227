// Reading what the device SDK hands a module: fixed text fields and pushed rows. Plain helpers without
// state; any thread.
#pragma once

#include <cstddef>
#include <cstring>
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

}  // namespace KelvoLogic

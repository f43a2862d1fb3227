// Reading what the device SDK hands a module: fixed text fields and pushed rows. Plain helpers without
// state; any thread.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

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

}  // namespace KelvoLogic

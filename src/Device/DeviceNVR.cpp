/*
 * Implements the network recorder kind. Channel information and single values go through the
 * shared recorder helpers, and the getters read the record stored by the last query. The integer
 * pairs are separate: no refresh step here loads them, so GetIntPairs returns an empty map until
 * LoadIntPairs has been called.
 */
#include "DeviceNVR.h"

#include "CopyOrNull.h"
#include "RecorderQueries.h"

namespace KelvoLogic {

DeviceNVR::DeviceNVR(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_NVR, pEntity) {}

IDevice* DeviceNVR::Clone() const { return NewCopyOrNull(*this); }

bool DeviceNVR::QueryChannelInfo() {
    return QueryRecorderChannelInfo(m_pDeviceModule, m_llLoginHandle, m_stChannelInfo);
}
int32_t DeviceNVR::GetChannelInfoCount() const { return m_stChannelInfo.iCount; }
int32_t DeviceNVR::GetChannelInfoValue(int32_t iIndex) const {
    return RecorderChannelInfoValue(m_stChannelInfo, iIndex);
}
int32_t DeviceNVR::QueryValue(int32_t iKey) {
    return QueryRecorderValue(m_pDeviceModule, m_llLoginHandle, iKey);
}

int32_t DeviceNVR::LoadIntPairs() {
    // Cleared first, so pairs from an earlier load do not remain when the sub-interface is null.
    m_mapIntPairs.clear();
    if (m_pDeviceModule == nullptr) return -1;
    return m_pDeviceModule->GetIntPairs(m_llLoginHandle, &m_mapIntPairs) == 0 ? 0 : -1;
}

// Returns a copy, which a later LoadIntPairs does not change.
std::map<int32_t, int32_t> DeviceNVR::GetIntPairs() const { return m_mapIntPairs; }

int32_t DeviceNVR::QueryKindInfo() {
    if (DeviceBase::QueryKindInfo() != 0) return -1;
    QueryChannelInfo();
    return 0;
}

}  // namespace KelvoLogic

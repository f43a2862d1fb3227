/*
 * Implements the recorder kind by handing its queries to the shared recorder helpers with the
 * base's sub-interface and log-in handle. QueryChannelInfo fills the one stored record, which both
 * channel-info getters then read without asking the device, so they show the last query's result.
 */
#include "DeviceDVR.h"

#include "CopyOrNull.h"
#include "RecorderQueries.h"

namespace KelvoLogic {

DeviceDVR::DeviceDVR(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_DVR, pEntity) {}

IDevice* DeviceDVR::Clone() const { return NewCopyOrNull(*this); }

bool DeviceDVR::QueryChannelInfo() {
    return QueryRecorderChannelInfo(m_pDeviceModule, m_llLoginHandle, m_stChannelInfo);
}
int32_t DeviceDVR::GetChannelInfoCount() const { return m_stChannelInfo.iCount; }
int32_t DeviceDVR::GetChannelInfoValue(int32_t iIndex) const {
    return RecorderChannelInfoValue(m_stChannelInfo, iIndex);
}
int32_t DeviceDVR::QueryValue(int32_t iKey) {
    return QueryRecorderValue(m_pDeviceModule, m_llLoginHandle, iKey);
}

int32_t DeviceDVR::QueryKindInfo() {
    if (DeviceBase::QueryKindInfo() != 0) return -1;
    // The result is dropped on purpose: only a failing base step, checked above, makes this hook
    // return -1.
    QueryChannelInfo();
    return 0;
}

}  // namespace KelvoLogic

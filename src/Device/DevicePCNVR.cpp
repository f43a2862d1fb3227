/*
 * Loads video inputs for the PC-based recorder kind, replacing the base's channel loading. Old
 * channels are released first, then the records the SDK delivers are turned into channels up to a
 * fixed limit.
 */
#include "DevicePCNVR.h"

#include <algorithm>
#include <vector>

#include "CopyOrNull.h"

namespace KelvoLogic {

DevicePCNVR::DevicePCNVR(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_PCNVR, pEntity) {}

IDevice* DevicePCNVR::Clone() const { return NewCopyOrNull(*this); }

int32_t DevicePCNVR::LoadChannels() {
    ClearChannels();
    ZeroChannelCountsExcept(CHANNEL_TYPE_VIDEO_IN);
    if (m_pDeviceModule == nullptr) return -1;
    std::vector<Tarsdk::VideoInputRecord> vecRecords;
    m_pDeviceModule->GetVideoInputs(m_llLoginHandle, m_iType, kAskedVideoInputs, &vecRecords);
    // The cap applies to count and channels alike: 40 records give 32 of each stored, 10 give 10,
    // and an empty list gives 0 and still returns success.
    const int32_t iUsed = std::min(CountOf(vecRecords.size()), kMaxVideoInputs);
    m_iChannelCount[CHANNEL_TYPE_VIDEO_IN] = iUsed;
    for (int32_t i = 0; i < iUsed; ++i) {
        StoreChannel(m_mapChannel[CHANNEL_TYPE_VIDEO_IN], vecRecords[i].iIndex,
                     MakeVideoInput(vecRecords[i]));
    }
    return 0;
}

}  // namespace KelvoLogic

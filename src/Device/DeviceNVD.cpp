/*
 * Implements the decoder kind, whose model decides which channels it loads. QueryKindInfoEx reads
 * the model and may clear the model flag, and LoadChannels, a later refresh hook, asks for decoder
 * inputs only while that flag is set. The hooks must keep that order, or the channels would be
 * loaded by an outdated flag.
 */
#include "DeviceNVD.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Channels.h"
#include "CopyOrNull.h"
#include "DecoderChannels.h"
#include "DecoderModelTable.h"

namespace KelvoLogic {

DeviceNVD::DeviceNVD(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_NVD, pEntity) {}

IDevice* DeviceNVD::Clone() const { return NewCopyOrNull(*this); }

bool DeviceNVD::GetModelFlag() const { return m_bModelFlag; }

int32_t DeviceNVD::QueryKindInfoEx() {
    if (m_pDeviceModule == nullptr) return -1;
    std::string strModel;
    // An unreadable model does not fail the refresh; the flag and the stored model text keep their
    // earlier values.
    if (m_pDeviceModule->GetDeviceModel(m_llLoginHandle, &strModel) != 0) return 0;
    if (!strModel.empty()) m_strInfo4 = strModel;
    // The whole model string must equal a table entry, including case; a longer name that merely
    // starts with an entry does not match.
    const bool bListed = std::any_of(std::begin(DecoderModelTable), std::end(DecoderModelTable),
                                     [&](const char* pszModel) { return strModel == pszModel; });
    // The flag starts true and nothing here sets it back, so once cleared it stays cleared for
    // later refreshes of this object.
    if (strModel.empty() || bListed) m_bModelFlag = false;
    return 0;
}

int32_t DeviceNVD::LoadChannels() {
    ClearChannels();
    // The alarm input count survives the reset and is passed by reference to LoadAlarmInputs
    // below. With the flag cleared, the video input count stays at the 0 set here.
    ZeroChannelCountsExcept(CHANNEL_TYPE_ALARM_IN);
    if (m_pDeviceModule == nullptr) return -1;
    if (m_bModelFlag) {
        std::vector<Tarsdk::VideoInputRecord> vecInputs;
        if (m_pDeviceModule->GetDecoderInputs(m_llLoginHandle, &vecInputs) == 0) {
            StoreDecoderInputs(vecInputs, m_iChannelCount[CHANNEL_TYPE_VIDEO_IN],
                               m_mapChannel[CHANNEL_TYPE_VIDEO_IN]);
        }
    }
    std::vector<Tarsdk::VideoOutputRecord> vecOutputs;
    if (m_pDeviceModule->GetVideoOutputs(m_llLoginHandle, &vecOutputs) == 0) {
        m_iChannelCount[CHANNEL_TYPE_VIDEO_OUT] = CountOf(vecOutputs.size());
        for (const Tarsdk::VideoOutputRecord& stRecord : vecOutputs) {
            StoreChannel(m_mapChannel[CHANNEL_TYPE_VIDEO_OUT], stRecord.iIndex,
                         MakeChannel<ChannelVideoOut>(stRecord.iIndex));
        }
    }
    LoadAlarmInputs(m_pDeviceModule, m_llLoginHandle, m_iChannelCount[CHANNEL_TYPE_ALARM_IN],
                    m_mapChannel[CHANNEL_TYPE_ALARM_IN]);
    LoadAlarmOutputs(m_pDeviceModule, m_llLoginHandle, m_iChannelCount[CHANNEL_TYPE_ALARM_OUT],
                     m_mapChannel[CHANNEL_TYPE_ALARM_OUT]);
    return 0;
}

}  // namespace KelvoLogic

/*
 * Loads the channels of two device kinds through one shared function, since both get their video
 * inputs and outputs from the SDK's decoder lists. Each class passes its own count and channel
 * arrays by reference, so the function fills the object directly. The classes differ only in their
 * interface and device type.
 */
#include "DeviceMatrix.h"

#include <vector>

#include "Channels.h"
#include "CopyOrNull.h"
#include "DecoderChannels.h"

namespace KelvoLogic {

namespace {

// Both kinds: every channel and count goes, then the decoder inputs become video inputs and the decoder
// outputs video outputs; a failing list leaves its half empty without failing the load.
int32_t LoadMatrixChannels(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle,
                           int32_t (&aiCount)[kChannelTypeCount], ChannelMap (&aMap)[kChannelTypeCount]) {
    // Emptying comes before the null check, so a load without a sub-interface returns -1 with no
    // channels and zero counts rather than stale ones.
    for (int32_t t = 0; t < kChannelTypeCount; ++t) {
        ReleaseChannels(aMap[t]);
        aiCount[t] = 0;
    }
    if (pModule == nullptr) return -1;
    std::vector<Tarsdk::VideoInputRecord> vecInputs;
    // Inputs and outputs are read independently: if this call fails, the input count stays 0 from
    // the loop above and the outputs are still loaded.
    if (pModule->GetDecoderInputs(llLoginHandle, &vecInputs) == 0) {
        StoreDecoderInputs(vecInputs, aiCount[CHANNEL_TYPE_VIDEO_IN], aMap[CHANNEL_TYPE_VIDEO_IN]);
    }
    std::vector<Tarsdk::VideoOutputRecord> vecOutputs;
    if (pModule->GetDecoderOutputs(llLoginHandle, &vecOutputs) == 0) {
        // The count is the length of the SDK's list, while the map is keyed by each record's own
        // index. Two records with indexes 0 and 5 give a count of 2, so the count is no upper
        // bound for the indexes.
        aiCount[CHANNEL_TYPE_VIDEO_OUT] = CountOf(vecOutputs.size());
        for (const Tarsdk::VideoOutputRecord& stRecord : vecOutputs) {
            auto pChannel = MakeChannel<ChannelVideoOut>(stRecord.iIndex);
            pChannel->SetValueA(stRecord.iValueA);
            pChannel->SetValueB(stRecord.iValueB);
            pChannel->SetName(stRecord.strName.c_str());
            StoreChannel(aMap[CHANNEL_TYPE_VIDEO_OUT], stRecord.iIndex, std::move(pChannel));
        }
    }
    return 0;
}

}  // namespace

DeviceMatrix::DeviceMatrix(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_MATRIX, pEntity) {}
IDevice* DeviceMatrix::Clone() const { return NewCopyOrNull(*this); }
int32_t DeviceMatrix::LoadChannels() {
    return LoadMatrixChannels(m_pDeviceModule, m_llLoginHandle, m_iChannelCount, m_mapChannel);
}

DeviceDscon::DeviceDscon(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_DSCON, pEntity) {}
IDevice* DeviceDscon::Clone() const { return NewCopyOrNull(*this); }
int32_t DeviceDscon::LoadChannels() {
    return LoadMatrixChannels(m_pDeviceModule, m_llLoginHandle, m_iChannelCount, m_mapChannel);
}

}  // namespace KelvoLogic

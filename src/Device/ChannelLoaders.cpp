/*
 * Fills a device's channel maps and counts in two ways: video inputs and alarm outputs come from
 * record lists the SDK returns, alarm inputs from nothing but the count already held in iCount.
 * Video outputs, VTH channels and doors get a count of 0 and no channels here. The loaders only
 * add or replace entries, so the caller empties the maps first, as DeviceBase::LoadChannels does.
 */
#include "ChannelLoaders.h"

#include <vector>

namespace KelvoLogic {

ChannelPtr<ChannelVideoIn> MakeVideoInput(const Tarsdk::VideoInputRecord& stRecord) {
    auto pChannel = MakeChannel<ChannelVideoIn>(stRecord.iIndex);
    pChannel->SetName(stRecord.strName.c_str());
    pChannel->SetFlagA(stRecord.bFlagA);
    pChannel->SetFlagB(stRecord.bFlagB);
    return pChannel;
}

int32_t ChannelLoaders::LoadVideoInputs(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle,
                                        int32_t iDeviceType, int32_t& iCount, ChannelMap& mapChannel) {
    std::vector<Tarsdk::VideoInputRecord> vecRecords;
    if (pModule != nullptr) pModule->GetVideoInputs(llLoginHandle, iDeviceType, iCount, &vecRecords);
    // The count is that of the records, not of the map: two records with index 3 give a count of 2
    // but one channel. A null module leaves the list empty and the count 0.
    iCount = CountOf(vecRecords.size());
    for (const Tarsdk::VideoInputRecord& stRecord : vecRecords) {
        StoreChannel(mapChannel, stRecord.iIndex, MakeVideoInput(stRecord));
    }
    return 0;
}

int32_t ChannelLoaders::LoadVideoOutputs(Tarsdk::DeviceSubModule*, int64_t, int32_t& iCount, ChannelMap&) {
    iCount = 0;
    return 0;
}

int32_t ChannelLoaders::LoadAlarmInputs(Tarsdk::DeviceSubModule*, int64_t, int32_t& iCount,
                                        ChannelMap& mapChannel) {
    // iCount is input here and stays as reported: 2000 makes channels 0 to 1023 and still reads
    // 2000 afterwards.
    const int32_t iMake = ChannelsToMake(iCount, "alarm-input");
    for (int32_t i = 0; i < iMake; ++i) StoreChannel(mapChannel, i, MakeChannel<ChannelAlarmIn>(i));
    return 0;
}

int32_t ChannelLoaders::LoadAlarmOutputs(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle,
                                         int32_t& iCount, ChannelMap& mapChannel) {
    std::vector<Tarsdk::AlarmOutputRecord> vecRecords;
    if (pModule != nullptr) pModule->GetAlarmOutputs(llLoginHandle, &vecRecords);
    iCount = CountOf(vecRecords.size());
    for (const Tarsdk::AlarmOutputRecord& stRecord : vecRecords) {
        auto pChannel = MakeChannel<ChannelAlarmOut>(stRecord.iIndex);
        pChannel->SetEnabled(stRecord.bOn);
        StoreChannel(mapChannel, stRecord.iIndex, std::move(pChannel));
    }
    return 0;
}

int32_t ChannelLoaders::LoadVthChannels(Tarsdk::DeviceSubModule*, int64_t, int32_t& iCount, ChannelMap&) {
    iCount = 0;
    return 0;
}

int32_t ChannelLoaders::LoadDoors(Tarsdk::DeviceSubModule*, int64_t, int32_t& iCount, ChannelMap&) {
    iCount = 0;
    return 0;
}

}  // namespace KelvoLogic

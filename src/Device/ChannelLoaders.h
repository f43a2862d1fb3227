// The shared channel loaders: each rebuilds one channel type's map and count from the SDK (or the count),
// bound to no device, so kinds with a loading of their own reuse single loaders. Stateless; called on the
// thread refreshing the device that owns the map and count.
#pragma once

#include <cstdint>

#include "ChannelMap.h"
#include "Channels.h"
#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

// A video input with the record's index, name and the two flags (the first flag byte is flag B).
ChannelPtr<ChannelVideoIn> MakeVideoInput(const Tarsdk::VideoInputRecord& stRecord);

class ChannelLoaders {
public:
    // Each returns 0; an SDK failure leaves the type with whatever records came back (normally none).
    static int32_t LoadVideoInputs(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle,
                                   int32_t iDeviceType, int32_t& iCount, ChannelMap& mapChannel);
    static int32_t LoadVideoOutputs(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle, int32_t& iCount,
                                    ChannelMap& mapChannel);
    static int32_t LoadAlarmInputs(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle, int32_t& iCount,
                                   ChannelMap& mapChannel);
    static int32_t LoadAlarmOutputs(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle, int32_t& iCount,
                                    ChannelMap& mapChannel);
    static int32_t LoadVthChannels(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle, int32_t& iCount,
                                   ChannelMap& mapChannel);
    static int32_t LoadDoors(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle, int32_t& iCount,
                             ChannelMap& mapChannel);
};

}  // namespace KelvoLogic

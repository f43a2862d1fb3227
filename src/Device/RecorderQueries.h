// The recorder queries DVR and NVR answer alike: channel information and single values by key, asked of
// the device SDK synchronously. Stateless; called on the thread that uses the recorder object.
#pragma once

#include <cstdint>

#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

// Asks for the channel information and merges the answer into the stored record; the stored flag, or
// false (record untouched) when the SDK is missing or fails.
bool QueryRecorderChannelInfo(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle,
                              Tarsdk::ChannelInfoRecord& stStored);
// The stored value at 0..35, 0 for any other index.
int32_t RecorderChannelInfoValue(const Tarsdk::ChannelInfoRecord& stStored, int32_t iIndex);
// The SDK's value for the key, 0 when the SDK is missing or fails.
int32_t QueryRecorderValue(Tarsdk::DeviceSubModule* pModule, int64_t llLoginHandle, int32_t iKey);

}  // namespace KelvoLogic

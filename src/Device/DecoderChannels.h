// The video inputs of decoder-like kinds (NVD, Matrix, Dscon), which carry a text and a value besides
// the two flags. Stateless; called on the thread refreshing the device that owns the map and count.
#pragma once

#include <cstdint>
#include <vector>

#include "ChannelMap.h"
#include "tarsdk/SdkRecords.h"

namespace KelvoLogic {

// Sets the count to the number of records and stores one video input per record, in record order.
void StoreDecoderInputs(const std::vector<Tarsdk::VideoInputRecord>& vecRecords, int32_t& iCount,
                        ChannelMap& mapChannel);

}  // namespace KelvoLogic

/*
 * Keeps the ownership rule of the channel maps, that an entry owns its channel until Release, and
 * turns record and reported counts into usable int32_t numbers.
 */
#include "ChannelMap.h"

#include <limits>

#include "ozl/DPrintLog.h"

namespace KelvoLogic {

void StoreChannel(ChannelMap& mapChannel, int32_t iIndex, ChannelPtr<IChannel> pChannel) {
    auto it = mapChannel.find(iIndex);
    if (it != mapChannel.end()) {
        it->second->Release();
        it->second = pChannel.release();
        return;
    }
    // emplace can throw while allocating its node; pChannel still owns the channel then and
    // releases it, so ownership is given up only afterwards.
    mapChannel.emplace(iIndex, pChannel.get());
    pChannel.release();
}

void ReleaseChannels(ChannelMap& mapChannel) {
    for (auto& entry : mapChannel) entry.second->Release();
    mapChannel.clear();
}

int32_t CountOf(size_t uRecords) {
    const size_t uMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(uRecords < uMax ? uRecords : uMax);
}

int32_t ChannelsToMake(int32_t iCount, const char* pszWhat) {
    if (iCount <= 0) return 0;
    if (iCount > kMaxCountedChannels) {
        OZL_LOG(6, "%s count %d reported, only %d channels made.", pszWhat, iCount, kMaxCountedChannels);
        return kMaxCountedChannels;
    }
    return iCount;
}

}  // namespace KelvoLogic

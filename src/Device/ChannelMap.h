// How a device keeps its channels (per type, index to owned channel) and the rules loaders share: a
// repeated index releases the channel it replaces; bare counts are looped over only up to a maximum.
// Used by the device objects, one thread at a time; no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "IChannel.h"

namespace KelvoLogic {

using ChannelMap = std::map<int32_t, IChannel*>;

// The channel types CHANNEL_TYPE_UNKNOWN to CHANNEL_TYPE_DOOR index the per-type arrays of a device.
constexpr int32_t kChannelTypeCount = 7;
inline bool IsChannelType(int32_t iChannelType) {
    return iChannelType >= 0 && iChannelType < kChannelTypeCount;
}

// The most channels made from a count the device reports without records (alarm inputs, doors): a
// corrupt or hostile count must not make a loader loop for ever. The reported count itself is kept.
constexpr int32_t kMaxCountedChannels = 1024;

struct ChannelReleaser {
    void operator()(IChannel* pChannel) const {
        if (pChannel != nullptr) pChannel->Release();
    }
};
template <class T>
using ChannelPtr = std::unique_ptr<T, ChannelReleaser>;

template <class T>
ChannelPtr<T> MakeChannel(int32_t iIndex) {
    return ChannelPtr<T>(new T(iIndex));
}

// Puts the channel under the index; a channel already there is released.
void StoreChannel(ChannelMap& mapChannel, int32_t iIndex, ChannelPtr<IChannel> pChannel);
// Releases every channel (ascending index) and empties the map.
void ReleaseChannels(ChannelMap& mapChannel);
// A record count as a channel count (record lists are taken as they come).
int32_t CountOf(size_t uRecords);
// How many channels to make from a bare count: 0 for a count of 0 or less, at most kMaxCountedChannels
// (logged when the count is cut).
int32_t ChannelsToMake(int32_t iCount, const char* pszWhat);

}  // namespace KelvoLogic

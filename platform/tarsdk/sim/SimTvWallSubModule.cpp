#include <algorithm>

#include "SimCore.h"

namespace Tarsdk {

namespace {

// The channels as the journal shows them; sources and their passwords stay out of it.
std::vector<std::string> ChannelArgs(const std::vector<int32_t>* pChannels) {
    std::vector<std::string> vecArgs;
    if (pChannels != nullptr) {
        for (int32_t iChannel : *pChannels) vecArgs.push_back(std::to_string(iChannel));
    }
    return vecArgs;
}

// A channel the decoder has: one of its video outputs or decoder outputs.
bool HasChannel(const SimDeviceProfile& stDevice, int32_t iChannel) {
    auto match = [iChannel](const VideoOutputRecord& stOutput) { return stOutput.iIndex == iChannel; };
    return std::any_of(stDevice.vecVideoOutputs.begin(), stDevice.vecVideoOutputs.end(), match) ||
           std::any_of(stDevice.vecDecoderOutputs.begin(), stDevice.vecDecoderOutputs.end(), match);
}

bool AllChannelsKnown(const SimDeviceProfile& stDevice, const std::vector<int32_t>& vecChannels) {
    return std::all_of(vecChannels.begin(), vecChannels.end(),
                       [&](int32_t iChannel) { return HasChannel(stDevice, iChannel); });
}

}  // namespace

int SimTvWallSubModule::GetChannelWindows(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                                          std::vector<SdkScene>* pScenes) {
    return m_core.DeviceQuery(SDK_MODULE_TVWALL, "GetChannelWindows", llDeviceID, ChannelArgs(pChannels),
                              [&](SimCore::Device& stDevice) {
                                  if (pChannels == nullptr || pScenes == nullptr)
                                      return SimSdk::kErrBadArgument;
                                  if (!AllChannelsKnown(stDevice.stProfile, *pChannels))
                                      return SimSdk::kErrBadArgument;
                                  for (int32_t iChannel : *pChannels) {
                                      auto it = stDevice.stProfile.mapChannelWindows.find(iChannel);
                                      pScenes->push_back(it != stDevice.stProfile.mapChannelWindows.end()
                                                             ? it->second
                                                             : SdkScene{});
                                  }
                                  return 0;
                              });
}

// All or nothing: every channel is checked before any of them changes.
int SimTvWallSubModule::SetChannelWindows(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                                          const std::vector<SdkScene>* pScenes) {
    return m_core.DeviceQuery(
        SDK_MODULE_TVWALL, "SetChannelWindows", llDeviceID, ChannelArgs(pChannels),
        [&](SimCore::Device& stDevice) {
            if (pChannels == nullptr || pScenes == nullptr || pChannels->size() != pScenes->size()) {
                return SimSdk::kErrBadArgument;
            }
            if (!AllChannelsKnown(stDevice.stProfile, *pChannels)) return SimSdk::kErrBadArgument;
            for (size_t i = 0; i < pChannels->size(); ++i) {
                stDevice.stProfile.mapChannelWindows[(*pChannels)[i]] = (*pScenes)[i];
            }
            return 0;
        });
}

}  // namespace Tarsdk

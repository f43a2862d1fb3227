#include <algorithm>
#include <functional>
#include <memory>
#include <string>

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

// Answers whose record travels by pointer keep the record with them.
struct WallAddedAnswer : SdkWallAddedMsg {
    SdkWallLayout stLayout;
};
struct WallModifiedAnswer : SdkWallModifiedMsg {
    SdkWallLayout stLayout;
};

template <class M>
std::shared_ptr<M> AnswerOf(int32_t iType) {
    auto pMsg = std::make_shared<M>();
    pMsg->iType = iType;
    return pMsg;
}

SdkWallLayout* FindLayout(SimDeviceProfile& stDevice,
                          const std::function<bool(const SdkWallLayout&)>& fnMatch) {
    auto it = std::find_if(stDevice.vecWallLayouts.begin(), stDevice.vecWallLayouts.end(), fnMatch);
    return it == stDevice.vecWallLayouts.end() ? nullptr : &*it;
}

// The scene of each channel, named by the channel's number.
std::vector<SdkScene> ScenesOfChannels(const SimDeviceProfile& stDevice,
                                       const std::vector<int32_t>& vecChannels) {
    std::vector<SdkScene> vecScenes;
    for (int32_t iChannel : vecChannels) {
        auto it = stDevice.mapChannelWindows.find(iChannel);
        SdkScene stScene = it != stDevice.mapChannelWindows.end() ? it->second : SdkScene{};
        stScene.idComposite = std::to_string(iChannel);
        vecScenes.push_back(stScene);
    }
    return vecScenes;
}

}  // namespace

int SimTvWallSubModule::UpdateSingleWall(int64_t llDeviceID) {
    auto pAnswer = AnswerOf<SdkWallLayoutsMsg>(SDK_MSG_TVWALL_WALLS);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "UpdateSingleWall", llDeviceID, {}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!stDevice.stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            pAnswer->vecLayouts = stDevice.stProfile.vecWallLayouts;
            return 0;
        });
}

int SimTvWallSubModule::QuerySingleWallStatus(int64_t llDeviceID) {
    auto pAnswer = AnswerOf<SdkWallStatusMsg>(SDK_MSG_TVWALL_WALL_STATUS);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "QuerySingleWallStatus", llDeviceID, {}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!stDevice.stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            for (const SdkWallLayout& stLayout : stDevice.stProfile.vecWallLayouts) {
                pAnswer->vecStatus.push_back({stLayout.name, stLayout.enable});
            }
            return 0;
        });
}

// The decoder gives the new layout the next free id.
int SimTvWallSubModule::AddSingleWall(int64_t llDeviceID, const SdkWallLayout* pLayout) {
    auto pAnswer = AnswerOf<WallAddedAnswer>(SDK_MSG_TVWALL_WALL_ADDED);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "AddSingleWall", llDeviceID, {pLayout != nullptr ? pLayout->name : ""}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            if (pLayout == nullptr) return SimSdk::kErrBadArgument;
            int32_t iMax = 0;
            for (const SdkWallLayout& stLayout : stProfile.vecWallLayouts)
                iMax = std::max(iMax, stLayout.idLayout);
            pAnswer->stLayout = *pLayout;
            pAnswer->stLayout.idLayout = iMax + 1;
            pAnswer->iLayoutID = iMax + 1;
            pAnswer->pLayout = &pAnswer->stLayout;
            stProfile.vecWallLayouts.push_back(pAnswer->stLayout);
            return 0;
        });
}

int SimTvWallSubModule::DelSingleWall(int64_t llDeviceID, const char* pszName) {
    auto pAnswer = AnswerOf<SdkWallNameMsg>(SDK_MSG_TVWALL_WALL_DELETED);
    const std::string strName = pszName != nullptr ? pszName : "";
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "DelSingleWall", llDeviceID, {strName}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            std::vector<SdkWallLayout>& vecLayouts = stDevice.stProfile.vecWallLayouts;
            if (!stDevice.stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            auto it = std::find_if(vecLayouts.begin(), vecLayouts.end(),
                                   [&](const SdkWallLayout& stLayout) { return stLayout.name == strName; });
            if (pszName == nullptr || it == vecLayouts.end()) return SimSdk::kErrBadArgument;
            vecLayouts.erase(it);
            pAnswer->strName = strName;
            return 0;
        });
}

int SimTvWallSubModule::ModifySingleWall(int64_t llDeviceID, const SdkWallLayout* pLayout,
                                         bool bClearSchemes) {
    auto pAnswer = AnswerOf<WallModifiedAnswer>(SDK_MSG_TVWALL_WALL_MODIFIED);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "ModifySingleWall", llDeviceID,
        {pLayout != nullptr ? std::to_string(pLayout->idLayout) : "", bClearSchemes ? "1" : "0"}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!stDevice.stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            if (pLayout == nullptr) return SimSdk::kErrBadArgument;
            SdkWallLayout* pStored = FindLayout(stDevice.stProfile, [&](const SdkWallLayout& stLayout) {
                return stLayout.idLayout == pLayout->idLayout;
            });
            if (pStored == nullptr) return SimSdk::kErrBadArgument;
            *pStored = *pLayout;
            pAnswer->stLayout = *pLayout;
            pAnswer->pLayout = &pAnswer->stLayout;
            pAnswer->bFlag = true;
            pAnswer->bSchemesCleared = bClearSchemes;
            return 0;
        });
}

int SimTvWallSubModule::EnableSingleWall(int64_t llDeviceID, const char* pszName, bool bEnable) {
    auto pAnswer = AnswerOf<SdkWallEnabledMsg>(SDK_MSG_TVWALL_WALL_ENABLED);
    const std::string strName = pszName != nullptr ? pszName : "";
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "EnableSingleWall", llDeviceID, {strName, bEnable ? "1" : "0"}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!stDevice.stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            SdkWallLayout* pStored = FindLayout(
                stDevice.stProfile, [&](const SdkWallLayout& stLayout) { return stLayout.name == strName; });
            if (pszName == nullptr || pStored == nullptr) return SimSdk::kErrBadArgument;
            pStored->enable = bEnable;
            pAnswer->strName = strName;
            pAnswer->bEnable = bEnable;
            return 0;
        });
}

// A layout's scene: one per screen, the windows of the screen's first output.
int SimTvWallSubModule::GetScene(int64_t llDeviceID, int32_t iLayoutID) {
    auto pAnswer = AnswerOf<SdkScenesMsg>(SDK_MSG_TVWALL_SCENE);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "GetScene", llDeviceID, {std::to_string(iLayoutID)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!stDevice.stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            SdkWallLayout* pStored = FindLayout(stDevice.stProfile, [&](const SdkWallLayout& stLayout) {
                return stLayout.idLayout == iLayoutID;
            });
            if (pStored == nullptr) return SimSdk::kErrBadArgument;
            for (const SdkWallScreen& stScreen : pStored->screens) {
                SdkScene stScene;
                if (!stScreen.outputs.empty()) {
                    auto it = stDevice.stProfile.mapChannelWindows.find(stScreen.outputs.front().no);
                    if (it != stDevice.stProfile.mapChannelWindows.end()) stScene = it->second;
                }
                stScene.idComposite = stScreen.idComposite;
                pAnswer->vecScenes.push_back(stScene);
            }
            return 0;
        });
}

int SimTvWallSubModule::ClearScene(int64_t llDeviceID, int32_t iLayoutID,
                                   const std::vector<SdkScene>* pScenes) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_SCENE_CLEARED);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "ClearScene", llDeviceID,
        {std::to_string(iLayoutID), std::to_string(pScenes != nullptr ? pScenes->size() : 0)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!stDevice.stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            SdkWallLayout* pStored = FindLayout(stDevice.stProfile, [&](const SdkWallLayout& stLayout) {
                return stLayout.idLayout == iLayoutID;
            });
            if (pStored == nullptr) return SimSdk::kErrBadArgument;
            for (const SdkWallScreen& stScreen : pStored->screens) {
                for (const SdkWallOutput& stOutput : stScreen.outputs) {
                    stDevice.stProfile.mapChannelWindows.erase(stOutput.no);
                }
            }
            return 0;
        });
}

int SimTvWallSubModule::GetDecoderScene(int64_t llDeviceID, const std::vector<int32_t>* pChannels) {
    auto pAnswer = AnswerOf<SdkScenesMsg>(SDK_MSG_TVWALL_DECODER_SCENE);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "GetDecoderScene", llDeviceID, ChannelArgs(pChannels), pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (pChannels == nullptr || !AllChannelsKnown(stDevice.stProfile, *pChannels))
                return SimSdk::kErrBadArgument;
            pAnswer->vecScenes = ScenesOfChannels(stDevice.stProfile, *pChannels);
            return 0;
        });
}

int SimTvWallSubModule::ClearDecoderScene(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                                          const std::vector<SdkScene>*) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_DECODER_SCENE_CLEARED);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "ClearDecoderScene", llDeviceID, ChannelArgs(pChannels), pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (pChannels == nullptr || !AllChannelsKnown(stDevice.stProfile, *pChannels))
                return SimSdk::kErrBadArgument;
            for (int32_t iChannel : *pChannels) stDevice.stProfile.mapChannelWindows.erase(iChannel);
            return 0;
        });
}

int SimTvWallSubModule::GetOutputs(int64_t llDeviceID, std::vector<SdkWallOutput>* pOutputs) {
    return m_core.DeviceQuery(
        SDK_MODULE_TVWALL, "GetOutputs", llDeviceID, {}, [&](SimCore::Device& stDevice) {
            if (pOutputs == nullptr) return SimSdk::kErrBadArgument;
            if (!stDevice.stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            for (const VideoOutputRecord& stOutput : stDevice.stProfile.vecVideoOutputs) {
                pOutputs->push_back({stOutput.strName, stOutput.iIndex});
            }
            return 0;
        });
}

int SimTvWallSubModule::GetWindowIds(int64_t llDeviceID, std::vector<SdkWindowId>* pWindowIds) {
    return m_core.DeviceQuery(SDK_MODULE_TVWALL, "GetWindowIds", llDeviceID, {},
                              [&](SimCore::Device& stDevice) {
                                  if (pWindowIds == nullptr) return SimSdk::kErrBadArgument;
                                  *pWindowIds = stDevice.stProfile.vecWindowIds;
                                  return 0;
                              });
}

int SimTvWallSubModule::RefreshChannel(int64_t llDeviceID, int32_t iChannel) {
    return m_core.DeviceQuery(SDK_MODULE_TVWALL, "RefreshChannel", llDeviceID, {std::to_string(iChannel)},
                              [](SimCore::Device&) { return 0; });
}

int SimTvWallSubModule::RefreshDevice(int64_t llDeviceID) {
    return m_core.DeviceQuery(SDK_MODULE_TVWALL, "RefreshDevice", llDeviceID, {},
                              [](SimCore::Device&) { return 0; });
}

int SimTvWallSubModule::RefreshLayout(int64_t llDeviceID, int32_t iLayoutID) {
    return m_core.DeviceQuery(SDK_MODULE_TVWALL, "RefreshLayout", llDeviceID, {std::to_string(iLayoutID)},
                              [](SimCore::Device&) { return 0; });
}

int SimTvWallSubModule::RefreshWindows(int64_t llDeviceID) {
    return m_core.DeviceQuery(SDK_MODULE_TVWALL, "RefreshWindows", llDeviceID, {},
                              [](SimCore::Device&) { return 0; });
}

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

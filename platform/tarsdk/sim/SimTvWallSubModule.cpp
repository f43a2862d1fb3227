/*
 * Simulates the video-wall functions of a decoder, with all state held in the device's
 * SimDeviceProfile. Most calls prepare a typed answer message, hand it with the arguments as text
 * to SubmitDeviceCommand, and check and change the profile in a lambda that returns 0 or an error
 * code; calls that need no answer message go through DeviceQuery. Window scenes are kept per
 * channel in mapChannelWindows, which layouts, schemes and tours all read or write. Enabling a
 * tour starts a timer, and OnTourTimer then takes one step per tick and queues a push. A replay
 * needs GetReplayInstance, then OpenReplay, before its other operations work.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "SimCore.h"

namespace Tarsdk {

namespace {

// The channels as the journal shows them; sources and their passwords stay out of it.
std::vector<std::string> ChannelArgs(const std::vector<int32_t>* pChannels) {
    // A null list gives no arguments rather than an error. The argument text is built before the
    // command's lambda runs, so null has to be harmless here, and the lambda rejects it
    // afterwards.
    std::vector<std::string> vecArgs;
    if (pChannels != nullptr) {
        for (int32_t iChannel : *pChannels) vecArgs.push_back(std::to_string(iChannel));
    }
    return vecArgs;
}

// A channel the decoder has: one of its video outputs or decoder outputs.
bool HasChannel(const SimDeviceProfile& stDevice, int32_t iChannel) {
    // One lambda serves both lists, since video outputs and decoder outputs are compared through
    // the same record type. A channel number found in either list is enough.
    auto match = [iChannel](const VideoOutputRecord& stOutput) { return stOutput.iIndex == iChannel; };
    return std::any_of(stDevice.vecVideoOutputs.begin(), stDevice.vecVideoOutputs.end(), match) ||
           std::any_of(stDevice.vecDecoderOutputs.begin(), stDevice.vecDecoderOutputs.end(), match);
}

// Declared early because SetChannelWindows needs it before the definition further down. Both stand
// in the unnamed namespace, which is one and the same throughout a source file, so they name the
// same function.
void EnsureWindowIds(SimDeviceProfile& stDevice, int32_t iChannel);

// An empty list passes, as all_of is true for no elements, so the callers then succeed without
// touching a channel. Callers run this before they read or change anything, which keeps a bad
// channel late in the list from leaving half a result.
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

// Returns the first layout the predicate accepts, or null. The pointer goes into vecWallLayouts
// itself, so writes through it change the stored layout, and adding or erasing a layout can make
// it invalid.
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
        // Looks up with find instead of operator[], because the profile is const here and a query
        // must not create an entry. A channel without windows still yields a scene, an empty one,
        // so the result has one scene per requested channel in the same order.
        auto it = stDevice.mapChannelWindows.find(iChannel);
        SdkScene stScene = it != stDevice.mapChannelWindows.end() ? it->second : SdkScene{};
        // Overwrites whatever idComposite the stored scene carries, but only in the copy. Channel
        // 12 comes back with "12", which lets the receiver match scenes to channels.
        stScene.idComposite = std::to_string(iChannel);
        vecScenes.push_back(stScene);
    }
    return vecScenes;
}

}  // namespace

// Sends the full stored layout list as the answer. A decoder that keeps no walls refuses with
// kErrNotSupported, which differs from a decoder that keeps walls but has none yet: that one
// succeeds with an empty list. The lambda captures locals by reference, so it may only run while
// this call is still active; the same holds for the other commands that capture this way.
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

// A short form of UpdateSingleWall: it gives the name and enable flag of each layout, in stored
// order, without screens or outputs.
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
            // Starting at 0 makes the first layout of an empty list number 1. With ids 3 and 7
            // stored, the new one gets 8: gaps are not filled, but the number of a deleted highest
            // layout is given out again.
            int32_t iMax = 0;
            for (const SdkWallLayout& stLayout : stProfile.vecWallLayouts)
                iMax = std::max(iMax, stLayout.idLayout);
            pAnswer->stLayout = *pLayout;
            pAnswer->stLayout.idLayout = iMax + 1;
            pAnswer->iLayoutID = iMax + 1;
            // Points at the answer's own copy, which already has the new id. Pointing at pLayout
            // would show the caller's id and tie the answer to memory the caller may release.
            pAnswer->pLayout = &pAnswer->stLayout;
            stProfile.vecWallLayouts.push_back(pAnswer->stLayout);
            return 0;
        });
}

// Layouts are deleted by name, while ModifySingleWall finds them by id. If two layouts share a
// name, only the first in stored order goes, because find_if stops there and a single element is
// erased.
int SimTvWallSubModule::DelSingleWall(int64_t llDeviceID, const char* pszName) {
    auto pAnswer = AnswerOf<SdkWallNameMsg>(SDK_MSG_TVWALL_WALL_DELETED);
    // Copied into a string first, since building a std::string from a null pointer is undefined.
    // Null becomes "" for the argument text, and the lambda tests pszName again so that null is
    // refused even if a layout with an empty name exists.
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

// Replaces the stored layout as a whole, so name, enable flag and screens all come from the
// caller; the id alone stays as it was, because it is the key the layout was found by. An unknown
// id is an error and does not add a layout.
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
            // As in AddSingleWall, the pointer refers to the copy inside the answer and not to the
            // caller's layout or the stored one, which a later command may change or erase.
            pAnswer->pLayout = &pAnswer->stLayout;
            pAnswer->bFlag = true;
            pAnswer->bSchemesCleared = bClearSchemes;
            return 0;
        });
}

// Changes only the enable flag of the first layout with this name. The other layouts keep their
// flags, so several can be enabled at once. Null is refused separately from an unknown name,
// because it has been turned into "" for the search.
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
                // The test must come before front(), which is undefined on an empty vector. A
                // screen with no outputs, or whose first output has no entry in the map, falls
                // through with the default scene.
                if (!stScreen.outputs.empty()) {
                    auto it = stDevice.stProfile.mapChannelWindows.find(stScreen.outputs.front().no);
                    if (it != stDevice.stProfile.mapChannelWindows.end()) stScene = it->second;
                }
                // Set after the copy from the map, because that copy brings its own idComposite;
                // the other way round the screen's identity would be lost.
                stScene.idComposite = stScreen.idComposite;
                pAnswer->vecScenes.push_back(stScene);
            }
            return 0;
        });
}

// Walks each output of each screen, not just the first one that GetScene shows, so the windows of
// secondary outputs go too. The layout itself keeps its screens and outputs.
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
                    // Erasing a channel that has no entry does nothing, so outputs listed twice or
                    // already empty are harmless. A missing entry is what the reading functions
                    // take as an empty scene.
                    stDevice.stProfile.mapChannelWindows.erase(stOutput.no);
                }
            }
            return 0;
        });
}

// Works on channel numbers alone and so, unlike GetScene, does not ask whether the decoder keeps
// walls. If one channel is unknown the whole request fails before the answer is filled. A channel
// given twice yields two scenes.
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

// Removes the whole scene entry of each listed channel, after all of them have passed the check.
// The scene list parameter has no name here and plays no part in the result.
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

// Answers straight into the caller's vector instead of by message. Entries are appended, so a
// vector that already holds something keeps it. Only vecVideoOutputs is read; decoder outputs,
// which HasChannel also accepts, are not listed.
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

// Assigns to the caller's vector and so replaces its old content, unlike GetOutputs and
// GetChannelWindows, which append. The ids are those handed out by EnsureWindowIds and are what
// the by-id tour calls accept.
int SimTvWallSubModule::GetWindowIds(int64_t llDeviceID, std::vector<SdkWindowId>* pWindowIds) {
    return m_core.DeviceQuery(SDK_MODULE_TVWALL, "GetWindowIds", llDeviceID, {},
                              [&](SimCore::Device& stDevice) {
                                  if (pWindowIds == nullptr) return SimSdk::kErrBadArgument;
                                  *pWindowIds = stDevice.stProfile.vecWindowIds;
                                  return 0;
                              });
}

// The lambda changes nothing and accepts the channel unchecked, so an unknown channel is no error
// at this point. What the caller gets beyond that is decided by DeviceQuery. The other refresh
// calls below work the same way.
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

// Appends one scene per channel in request order, so results can be matched by position. The
// stored idComposite is passed on as it is; GetDecoderScene, by contrast, writes the channel
// number into it.
int SimTvWallSubModule::GetChannelWindows(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                                          std::vector<SdkScene>* pScenes) {
    return m_core.DeviceQuery(SDK_MODULE_TVWALL, "GetChannelWindows", llDeviceID, ChannelArgs(pChannels),
                              [&](SimCore::Device& stDevice) {
                                  if (pChannels == nullptr || pScenes == nullptr)
                                      return SimSdk::kErrBadArgument;
                                  // Checked only after the null test, as it dereferences
                                  // pChannels, and before the loop, so that a failing call leaves
                                  // the caller's vector as it was.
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
            // The null tests stand to the left of the size comparison, and short-circuit
            // evaluation keeps the sizes from being read through a null pointer.
            if (pChannels == nullptr || pScenes == nullptr || pChannels->size() != pScenes->size()) {
                return SimSdk::kErrBadArgument;
            }
            if (!AllChannelsKnown(stDevice.stProfile, *pChannels)) return SimSdk::kErrBadArgument;
            for (size_t i = 0; i < pChannels->size(); ++i) {
                stDevice.stProfile.mapChannelWindows[(*pChannels)[i]] = (*pScenes)[i];
                // Must follow the assignment, as it reads the windows from the map. Calling it
                // first would give ids to the old windows and leave the new ones without any.
                EnsureWindowIds(stDevice.stProfile, (*pChannels)[i]);
            }
            return 0;
        });
}

// ---- Windows, window tours, schemes, replay, output screens, power and audio ----

namespace {

using WindowKey = std::pair<int32_t, int32_t>;  // (channel, window number)

std::string Num(int64_t llValue) { return std::to_string(llValue); }

// A source as the journal shows it: its password only as "***".
std::vector<std::string> SourceArgs(const SdkSource& stSource) {
    // The order of the seven fields is fixed. The password is not read at all: the same three
    // characters stand there whether it is set or empty, so the text does not even show its
    // length.
    return {stSource.enable ? "1" : "0",
            stSource.address.domain,
            Num(stSource.address.port),
            stSource.address.username,
            "***",
            Num(stSource.no),
            Num(stSource.stream)};
}

// Returns a pointer into the stored scene, so callers change the window in place. It stays valid
// only until windows are added to or removed from that channel. Uses find, so asking about a
// channel without windows does not create an entry.
SdkWindow* FindWindow(SimDeviceProfile& stDevice, int32_t iChannel, int32_t iWindow) {
    auto it = stDevice.mapChannelWindows.find(iChannel);
    if (it == stDevice.mapChannelWindows.end()) return nullptr;
    for (SdkWindow& stWindow : it->second.windows) {
        if (stWindow.idWindow == iWindow) return &stWindow;
    }
    return nullptr;
}

// Every window shown gets a window id, made once per (channel, window number).
void EnsureWindowIds(SimDeviceProfile& stDevice, int32_t iChannel) {
    auto it = stDevice.mapChannelWindows.find(iChannel);
    if (it == stDevice.mapChannelWindows.end()) return;
    for (const SdkWindow& stWindow : it->second.windows) {
        const bool bKnown = std::any_of(
            stDevice.vecWindowIds.begin(), stDevice.vecWindowIds.end(), [&](const SdkWindowId& stId) {
                return stId.channel == iChannel && stId.window == stWindow.idWindow;
            });
        if (!bKnown) stDevice.vecWindowIds.push_back({iChannel, stWindow.idWindow, stDevice.iNextWindowId++});
    }
}

// The way back from a window id to channel and window number. On false *pKey is left untouched, so
// callers must look at the result before using the key. The id list is searched, not the scenes,
// so finding an id does not prove that the window is open now.
bool WindowOfId(const SimDeviceProfile& stDevice, int32_t iWindowID, WindowKey* pKey) {
    for (const SdkWindowId& stId : stDevice.vecWindowIds) {
        if (stId.id == iWindowID) {
            *pKey = {stId.channel, stId.window};
            return true;
        }
    }
    return false;
}

// Stacking order 0 (bottom) .. n-1 (top), keeping the order the z values give.
void Restack(SdkScene& stScene) {
    std::vector<SdkWindow*> vecOrder;
    // Sorts pointers, not the windows, so the list order of the scene stays as it is and only
    // zOrder changes. The pointers hold because nothing is added to or removed from the scene
    // meanwhile.
    for (SdkWindow& stWindow : stScene.windows) vecOrder.push_back(&stWindow);
    std::stable_sort(vecOrder.begin(), vecOrder.end(),
                     [](const SdkWindow* a, const SdkWindow* b) { return a->zOrder < b->zOrder; });
    for (size_t i = 0; i < vecOrder.size(); ++i) vecOrder[i]->zOrder = static_cast<int32_t>(i);
}

// Pairs come in the scene's list order, not sorted by height, so the receiver has to read the z
// value to know the stacking.
std::vector<SdkWindowOrderPair> OrderOf(const SdkScene& stScene) {
    std::vector<SdkWindowOrderPair> vecOrder;
    for (const SdkWindow& stWindow : stScene.windows)
        vecOrder.push_back({stWindow.idWindow, stWindow.zOrder});
    return vecOrder;
}

// The decoder channels a layout shows: the outputs of its screens, in order.
bool LayoutChannels(const SimDeviceProfile& stDevice, int32_t iLayoutID, std::vector<int32_t>* pChannels) {
    for (const SdkWallLayout& stLayout : stDevice.vecWallLayouts) {
        if (stLayout.idLayout != iLayoutID) continue;
        for (const SdkWallScreen& stScreen : stLayout.screens) {
            for (const SdkWallOutput& stOutput : stScreen.outputs) pChannels->push_back(stOutput.no);
        }
        return true;
    }
    return false;
}

// Schemes are kept per layout, so the same name may exist under two layouts. Null means either no
// schemes for the layout or no such name. The pointer goes into the layout's vector and is invalid
// once schemes are added or erased there.
SimScheme* FindScheme(SimDeviceProfile& stDevice, int32_t iLayoutID, const std::string& strName) {
    auto it = stDevice.mapSchemes.find(iLayoutID);
    if (it == stDevice.mapSchemes.end()) return nullptr;
    for (SimScheme& stScheme : it->second) {
        if (stScheme.strName == strName) return &stScheme;
    }
    return nullptr;
}

// Overwrites the scene of each channel the scheme holds and leaves other channels alone. A channel
// saved without windows has an empty scene in the scheme, so showing it clears that channel.
// Windows brought back this way may lack an id, hence the call after each assignment.
void ShowScheme(SimDeviceProfile& stDevice, const SimScheme& stScheme) {
    for (const auto& entry : stScheme.mapChannelWindows) {
        stDevice.mapChannelWindows[entry.first] = entry.second;
        EnsureWindowIds(stDevice, entry.first);
    }
}

struct WindowRectAnswer : SdkWindowRectMsg {
    SdkWindowRect stRect;
};
// Carries its own copy of the source so that pSource still points at valid data when the queued
// push is delivered, even if the tour's source list has been replaced by then.
struct WindowTourPush : SdkWindowTourMsg {
    SdkSource stSource;
};

// A request naming a window by (channel, window) or the decoder's window id.
int32_t TourKey(const SimDeviceProfile& stDevice, bool bById, int32_t iChannelOrId, int32_t iWindow,
                WindowKey* pKey) {
    if (bById) return WindowOfId(stDevice, iChannelOrId, pKey) ? 0 : SimSdk::kErrBadArgument;
    if (!HasChannel(stDevice, iChannelOrId)) return SimSdk::kErrBadArgument;
    *pKey = {iChannelOrId, iWindow};
    return 0;
}

// Replays: the instance, and whether its state allows the operation.
SimReplay* ReplayOf(SimDeviceProfile& stDevice, int64_t llReplayID, int32_t* pError) {
    auto it = stDevice.mapReplays.find(llReplayID);
    if (it == stDevice.mapReplays.end()) {
        *pError = SimSdk::kErrBadArgument;
        return nullptr;
    }
    if (it->second.iState == SIM_REPLAY_CLOSED) {
        *pError = SimSdk::kErrWrongState;
        return nullptr;
    }
    return &it->second;
}

}  // namespace

// The list of split modes belongs to the whole device; the channel only has to exist and does not
// change the answer. SetSplitMode accepts exactly the values returned here.
int SimTvWallSubModule::GetSplitCap(int64_t llDeviceID, int32_t iChannel) {
    auto pAnswer = AnswerOf<SdkIntListMsg>(SDK_MSG_TVWALL_SPLIT_CAP);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "GetSplitCap", llDeviceID, {Num(iChannel)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!HasChannel(stDevice.stProfile, iChannel)) return SimSdk::kErrBadArgument;
            pAnswer->vecValues = stDevice.stProfile.vecSplitCaps;
            return 0;
        });
}

int SimTvWallSubModule::SetSplitMode(int64_t llDeviceID, int32_t iChannel, int32_t iSplitMode) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_SPLIT_MODE_SET);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "SetSplitMode", llDeviceID, {Num(iChannel), Num(iSplitMode)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            // The mode must be one the device offers. With caps 1, 4 and 9, a request for 6 is
            // refused and the channel's earlier mode stays. Storing a mode does not open, close or
            // resize windows.
            const bool bOffered = std::find(stProfile.vecSplitCaps.begin(), stProfile.vecSplitCaps.end(),
                                            iSplitMode) != stProfile.vecSplitCaps.end();
            if (!HasChannel(stProfile, iChannel) || !bOffered) return SimSdk::kErrBadArgument;
            stProfile.mapSplitMode[iChannel] = iSplitMode;
            return 0;
        });
}

// Opens one window per rectangle and returns the new windows with their numbers. An empty
// rectangle list is an error, as is a parameter list of another length. All checks are done before
// the first window is added, so a refused call opens none.
int SimTvWallSubModule::OpenWindows(int64_t llDeviceID, int32_t iChannel, const std::vector<int32_t>* pParams,
                                    const std::vector<SdkWindowRect>* pRects) {
    auto pAnswer = AnswerOf<SdkWindowsMsg>(SDK_MSG_TVWALL_WINDOWS_OPENED);
    std::vector<std::string> vecArgs = {Num(iChannel)};
    if (pRects != nullptr) {
        for (const SdkWindowRect& stRect : *pRects) {
            vecArgs.push_back(Num(stRect.left) + "," + Num(stRect.top) + "," + Num(stRect.right) + "," +
                              Num(stRect.bottom));
        }
    }
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "OpenWindows", llDeviceID, vecArgs, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            if (!HasChannel(stProfile, iChannel) || pParams == nullptr || pRects == nullptr ||
                pRects->empty() || pParams->size() != pRects->size()) {
                return SimSdk::kErrBadArgument;
            }
            // operator[] makes the scene if this is the channel's first window. The reference and
            // FindWindow below look at the same stored scene, so each window just added is seen
            // when the next number is searched.
            SdkScene& stScene = stProfile.mapChannelWindows[iChannel];
            for (const SdkWindowRect& stRect : *pRects) {
                // Takes the lowest number not in use on this channel. With windows 0 and 2 open,
                // two rectangles get 1 and then 3. Numbers of closed windows are therefore used
                // again, while their window ids are not.
                int32_t iNumber = 0;
                while (FindWindow(stProfile, iChannel, iNumber) != nullptr) ++iNumber;
                SdkWindow stWindow;
                stWindow.idWindow = iNumber;
                // With values 0..n-1 already in use, the count n is the next one above them, so
                // each new window lies over the earlier ones and the last rectangle ends on top.
                stWindow.zOrder = static_cast<int32_t>(stScene.windows.size());
                stWindow.left = stRect.left;
                stWindow.top = stRect.top;
                stWindow.right = stRect.right;
                stWindow.bottom = stRect.bottom;
                stScene.windows.push_back(stWindow);
                pAnswer->vecWindows.push_back(stWindow);
            }
            Restack(stScene);
            EnsureWindowIds(stProfile, iChannel);
            return 0;
        });
}

// Closing takes the window out of the scene, closes the gap in the stacking order, and drops its
// window id and its source tour. The existence check comes first, so the later operator[] lookups
// always find the channel and cannot create an empty one.
int SimTvWallSubModule::CloseWindow(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_WINDOW_CLOSED);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "CloseWindow", llDeviceID, {Num(iChannel), Num(iWindow)}, pAnswer,
        [&](SimCore::DeviceId id, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            if (FindWindow(stProfile, iChannel, iWindow) == nullptr) return SimSdk::kErrBadArgument;
            std::vector<SdkWindow>& vecWindows = stProfile.mapChannelWindows[iChannel].windows;
            vecWindows.erase(std::remove_if(vecWindows.begin(), vecWindows.end(),
                                            [&](const SdkWindow& w) { return w.idWindow == iWindow; }),
                             vecWindows.end());
            Restack(stProfile.mapChannelWindows[iChannel]);
            auto& vecIds = stProfile.vecWindowIds;
            // The id has to go with the window. Otherwise EnsureWindowIds would regard a window
            // opened later under the same number as known and hand it the old id.
            vecIds.erase(std::remove_if(vecIds.begin(), vecIds.end(),
                                        [&](const SdkWindowId& stId) {
                                            return stId.channel == iChannel && stId.window == iWindow;
                                        }),
                         vecIds.end());
            const WindowKey key{iChannel, iWindow};
            // erase returns the number of entries removed, so the timer is told to stop only if
            // the window had a tour entry. In the tick description, false marks a window tour and
            // the 0 fills the layout id, which only scheme tours use.
            if (stProfile.mapWindowTours.erase(key) != 0)
                m_core.StopTourLocked({id, llDeviceID, false, 0, key});
            return 0;
        });
}

// Replaces the four edges with the values as given and leaves number, stacking and source alone.
// The answer returns the new rectangle through a pointer to its own copy, so the caller's
// rectangle need not outlive the call.
int SimTvWallSubModule::MoveWindow(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                                   const SdkWindowRect* pRect) {
    auto pAnswer = AnswerOf<WindowRectAnswer>(SDK_MSG_TVWALL_WINDOW_MOVED);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "MoveWindow", llDeviceID, {Num(iChannel), Num(iWindow)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SdkWindow* pWindow = FindWindow(stDevice.stProfile, iChannel, iWindow);
            if (pWindow == nullptr || pRect == nullptr) return SimSdk::kErrBadArgument;
            pWindow->left = pRect->left;
            pWindow->top = pRect->top;
            pWindow->right = pRect->right;
            pWindow->bottom = pRect->bottom;
            pAnswer->stRect = *pRect;
            pAnswer->pRect = &pAnswer->stRect;
            return 0;
        });
}

int SimTvWallSubModule::SetWindowTop(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) {
    auto pAnswer = AnswerOf<SdkWindowOrderMsg>(SDK_MSG_TVWALL_WINDOW_TOP);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "SetWindowTop", llDeviceID, {Num(iChannel), Num(iWindow)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SdkWindow* pWindow = FindWindow(stDevice.stProfile, iChannel, iWindow);
            if (pWindow == nullptr) return SimSdk::kErrBadArgument;
            SdkScene& stScene = stDevice.stProfile.mapChannelWindows[iChannel];
            // After a restack the values are 0..n-1, so n+1 lies above them all. With three
            // windows at 0, 1 and 2, raising the lowest gives it 4; Restack then numbers the other
            // two 0 and 1 and this one 2.
            pWindow->zOrder = static_cast<int32_t>(stScene.windows.size()) + 1;
            Restack(stScene);
            pAnswer->vecOrder = OrderOf(stScene);
            return 0;
        });
}

int SimTvWallSubModule::SetWindowBottom(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) {
    auto pAnswer = AnswerOf<SdkWindowOrderMsg>(SDK_MSG_TVWALL_WINDOW_BOTTOM);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "SetWindowBottom", llDeviceID, {Num(iChannel), Num(iWindow)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SdkWindow* pWindow = FindWindow(stDevice.stProfile, iChannel, iWindow);
            if (pWindow == nullptr) return SimSdk::kErrBadArgument;
            SdkScene& stScene = stDevice.stProfile.mapChannelWindows[iChannel];
            // Lies below the 0 that the lowest window has after a restack. Lowering the top one of
            // 0, 1 and 2 gives -1, 0 and 1 for a moment, and Restack turns this back into 0, 1 and
            // 2.
            pWindow->zOrder = -1;
            Restack(stScene);
            pAnswer->vecOrder = OrderOf(stScene);
            return 0;
        });
}

// Replaces the window's whole source. If a tour runs on the window, its next step writes over the
// source set here, as the two share the same field and nothing stops the tour.
int SimTvWallSubModule::SetWindowSource(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                                        const SdkSource* pSource) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_WINDOW_SOURCE_SET);
    std::vector<std::string> vecArgs = {Num(iChannel), Num(iWindow)};
    if (pSource != nullptr) {
        // The vector returned by SourceArgs lives until the loop ends, so its strings can be moved
        // out rather than copied. The null test around it is needed because the text is built
        // before the lambda rejects a null source.
        for (std::string& strArg : SourceArgs(*pSource)) vecArgs.push_back(std::move(strArg));
    }
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "SetWindowSource", llDeviceID, vecArgs, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SdkWindow* pWindow = FindWindow(stDevice.stProfile, iChannel, iWindow);
            if (pWindow == nullptr || pSource == nullptr) return SimSdk::kErrBadArgument;
            pWindow->source = *pSource;
            return 0;
        });
}

namespace {

// A window id stands alone, so the unused window number is left out of the argument text instead
// of appearing as a misleading 0.
std::vector<std::string> TourArgs(bool bById, int32_t iTarget, int32_t iWindow) {
    return bById ? std::vector<std::string>{Num(iTarget)}
                 : std::vector<std::string>{Num(iTarget), Num(iWindow)};
}

}  // namespace

// The tour calls come in two families, by channel and window and by window id. Both pass on to the
// same four private methods; the flag chooses the command name, the message type and how TourKey
// reads the target.
int SimTvWallSubModule::GetWindowTour(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) {
    return GetTour(llDeviceID, false, iChannel, iWindow);
}
int SimTvWallSubModule::SetWindowTour(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                                      const std::vector<SdkSource>* pSources) {
    return SetTour(llDeviceID, false, iChannel, iWindow, pSources);
}
int SimTvWallSubModule::EnableWindowTour(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                                         bool bEnable) {
    return EnableTour(llDeviceID, false, iChannel, iWindow, bEnable);
}
int SimTvWallSubModule::QueryWindowTourStatus(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) {
    return QueryTour(llDeviceID, false, iChannel, iWindow);
}
// The target is a window id here, and the 0 only fills the window number, which TourKey does not
// read in this mode.
int SimTvWallSubModule::GetDecoderWindowTour(int64_t llDeviceID, int32_t iWindowID) {
    return GetTour(llDeviceID, true, iWindowID, 0);
}
int SimTvWallSubModule::SetDecoderWindowTour(int64_t llDeviceID, int32_t iWindowID,
                                             const std::vector<SdkSource>* pSources) {
    return SetTour(llDeviceID, true, iWindowID, 0, pSources);
}
int SimTvWallSubModule::EnableDecoderWindowTour(int64_t llDeviceID, int32_t iWindowID, bool bEnable) {
    return EnableTour(llDeviceID, true, iWindowID, 0, bEnable);
}
int SimTvWallSubModule::QueryDecoderWindowTourStatus(int64_t llDeviceID, int32_t iWindowID) {
    return QueryTour(llDeviceID, true, iWindowID, 0);
}

// A window for which no tour was ever set gives an empty source list and success. Lookup is by
// find, so the question leaves no entry behind.
int SimTvWallSubModule::GetTour(int64_t llDeviceID, bool bById, int32_t iTarget, int32_t iWindow) {
    auto pAnswer =
        AnswerOf<SdkSourcesMsg>(bById ? SDK_MSG_TVWALL_DECODER_TOUR_GOT : SDK_MSG_TVWALL_WINDOW_TOUR_GOT);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, bById ? "GetDecoderWindowTour" : "GetWindowTour", llDeviceID,
        TourArgs(bById, iTarget, iWindow), pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            WindowKey key;
            const int32_t iError = TourKey(stDevice.stProfile, bById, iTarget, iWindow, &key);
            if (iError != 0) return iError;
            auto it = stDevice.stProfile.mapWindowTours.find(key);
            if (it != stDevice.stProfile.mapWindowTours.end()) pAnswer->vecSources = it->second.vecSources;
            return 0;
        });
}

// A new source list starts again at its first source; an empty one stops the tour.
int SimTvWallSubModule::SetTour(int64_t llDeviceID, bool bById, int32_t iTarget, int32_t iWindow,
                                const std::vector<SdkSource>* pSources) {
    auto pAnswer =
        AnswerOf<SdkDeviceMsg>(bById ? SDK_MSG_TVWALL_DECODER_TOUR_SET : SDK_MSG_TVWALL_WINDOW_TOUR_SET);
    std::vector<std::string> vecArgs = TourArgs(bById, iTarget, iWindow);
    if (pSources != nullptr) {
        for (const SdkSource& stSource : *pSources) {
            for (std::string& strArg : SourceArgs(stSource)) vecArgs.push_back(std::move(strArg));
        }
    }
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, bById ? "SetDecoderWindowTour" : "SetWindowTour", llDeviceID, vecArgs, pAnswer,
        [&](SimCore::DeviceId id, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            WindowKey key;
            const int32_t iError = TourKey(stDevice.stProfile, bById, iTarget, iWindow, &key);
            if (iError != 0) return iError;
            if (pSources == nullptr) return SimSdk::kErrBadArgument;
            SimWindowTour& stTour = stDevice.stProfile.mapWindowTours[key];
            stTour.vecSources = *pSources;
            stTour.iNext = 0;
            // Stops the timer as well as clearing the flag, and only for a tour that was running.
            // Afterwards QueryTour reports false, and enabling again is refused until there are
            // sources.
            if (stTour.vecSources.empty() && stTour.bRunning) {
                stTour.bRunning = false;
                m_core.StopTourLocked({id, llDeviceID, false, 0, key});
            }
            return 0;
        });
}

// Starting needs a non-empty source list and goes back to the first source, also when the tour is
// running already. Nothing is shown yet at this point: the window gets its first source when the
// timer ticks and WindowTourStepLocked runs. Stopping succeeds whether or not the tour was
// running, and keeps the source list for the next start.
int SimTvWallSubModule::EnableTour(int64_t llDeviceID, bool bById, int32_t iTarget, int32_t iWindow,
                                   bool bEnable) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(bById ? SDK_MSG_TVWALL_DECODER_TOUR_ENABLED
                                                : SDK_MSG_TVWALL_WINDOW_TOUR_ENABLED);
    std::vector<std::string> vecArgs = TourArgs(bById, iTarget, iWindow);
    vecArgs.push_back(bEnable ? "1" : "0");
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, bById ? "EnableDecoderWindowTour" : "EnableWindowTour", llDeviceID, vecArgs,
        pAnswer, [&](SimCore::DeviceId id, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            WindowKey key;
            const int32_t iError = TourKey(stDevice.stProfile, bById, iTarget, iWindow, &key);
            if (iError != 0) return iError;
            SimWindowTour& stTour = stDevice.stProfile.mapWindowTours[key];
            if (!bEnable) {
                stTour.bRunning = false;
                m_core.StopTourLocked({id, llDeviceID, false, 0, key});
                return 0;
            }
            if (stTour.vecSources.empty()) return SimSdk::kErrBadArgument;
            stTour.bRunning = true;
            // Reset before the timer is started, so that a tour stopped at its third source begins
            // again at the first instead of going on where it left off.
            stTour.iNext = 0;
            m_core.StartTourLocked({id, llDeviceID, false, 0, key}, stDevice.stProfile.iWindowTourMs);
            return 0;
        });
}

int SimTvWallSubModule::QueryTour(int64_t llDeviceID, bool bById, int32_t iTarget, int32_t iWindow) {
    auto pAnswer =
        AnswerOf<SdkFlagMsg>(bById ? SDK_MSG_TVWALL_DECODER_TOUR_STATUS : SDK_MSG_TVWALL_WINDOW_TOUR_STATUS);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, bById ? "QueryDecoderWindowTourStatus" : "QueryWindowTourStatus", llDeviceID,
        TourArgs(bById, iTarget, iWindow), pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            WindowKey key;
            const int32_t iError = TourKey(stDevice.stProfile, bById, iTarget, iWindow, &key);
            if (iError != 0) return iError;
            auto it = stDevice.stProfile.mapWindowTours.find(key);
            // The end() test guards the access to it->second. A window without a tour entry is
            // reported as not running, not as an error.
            pAnswer->bFlag = it != stDevice.stProfile.mapWindowTours.end() && it->second.bRunning;
            return 0;
        });
}

// ---- Schemes the decoder keeps (decoders keeping their walls only) ----

int SimTvWallSubModule::GetSchemeNames(int64_t llDeviceID, int32_t iLayoutID) {
    auto pAnswer = AnswerOf<SdkNamesMsg>(SDK_MSG_TVWALL_SCHEME_NAMES);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "GetSchemeNames", llDeviceID, {Num(iLayoutID)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            std::vector<int32_t> vecChannels;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            if (!LayoutChannels(stProfile, iLayoutID, &vecChannels)) return SimSdk::kErrBadArgument;
            for (const SimScheme& stScheme : stProfile.mapSchemes[iLayoutID])
                pAnswer->vecNames.push_back(stScheme.strName);
            return 0;
        });
}

// Name and running flag come from the layout's scheme tour entry, where SchemeTourStepLocked
// writes the name after showing a scheme. Without such an entry the answer keeps its initial
// values and the call still succeeds.
int SimTvWallSubModule::GetCurrentScheme(int64_t llDeviceID, int32_t iLayoutID) {
    auto pAnswer = AnswerOf<SdkCurrentSchemeMsg>(SDK_MSG_TVWALL_CURRENT_SCHEME);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "GetCurrentScheme", llDeviceID, {Num(iLayoutID)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            std::vector<int32_t> vecChannels;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            if (!LayoutChannels(stProfile, iLayoutID, &vecChannels)) return SimSdk::kErrBadArgument;
            auto it = stProfile.mapSchemeTours.find(iLayoutID);
            if (it != stProfile.mapSchemeTours.end()) {
                pAnswer->strScheme = it->second.strCurrent;
                pAnswer->bTourRunning = it->second.bRunning;
            }
            return 0;
        });
}

// Puts the saved scenes back on the channels they were saved from. The channels come from the
// scheme, not from the layout's present outputs, so a layout changed since saving still loads to
// the old channels.
int SimTvWallSubModule::LoadScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszName) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_SCHEME_LOADED);
    const std::string strName = pszName != nullptr ? pszName : "";
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "LoadScheme", llDeviceID, {Num(iLayoutID), strName}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            const SimScheme* pScheme = FindScheme(stProfile, iLayoutID, strName);
            if (pszName == nullptr || pScheme == nullptr) return SimSdk::kErrBadArgument;
            const SimScheme stScheme = *pScheme;
            ShowScheme(stProfile, stScheme);
            return 0;
        });
}

// The windows of the layout's channels now, kept under the name (an earlier one of that name goes).
int SimTvWallSubModule::SaveScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszName) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_SCHEME_SAVED);
    const std::string strName = pszName != nullptr ? pszName : "";
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "SaveScheme", llDeviceID, {Num(iLayoutID), strName}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            std::vector<int32_t> vecChannels;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            if (pszName == nullptr || strName.empty() || !LayoutChannels(stProfile, iLayoutID, &vecChannels))
                return SimSdk::kErrBadArgument;
            SimScheme stScheme;
            stScheme.strName = strName;
            for (int32_t iChannel : vecChannels) {
                auto it = stProfile.mapChannelWindows.find(iChannel);
                // A channel without windows is stored as an empty scene instead of being left out.
                // Otherwise loading the scheme would leave on that channel whatever is showing at
                // the time.
                stScheme.mapChannelWindows[iChannel] =
                    it != stProfile.mapChannelWindows.end() ? it->second : SdkScene{};
            }
            std::vector<SimScheme>& vecSchemes = stProfile.mapSchemes[iLayoutID];
            // Removing first keeps names unique within the layout. The new scheme goes to the end,
            // so saving A again when the list is A, B gives B, A in GetSchemeNames.
            vecSchemes.erase(std::remove_if(vecSchemes.begin(), vecSchemes.end(),
                                            [&](const SimScheme& s) { return s.strName == strName; }),
                             vecSchemes.end());
            vecSchemes.push_back(std::move(stScheme));
            return 0;
        });
}

// Refuses a new name that is empty or already used in this layout. That includes the old name
// itself: renaming A to A finds A and fails.
int SimTvWallSubModule::RenameScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszOld,
                                     const char* pszNew) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_SCHEME_RENAMED);
    const std::string strOld = pszOld != nullptr ? pszOld : "";
    const std::string strNew = pszNew != nullptr ? pszNew : "";
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "RenameScheme", llDeviceID, {Num(iLayoutID), strOld, strNew}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            SimScheme* pScheme = FindScheme(stProfile, iLayoutID, strOld);
            if (pScheme == nullptr || strNew.empty() || FindScheme(stProfile, iLayoutID, strNew) != nullptr)
                return SimSdk::kErrBadArgument;
            pScheme->strName = strNew;
            return 0;
        });
}

int SimTvWallSubModule::DelScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszName) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_SCHEME_DELETED);
    const std::string strName = pszName != nullptr ? pszName : "";
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "DelScheme", llDeviceID, {Num(iLayoutID), strName}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            if (FindScheme(stProfile, iLayoutID, strName) == nullptr) return SimSdk::kErrBadArgument;
            std::vector<SimScheme>& vecSchemes = stProfile.mapSchemes[iLayoutID];
            // find_if cannot return end() here, because FindScheme has just found this name in the
            // same list; erase on end() would be undefined.
            vecSchemes.erase(std::find_if(vecSchemes.begin(), vecSchemes.end(),
                                          [&](const SimScheme& s) { return s.strName == strName; }));
            auto itTour = stProfile.mapSchemeTours.find(iLayoutID);
            if (itTour != stProfile.mapSchemeTours.end()) {
                // Takes the first mention of the name out of the layout's tour as well. iNext
                // needs no correction, since the tour step reduces it by the list's present
                // length, and a list that has become empty makes the step do nothing.
                std::vector<std::string>& vecNames = itTour->second.vecNames;
                auto itName = std::find(vecNames.begin(), vecNames.end(), strName);
                if (itName != vecNames.end()) vecNames.erase(itName);
            }
            return 0;
        });
}

// Returns the interval and the names in tour order. A layout without a tour entry leaves both at
// the answer's initial values and is not an error, but an unknown layout is.
int SimTvWallSubModule::GetSchemeTour(int64_t llDeviceID, int32_t iLayoutID) {
    auto pAnswer = AnswerOf<SdkSchemeTourAnswerMsg>(SDK_MSG_TVWALL_SCHEME_TOUR_GOT);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "GetSchemeTour", llDeviceID, {Num(iLayoutID)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            std::vector<int32_t> vecChannels;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            if (!LayoutChannels(stProfile, iLayoutID, &vecChannels)) return SimSdk::kErrBadArgument;
            auto it = stProfile.mapSchemeTours.find(iLayoutID);
            if (it != stProfile.mapSchemeTours.end()) {
                pAnswer->iInterval = it->second.iInterval;
                pAnswer->vecNames = it->second.vecNames;
            }
            return 0;
        });
}

// A running tour goes on with its old names until it is enabled again.
int SimTvWallSubModule::SetSchemeTour(int64_t llDeviceID, int32_t iLayoutID, int32_t iInterval,
                                      const std::vector<std::string>* pNames) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_SCHEME_TOUR_SET);
    std::vector<std::string> vecArgs = {Num(iLayoutID), Num(iInterval)};
    if (pNames != nullptr) vecArgs.insert(vecArgs.end(), pNames->begin(), pNames->end());
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "SetSchemeTour", llDeviceID, vecArgs, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            std::vector<int32_t> vecChannels;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            if (pNames == nullptr || iInterval < 1 || !LayoutChannels(stProfile, iLayoutID, &vecChannels))
                return SimSdk::kErrBadArgument;
            SimSchemeTour& stTour = stProfile.mapSchemeTours[iLayoutID];
            stTour.iInterval = iInterval;
            stTour.vecNames = *pNames;
            return 0;
        });
}

// Enabling works only after SetSchemeTour has stored at least one name, and restarts at the first.
// Disabling succeeds even for a layout without a tour. As with window tours, the first scheme
// appears with the first tick and not during this call.
int SimTvWallSubModule::EnableSchemeTour(int64_t llDeviceID, int32_t iLayoutID, bool bEnable) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_SCHEME_TOUR_ENABLED);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "EnableSchemeTour", llDeviceID, {Num(iLayoutID), bEnable ? "1" : "0"}, pAnswer,
        [&](SimCore::DeviceId id, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            if (!stProfile.bKeepsWalls) return SimSdk::kErrNotSupported;
            auto it = stProfile.mapSchemeTours.find(iLayoutID);
            if (!bEnable) {
                if (it != stProfile.mapSchemeTours.end()) it->second.bRunning = false;
                m_core.StopTourLocked({id, llDeviceID, true, iLayoutID, {}});
                return 0;
            }
            if (it == stProfile.mapSchemeTours.end() || it->second.vecNames.empty())
                return SimSdk::kErrBadArgument;
            it->second.bRunning = true;
            it->second.iNext = 0;
            // In the tick description, true marks a scheme tour, so the layout id counts and the
            // window key stays empty. An interval of 5 gives the timer 5000 milliseconds.
            m_core.StartTourLocked({id, llDeviceID, true, iLayoutID, {}}, it->second.iInterval * 1000);
            return 0;
        });
}

int SimTvWallSubModule::GetWindowWorkMode(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) {
    auto pAnswer = AnswerOf<SdkValueMsg>(SDK_MSG_TVWALL_WORK_MODE);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "GetWindowWorkMode", llDeviceID, {Num(iChannel), Num(iWindow)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (FindWindow(stDevice.stProfile, iChannel, iWindow) == nullptr) return SimSdk::kErrBadArgument;
            // Reading with operator[] creates the entry if no mode was ever set, so such a window
            // reports the map's default value. The window must be open, which limits new entries
            // to real windows.
            pAnswer->iValue = stDevice.stProfile.mapWorkMode[{iChannel, iWindow}];
            return 0;
        });
}

// Modes are kept beside the windows, keyed by channel and window number, not inside SdkWindow.
// Replacing a scene or loading a scheme therefore does not change them. The value is stored as
// given.
int SimTvWallSubModule::SetWindowWorkMode(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                                          int32_t iMode) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_WORK_MODE_SET);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "SetWindowWorkMode", llDeviceID, {Num(iChannel), Num(iWindow), Num(iMode)},
        pAnswer, [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (FindWindow(stDevice.stProfile, iChannel, iWindow) == nullptr) return SimSdk::kErrBadArgument;
            stDevice.stProfile.mapWorkMode[{iChannel, iWindow}] = iMode;
            return 0;
        });
}

// ---- Replay: an instance per open window, closed until opened ----

int SimTvWallSubModule::GetReplayInstance(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) {
    auto pAnswer = AnswerOf<SdkInt64Msg>(SDK_MSG_TVWALL_REPLAY_INSTANCE);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "GetReplayInstance", llDeviceID, {Num(iChannel), Num(iWindow)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDeviceProfile& stProfile = stDevice.stProfile;
            if (FindWindow(stProfile, iChannel, iWindow) == nullptr) return SimSdk::kErrBadArgument;
            for (const auto& entry : stProfile.mapReplays) {
                if (entry.second.iChannel == iChannel && entry.second.iWindow == iWindow) {
                    pAnswer->llValue = entry.first;
                    return 0;
                }
            }
            SimReplay stReplay;
            stReplay.iChannel = iChannel;
            stReplay.iWindow = iWindow;
            // The counter goes up with each new instance, so a number is not given to a second
            // one. Taking it before the map insert makes the answer and the key agree.
            pAnswer->llValue = stProfile.llNextReplay++;
            stProfile.mapReplays[pAnswer->llValue] = stReplay;
            return 0;
        });
}

// The only replay operation that needs the instance to be closed, so it looks in the map itself
// instead of through ReplayOf. It leads to the stopped state at position 0; playing takes
// StartReplay. Speed and volume are not reset and carry over from an earlier opening.
int SimTvWallSubModule::OpenReplay(int64_t llDeviceID, int64_t llReplayID, const SdkReplaySource* pSource) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_OPENED);
    std::vector<std::string> vecArgs = {Num(llReplayID)};
    if (pSource != nullptr) {
        vecArgs.insert(vecArgs.end(), {pSource->strText, pSource->address.domain, Num(pSource->address.port),
                                       pSource->address.username, "***"});
    }
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "OpenReplay", llDeviceID, vecArgs, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            auto it = stDevice.stProfile.mapReplays.find(llReplayID);
            if (it == stDevice.stProfile.mapReplays.end() || pSource == nullptr)
                return SimSdk::kErrBadArgument;
            if (it->second.iState != SIM_REPLAY_CLOSED) return SimSdk::kErrWrongState;
            it->second.iState = SIM_REPLAY_STOPPED;
            it->second.stSource = *pSource;
            it->second.llPosition = 0;
            return 0;
        });
}

namespace {

// Returns 0 when the present state is one of those listed, otherwise kErrWrongState, so a caller
// can pass the value on as its own result.
int32_t InStates(const SimReplay& stReplay, std::initializer_list<int32_t> states) {
    return std::find(states.begin(), states.end(), stReplay.iState) != states.end() ? 0
                                                                                    : SimSdk::kErrWrongState;
}

}  // namespace

// Common path for operations on an opened replay: it puts the instance id before the other
// arguments, finds the instance, and runs fnChange only if it exists and is not closed. What
// fnChange returns becomes the command's result. The answer arrives here as its base type, so an
// operation that returns data fills it through the typed pointer its own lambda captured.
int SimTvWallSubModule::ReplayOp(int64_t llDeviceID, const char* pszOperation, int64_t llReplayID,
                                 std::vector<std::string> vecArgs, std::shared_ptr<SdkDeviceMsg> pAnswer,
                                 const std::function<int32_t(SimReplay&)>& fnChange) {
    vecArgs.insert(vecArgs.begin(), Num(llReplayID));
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, pszOperation, llDeviceID, std::move(vecArgs), pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            int32_t iError = 0;
            SimReplay* pReplay = ReplayOf(stDevice.stProfile, llReplayID, &iError);
            return pReplay == nullptr ? iError : fnChange(*pReplay);
        });
}

// Allowed in any state but closed, so closing twice gives kErrWrongState the second time. The
// instance stays in the map with its id and can be opened again, also with another source.
int SimTvWallSubModule::CloseReplay(int64_t llDeviceID, int64_t llReplayID) {
    return ReplayOp(llDeviceID, "CloseReplay", llReplayID, {},
                    AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_CLOSED), [](SimReplay& r) {
                        r.iState = SIM_REPLAY_CLOSED;
                        r.llPosition = 0;
                        return 0;
                    });
}

// The recordings of the opened source: two entries carrying its values.
int SimTvWallSubModule::GetReplayList(int64_t llDeviceID, int64_t llReplayID) {
    auto pAnswer = AnswerOf<SdkReplayListMsg>(SDK_MSG_TVWALL_REPLAY_LIST);
    // Needs only an opened replay, not a playing one. The entries differ just in their first
    // field, 1 and 2; the rest comes from the source given to OpenReplay and from the replay's
    // channel.
    return ReplayOp(llDeviceID, "GetReplayList", llReplayID, {}, pAnswer, [&](SimReplay& r) {
        for (int32_t i = 1; i <= 2; ++i) {
            pAnswer->vecEntries.push_back({i, r.stSource.iValue1, r.stSource.iValue2, r.stSource.iValue3,
                                           static_cast<int32_t>(r.stSource.i64Value1),
                                           static_cast<int32_t>(r.stSource.i64Value2), r.iChannel});
        }
        return 0;
    });
}

// Starts from the stopped state only; a paused replay has to go through ResumeReplay. The position
// is not reset, so a seek made while stopped decides where playing begins.
int SimTvWallSubModule::StartReplay(int64_t llDeviceID, int64_t llReplayID) {
    return ReplayOp(llDeviceID, "StartReplay", llReplayID, {},
                    AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_STARTED), [](SimReplay& r) {
                        const int32_t iError = InStates(r, {SIM_REPLAY_STOPPED});
                        if (iError == 0) r.iState = SIM_REPLAY_PLAYING;
                        return iError;
                    });
}

// Accepts a playing or a paused replay and goes back to position 0, which is what sets it apart
// from PauseReplay. Stopping one that is already stopped is an error and leaves its position
// alone.
int SimTvWallSubModule::StopReplay(int64_t llDeviceID, int64_t llReplayID) {
    return ReplayOp(llDeviceID, "StopReplay", llReplayID, {},
                    AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_STOPPED), [](SimReplay& r) {
                        const int32_t iError = InStates(r, {SIM_REPLAY_PLAYING, SIM_REPLAY_PAUSED});
                        if (iError == 0) {
                            r.iState = SIM_REPLAY_STOPPED;
                            r.llPosition = 0;
                        }
                        return iError;
                    });
}

int SimTvWallSubModule::PauseReplay(int64_t llDeviceID, int64_t llReplayID) {
    return ReplayOp(llDeviceID, "PauseReplay", llReplayID, {},
                    AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_PAUSED), [](SimReplay& r) {
                        const int32_t iError = InStates(r, {SIM_REPLAY_PLAYING});
                        if (iError == 0) r.iState = SIM_REPLAY_PAUSED;
                        return iError;
                    });
}

// Only a paused replay can resume, and it goes on from the position it holds, including one
// changed by SeekReplay or StepReplay during the pause.
int SimTvWallSubModule::ResumeReplay(int64_t llDeviceID, int64_t llReplayID) {
    return ReplayOp(llDeviceID, "ResumeReplay", llReplayID, {},
                    AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_RESUMED), [](SimReplay& r) {
                        const int32_t iError = InStates(r, {SIM_REPLAY_PAUSED});
                        if (iError == 0) r.iState = SIM_REPLAY_PLAYING;
                        return iError;
                    });
}

// Works in any opened state and leaves that state as it was. A negative position is refused
// without changing the old one; no upper limit applies, as the replay holds no length to compare
// with.
int SimTvWallSubModule::SeekReplay(int64_t llDeviceID, int64_t llReplayID, int64_t llPosition) {
    return ReplayOp(llDeviceID, "SeekReplay", llReplayID, {Num(llPosition)},
                    AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_SEEKED), [&](SimReplay& r) {
                        if (llPosition < 0) return SimSdk::kErrBadArgument;
                        r.llPosition = llPosition;
                        return 0;
                    });
}

// A step forward (flag set) or back, while paused.
int SimTvWallSubModule::StepReplay(int64_t llDeviceID, int64_t llReplayID, bool bFlag) {
    return ReplayOp(llDeviceID, "StepReplay", llReplayID, {bFlag ? "1" : "0"},
                    AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_STEPPED), [&](SimReplay& r) {
                        const int32_t iError = InStates(r, {SIM_REPLAY_PAUSED});
                        // Clamped at the start: a step back from 5 gives 4, and from 0 it stays at
                        // 0 and still succeeds. The explicit int64_t is needed because std::max
                        // cannot deduce one type from an int 0 and a 64-bit position.
                        if (iError == 0) r.llPosition = std::max<int64_t>(0, r.llPosition + (bFlag ? 1 : -1));
                        return iError;
                    });
}

// Returns the stored position. Only open, close, stop, seek and step write it, so in this
// simulation it does not move by itself while the replay is playing.
int SimTvWallSubModule::GetReplayTime(int64_t llDeviceID, int64_t llReplayID) {
    auto pAnswer = AnswerOf<SdkInt64Msg>(SDK_MSG_TVWALL_REPLAY_TIME);
    return ReplayOp(llDeviceID, "GetReplayTime", llReplayID, {}, pAnswer, [&](SimReplay& r) {
        pAnswer->llValue = r.llPosition;
        return 0;
    });
}

// The states that can be reported are stopped, playing and paused. For a closed replay ReplayOp
// fails with kErrWrongState before this lambda runs, so closed shows up as an error and not as a
// value.
int SimTvWallSubModule::GetReplayStatus(int64_t llDeviceID, int64_t llReplayID) {
    auto pAnswer = AnswerOf<SdkValueMsg>(SDK_MSG_TVWALL_REPLAY_STATUS);
    return ReplayOp(llDeviceID, "GetReplayStatus", llReplayID, {}, pAnswer, [&](SimReplay& r) {
        pAnswer->iValue = r.iState;
        return 0;
    });
}

int SimTvWallSubModule::GetReplaySpeed(int64_t llDeviceID, int64_t llReplayID) {
    auto pAnswer = AnswerOf<SdkFloatMsg>(SDK_MSG_TVWALL_REPLAY_SPEED);
    return ReplayOp(llDeviceID, "GetReplaySpeed", llReplayID, {}, pAnswer, [&](SimReplay& r) {
        pAnswer->fValue = r.fSpeed;
        return 0;
    });
}

int SimTvWallSubModule::SetReplaySpeed(int64_t llDeviceID, int64_t llReplayID, float fSpeed) {
    return ReplayOp(llDeviceID, "SetReplaySpeed", llReplayID, {std::to_string(fSpeed)},
                    AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_SPEED_SET), [&](SimReplay& r) {
                        // Written as a negated comparison so that NaN is refused too: any
                        // comparison with NaN is false, and a plain fSpeed <= 0 would let it
                        // through. Zero and negative speeds are refused; PauseReplay is the way to
                        // halt.
                        if (!(fSpeed > 0.0f)) return SimSdk::kErrBadArgument;
                        r.fSpeed = fSpeed;
                        return 0;
                    });
}

int SimTvWallSubModule::GetReplayVolume(int64_t llDeviceID, int64_t llReplayID) {
    auto pAnswer = AnswerOf<SdkValueMsg>(SDK_MSG_TVWALL_REPLAY_VOLUME);
    return ReplayOp(llDeviceID, "GetReplayVolume", llReplayID, {}, pAnswer, [&](SimReplay& r) {
        pAnswer->iValue = r.iVolume;
        return 0;
    });
}

int SimTvWallSubModule::SetReplayVolume(int64_t llDeviceID, int64_t llReplayID, int32_t iVolume) {
    return ReplayOp(llDeviceID, "SetReplayVolume", llReplayID, {Num(iVolume)},
                    AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_REPLAY_VOLUME_SET), [&](SimReplay& r) {
                        // Both ends are allowed, so 0 and 100 pass while -1 and 101 are refused
                        // and leave the old volume in place.
                        if (iVolume < 0 || iVolume > 100) return SimSdk::kErrBadArgument;
                        r.iVolume = iVolume;
                        return 0;
                    });
}

// ---- Output screens, power and audio ----

int SimTvWallSubModule::DisplayOutputScreen(int64_t llDeviceID, bool bDisplay) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_OUTPUT_SCREEN_SHOWN);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "DisplayOutputScreen", llDeviceID, {bDisplay ? "1" : "0"}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            stDevice.stProfile.bOutputsShown = bDisplay;
            return 0;
        });
}

// Keeps just the parameters of the latest command plus a count of all of them, so two equal
// commands in a row can still be told apart from one. Null text is stored as "".
int SimTvWallSubModule::ControlPower(int64_t llDeviceID, int32_t iParam1, const char* pszParam,
                                     int32_t iParam2, bool bFlag) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_POWER_CONTROLLED);
    const std::string strParam = pszParam != nullptr ? pszParam : "";
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "ControlPower", llDeviceID,
        {Num(iParam1), strParam, Num(iParam2), bFlag ? "1" : "0"}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimPower& stPower = stDevice.stProfile.stPower;
            stPower.iParam1 = iParam1;
            stPower.strParam = strParam;
            stPower.iParam2 = iParam2;
            stPower.bFlag = bFlag;
            ++stPower.iCommands;
            return 0;
        });
}

int SimTvWallSubModule::QueryAudioStatus(int64_t llDeviceID, int32_t iChannel) {
    auto pAnswer = AnswerOf<SdkAudioStatusMsg>(SDK_MSG_TVWALL_AUDIO_STATUS);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "QueryAudioStatus", llDeviceID, {Num(iChannel)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!HasChannel(stDevice.stProfile, iChannel)) return SimSdk::kErrBadArgument;
            // The channel check comes first because operator[] creates a default entry for a
            // channel whose audio was never set; an unknown channel must not get one.
            pAnswer->vecStatus.push_back(stDevice.stProfile.mapAudio[iChannel]);
            return 0;
        });
}

int SimTvWallSubModule::EnableAudio(int64_t llDeviceID, int32_t iChannel, int32_t iParam, bool bEnable) {
    auto pAnswer = AnswerOf<SdkDeviceMsg>(SDK_MSG_TVWALL_AUDIO_ENABLED);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_TVWALL, "EnableAudio", llDeviceID, {Num(iChannel), Num(iParam), bEnable ? "1" : "0"},
        pAnswer, [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!HasChannel(stDevice.stProfile, iChannel)) return SimSdk::kErrBadArgument;
            // Replaces parameter and flag together, so switching audio off also stores the iParam
            // of that call. QueryAudioStatus returns the pair as last set.
            stDevice.stProfile.mapAudio[iChannel] = {iParam, bEnable};
            return 0;
        });
}

// ---- The decoders' own tours ----

void SimCore::OnTourTimer(uint32_t uTimerID) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapTourTimer.find(uTimerID);
    if (it == m_mapTourTimer.end()) return;
    const TourTick stTick = it->second;
    auto itDevice = m_mapDevice.find(stTick.idDevice);
    if (itDevice == m_mapDevice.end()) return;
    std::shared_ptr<SdkMsg> pPush = stTick.bScheme ? SchemeTourStepLocked(itDevice->second, stTick)
                                                   : WindowTourStepLocked(itDevice->second, stTick);
    // An empty result means that there was nothing to show, so nothing is announced. The timer is
    // left alone, and a later tick can succeed again.
    if (!pPush) return;
    pPush->iKind = SDK_MSG_NOTIFY;
    Delivery stDelivery;
    stDelivery.iSubModule = SDK_MODULE_TVWALL;
    stDelivery.pMsg = std::move(pPush);
    EnqueueLocked(Clock::now(), std::move(stDelivery));
}

// Shows the source at iNext and then moves on, wrapping at the end: with three sources and iNext
// at 2 the third is shown and iNext becomes 0. The check for an empty list must come first, since
// the index is taken modulo the list size and a modulo by zero is undefined.
std::shared_ptr<SdkMsg> SimCore::WindowTourStepLocked(Device& stDevice, const TourTick& stTick) {
    SimDeviceProfile& stProfile = stDevice.stProfile;
    auto it = stProfile.mapWindowTours.find(stTick.window);
    if (it == stProfile.mapWindowTours.end() || !it->second.bRunning || it->second.vecSources.empty())
        return nullptr;
    SimWindowTour& stTour = it->second;
    const SdkSource stSource = stTour.vecSources[stTour.iNext % stTour.vecSources.size()];
    stTour.iNext = (stTour.iNext + 1) % stTour.vecSources.size();
    // The window may not exist, as a tour can be set for a number that is not open and scenes can
    // be cleared while it runs. The tour then still advances and the push still goes out; only the
    // assignment is left out.
    SdkWindow* pWindow = FindWindow(stProfile, stTick.window.first, stTick.window.second);
    if (pWindow != nullptr) pWindow->source = stSource;
    auto pPush = std::make_shared<WindowTourPush>();
    pPush->iType = SDK_MSG_TVWALL_WINDOW_TOUR;
    pPush->llDeviceID = stTick.llDeviceID;
    pPush->iChannel = stTick.window.first;
    pPush->iWindow = stTick.window.second;
    pPush->stSource = stSource;
    // Has to point at the push's own copy and not at stSource, a local that is gone when this
    // function returns.
    pPush->pSource = &pPush->stSource;
    return pPush;
}

// A step whose scheme was deleted meanwhile is skipped without a push.
std::shared_ptr<SdkMsg> SimCore::SchemeTourStepLocked(Device& stDevice, const TourTick& stTick) {
    SimDeviceProfile& stProfile = stDevice.stProfile;
    auto it = stProfile.mapSchemeTours.find(stTick.iLayoutID);
    if (it == stProfile.mapSchemeTours.end() || !it->second.bRunning || it->second.vecNames.empty())
        return nullptr;
    SimSchemeTour& stTour = it->second;
    const std::string strName = stTour.vecNames[stTour.iNext % stTour.vecNames.size()];
    // Moves on before the scheme is looked up. If this came after the null return below, a deleted
    // scheme's name would be tried again on each tick and the tour would stay stuck there.
    stTour.iNext = (stTour.iNext + 1) % stTour.vecNames.size();
    const SimScheme* pScheme = FindScheme(stProfile, stTick.iLayoutID, strName);
    if (pScheme == nullptr) return nullptr;
    const SimScheme stScheme = *pScheme;
    ShowScheme(stProfile, stScheme);
    // Set only once the scheme has been shown, so a skipped step leaves the name of the one still
    // on the wall, which is what GetCurrentScheme reports.
    stTour.strCurrent = strName;
    auto pPush = std::make_shared<SdkSchemeTourMsg>();
    pPush->iType = SDK_MSG_TVWALL_SCHEME_TOUR;
    pPush->llDeviceID = stTick.llDeviceID;
    pPush->iLayoutID = stTick.iLayoutID;
    pPush->strScheme = strName;
    return pPush;
}

}  // namespace Tarsdk

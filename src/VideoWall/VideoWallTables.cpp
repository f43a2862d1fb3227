// The video wall module's output tables: which decoder channel shows which output and which id a
// decoder gives each window, rebuilt from the wall store or asked of the decoder; and the device kinds
// they depend on. Any thread; the tables under m_pMapMutex.
#include <utility>

#include "IChannel.h"
#include "IDevice.h"
#include "IDeviceManager.h"
#include "IDeviceNVD.h"
#include "VideoWall.h"

namespace KelvoLogic {

// ---- Tables ----

int32_t VideoWall::GetDecoderChannel(int64_t i64DeviceID, const char* pszOutput) {
    // The table is keyed by std::string, and building a key from a null pointer is undefined, so
    // null is answered before the look-up.
    if (pszOutput == nullptr) return -1;
    ozl::DMutexGuard guard(m_pMapMutex);
    // find instead of operator[], so that asking about an unknown device adds no empty table for
    // it.
    auto itDevice = m_mapOutputChannel.find(i64DeviceID);
    if (itDevice == m_mapOutputChannel.end()) return -1;
    auto it = itDevice->second.find(pszOutput);
    return it != itDevice->second.end() ? it->second : -1;
}

// Returns a copy, which stays valid when another thread rebuilds the table after the lock is
// released. An empty string means that the device or the channel is unknown.
std::string VideoWall::GetOutputName(int64_t i64DeviceID, int32_t iChannel) {
    ozl::DMutexGuard guard(m_pMapMutex);
    auto itDevice = m_mapChannelOutput.find(i64DeviceID);
    if (itDevice == m_mapChannelOutput.end()) return std::string();
    auto it = itDevice->second.find(iChannel);
    return it != itDevice->second.end() ? it->second : std::string();
}

// Scans the ids RefreshWindowIds last stored for the device and returns the first match; until a
// refresh has succeeded the answer is -1.
int32_t VideoWall::GetOutputValue(int64_t i64DeviceID, int32_t iChannel, int32_t iWindow) {
    ozl::DMutexGuard guard(m_pMapMutex);
    auto itDevice = m_mapWindowIds.find(i64DeviceID);
    if (itDevice == m_mapWindowIds.end()) return -1;
    for (const DecoderWindowId& stId : itDevice->second) {
        if (stId.iChannel == iChannel && stId.iWindow == iWindow) return stId.iWindowID;
    }
    return -1;
}

// Asks the wall store and not the tables, so it sees a changed wall before RebuildSingleWall has
// run. Screens without outputs are passed over.
int32_t VideoWall::FindWallByName(int64_t i64DeviceID, const char* pszOutput) {
    SingleWall stWall;
    if (pszOutput == nullptr || m_pWallManager->GetSingleWall(i64DeviceID, 0, stWall) != 0) return -1;
    for (const WallScreen& stScreen : stWall.layout.screens) {
        if (stScreen.idComposite == pszOutput && !stScreen.outputs.empty())
            return stScreen.outputs.front().no;
    }
    return -1;
}

// Collects the pairs first and takes the lock only to replace the tables, so look-ups do not wait
// for the store or the decoder. Each early return leaves the previous tables in place.
int VideoWall::RebuildSingleWall(int64_t i64DeviceID) {
    DeviceKind stKind;
    if (!TestDevice(i64DeviceID, stKind)) return -1;
    std::vector<std::pair<std::string, int32_t>> vecPairs;
    if (stKind.bLocal) {
        SingleWall stWall;
        if (m_pWallManager->GetSingleWall(i64DeviceID, 0, stWall) != 0) return -1;
        for (const WallScreen& stScreen : stWall.layout.screens) {
            if (!stScreen.outputs.empty())
                vecPairs.emplace_back(stScreen.idComposite, stScreen.outputs.front().no);
        }
    } else {
        std::vector<Tarsdk::SdkWallOutput> vecOutputs;
        // A decoder that cannot be asked counts as no change: the result is 0 and the old tables
        // stay.
        if (m_pTvWall == nullptr || m_pTvWall->GetOutputs(i64DeviceID, &vecOutputs) != 0) return 0;
        for (const Tarsdk::SdkWallOutput& stOutput : vecOutputs)
            vecPairs.emplace_back(stOutput.name, stOutput.no);
    }
    ozl::DMutexGuard guard(m_pMapMutex);
    std::map<std::string, int32_t>& mapOutputs = m_mapOutputChannel[i64DeviceID];
    std::map<int32_t, std::string>& mapChannels = m_mapChannelOutput[i64DeviceID];
    mapOutputs.clear();
    mapChannels.clear();
    for (const auto& pair : vecPairs) {
        // On duplicates the last pair wins in each direction: A and B both on channel 3 give A to
        // 3 and B to 3, but 3 to B only.
        mapOutputs[pair.first] = pair.second;
        mapChannels[pair.second] = pair.first;
    }
    return 0;
}

int VideoWall::RefreshWindowIds(int64_t i64DeviceID) {
    IDeviceManager* pDeviceManager = m_pDeviceManager;
    if (pDeviceManager == nullptr) return -1;
    if (pDeviceManager->GetDeviceType(i64DeviceID) != DEVICE_TYPE_NVD || m_pTvWall == nullptr) return 0;
    std::vector<Tarsdk::SdkWindowId> vecSdk;
    if (m_pTvWall->GetWindowIds(i64DeviceID, &vecSdk) != 0) return 0;
    std::vector<DecoderWindowId> vecIds;
    // Filled by position as channel, window, id; GetOutputValue matches on the first two.
    for (const Tarsdk::SdkWindowId& stSdk : vecSdk) vecIds.push_back({stSdk.channel, stSdk.window, stSdk.id});
    // Locked only after the decoder has answered, for the swap alone.
    ozl::DMutexGuard guard(m_pMapMutex);
    m_mapWindowIds[i64DeviceID] = std::move(vecIds);
    return 0;
}

// False means just that there is no device manager. A device of another type, or one that
// GetDevice does not find, still gives true, so callers have to look at stKind.
bool VideoWall::TestDevice(int64_t i64DeviceID, DeviceKind& stKind) {
    IDeviceManager* pDeviceManager = m_pDeviceManager;
    if (pDeviceManager == nullptr) return false;
    stKind = DeviceKind();
    stKind.bDecoder = pDeviceManager->GetDeviceType(i64DeviceID) == DEVICE_TYPE_NVD;
    if (!stKind.bDecoder) return true;
    IDevice* pDevice = pDeviceManager->GetDevice(i64DeviceID);
    if (pDevice == nullptr) return true;
    auto* pDecoder = dynamic_cast<IDeviceNVD*>(pDevice);
    stKind.bLocal = pDecoder != nullptr && !pDecoder->GetModelFlag();
    stKind.iOutputs = pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_OUT);
    // Gives back the reference from GetDevice. pDecoder points to the same object and must not be
    // used after this.
    pDevice->Release();
    return true;
}

// One entry per screen in screen order, -1 for an unknown output, so positions match the screens.
std::vector<int32_t> VideoWall::ChannelsOf(int64_t i64DeviceID, const SingleWall& stWall) {
    std::vector<int32_t> vecChannels;
    for (const WallScreen& stScreen : stWall.layout.screens) {
        vecChannels.push_back(GetDecoderChannel(i64DeviceID, stScreen.idComposite.c_str()));
    }
    return vecChannels;
}

}  // namespace KelvoLogic

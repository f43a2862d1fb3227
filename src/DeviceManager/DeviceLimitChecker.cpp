/*
 * Decides whether one more device fits beside those already online, by sorting device types into
 * families that share a limit. Check counts the other online devices of the family through the
 * owner, then compares the device count and, for two of the families, the channel total with the
 * fixed limits. Its result and the limit it reports are what NewLimitMsg turns into a
 * notification. The objects read on the way are clones, each released before the next is fetched.
 */
#include "DeviceLimitChecker.h"

#include <memory>

#include "DeviceManagerEvents.h"
#include "KelvoEventCodes.h"

namespace KelvoLogic {

namespace {

enum Family { FAMILY_NONE, FAMILY_CAMERAS_AND_RECORDERS, FAMILY_DOOR_STATIONS, FAMILY_VTS, FAMILY_ACCESS };

// A type in no family, such as DEVICE_TYPE_UNKNOWN, is neither limited nor counted against others.
Family FamilyOf(int32_t iType) {
    switch (iType) {
        case DEVICE_TYPE_IPC:
        case DEVICE_TYPE_DVR:
        case DEVICE_TYPE_NVR:
        case DEVICE_TYPE_EVS:
        case DEVICE_TYPE_NVS:
            return FAMILY_CAMERAS_AND_RECORDERS;
        case DEVICE_TYPE_VTO:
            return FAMILY_DOOR_STATIONS;
        case DEVICE_TYPE_VTS:
            return FAMILY_VTS;
        case DEVICE_TYPE_BSC:
            return FAMILY_ACCESS;
        default:
            return FAMILY_NONE;
    }
}

// Door stations and VTS devices are limited by number alone, so their channels are not added up.
bool HasChannelLimit(Family eFamily) {
    return eFamily == FAMILY_CAMERAS_AND_RECORDERS || eFamily == FAMILY_ACCESS;
}

// The owner hands out clones to be given back through Release, so unique_ptr must not fall back on
// its default delete.
struct Releaser {
    void operator()(IDevice* p) const { p->Release(); }
};

}  // namespace

DeviceLimitChecker::DeviceLimitChecker(IDeviceLimitOwner* pOwner) : m_pOwner(pOwner) {}

DeviceLimitChecker::~DeviceLimitChecker() { m_pOwner = nullptr; }

int32_t DeviceLimitChecker::Check(int64_t i64DeviceID, const IDevice* pDevice, int32_t& iLimit) const {
    if (pDevice == nullptr) return kNoCheck;
    const int32_t iType = pDevice->GetType();
    int32_t iCount = 0;
    int32_t iChannels = 0;
    // The device under check is left out by its id and its own share is added below; otherwise a
    // live object already in the map would count twice.
    CountSameFamily(i64DeviceID, iType, iCount, iChannels);
    int32_t iResult = kNoCheck;
    switch (FamilyOf(iType)) {
        case FAMILY_CAMERAS_AND_RECORDERS:
        case FAMILY_ACCESS:
            iResult = IsCountReached(iCount, kDeviceLimit);
            iLimit = kDeviceLimit;
            // Channels are looked at once the device count has passed, so the device limit wins
            // when both are broken. From here on iLimit names the channel limit, even for a result
            // within limits.
            if (iResult == kWithinLimits) {
                iResult = IsChannelLimitExceeded(iChannels, CountedChannels(*pDevice), kChannelLimit);
                iLimit = kChannelLimit;
            }
            break;
        case FAMILY_VTS:
            iResult = IsCountReached(iCount, kVtsLimit);
            iLimit = kVtsLimit;
            break;
        case FAMILY_DOOR_STATIONS:
            iResult = IsCountReached(iCount, kDeviceLimit);
            iLimit = kDeviceLimit;
            break;
        case FAMILY_NONE:
            break;
    }
    return iResult;
}

void DeviceLimitChecker::CountSameFamily(int64_t i64LeaveOutID, int32_t iType, int32_t& iCount,
                                         int32_t& iChannels) const {
    if (m_pOwner == nullptr) return;
    const bool bAddChannels = HasChannelLimit(FamilyOf(iType));
    std::vector<int64_t> vecIds;
    m_pOwner->GetAllDeviceIds(vecIds);
    for (int64_t i64ID : vecIds) {
        if (i64ID == i64LeaveOutID) continue;
        std::unique_ptr<IDevice, Releaser> pOther(m_pOwner->GetDevice(i64ID));
        // Offline devices take no place, and an id without a live object is passed over.
        if (!pOther || !IsSameFamily(pOther->GetType(), iType) || !pOther->IsOnline()) continue;
        ++iCount;
        if (bAddChannels) iChannels += CountedChannels(*pOther);
    }
}

bool DeviceLimitChecker::IsSameFamily(int32_t iTypeA, int32_t iTypeB) {
    const Family eFamily = FamilyOf(iTypeA);
    return eFamily != FAMILY_NONE && eFamily == FamilyOf(iTypeB);
}

int32_t DeviceLimitChecker::IsCountReached(int32_t iCount, int32_t iLimit) {
    // iCount holds the other devices: with 63 of them and a limit of 64 the new one still fits,
    // with 64 it is one too many.
    return iCount >= iLimit ? kDeviceLimitReached : kWithinLimits;
}

int32_t DeviceLimitChecker::IsChannelLimitExceeded(int32_t iExisting, int32_t iAdded, int32_t iLimit) {
    // Exactly full is allowed: 250 + 6 = 256 passes a limit of 256, 250 + 7 does not.
    return iExisting + iAdded > iLimit ? kChannelLimitExceeded : kWithinLimits;
}

ozl::DRef<KelvoLogicMsg> DeviceLimitChecker::NewLimitMsg(int64_t i64DeviceID, int32_t iResult,
                                                         const char* pszName, int32_t iLimit) {
    if (iResult != kDeviceLimitReached && iResult != kChannelLimitExceeded) return ozl::DRef<KelvoLogicMsg>();
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::DeviceManagerNotifyDeviceLimit));
    auto* pEvent = msg->EventAs<DeviceManagerNotifyDeviceLimitEvent>();
    if (pEvent == nullptr) return ozl::DRef<KelvoLogicMsg>();
    pEvent->m_i64DeviceID = i64DeviceID;
    // False stands for the channel limit, the one other result that gets this far.
    pEvent->m_bDeviceLimit = iResult == kDeviceLimitReached;
    pEvent->m_strName = pszName != nullptr ? pszName : "";
    pEvent->m_iLimit = iLimit;
    return msg;
}

int32_t DeviceLimitChecker::CountedChannels(const IDevice& device) {
    // Has to cover the types of the families named in HasChannelLimit; a type that falls to the
    // default adds 0 and would never use up the channel limit.
    switch (device.GetType()) {
        case DEVICE_TYPE_NVR:
        case DEVICE_TYPE_EVS: {
            // Only the inputs with flag A set take a place of the channel limit.
            int32_t iFlagged = 0;
            const int32_t iInputs = device.GetChannelCount(CHANNEL_TYPE_VIDEO_IN);
            for (int32_t i = 0; i < iInputs; ++i) iFlagged += device.GetVideoInFlagA(i) ? 1 : 0;
            return iFlagged;
        }
        case DEVICE_TYPE_IPC:
        case DEVICE_TYPE_DVR:
        case DEVICE_TYPE_NVS:
            return device.GetChannelCount(CHANNEL_TYPE_VIDEO_IN);
        case DEVICE_TYPE_BSC:
            return device.GetChannelCount(CHANNEL_TYPE_DOOR);
        default:
            return 0;
    }
}

}  // namespace KelvoLogic

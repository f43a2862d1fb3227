// The fixed capacity limits of device management: whether a device that has just been refreshed would take
// its family past the number of online devices or channels allowed. Owned by device management and called
// on its bus thread; it holds no lock and no state but its owner, whose getters take the device-map lock.
#pragma once

#include <cstdint>
#include <vector>

#include "IDevice.h"
#include "KelvoLogicMsg.h"
#include "ozl/DRef.h"

namespace KelvoLogic {

// What the checker reads of its owner: the ids of the organisation tree's devices and clones of their live
// objects, each taken under the owner's own lock.
class IDeviceLimitOwner {
public:
    // Appends the ids; 0, or -1 when they cannot be read.
    virtual int GetAllDeviceIds(std::vector<int64_t>& vecIds) = 0;
    // A clone owned (and released) by the caller; null when the device has no object.
    virtual IDevice* GetDevice(int64_t i64DeviceID) = 0;

protected:
    virtual ~IDeviceLimitOwner() = default;
};

class DeviceLimitChecker {
public:
    // Results of Check.
    static constexpr int32_t kNoCheck = -1;
    static constexpr int32_t kWithinLimits = 0;
    static constexpr int32_t kDeviceLimitReached = 1;
    static constexpr int32_t kChannelLimitExceeded = 2;
    // The limits are fixed numbers; only switching them on is the host's.
    static constexpr int32_t kDeviceLimit = 64;
    static constexpr int32_t kVtsLimit = 8;
    static constexpr int32_t kChannelLimit = 256;

    explicit DeviceLimitChecker(IDeviceLimitOwner* pOwner);
    ~DeviceLimitChecker();
    DeviceLimitChecker(const DeviceLimitChecker&) = delete;
    DeviceLimitChecker& operator=(const DeviceLimitChecker&) = delete;

    // One of the results above for the device of that id; iLimit gets the limit applied (left as it was
    // when no check is made).
    int32_t Check(int64_t i64DeviceID, const IDevice* pDevice, int32_t& iLimit) const;
    // Adds the other online devices of the type's family, and for the families with a channel limit their
    // channels, to the counts.
    void CountSameFamily(int64_t i64LeaveOutID, int32_t iType, int32_t& iCount, int32_t& iChannels) const;
    static bool IsSameFamily(int32_t iTypeA, int32_t iTypeB);
    static int32_t IsCountReached(int32_t iCount, int32_t iLimit);
    static int32_t IsChannelLimitExceeded(int32_t iExisting, int32_t iAdded, int32_t iLimit);

    // The limit notification (1039) for a result of Check, not yet posted; empty unless the result is
    // kDeviceLimitReached or kChannelLimitExceeded.
    static ozl::DRef<KelvoLogicMsg> NewLimitMsg(int64_t i64DeviceID, int32_t iResult, const char* pszName,
                                                int32_t iLimit);

private:
    // The channels a device adds to its family's total.
    static int32_t CountedChannels(const IDevice& device);

    IDeviceLimitOwner* m_pOwner;
};

}  // namespace KelvoLogic

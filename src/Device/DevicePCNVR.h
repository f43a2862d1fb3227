// A PC-based network video recorder object: video inputs only, at most 32 of the 64 it asks the SDK
// for. Owned like every device object; no lock of its own.
#pragma once

#include <cstdint>

#include "DeviceBase.h"
#include "IDeviceKinds.h"

namespace KelvoLogic {

class DevicePCNVR final : public DeviceBase<IDevicePCNVR> {
public:
    static constexpr int32_t kAskedVideoInputs = 64;
    static constexpr int32_t kMaxVideoInputs = 32;

    explicit DevicePCNVR(const Tarsdk::ITARSDKEntity* pEntity);
    DevicePCNVR(const DevicePCNVR& other) = default;
    IDevice* Clone() const override;

    int32_t LoadChannels() override;
};

}  // namespace KelvoLogic

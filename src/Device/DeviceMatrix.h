// The matrix and Dscon objects: kinds whose video inputs and outputs the SDK lists as decoder inputs
// and outputs, and which load them in exactly the same way. Owned like every device object; no lock.
#pragma once

#include <cstdint>

#include "DeviceBase.h"
#include "IDeviceKinds.h"

namespace KelvoLogic {

class DeviceMatrix final : public DeviceBase<IDeviceMatrix> {
public:
    explicit DeviceMatrix(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceMatrix(const DeviceMatrix& other) = default;
    IDevice* Clone() const override;

    int32_t LoadChannels() override;
};

class DeviceDscon final : public DeviceBase<IDeviceDscon> {
public:
    explicit DeviceDscon(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceDscon(const DeviceDscon& other) = default;
    IDevice* Clone() const override;

    int32_t LoadChannels() override;
};

}  // namespace KelvoLogic

// The device kinds that add nothing to the device base but their type number (EVS, NVS, VTS, ATM) and
// the placeholder kind every device starts as before the SDK reports its kind (Unknown). Owned like every
// device object; no lock of its own.
#pragma once

#include "DeviceBase.h"
#include "IDeviceKinds.h"

namespace KelvoLogic {

class DeviceUnknown final : public DeviceBase<IDevice> {
public:
    explicit DeviceUnknown(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceUnknown(const DeviceUnknown& other) = default;
    IDevice* Clone() const override;
};

class DeviceEVS final : public DeviceBase<IDeviceEVS> {
public:
    explicit DeviceEVS(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceEVS(const DeviceEVS& other) = default;
    IDevice* Clone() const override;
};

class DeviceNVS final : public DeviceBase<IDeviceNVS> {
public:
    explicit DeviceNVS(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceNVS(const DeviceNVS& other) = default;
    IDevice* Clone() const override;
};

class DeviceVTS final : public DeviceBase<IDeviceVTS> {
public:
    explicit DeviceVTS(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceVTS(const DeviceVTS& other) = default;
    IDevice* Clone() const override;
};

class DeviceATM final : public DeviceBase<IDeviceATM> {
public:
    explicit DeviceATM(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceATM(const DeviceATM& other) = default;
    IDevice* Clone() const override;
};

}  // namespace KelvoLogic

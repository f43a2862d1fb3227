// A door (access) controller object: one door channel per door the SDK reports, its alarm inputs, and
// the flag reported with the doors. Owned like every device object; no lock of its own.
#pragma once

#include <cstdint>

#include "DeviceBase.h"
#include "IDeviceBSC.h"

namespace KelvoLogic {

class DeviceBSC final : public DeviceBase<IDeviceBSC> {
public:
    explicit DeviceBSC(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceBSC(const DeviceBSC& other) = default;
    IDevice* Clone() const override;

    bool GetDoorFlag() const override;

    int32_t LoadChannels() override;

private:
    bool m_bDoorFlag = false;
};

}  // namespace KelvoLogic

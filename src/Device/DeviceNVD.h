// A network video decoder object: reads its model (a listed or empty model clears the model flag) and
// loads decoder inputs (while the flag holds), video outputs and alarm channels. Owned like every device
// object; no lock of its own.
#pragma once

#include <cstdint>

#include "DeviceBase.h"
#include "IDeviceNVD.h"

namespace KelvoLogic {

class DeviceNVD final : public DeviceBase<IDeviceNVD> {
public:
    explicit DeviceNVD(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceNVD(const DeviceNVD& other) = default;
    IDevice* Clone() const override;

    bool GetModelFlag() const override;

    int32_t QueryKindInfoEx() override;
    int32_t LoadChannels() override;

private:
    bool m_bModelFlag = true;
};

}  // namespace KelvoLogic

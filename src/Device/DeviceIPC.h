// An IP camera object: the device base plus the camera record read by the second refresh hook. Owned
// like every device object (device management's map, or a clone's holder); no lock of its own.
#pragma once

#include <cstdint>

#include "DeviceBase.h"
#include "IDeviceIPC.h"

namespace KelvoLogic {

class DeviceIPC final : public DeviceBase<IDeviceIPC> {
public:
    explicit DeviceIPC(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceIPC(const DeviceIPC& other) = default;
    IDevice* Clone() const override;

    int32_t GetIpcValue() const override;
    bool GetIpcFlag1() const override;
    bool GetIpcFlag2() const override;
    bool GetIpcFlag3() const override;
    bool GetIpcFlag4() const override;
    bool GetIpcFlag5() const override;
    int32_t GetIpcValue2() const override;

    // Fails the refresh when the camera record cannot be read.
    int32_t QueryKindInfo() override;

private:
    Tarsdk::IpcInfoRecord m_stIpcInfo;
};

}  // namespace KelvoLogic

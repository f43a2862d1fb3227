// A digital video recorder object: the device base plus its channel information, read by the second
// refresh hook (never failing it) and on demand. Owned like every device object; no lock of its own.
#pragma once

#include <cstdint>

#include "DeviceBase.h"
#include "IDeviceDVR.h"

namespace KelvoLogic {

class DeviceDVR final : public DeviceBase<IDeviceDVR> {
public:
    explicit DeviceDVR(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceDVR(const DeviceDVR& other) = default;
    IDevice* Clone() const override;

    bool QueryChannelInfo() override;
    int32_t GetChannelInfoCount() const override;
    int32_t GetChannelInfoValue(int32_t iIndex) const override;
    int32_t QueryValue(int32_t iKey) override;

    int32_t QueryKindInfo() override;

private:
    Tarsdk::ChannelInfoRecord m_stChannelInfo;
};

}  // namespace KelvoLogic

// A network video recorder object: the recorder behaviour of a DVR plus a map of integer pairs loaded
// only on demand. Owned like every device object; no lock of its own.
#pragma once

#include <cstdint>
#include <map>

#include "DeviceBase.h"
#include "IDeviceNVR.h"

namespace KelvoLogic {

class DeviceNVR final : public DeviceBase<IDeviceNVR> {
public:
    explicit DeviceNVR(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceNVR(const DeviceNVR& other) = default;
    IDevice* Clone() const override;

    bool QueryChannelInfo() override;
    int32_t GetChannelInfoCount() const override;
    int32_t GetChannelInfoValue(int32_t iIndex) const override;
    int32_t QueryValue(int32_t iKey) override;
    int32_t LoadIntPairs() override;
    std::map<int32_t, int32_t> GetIntPairs() const override;

    int32_t QueryKindInfo() override;

private:
    Tarsdk::ChannelInfoRecord m_stChannelInfo;
    std::map<int32_t, int32_t> m_mapIntPairs;
};

}  // namespace KelvoLogic

// A door-station object: its place in the building's numbering plan, read by the third refresh hook,
// and one Vth channel per room it reports, named with the room's display number. Owned like every device
// object; no lock of its own.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceBase.h"
#include "IDeviceVTO.h"

namespace KelvoLogic {

class DeviceVTO final : public DeviceBase<IDeviceVTO> {
public:
    explicit DeviceVTO(const Tarsdk::ITARSDKEntity* pEntity);
    DeviceVTO(const DeviceVTO& other) = default;
    IDevice* Clone() const override;

    std::string GetBuilding() const override;
    std::string GetUnit() const override;
    std::string GetRoom() const override;
    int32_t GetExtensionsPerRoom() const override;
    bool IsRoomNumberContinuous() const override;

    int32_t QueryKindInfoEx() override;
    int32_t LoadChannels() override;

private:
    int32_t QueryVtoInfo();
    std::string MakeRoomName(int32_t iIndex) const;

    std::string m_strBuilding = "0";
    std::string m_strUnit = "0";
    std::string m_strRoom = "0";
    int32_t m_iExtensionsPerRoom = 0;
    bool m_bRoomNumberContinuous = false;
};

}  // namespace KelvoLogic

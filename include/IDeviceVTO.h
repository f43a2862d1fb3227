// A door station: where it stands in the building's numbering plan and how the indoor stations behind
// it are numbered; its rooms are its Vth channels. Owned and threaded like every device object (see
// IDevice.h); the values are written only by a refresh.
#pragma once

#include <cstdint>
#include <string>

#include "IDevice.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IDeviceVTO : public IDevice {
public:
    // Decimal texts, "0" until a refresh reads them.
    virtual std::string GetBuilding() const = 0;
    virtual std::string GetUnit() const = 0;
    virtual std::string GetRoom() const = 0;
    // As the device reported it; the room numbering takes a value below 0 as 0.
    virtual int32_t GetExtensionsPerRoom() const = 0;
    virtual bool IsRoomNumberContinuous() const = 0;

protected:
    ~IDeviceVTO() override = default;
};

}  // namespace KelvoLogic

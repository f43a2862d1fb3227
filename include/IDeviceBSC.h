// A door (access) controller: its doors are its channels; the flag the SDK reports with the door count
// is kept for the host. Owned and threaded like every device object (see IDevice.h).
#pragma once

#include "IDevice.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IDeviceBSC : public IDevice {
public:
    virtual bool GetDoorFlag() const = 0;

protected:
    ~IDeviceBSC() override = default;
};

}  // namespace KelvoLogic

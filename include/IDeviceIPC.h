// An IP camera: the camera values the device SDK reports, read at refresh and kept with the object.
// Owned and threaded like every device object (see IDevice.h); the operations only read stored values.
#pragma once

#include <cstdint>

#include "IDevice.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IDeviceIPC : public IDevice {
public:
    virtual int32_t GetIpcValue() const = 0;
    virtual bool GetIpcFlag1() const = 0;
    virtual bool GetIpcFlag2() const = 0;
    virtual bool GetIpcFlag3() const = 0;
    virtual bool GetIpcFlag4() const = 0;
    virtual bool GetIpcFlag5() const = 0;
    virtual int32_t GetIpcValue2() const = 0;

protected:
    ~IDeviceIPC() override = default;
};

}  // namespace KelvoLogic

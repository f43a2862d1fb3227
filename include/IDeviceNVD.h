// A network video decoder (the device behind a video wall). Owned and threaded like every device object
// (see IDevice.h).
#pragma once

#include "IDevice.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IDeviceNVD : public IDevice {
public:
    // True unless the decoder reported no model or one of the built-in local-decoder models; a decoder
    // whose flag is false has its wall composed by the library.
    virtual bool GetModelFlag() const = 0;

protected:
    ~IDeviceNVD() override = default;
};

}  // namespace KelvoLogic

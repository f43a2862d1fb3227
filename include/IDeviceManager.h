// The host's interface to the module of device management (type 1): the operations every module offers, then
// the module's own. Made and owned by the library; the host calls it from any of its threads.
#pragma once

#include "IKelvoLogic.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IDeviceManager : public IKelvoLogic {
protected:
    ~IDeviceManager() = default;
};

}  // namespace KelvoLogic

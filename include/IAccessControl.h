// The host's interface to the module of access control and attendance (type 6): the operations every module
// offers, then the module's own. Made and owned by the library; the host calls it from any of its threads.
#pragma once

#include "IKelvoLogic.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IAccessControl : public IKelvoLogic {
protected:
    ~IAccessControl() = default;
};

}  // namespace KelvoLogic

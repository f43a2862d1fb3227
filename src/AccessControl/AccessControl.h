// The module of access control and attendance: made and owned by the module table, on the bus as a handler.
// Host threads call its interface; the bus thread runs HandleMsg.
#pragma once

#include "IAccessControl.h"
#include "ModuleShell.h"

namespace KelvoLogic {

class AccessControl : public ModuleShell<IAccessControl, 1149, 1169> {
public:
    using ModuleShell::ModuleShell;
    const char* GetName() const override { return "AccessControl"; }
};

}  // namespace KelvoLogic

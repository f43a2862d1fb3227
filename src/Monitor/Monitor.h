// The module of live view: made and owned by the module table, on the bus as a handler. Host threads call
// its interface; the bus thread runs HandleMsg.
#pragma once

#include "IMonitor.h"
#include "ModuleShell.h"

namespace KelvoLogic {

class Monitor : public ModuleShell<IMonitor, 1042, 1050> {
public:
    using ModuleShell::ModuleShell;
    const char* GetName() const override { return "Monitor"; }
};

}  // namespace KelvoLogic

// The module of alarms: made and owned by the module table, on the bus as a handler. Host threads call
// its interface; the bus thread runs HandleMsg.
#pragma once

#include "IAlarmManager.h"
#include "ModuleShell.h"

namespace KelvoLogic {

class AlarmManager : public ModuleShell<IAlarmManager, 1052, 1053> {
public:
    using ModuleShell::ModuleShell;
    const char* GetName() const override { return "AlarmManager"; }
};

}  // namespace KelvoLogic

// The library's module table: which class serves each module type and every module's event rows.
// It knows every module, so it stands above them all; the core only receives it.
#pragma once

#include "ModuleCatalog.h"

namespace KelvoLogic {

// Built on first use; its event rows are then in the event factory.
const ModuleCatalog& LibraryModules();

}  // namespace KelvoLogic

// What the library's top level hands the core: how to build the module of each type and every
// module's rows of the event factory. The core itself knows no module; each module folder owns the
// rows of its own code block. Built once, read-only afterwards, shared by every thread.
#pragma once

#include <cstddef>

#include "IKelvoLogic.h"
#include "KelvoLogicEvent.h"
#include "ozl/DMsgBus.h"

namespace Tarsdk {
class ITARSDKEntity;
}

namespace KelvoLogic {

class KelvoLogicImpl;

// One row of the event factory: the code and the maker of a default-constructed event of its class.
struct EventRow {
    int iCode;
    KelvoLogicEvent* (*pfnMake)();
};

// A module's block of rows.
struct EventRows {
    const EventRow* pRows = nullptr;
    size_t uCount = 0;
};

template <class E>
KelvoLogicEvent* MakeEvent() {
    return new E;
}

template <size_t N>
EventRows RowsOf(const EventRow (&aRows)[N]) {
    return EventRows{aRows, N};
}

// Builds a new module of one type as its two views: the bus handler (owning) and what the host sees.
using ModuleMaker = void (*)(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszDir,
                             ozl::DRef<ozl::DMsgHandler>& refHandler, IKelvoLogic*& pModule);

template <class M>
void MakeModule(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszDir,
                ozl::DRef<ozl::DMsgHandler>& refHandler, IKelvoLogic*& pModule) {
    M* p = new M(pOwner, pEntity, pszDir);
    refHandler = ozl::DRef<ozl::DMsgHandler>(p);
    pModule = p;
}

struct ModuleCatalog {
    static constexpr int kModuleTypes = 6;
    ModuleMaker aMakers[kModuleTypes + 1] = {};  // index = module type; 0 unused; null: no module
    EventRows aEvents[kModuleTypes + 1] = {};    // each module's rows
};

}  // namespace KelvoLogic

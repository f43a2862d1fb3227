// The module of the video wall: made and owned by the module table, on the bus as a handler. Host threads
// call its interface; the bus thread runs HandleMsg; the scheme engine asks it for decoder channels from
// the bus thread.
#pragma once

#include <cstdint>

#include "IVideoWall.h"
#include "ModuleCatalog.h"
#include "ModuleShell.h"

namespace KelvoLogic {

class VideoWall : public ModuleShell<IVideoWall, 1055, 1117> {
public:
    using ModuleShell::ModuleShell;
    const char* GetName() const override { return "VideoWall"; }

    // The decoder channel that shows an output (a composite screen) of a device; -1 when the module
    // knows none (it has no output tables yet).
    virtual int32_t GetDecoderChannel(int64_t idDevice, const char* pszOutput) {
        (void)idDevice;
        (void)pszOutput;
        return -1;
    }
};

// The module's rows of the event factory (codes 1055-1116).
EventRows VideoWallEventRows();

}  // namespace KelvoLogic

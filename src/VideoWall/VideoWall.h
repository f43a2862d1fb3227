// The module of the video wall: made and owned by the module table, on the bus as a handler. Host threads
// call its interface; the bus thread runs HandleMsg.
#pragma once

#include "IVideoWall.h"
#include "ModuleShell.h"

namespace KelvoLogic {

class VideoWall : public ModuleShell<IVideoWall, 1055, 1117> {
public:
    using ModuleShell::ModuleShell;
    const char* GetName() const override { return "VideoWall"; }
};

}  // namespace KelvoLogic

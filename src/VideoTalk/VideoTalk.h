// The module of intercom: made and owned by the module table, on the bus as a handler. Host threads call
// its interface; the bus thread runs HandleMsg.
#pragma once

#include "IVideoTalk.h"
#include "ModuleShell.h"

namespace KelvoLogic {

class VideoTalk : public ModuleShell<IVideoTalk, 1119, 1147> {
public:
    using ModuleShell::ModuleShell;
    const char* GetName() const override { return "VideoTalk"; }
};

// The intercom's rows of the event factory.
EventRows VideoTalkEventRows();

}  // namespace KelvoLogic

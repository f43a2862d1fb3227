// Intercom terminal numbers as the host sees them: the kind of terminal a number names and the parts of
// a number. Plain values; any thread.
#pragma once

#include <cstdint>

namespace KelvoLogic {

// What the last two digits of an 18-digit terminal number say (51 room, 52 door station, 53 registration
// server, 54 management client).
enum VTTerminalKind {
    VT_TERMINAL_SERVER = 0,
    VT_TERMINAL_CLIENT = 1,
    VT_TERMINAL_DOOR_STATION = 2,
    VT_TERMINAL_ROOM = 3,
};

// A number taken apart: Extension is 0 for the main indoor monitor of a room, 1 and up for its extensions.
struct VTNumberInfo {
    int32_t Kind = 0;
    int32_t Building = 0;
    int32_t Unit = 0;
    int32_t Room = 0;
    int32_t Extension = 0;
};

}  // namespace KelvoLogic

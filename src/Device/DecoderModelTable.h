// The decoder models whose walls the library composes itself (a decoder reporting one of them, or no
// model, is a local decoder). Constant data; any thread.
#pragma once

namespace KelvoLogic {

// The real model strings are not known here: these four names are placeholders that only the simulated
// local decoder reports, until the list is filled with the real decoder models.
inline constexpr const char* DecoderModelTable[4] = {
    "PLACEHOLDER-DECODER-1",
    "PLACEHOLDER-DECODER-2",
    "PLACEHOLDER-DECODER-3",
    "PLACEHOLDER-DECODER-4",
};

}  // namespace KelvoLogic

// Process-wide start and end of the base library. Init may be called more than once; each Init
// wants one Uninit.
#pragma once

namespace ozl {

class DBaseLib {
public:
    static int Init(void* pReserved);
    static int Uninit();
    static bool IsInitialised();
};

}  // namespace ozl

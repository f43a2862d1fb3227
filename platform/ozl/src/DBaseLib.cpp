#include "ozl/DBaseLib.h"

#include <signal.h>

#include <atomic>

namespace ozl {

namespace {
std::atomic<int> g_iInitCount{0};
}

int DBaseLib::Init(void*) {
    if (g_iInitCount.fetch_add(1) == 0) {
        // A peer that closes its socket must end a send with an error, not the host process.
        signal(SIGPIPE, SIG_IGN);
    }
    return 0;
}

int DBaseLib::Uninit() {
    int iNow = g_iInitCount.load();
    while (iNow > 0 && !g_iInitCount.compare_exchange_weak(iNow, iNow - 1)) {
    }
    return 0;
}

bool DBaseLib::IsInitialised() { return g_iInitCount.load() > 0; }

}  // namespace ozl

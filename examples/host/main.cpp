// kelvo-host: a console host that drives the library the way the client's user interface does.
#include <cstdio>

#include "ozl/ozl.h"

int main() {
    if (ozl::DBaseLib::Init(nullptr) != 0) {
        std::fprintf(stderr, "kelvo-host: base library failed to start\n");
        return 1;
    }
    std::printf("kelvo-host: base library started\n");
    ozl::DBaseLib::Uninit();
    std::printf("kelvo-host: base library stopped\n");
    return 0;
}

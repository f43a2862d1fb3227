// kelvo-host: a console host that drives the library the way the client's user interface does:
// it starts a simulated device network, initialises the library with a fresh configuration
// directory, takes every module, registers an observer on each, runs the scenario of what the
// modules offer and exits 0 only when every posted request got its response.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "HostObserver.h"
#include "KelvoLogic.h"
#include "common/CGlobalDataCenter.h"
#include "tarsdk/SimSdk.h"

namespace {

const char* const kModuleNames[] = {"",          "DeviceManager", "Monitor",      "AlarmManager",
                                    "VideoWall", "VideoTalk",     "AccessControl"};

}  // namespace

int main(int argc, char** argv) {
    std::string strConfigDir = argc > 1 ? argv[1] : "./config";
    mkdir(strConfigDir.c_str(), 0755);
    Common::CSingleton<Common::CGlobalDataCenter>::GetInstance()->SetConfigDirPath(strConfigDir);

    Tarsdk::SimSdk sdk;
    const KelvoLogic::KelvoLogic* pLogic = KelvoLogic::KelvoLogic::Instance();
    if (pLogic == nullptr) {
        std::fprintf(stderr, "kelvo-host: the library has no facade\n");
        return 1;
    }
    pLogic->Init(&sdk, strConfigDir.c_str());
    std::printf("kelvo-host: library initialised with %s\n", strConfigDir.c_str());

    std::vector<std::unique_ptr<HostObserver>> observers(7);
    std::vector<KelvoLogic::IKelvoLogic*> modules(7, nullptr);
    for (int iType = 1; iType <= 6; ++iType) {
        // The facade hands out the module as a constant interface; its operations are the host's to call.
        modules[iType] = const_cast<KelvoLogic::IKelvoLogic*>(pLogic->GetLogicMdl(iType));
        if (modules[iType] == nullptr) {
            std::printf("kelvo-host: module %d (%s) is not available\n", iType, kModuleNames[iType]);
            continue;
        }
        observers[iType] = std::make_unique<HostObserver>(kModuleNames[iType]);
        modules[iType]->AddObserver(observers[iType].get());
        std::printf("kelvo-host: module %d (%s) ready\n", iType, kModuleNames[iType]);
    }

    int iPosted = 0, iAnswered = 0;
    // The scenario of each module's requests goes here as the modules gain them.

    for (int iType = 1; iType <= 6; ++iType) {
        if (modules[iType]) modules[iType]->DelObserver(observers[iType].get());
    }
    pLogic->UnInit();
    KelvoLogic::KelvoLogic::UnInstance();
    std::printf("kelvo-host: %d of %d requests answered\n", iAnswered, iPosted);
    return iAnswered == iPosted ? 0 : 1;
}

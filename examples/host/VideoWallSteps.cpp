// The video-wall part of the host's scenario: a local decoder and a decoder that keeps its own walls are
// added and logged in through device management; the wall of the local decoder is built, both decoders'
// walls and scenes are read, and the wall file is written and read back.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "HostSteps.h"
#include "IDevice.h"
#include "IDeviceManager.h"
#include "IVideoWall.h"
#include "KelvoLogicEvent.h"
#include "tarsdk/SimProfiles.h"

namespace {

// One of the models the library composes the wall of itself: the simulated local decoder reports it.
constexpr const char* kLocalDecoderModel = "PLACEHOLDER-DECODER-1";

// Adds the decoder through device management and waits until it is online and updated; its id or -1.
int64_t AddDecoder(HostSteps& steps, KelvoLogic::IDeviceManager* pDevices, const char* pszName,
                   const Tarsdk::SimDeviceProfile& stProfile) {
    namespace Profiles = Tarsdk::SimProfiles;
    steps.Sdk().AddDevice(stProfile);
    std::vector<int64_t> vecBefore;
    pDevices->GetAllDeviceIds(vecBefore);
    if (!steps.Expect(
            std::string("add ") + pszName,
            pDevices->AddDevice(KelvoLogic::DEFAULT_NODE_ID, pszName, stProfile.strAddress.c_str(),
                                Profiles::kPort, Profiles::kUserName, Profiles::kPassword, 1, 0, 0))) {
        return -1;
    }
    std::vector<int64_t> vecAfter;
    pDevices->GetAllDeviceIds(vecAfter);
    int64_t id = -1;
    for (int64_t i : vecAfter) {
        bool bNew = true;
        for (int64_t j : vecBefore) bNew = bNew && i != j;
        if (bNew) id = i;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    steps.Progress(std::string("waiting for ") + pszName + " to come online");
    bool bReady = false;
    while (id != -1 && !bReady && std::chrono::steady_clock::now() < deadline) {
        KelvoLogic::IDevice* pDevice = pDevices->GetDevice(id);
        bReady = pDevices->IsDeviceOnline(id) && pDevice != nullptr && pDevice->IsInfoLoaded();
        if (pDevice != nullptr) pDevice->Release();
        if (!bReady) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return steps.Check(std::string(pszName) + " online and updated", bReady) ? id : -1;
}

}  // namespace

void RunVideoWallSteps(HostSteps& steps) {
    namespace Profiles = Tarsdk::SimProfiles;
    auto* pDevices =
        dynamic_cast<KelvoLogic::IDeviceManager*>(steps.Module(KelvoLogic::LOGIC_MDL_DEVICE_MANAGER));
    auto* pWall = dynamic_cast<KelvoLogic::IVideoWall*>(steps.Module(KelvoLogic::LOGIC_MDL_VIDEO_WALL));
    if (!steps.Check("video wall module", pDevices != nullptr && pWall != nullptr)) return;
    pWall->SetDeviceManager(pDevices);

    const int64_t idLocal = AddDecoder(steps, pDevices, "Hall decoder",
                                       Profiles::LocalDecoder("192.168.4.41", kLocalDecoderModel, 4));
    const int64_t idNvd =
        AddDecoder(steps, pDevices, "Control room decoder", Profiles::Nvd("192.168.4.42", 2));

    if (idLocal != -1) {
        steps.Expect("build the wall of the local decoder", pWall->UpdateSingleWall(idLocal));
        KelvoLogic::SingleWall stWall;
        const bool bStored = pWall->GetSingleWall(idLocal, 0, stWall) == 0 && stWall.bLocal &&
                             stWall.layout.screens.size() == 4;
        steps.Check("local decoder's wall has one screen per output", bStored);
        steps.Expect("read the scene of the local decoder", pWall->GetScene(idLocal, 0));
        steps.Expect("read the scene of a layout the local decoder lacks (refused on purpose)",
                     pWall->GetScene(idLocal, 9), 1);
    }
    if (idNvd != -1) {
        steps.Expect("read the walls of the decoder", pWall->UpdateSingleWall(idNvd));
        steps.Expect("read the layout status of the decoder", pWall->QuerySingleWallStatus(idNvd));
        steps.Expect("read the scene of the decoder", pWall->GetScene(idNvd, 1));
    }
    std::vector<KelvoLogic::SingleWall> vecSingle;
    std::vector<KelvoLogic::MultipleWall> vecMultiple;
    pWall->GetAllWall(vecSingle, vecMultiple);
    steps.Check("all walls read", vecSingle.size() == (idLocal != -1 ? 1u : 0u) + (idNvd != -1 ? 1u : 0u),
                std::to_string(vecSingle.size()) + " single walls");

    const std::string strPath = steps.ConfigDir() + "/VideoWall.xml";
    steps.Expect("write the wall file", pWall->SaveAllWall(strPath.c_str()));
    steps.Expect("read the wall file back", pWall->LoadAllWall(strPath.c_str()));
}

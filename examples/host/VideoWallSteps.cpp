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

}  // namespace

void RunVideoWallSteps(HostSteps& steps) {
    namespace Profiles = Tarsdk::SimProfiles;
    auto* pDevices =
        dynamic_cast<KelvoLogic::IDeviceManager*>(steps.Module(KelvoLogic::LOGIC_MDL_DEVICE_MANAGER));
    auto* pWall = dynamic_cast<KelvoLogic::IVideoWall*>(steps.Module(KelvoLogic::LOGIC_MDL_VIDEO_WALL));
    if (!steps.Check("video wall module", pDevices != nullptr && pWall != nullptr)) return;
    pWall->SetDeviceManager(pDevices);

    const int64_t idLocal =
        steps.AddDevice("Hall decoder", Profiles::LocalDecoder("192.168.4.41", kLocalDecoderModel, 4));
    const int64_t idNvd = steps.AddDevice("Control room decoder", Profiles::Nvd("192.168.4.42", 2));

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

// The video-wall part of the host's scenario: a local decoder and a decoder that keeps its own walls are
// added and logged in through device management; the wall of the local decoder is built, both decoders'
// walls and scenes are read, and the wall file is written and read back; the scheme file is read (from an
// earlier run), a scheme of the local decoder is kept, shown again and toured, and the file is written.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HostSteps.h"
#include "IDevice.h"
#include "IDeviceManager.h"
#include "IVideoWall.h"
#include "KelvoEventCodes.h"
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
        steps.ExpectRefused("read the scene of a layout the local decoder lacks (refused on purpose)",
                            [&] { return pWall->GetScene(idLocal, 9); });
    } else {
        steps.NotRun("the local decoder's wall steps", "the hall decoder is not online");
    }
    if (idNvd != -1) {
        steps.Expect("read the walls of the decoder", pWall->UpdateSingleWall(idNvd));
        steps.Expect("read the layout status of the decoder", pWall->QuerySingleWallStatus(idNvd));
        steps.Expect("read the scene of the decoder", pWall->GetScene(idNvd, 1));
    } else {
        steps.NotRun("the decoder's wall steps", "the control room decoder is not online");
    }
    std::vector<KelvoLogic::SingleWall> vecSingle;
    std::vector<KelvoLogic::MultipleWall> vecMultiple;
    pWall->GetAllWall(vecSingle, vecMultiple);
    steps.Check("all walls read", vecSingle.size() == (idLocal != -1 ? 1u : 0u) + (idNvd != -1 ? 1u : 0u),
                std::to_string(vecSingle.size()) + " single walls");

    const std::string strPath = steps.ConfigDir() + "/VideoWall.xml";
    steps.Expect("write the wall file", pWall->SaveAllWall(strPath.c_str()));
    steps.Expect("read the wall file back", pWall->LoadAllWall(strPath.c_str()));

    // Schemes of the local decoder, kept by the library in the scheme file. A first run finds none.
    const std::string strSchemes = steps.ConfigDir() + "/VideoWallScheme.xml";
    if (std::ifstream(strSchemes).good()) {
        steps.Expect("read the scheme file of the earlier run", pWall->LoadAllScheme(strSchemes.c_str()));
    } else {
        steps.ExpectRefused("read the scheme file (none yet, refused on purpose)",
                            [&] { return pWall->LoadAllScheme(strSchemes.c_str()); });
    }
    if (idLocal == -1) {
        steps.NotRun("the scheme steps", "the hall decoder is not online");
        return;
    }
    KelvoLogic::SingleWall stWall;
    if (!steps.Check("local decoder's wall for the schemes",
                     pWall->GetSingleWall(idLocal, 0, stWall) == 0 && !stWall.layout.screens.empty()))
        return;
    const char* pszFirst = stWall.layout.screens[0].idComposite.c_str();
    KelvoLogic::WindowRect stRect;
    stRect.right = 960;
    stRect.bottom = 540;
    steps.Expect("open a window on the local decoder", pWall->OpenWindows(idLocal, pszFirst, {0}, {stRect}));
    const char* pszScheme = "Host scheme";
    steps.Expect("keep the local decoder's windows as a scheme", pWall->SaveScheme(idLocal, 0, pszScheme));
    steps.Expect("show the scheme on the local decoder", pWall->LoadScheme(idLocal, 0, pszScheme));
    steps.Expect("set a scheme tour of the local decoder", pWall->SetSchemeTour(idLocal, 0, 1, {pszScheme}));
    steps.Expect("start the scheme tour", pWall->EnableSchemeTour(idLocal, 0, true));
    steps.ExpectNotify("a scheme tour step", KelvoLogic::EventCode::VideoWallNotifySchemeTour);
    steps.Expect("stop the scheme tour", pWall->EnableSchemeTour(idLocal, 0, false));
    steps.Expect("write the scheme file", pWall->SaveAllScheme(strSchemes.c_str()));
}

// The intercom part of the host's scenario: a door station is added and logged in through device
// management, its rooms are written, it registers on the intercom network; the host calls it, the station
// rings and answers, the host unlocks its door and hangs up.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HostSteps.h"
#include "IDeviceManager.h"
#include "IVideoTalk.h"
#include "KelvoEventCodes.h"
#include "KelvoLogicEvent.h"
#include "tarsdk/SimProfiles.h"

namespace {

// Polls fn about every 10 ms until it is true. With the default 5000 ms that is 5000 / 10 = 500
// tries, then one last try whose result is returned; a time below 10 ms leaves just that last try.
// The time fn itself takes comes on top.
template <class F>
bool Eventually(F&& fn, int iMs = 5000) {
    for (int i = 0; i < iMs / 10; ++i) {
        if (fn()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fn();
}

}  // namespace

void RunVideoTalkSteps(HostSteps& steps) {
    namespace Profiles = Tarsdk::SimProfiles;
    using namespace KelvoLogic;
    auto* pDevices = dynamic_cast<IDeviceManager*>(steps.Module(LOGIC_MDL_DEVICE_MANAGER));
    auto* pTalk = dynamic_cast<IVideoTalk*>(steps.Module(LOGIC_MDL_VIDEO_TALK));
    if (!steps.Check("intercom module", pDevices != nullptr && pTalk != nullptr)) return;
    pTalk->SetDeviceManager(pDevices);
    steps.Check("the intercom client registered with its own server",
                Eventually([&] { return pTalk->IsReady(); }));

    Tarsdk::SimDeviceProfile stProfile = Profiles::Vto("192.168.5.51", 2);
    stProfile.stVtoInfo = {"5", "1", "1", 0, false};
    Tarsdk::SimSdk::DeviceId idSim = 0;
    const int64_t id = steps.AddDevice("Lobby door station", stProfile, &idSim);
    if (id == -1) {
        steps.NotRun("the call steps", "the lobby door station is not online");
        return;
    }
    steps.ExpectNotify("the door station's rooms are written", EventCode::VideoTalkNotifyUpdateContacts);
    std::vector<VTRoomRecord> vecRooms;
    const bool bRooms = Eventually([&] {
        vecRooms.clear();
        return pTalk->GetRoomsByDevice(id, &vecRooms) == 0 && vecRooms.size() == 3;
    });
    steps.Check("the directory holds the door station and its two rooms", bRooms,
                std::to_string(vecRooms.size()) + " numbers");
    const std::string strNumber = pTalk->GetDeviceNumber(id);
    if (!steps.Check("the door station's number", strNumber == "330103011051000152", strNumber)) return;

    steps.Progress("the door station registers on the intercom network");
    steps.Intercom().RegisterDevice(&steps.Sdk(), idSim, strNumber);
    if (!steps.Check("the door station is online",
                     Eventually([&] { return pTalk->IsOnline(strNumber.c_str()); })))
        return;
    steps.ExpectRefused("shout to a terminal nobody registered (refused on purpose)",
                        [&] { return pTalk->Shout("330103011099000152"); });

    if (!steps.Expect("call the door station", pTalk->Call(strNumber.c_str()))) return;
    const int32_t iCall = steps.Intercom().CallTo(strNumber);
    if (!steps.Check("the call reached the door station", iCall != 0)) return;
    steps.Intercom().Ring(iCall);
    steps.ExpectNotify("the door station rings", EventCode::VideoTalkNotifyCallRinging);
    steps.Intercom().Answer(iCall, "192.168.5.51", 30000);
    steps.ExpectNotify("the door station answers", EventCode::VideoTalkNotifyCallAccept);
    steps.Expect("unlock the door station", pTalk->Unlock(id));
    Tarsdk::SimDeviceProfile stNow;
    const bool bUnlocked = steps.Sdk().GetDevice(idSim, &stNow) && stNow.iUnlockCount == 1;
    steps.Check("the door station's lock opened", bUnlocked,
                std::to_string(stNow.iUnlockCount) + " unlock(s)");
    steps.Expect("hang up", pTalk->HangupCall(strNumber.c_str()));
    steps.Check("the call is over", Eventually([&] { return steps.Intercom().CallTo(strNumber) == 0; }));
}

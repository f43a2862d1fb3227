// What the video-wall tests share: reading and writing whole files, and small walls and schemes to
// store. Plain helpers for the test thread.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "DecoderModelTable.h"
#include "VideoWallRecords.h"

namespace vwtest {

inline std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::string& strPath, const std::string& strText) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << strText;
}

// A layout of two screens: the first driven by outputs 3 and 4, the second by none.
inline KelvoLogic::SingleWall Wall(int64_t idDevice, int32_t idLayout, const std::string& strName) {
    KelvoLogic::SingleWall stWall;
    stWall.idDevice = idDevice;
    stWall.bLocal = true;
    stWall.layout.idLayout = idLayout;
    stWall.layout.enable = true;
    stWall.layout.name = strName;
    stWall.layout.row = 1;
    stWall.layout.col = 2;
    KelvoLogic::WallScreen first;
    first.idComposite = "S1";
    first.name = "left";
    first.row = 1;
    first.col = 1;
    first.right = 1920;
    first.bottom = 1080;
    first.outputs = {{"HDMI1", 3}, {"HDMI2", 4}};
    KelvoLogic::WallScreen second;
    second.idComposite = "S2";
    second.name = "right";
    second.left = 1920;
    stWall.layout.screens = {first, second};
    return stWall;
}

inline KelvoLogic::MultipleWall Composed(const std::string& strName, int64_t idDevice) {
    KelvoLogic::MultipleWall stWall;
    stWall.enable = true;
    stWall.name = strName;
    stWall.row = 2;
    stWall.col = 2;
    stWall.layouts = {{idDevice, 0, 0, 0, 1, 1}, {idDevice + 1, 2, 1, 0, 2, 1}};
    return stWall;
}

}  // namespace vwtest

#include <map>
#include <utility>

#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "ProbeHandler.h"
#include "SdkRecorder.h"
#include "TempDir.h"
#include "VideoWall.h"
#include "VideoWallTour.h"
#include "tarsdk/SimProfiles.h"
#include "tarsdk/SimSdk.h"

namespace vwtest {

// The video-wall module as the scheme engine sees it, with the output tables a test gives it.
class ChannelWall : public KelvoLogic::VideoWall {
public:
    ChannelWall() : VideoWall(nullptr, nullptr, "") {}
    int32_t GetDecoderChannel(int64_t idDevice, const char* pszOutput) override {
        auto it = m_mapChannels.find({idDevice, pszOutput != nullptr ? pszOutput : ""});
        return it != m_mapChannels.end() ? it->second : -1;
    }
    std::map<std::pair<int64_t, std::string>, int32_t> m_mapChannels;
};

// A scheme engine over the real bus and a simulated local decoder (library id kDecoder, outputs 0-3,
// composites "S1".."S4" on channels 0-3), whose posts to the video-wall module a probe handler sees.
// The key file lies in the test's own folder.
class TourRig {
public:
    static constexpr int64_t kDecoder = 4242;

    TourRig() : m_impl(KelvoLogic::LibraryModules()) {
        m_impl.Init(&m_sim, m_dir.Path().c_str());
        m_uProbe = m_impl.GetBus()->AddHandler(m_probe);
        m_impl.SetHandlerIDForTest(KelvoLogic::LOGIC_MDL_VIDEO_WALL, m_uProbe);
        for (int32_t i = 0; i < 4; ++i) m_wall->m_mapChannels[{kDecoder, "S" + std::to_string(i + 1)}] = i;
        m_tour->SetKeyPath(m_dir.File("scheme.key"));
    }
    ~TourRig() {
        m_tour->UnInit();
        m_impl.UnInit();
    }

    // Logs the decoder in on the simulator and attaches it under kDecoder.
    void AttachDecoder() {
        tarsdktest::SdkRecorder recorder;
        recorder.RegisterOn(m_sim, {Tarsdk::SDK_MODULE_DEVICE});
        Tarsdk::SimDeviceProfile stDevice = Tarsdk::SimProfiles::LocalDecoder("10.9.0.1", KelvoLogic::DecoderModelTable[0]);
        m_sim.AddDevice(stDevice);
        auto* pDevice = static_cast<Tarsdk::DeviceSubModule*>(m_sim.GetSubModule(Tarsdk::SDK_MODULE_DEVICE));
        pDevice->LoginDevice(stDevice.strAddress.c_str(), stDevice.iPort, stDevice.strUserName.c_str(),
                             stDevice.strPassword.c_str(), 0, 0);
        m_sim.WaitAllDelivered();
        std::vector<tarsdktest::Received> vecStatus = recorder.OfType(Tarsdk::SDK_MSG_DEVICE_STATUS);
        recorder.UnregisterFrom(m_sim, {Tarsdk::SDK_MODULE_DEVICE});
        if (vecStatus.empty()) return;
        int64_t llHandle = vecStatus.back().As<Tarsdk::SdkDeviceStatusMsg>().llLoginHandle;
        m_sim.AttachDevice(kDecoder, 7, llHandle, 0, stDevice.strAddress.c_str(), stDevice.iPort,
                           stDevice.strUserName.c_str(), stDevice.strPassword.c_str(), 0, 0);
    }
    Tarsdk::TvWallSubModule* TvWall() {
        return static_cast<Tarsdk::TvWallSubModule*>(m_sim.GetSubModule(Tarsdk::SDK_MODULE_TVWALL));
    }
    // The scheme names of the 1172 events posted so far.
    std::vector<std::string> Posted() {
        std::vector<std::string> vec;
        for (const auto& msg : m_probe->Messages()) {
            auto* pEvent = msg->EventAs<KelvoLogic::InternalNotifySchemeTourEvent>();
            if (msg->GetType() == KelvoLogic::EventCode::InternalNotifySchemeTour)
                vec.push_back(pEvent->m_strSchemeName);
        }
        return vec;
    }

    kelvotest::TempDir m_dir;
    Tarsdk::SimSdk m_sim;
    KelvoLogic::KelvoLogicImpl m_impl;
    ozl::DRef<kelvotest::ProbeHandler> m_probe{new kelvotest::ProbeHandler};
    uint32_t m_uProbe = ozl::NO_HANDLER_ID;
    ozl::DRef<ChannelWall> m_wall{new ChannelWall};
    ozl::DRef<KelvoLogic::VideoWallTour> m_tour{new KelvoLogic::VideoWallTour(&m_impl)};
};

// One window showing a source on the given device channel.
inline KelvoLogic::SchemeWindow Window(int32_t idWindow, const std::string& strPassword, int32_t iNo = 1) {
    KelvoLogic::SchemeWindow window;
    window.idWindow = idWindow;
    window.zOrder = idWindow + 10;
    window.left = 1;
    window.top = 2;
    window.right = 3;
    window.bottom = 4;
    window.source.enable = true;
    window.source.address = {"192.168.1.64", 37777, "admin", strPassword};
    window.source.no = iNo;
    window.source.stream = 1;
    return window;
}

}  // namespace vwtest

// The library as a host gets it, for module tests: a real library core on the simulated SDK (or none),
// the configuration directory in a fresh temporary working folder (also the common library's), device
// management created and observed, and helpers that add simulated devices and log them in through it.
// The library may run on the manual clock, started at the real time: then device management's update
// timer ticks only when a wait moves the clock on (RunUntil). One test body at a time; the helpers run
// on the test thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DeviceManager.h"
#include "EventRecorder.h"
#include "IDeviceManager.h"
#include "KelvoEventCodes.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "ManualClock.h"
#include "OrganizationNodes.h"
#include "ProbeHandler.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "common/CGlobalDataCenter.h"
#include "ozl/DTime.h"
#include "tarsdk/SimProfiles.h"
#include "tarsdk/SimSdk.h"

namespace kelvotest {

inline void SetConfigDir(const std::string& strPath) {
    Common::CSingleton<Common::CGlobalDataCenter>::GetInstance()->SetConfigDirPath(strPath);
}

// The common library's configuration directory for the scope's length.
struct ConfigDirScope {
    explicit ConfigDirScope(const std::string& strPath) { SetConfigDir(strPath); }
    ~ConfigDirScope() { SetConfigDir(""); }
};

struct LibraryOptions {
    bool bWithSdk = true;       // the library gets the simulated SDK (else no SDK at all)
    bool bStart = true;         // started by the constructor (else by Start)
    bool bManualClock = false;  // the library runs on the manual clock
};

class LibraryFixture {
public:
    explicit LibraryFixture(const LibraryOptions& options = LibraryOptions())
        : m_dir(true), m_config(m_dir.Path()), m_bWithSdk(options.bWithSdk) {
        if (options.bManualClock) m_clock.emplace();
        if (options.bStart) Start();
    }
    ~LibraryFixture() { Stop(); }
    LibraryFixture(const LibraryFixture&) = delete;
    LibraryFixture& operator=(const LibraryFixture&) = delete;

    // Starts the library in the same directory (again, after Stop); device management is made and observed.
    void Start() {
        m_impl.Init(m_bWithSdk ? &m_sim : nullptr, m_dir.Path().c_str());
        m_pDeviceManager = dynamic_cast<KelvoLogic::IDeviceManager*>(
            m_impl.GetLogicMdl(KelvoLogic::LOGIC_MDL_DEVICE_MANAGER));
        m_pDeviceManager->AddObserver(&m_deviceEvents);
    }
    // Shuts the library down (every module's UnInit, then the modules are freed).
    void Stop() {
        if (m_pDeviceManager == nullptr) return;
        m_pDeviceManager->DelObserver(&m_deviceEvents);
        m_pDeviceManager = nullptr;
        m_impl.UnInit();
    }

    const std::string& Dir() const { return m_dir.Path(); }

    // Waits (real time) until fnDone holds. On the manual clock the clock moves on an update period at a
    // time meanwhile, so that the update timer hands out the devices queued for an update.
    bool RunUntil(const std::function<bool()>& fnDone,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        if (!ozl::DClock::IsManual()) return WaitUntil(fnDone, static_cast<int>(timeout.count()));
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!fnDone()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ozl::DClock::Advance(KelvoLogic::DeviceManager::kUpdatePeriodMs);
            if (WaitUntil(fnDone, kTickSpacingMs)) return true;
        }
        return true;
    }

    // The module of the type as its interface (made on first use).
    template <class I>
    I* Module(int iType) {
        return dynamic_cast<I*>(m_impl.GetLogicMdl(iType));
    }

    // Adds the simulated device, adds it through device management (named after its address) and waits
    // until its first update has been stored; its library id (-1 on failure).
    int64_t AddOnline(const Tarsdk::SimDeviceProfile& stProfile, Tarsdk::SimSdk::DeviceId* pSimID = nullptr) {
        const Tarsdk::SimSdk::DeviceId idSim = m_sim.AddDevice(stProfile);
        if (pSimID != nullptr) *pSimID = idSim;
        auto isUpdate = [](const SeenEvent& e) {
            return e.iStage == KelvoLogic::EVENT_STAGE_NOTIFY &&
                   e.iCode == KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish;
        };
        const size_t nUpdates = m_deviceEvents.Count(isUpdate);
        std::vector<int64_t> vecBefore;
        m_pDeviceManager->GetAllDeviceIds(vecBefore);
        const int iSequence = m_pDeviceManager->AddDevice(
            KelvoLogic::DEFAULT_NODE_ID, stProfile.strAddress.c_str(), stProfile.strAddress.c_str(),
            stProfile.iPort, stProfile.strUserName.c_str(), stProfile.strPassword.c_str(), 1, 0, 0);
        auto isAnswer = [&](const SeenEvent& e) {
            return e.iStage == KelvoLogic::EVENT_STAGE_RESPONSE &&
                   e.uSequence == static_cast<uint32_t>(iSequence);
        };
        if (iSequence < 0 || !m_deviceEvents.WaitFor(1, isAnswer)) return -1;
        if (!RunUntil([&] { return m_deviceEvents.Count(isUpdate) >= nUpdates + 1; })) return -1;
        std::vector<int64_t> vecAfter;
        m_pDeviceManager->GetAllDeviceIds(vecAfter);
        return vecAfter.size() > vecBefore.size() ? vecAfter.back() : -1;
    }

    // The library id of the device's channel of that type and number, or -1.
    int64_t ChannelID(int64_t i64DeviceID, int32_t iType, int32_t iNo) {
        std::vector<int64_t> vecIds;
        m_pDeviceManager->GetDeviceChannelIds(i64DeviceID, vecIds);
        for (int64_t id : vecIds) {
            KelvoLogic::ChannelNode node;
            if (m_pDeviceManager->GetChannelNode(id, node) == 0 && node.type == iType && node.no == iNo)
                return id;
        }
        return -1;
    }

    // A probe on the bus in place of the module type (which the test must never create).
    ProbeHandler& ProbeFor(int iType) {
        ozl::DRef<ProbeHandler> probe(new ProbeHandler);
        const uint32_t uID = m_impl.GetBus()->AddHandler(ozl::DRef<ozl::DMsgHandler>(probe.Get()));
        m_impl.SetHandlerIDForTest(iType, uID);
        m_vecProbes.push_back(probe);
        return *probe;
    }

    std::optional<ManualClock> m_clock;  // first in, last out: the library starts and stops on it
    TempDir m_dir;
    ConfigDirScope m_config;
    bool m_bWithSdk;
    Tarsdk::SimSdk m_sim;
    KelvoLogic::KelvoLogicImpl m_impl{KelvoLogic::LibraryModules()};
    EventRecorder m_deviceEvents;  // what device management answered and notified
    KelvoLogic::IDeviceManager* m_pDeviceManager = nullptr;
    std::vector<ozl::DRef<ProbeHandler>> m_vecProbes;

private:
    // How long a wait on the manual clock gives a handed-out update before it moves the clock on again.
    static constexpr int kTickSpacingMs = 20;
};

}  // namespace kelvotest

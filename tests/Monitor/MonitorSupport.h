// Helpers of the live-view tests: the library with its device management and the live-view module on
// the simulated SDK, and an observer that keeps a copy of every live-view event it gets. One test body at
// a time.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IChannel.h"
#include "IMonitor.h"
#include "KelvoEventCodes.h"
#include "LibraryFixture.h"
#include "MonitorEvents.h"

namespace montest {

using namespace KelvoLogic;

// Keeps a copy of each event as its own class, in arrival order.
class Recorder : public kelvotest::EventRecorder {
public:
    Recorder() {
        m_onEvent = [this](KelvoLogicEvent* pEvent) {
            if (m_beforeCopy) m_beforeCopy(pEvent);
            std::shared_ptr<KelvoLogicEvent> pCopy;
            switch (pEvent->m_iCode) {
                case 1042:
                    pCopy = Copy<MonitorGetSnapshotEvent>(pEvent);
                    break;
                case 1043:
                    pCopy = Copy<MonitorMakeIFrameEvent>(pEvent);
                    break;
                case 1044:
                    pCopy = Copy<MonitorGetPTZLocationInfo>(pEvent);
                    break;
                case 1046:
                    pCopy = Copy<MonitorGetFisheyeLinkCfg>(pEvent);
                    break;
                case 1047:
                    pCopy = Copy<MonitorSetFisheyeLinkCfg>(pEvent);
                    break;
                case 1048:
                    pCopy = Copy<MonitorMasterSlaveCfg>(pEvent);
                    break;
                case 1049:
                    pCopy = Copy<MonitorNotifySnapshotEvent>(pEvent);
                    break;
                default:
                    return;
            }
            std::lock_guard<std::mutex> lock(m_copyMutex);
            m_vecCopies.push_back(pCopy);
        };
    }

    // The response to the request as its class (null when none came within the time-out).
    template <class E>
    std::shared_ptr<E> Response(int iSequence) {
        auto isIt = [&](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSequence);
        };
        if (iSequence < 0 || !WaitFor(1, isIt)) return nullptr;
        std::lock_guard<std::mutex> lock(m_copyMutex);
        for (const auto& p : m_vecCopies) {
            if (p->m_iStage == EVENT_STAGE_RESPONSE && p->m_uSequence == static_cast<uint32_t>(iSequence))
                return std::dynamic_pointer_cast<E>(p);
        }
        return nullptr;
    }
    // Runs first in every call-back (bus thread); set it before the events it must see.
    std::function<void(KelvoLogicEvent*)> m_beforeCopy;

    size_t ResponsesTo(int iSequence) {
        return Count([&](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSequence);
        });
    }
    int Result(int iSequence) {
        auto p = Response<KelvoLogicEvent>(iSequence);
        return p ? p->m_iResult : -2;
    }
    // Waits for n snapshot notifications in all; the copies in arrival order.
    std::vector<std::shared_ptr<MonitorNotifySnapshotEvent>> Snapshots(size_t n) {
        WaitFor(n, [](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_NOTIFY && e.iCode == KelvoLogic::EventCode::MonitorNotifySnapshot;
        });
        std::vector<std::shared_ptr<MonitorNotifySnapshotEvent>> vec;
        std::lock_guard<std::mutex> lock(m_copyMutex);
        for (const auto& p : m_vecCopies) {
            if (p->m_iStage == EVENT_STAGE_NOTIFY &&
                p->m_iCode == KelvoLogic::EventCode::MonitorNotifySnapshot)
                vec.push_back(std::static_pointer_cast<MonitorNotifySnapshotEvent>(p));
        }
        return vec;
    }

private:
    template <class E>
    static std::shared_ptr<KelvoLogicEvent> Copy(KelvoLogicEvent* p) {
        return std::make_shared<E>(*static_cast<E*>(p));
    }

    std::mutex m_copyMutex;
    std::vector<std::shared_ptr<KelvoLogicEvent>> m_vecCopies;
};

// The library with the live-view module observed and wired to device management.
class World : public kelvotest::LibraryFixture {
public:
    World() {
        m_pMonitor = Module<IMonitor>(LOGIC_MDL_MONITOR);
        m_pMonitor->AddObserver(&m_recorder);
        m_pMonitor->SetDeviceManager(m_pDeviceManager);
    }
    ~World() { Stop(); }
    // Shuts the library down; the module is gone afterwards.
    void Stop() {
        if (m_pMonitor != nullptr) m_pMonitor->DelObserver(&m_recorder);
        m_pMonitor = nullptr;
        LibraryFixture::Stop();
    }
    IMonitor* operator->() const { return m_pMonitor; }

    Recorder m_recorder;
    IMonitor* m_pMonitor = nullptr;
};

inline std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& strPath) { return static_cast<bool>(std::ifstream(strPath)); }

}  // namespace montest

// Helpers of the device-management tests: the module as the host gets it (a real library core, the
// simulated SDK, a configuration directory in a fresh temporary working folder, the real or the manual
// clock), organisation files written by a real store, and a catcher of the SDK's log-in pushes. One test
// body at a time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceManager.h"
#include "EventRecorder.h"
#include "ModuleWorld.h"
#include "OrganizationManager.h"
#include "OrganizationTestSupport.h"
#include "tarsdk/SimProfiles.h"
#include "tarsdk/SimSdk.h"

namespace dmtest {

using namespace KelvoLogic;

using kelvotest::ConfigDirScope;
using kelvotest::SetConfigDir;

// What the responses carried back besides the result: the ids that adds wrote.
class Recorder : public kelvotest::EventRecorder {
public:
    Recorder() {
        m_onEvent = [this](KelvoLogicEvent* pEvent) {
            int64_t id = -1;
            if (auto* p = dynamic_cast<DeviceManagerAddGroupEvent*>(pEvent)) id = p->m_i64GroupID;
            if (auto* p = dynamic_cast<DeviceManagerAddRegionEvent*>(pEvent)) id = p->m_i64RegionID;
            if (auto* p = dynamic_cast<DeviceManagerAddEmapEvent*>(pEvent)) id = p->m_i64EmapID;
            if (auto* p = dynamic_cast<DeviceManagerAddDeviceEvent*>(pEvent)) id = p->m_i64DeviceID;
            if (auto* p = dynamic_cast<DeviceManagerStartSearchDeviceEvent*>(pEvent))
                id = p->m_i64SearchHandle;
            std::lock_guard<std::mutex> lock(m_idMutex);
            m_mapId[pEvent->m_uSequence] = id;
        };
    }
    int64_t IdOf(int iSequence) {
        std::lock_guard<std::mutex> lock(m_idMutex);
        auto it = m_mapId.find(static_cast<uint32_t>(iSequence));
        return it == m_mapId.end() ? -1 : it->second;
    }
    // The result of the response to the request, or -2 when none came.
    int ResultOf(int iSequence) {
        auto isIt = [&](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSequence);
        };
        if (iSequence < 0 || !WaitFor(1, isIt)) return -2;
        for (const auto& e : Events()) {
            if (isIt(e)) return e.iResult;
        }
        return -2;
    }
    size_t ResponsesTo(int iSequence) {
        return Count([&](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSequence);
        });
    }

private:
    std::mutex m_idMutex;
    std::map<uint32_t, int64_t> m_mapId;
};

// The device-management module on a real library core. The configuration directory is the temporary
// folder, both as the module's directory and as the common library's.
class World : public kelvotest::ModuleWorld<DeviceManager, LOGIC_MDL_DEVICE_MANAGER, Recorder> {
public:
    explicit World(bool bWithSdk = true, bool bCreateModule = true)
        : World(kelvotest::LibraryOptions{bWithSdk, bCreateModule, false}) {}
    explicit World(const kelvotest::LibraryOptions& options) : ModuleWorld(options) {}

    int Result(int iSequence) { return m_recorder.ResultOf(iSequence); }

    std::string LiveFolder() const { return Dir() + "/Organization/"; }
    std::string LiveIndex() const { return LiveFolder() + OrganizationManager::INDEX_FILE; }
    std::string BackupRoot() const { return Dir() + "/OrganizationBackup/"; }

    // Pushes a message of the code at the stage straight to the module (what no request operation does).
    uint32_t Push(int iCode, int iStage, const std::function<void(KelvoLogicEvent*)>& fnFill = nullptr) {
        ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(iCode));
        if (msg->m_pEvent == nullptr) return 0;
        if (fnFill) fnFill(msg->m_pEvent);
        msg->SetDstID(m_pModule->GetID());
        msg->m_pEvent->m_iStage = iStage;
        msg->m_pEvent->m_uSequence = static_cast<uint32_t>(m_impl.NextSeq());
        uint32_t uSequence = msg->m_pEvent->m_uSequence;
        m_impl.GetBus()->PushMsg(msg, 0);
        return uSequence;
    }
    // Returns once the bus has handled everything pushed before.
    void Drain() { ASSERT_GE(Result(m_pModule->DelGroup(-12345)), 0); }
};

// The module on the manual clock: its update timer ticks when a wait moves the clock on (RunUntil), so
// that a test waits for an update without waiting out the timer's period.
class ManualClockWorld : public World {
public:
    ManualClockWorld() : World(kelvotest::LibraryOptions{true, true, true}) {}
};

// An organisation written by a real store, in the form the module reads.
class OrgFiles {
public:
    // strOwner keys the stored credentials: the module uses its configuration directory.
    explicit OrgFiles(const std::string& strOwner) : m_store(nullptr, strOwner.c_str()) {
        m_store.Init();
        m_store.LoadOrganizationXml("");  // the default group and region, as every load makes them
    }
    ~OrgFiles() { m_store.UnInit(); }
    OrganizationManager* operator->() { return &m_store; }
    int64_t AddDevice(const std::string& strName, const std::string& strDomain, int32_t iPort,
                      int32_t iConnect = 0) {
        return m_store.AddDevice(DEFAULT_NODE_ID, strName.c_str(), strDomain.c_str(), iPort,
                                 Tarsdk::SimProfiles::kUserName, Tarsdk::SimProfiles::kPassword, 1, iConnect,
                                 0);
    }
    // Writes the six files with the index at strIndex (its folder is made).
    void SaveTo(const std::string& strIndex) {
        orgtest::MakeDir(strIndex.substr(0, strIndex.find_last_of('/')));
        ASSERT_EQ(m_store.SaveOrganizationXml(strIndex.c_str()), 0);
    }

private:
    OrganizationManager m_store;
};

// Every file of a folder (name -> bytes), without subfolders.
inline std::map<std::string, std::string> FolderFiles(const std::string& strFolder) {
    std::map<std::string, std::string> files;
    boost::system::error_code ec;
    for (boost::filesystem::directory_iterator it(strFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (boost::filesystem::is_regular_file(it->path())) {
            files[it->path().filename().string()] = orgtest::ReadFile(it->path().string());
        }
    }
    return files;
}

// The login handles of the SDK's log-in pushes, by "address:port".
class LoginCatcher {
public:
    explicit LoginCatcher(Tarsdk::SimSdk& sim) : m_pModule(sim.GetSubModule(Tarsdk::SDK_MODULE_DEVICE)) {
        m_pModule->RegisterCallback(&LoginCatcher::Callback, this);
    }
    ~LoginCatcher() { m_pModule->UnregisterCallback(&LoginCatcher::Callback, this); }
    int64_t HandleOf(const std::string& strAddress, int32_t iPort) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_mapHandle.find(strAddress + ":" + std::to_string(iPort));
        return it == m_mapHandle.end() ? 0 : it->second;
    }

private:
    static int Callback(int, const Tarsdk::SdkMsg* pMsg, void* pUser) {
        if (pMsg->iType != Tarsdk::SDK_MSG_DEVICE_STATUS) return 0;
        auto* pStatus = static_cast<const Tarsdk::SdkDeviceStatusMsg*>(pMsg);
        auto* pSelf = static_cast<LoginCatcher*>(pUser);
        std::lock_guard<std::mutex> lock(pSelf->m_mutex);
        if (pStatus->bOnline) {
            pSelf->m_mapHandle[pStatus->strAddress + ":" + std::to_string(pStatus->iPort)] =
                pStatus->llLoginHandle;
        }
        return 0;
    }

    Tarsdk::ISubModule* m_pModule;
    std::mutex m_mutex;
    std::map<std::string, int64_t> m_mapHandle;
};

// The journal's calls of one operation.
inline std::vector<Tarsdk::SimCall> CallsOf(const Tarsdk::SimSdk& sim, const std::string& strOperation) {
    std::vector<Tarsdk::SimCall> vec;
    for (const Tarsdk::SimCall& call : sim.Journal()) {
        if (call.strOperation == strOperation) vec.push_back(call);
    }
    return vec;
}

}  // namespace dmtest

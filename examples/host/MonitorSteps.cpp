// The live-view and alarm part of the host's scenario: a camera, a door station and an intercom server
// are added and logged in through device management; a snapshot is taken and its file checked; the
// alarm notifications are switched on and the door station and the server each raise an alarm.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AlarmManagerEvents.h"
#include "HostSteps.h"
#include "IAlarmManager.h"
#include "IDevice.h"
#include "IDeviceManager.h"
#include "IMonitor.h"
#include "KelvoLogicEvent.h"
#include "MonitorEvents.h"
#include "tarsdk/SimProfiles.h"

namespace {

// Keeps what the host's printing observer does not: the snapshot file and the alarm records' types.
class LiveViewWatcher : public KelvoLogic::IKelvoLogicObserver {
public:
    // Responses are left to the journal, which HostSteps::Expect reads by sequence number; this
    // watcher stores notifications alone.
    void OnResponse(KelvoLogic::KelvoLogicEvent*) override {}
    // Sorts events by their C++ type rather than their code. Both lists grow under the mutex, and
    // the waits below read them under the same mutex, so a caller never sees a half-written list.
    void OnNotify(KelvoLogic::KelvoLogicEvent* pEvent) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (auto* p = dynamic_cast<KelvoLogic::MonitorNotifySnapshotEvent*>(pEvent)) {
            // A failed snapshot is stored as an empty path, so WaitPaths ends at once instead of
            // running into its timeout, and the caller sees the failure as an empty string.
            m_vecPaths.push_back(p->m_iResult == 0 ? p->m_strFilePath : std::string());
        }
        if (auto* p = dynamic_cast<KelvoLogic::AlarmManagerNotifyAlarmComingEvent*>(pEvent)) {
            // An event without an alarm record still counts as one arrival. Its -2 matches neither
            // type the scenario looks for (0 and 1), so the check fails rather than reading
            // through null.
            m_vecAlarmTypes.push_back(p->m_pAlarm != nullptr ? p->m_pAlarm->m_iType : -2);
        }
        m_cv.notify_all();
    }
    // Waits up to 10 seconds until n paths have come since the watcher was added, counting from
    // the first and not from this call. The list is copied out on a timeout too, so the caller can
    // report what did arrive.
    bool WaitPaths(size_t n, std::vector<std::string>* pPaths) {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool bOk = m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_vecPaths.size() >= n; });
        *pPaths = m_vecPaths;
        return bOk;
    }
    // Works as WaitPaths does, for the alarm types; they stay in the order the notifications came.
    bool WaitAlarms(size_t n, std::vector<int>* pTypes) {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool bOk = m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_vecAlarmTypes.size() >= n; });
        *pTypes = m_vecAlarmTypes;
        return bOk;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_vecPaths;
    std::vector<int> m_vecAlarmTypes;
};

// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void RunMonitorSteps(HostSteps& steps) {
    namespace Profiles = Tarsdk::SimProfiles;
    auto* pDevices =
        dynamic_cast<KelvoLogic::IDeviceManager*>(steps.Module(KelvoLogic::LOGIC_MDL_DEVICE_MANAGER));
    auto* pMonitor = dynamic_cast<KelvoLogic::IMonitor*>(steps.Module(KelvoLogic::LOGIC_MDL_MONITOR));
    auto* pAlarms =
        dynamic_cast<KelvoLogic::IAlarmManager*>(steps.Module(KelvoLogic::LOGIC_MDL_ALARM_MANAGER));
    if (!steps.Check("live view and alarm modules",
                     pDevices != nullptr && pMonitor != nullptr && pAlarms != nullptr)) {
        return;
    }
    LiveViewWatcher watcher;
    pMonitor->AddObserver(&watcher);
    pAlarms->AddObserver(&watcher);

    Tarsdk::SimSdk::DeviceId idCameraSim = 0;
    Tarsdk::SimSdk::DeviceId idStationSim = 0;
    Tarsdk::SimSdk::DeviceId idServerSim = 0;
    const int64_t idCamera = steps.AddDevice("Gate camera", Profiles::Ipc("192.168.3.31", 2), &idCameraSim);
    const int64_t idStation = steps.AddDevice("Gate station", Profiles::Vto("192.168.3.32"), &idStationSim);
    const int64_t idServer = steps.AddDevice("Intercom server", Profiles::Vts("192.168.3.33"), &idServerSim);

    if (idCamera != -1) {
        pMonitor->SetDeviceManager(pDevices);
        pMonitor->SetSnapshotDir(steps.ConfigDir().c_str());
        steps.Expect("take a snapshot", pMonitor->GetSnapshot(idCamera, 1));
        steps.ExpectNotify("snapshot written", 1049);
        std::vector<std::string> vecPaths;
        const bool bWritten = watcher.WaitPaths(1, &vecPaths) && !vecPaths.back().empty() &&
                              ReadFile(vecPaths.back()) == Tarsdk::SimSdk::SampleJpeg();
        steps.Check("snapshot file holds the picture", bWritten, vecPaths.empty() ? "" : vecPaths.back());
        steps.Expect("ask for an I-frame", pMonitor->MakeIFrame(idCamera, 1, 1));
        steps.Expect("read the PTZ position", pMonitor->GetPTZLocationInfo(idCamera, 1));
        steps.ExpectRefused("read the PTZ position of a missing channel (refused on purpose)",
                            [&] { return pMonitor->GetPTZLocationInfo(idCamera, 9); });
    } else {
        steps.NotRun("the snapshot and PTZ steps", "the gate camera is not online");
    }
    if (idStation != -1 && idServer != -1) {
        pAlarms->EnableAlarmNotify(1);
        Tarsdk::SimAlarm stAlarm;
        stAlarm.iValue = 24;  // passed on by the door station
        stAlarm.strNumber = "0";
        steps.Check("door station raises an alarm", steps.Sdk().RaiseAlarm(idStationSim, stAlarm));
        stAlarm.iValue = 2;  // the intercom server reports a terminal online
        stAlarm.strNumber = "330103011012010151";
        steps.Check("intercom server reports a state change", steps.Sdk().RaiseAlarm(idServerSim, stAlarm));
        steps.ExpectNotify("alarms reach the host", 1052, 2);
        std::vector<int> vecTypes;
        const bool bBoth =
            watcher.WaitAlarms(2, &vecTypes) && vecTypes.size() >= 2 && vecTypes[0] == 0 && vecTypes[1] == 1;
        steps.Check("alarm records of the door station and the server", bBoth);
    } else {
        steps.NotRun("the alarm steps", "the gate station or the intercom server is not online");
    }
    pMonitor->DelObserver(&watcher);
    pAlarms->DelObserver(&watcher);
}

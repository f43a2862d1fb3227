// Device updates of many simulated NVRs (default 1,000 with 16 video inputs each) whose every direct SDK
// query takes 1 ms: the time until every update (1037) has arrived with four update workers and with one,
// the update timer advanced on the manual clock as soon as a worker is free (so the 1000 ms period does not
// set the pace), the longest wait of a locally answered request on the same bus meanwhile, and the heap
// taken by one refreshed device object; then both again with no SDK latency, which shows the library's own
// cost. Run by hand: DeviceUpdaterBench [devices] [inputs]
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceLimitChecker.h"
#include "DeviceNVR.h"
#include "DeviceUpdater.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "TestModule.h"
#include "ozl/DPrintLog.h"
#include "ozl/DTime.h"
#include "ozl/DTimer.h"
#include "tarsdk/SimProfiles.h"
#include "tarsdk/SimSdk.h"

namespace {

using namespace KelvoLogic;
using Clock = std::chrono::steady_clock;

// Runs the update of a whole set of simulated devices once per call of Run and returns the
// measurements in a Result. Run logs the devices in, fills Rig's map and queue, and starts the
// workers; OnTimer hands queued devices to them, and each finished update returns to OnNotify,
// which stores the new object and counts it. Meanwhile a prober thread sends local requests that
// OnResponse counts. The map and queue are guarded by m_mutex, the answer count by m_probeMutex.
// The timer has to be destroyed before the workers, because its handler uses them.
struct Result {
    double dSeconds = 0;
    double dLongestAnswerMs = 0;
    int iProbes = 0;
    double dQueriesPerUpdate = 0;
    double dBytesPerDevice = 0;
    double dLimitCheckMs = 0;
};

// Device management's part of the road: the device map and update queue under one mutex, the timer's
// hand-out, the stage-2 store of each refreshed device and the limit checker's reads; plus the probe's
// answers.
class Rig : public IKelvoLogicObserver, public ozl::DTimerHandler, public IDeviceLimitOwner {
public:
    int GetAllDeviceIds(std::vector<int64_t>& vecIds) override {
        ozl::DMutexGuard guard(m_mutex);
        for (const auto& entry : m_mapDevice) vecIds.push_back(entry.first);
        return 0;
    }
    // Gives the caller a clone that it must release, so the limit checker can work on it after the
    // lock is gone, even if an update replaces the map's own object. An unknown ID gives null.
    IDevice* GetDevice(int64_t i64DeviceID) override {
        ozl::DMutexGuard guard(m_mutex);
        auto it = m_mapDevice.find(i64DeviceID);
        return it != m_mapDevice.end() ? it->second->Clone() : nullptr;
    }
    void OnTimer(uint32_t) override {
        ozl::DMutexGuard guard(m_mutex);
        DeviceUpdater::HandOut(m_mapQueue, m_mapDevice, m_vecWorkers.data(),
                               static_cast<int>(m_vecWorkers.size()));
    }
    void OnNotify(KelvoLogicEvent* pEvent) override {
        // The code decides the event's type, so the cast below is valid only after this test.
        if (pEvent->m_iCode != 1037) return;
        auto* pUpdate = static_cast<DeviceManagerNotifyUpdateFinishEvent*>(pEvent);
        // Takes the device out of the event and leaves null behind, so the reference now belongs
        // to this handler and then to the map.
        IDevice* pDevice = std::exchange(pUpdate->m_pDevice, nullptr);
        {
            ozl::DMutexGuard guard(m_mutex);
            // operator[] creates a null slot for an ID not yet in the map, hence the test before
            // the old object is released.
            IDevice*& pSlot = m_mapDevice[pUpdate->m_i64DeviceID];
            if (pSlot != nullptr) pSlot->Release();
            pSlot = pDevice;
        }
        // Counted after the store, so once Run sees the full count, the refreshed devices are in
        // the map.
        m_iDone.fetch_add(1);
    }
    void OnResponse(KelvoLogicEvent*) override {
        std::lock_guard<std::mutex> lock(m_probeMutex);
        ++m_iAnswers;
        m_probeCv.notify_all();
    }

    // Takes no lock because the worker list is filled before the timer starts and changed again
    // only after the timer is destroyed, both on the thread that calls this.
    bool AnyIdle() const {
        for (DeviceUpdater* pWorker : m_vecWorkers) {
            if (!pWorker->IsBusy()) return true;
        }
        return false;
    }
    bool Queued() {
        ozl::DMutexGuard guard(m_mutex);
        return !m_mapQueue.empty();
    }

    ozl::DMutex m_mutex;
    std::map<int64_t, IDevice*> m_mapDevice;
    std::map<int64_t, bool> m_mapQueue;
    std::vector<DeviceUpdater*> m_vecWorkers;
    std::atomic<int> m_iDone{0};
    std::mutex m_probeMutex;
    std::condition_variable m_probeCv;
    int m_iAnswers = 0;
};

// Logs every profile in and gives the login handles by address.
std::map<std::string, int64_t> LogInAll(Tarsdk::SimSdk& sim,
                                        const std::vector<Tarsdk::SimDeviceProfile>& vecProfiles) {
    struct Catch {
        std::mutex mutex;
        std::map<std::string, int64_t> mapHandle;
        // Static, because the SDK takes a plain function and hands the object back through pUser.
        // Messages other than device status are skipped before the cast. A later status for the
        // same address overwrites the earlier handle.
        static int Callback(int, const Tarsdk::SdkMsg* pMsg, void* pUser) {
            if (pMsg->iType != Tarsdk::SDK_MSG_DEVICE_STATUS) return 0;
            auto* pStatus = static_cast<const Tarsdk::SdkDeviceStatusMsg*>(pMsg);
            auto* pSelf = static_cast<Catch*>(pUser);
            std::lock_guard<std::mutex> lock(pSelf->mutex);
            pSelf->mapHandle[pStatus->strAddress] = pStatus->llLoginHandle;
            return 0;
        }
    } stCatch;
    auto* pModule = static_cast<Tarsdk::DeviceSubModule*>(sim.GetSubModule(Tarsdk::SDK_MODULE_DEVICE));
    pModule->RegisterCallback(&Catch::Callback, &stCatch);
    for (const auto& stProfile : vecProfiles) {
        pModule->LoginDevice(stProfile.strAddress.c_str(), stProfile.iPort, stProfile.strUserName.c_str(),
                             stProfile.strPassword.c_str(), 0, 0);
    }
    // Logins are reported through the callback, so the handles are complete only after delivery.
    // The callback is then unregistered because stCatch lives on this stack frame.
    sim.WaitAllDelivered(std::chrono::seconds(60));
    pModule->UnregisterCallback(&Catch::Callback, &stCatch);
    std::lock_guard<std::mutex> lock(stCatch.mutex);
    return stCatch.mapHandle;
}

Result Run(int iWorkers, int iDevices, int iInputs, int iLatencyMs) {
    Result result;
    // The clock is switched to manual before the timer is created, so the timer's 1000 ms pass
    // only when the loop below advances it.
    ozl::DClock::UseManual(1000000);
    Tarsdk::SimSdk sim;
    std::vector<Tarsdk::SimDeviceProfile> vecProfiles;
    for (int i = 0; i < iDevices; ++i) {
        // Spreads the index over three address parts so that each device has its own key in the
        // handle map: index 999 gives 1, 3 and 231.
        const std::string strAddress = "10." + std::to_string(1 + i / 65536) + "." +
                                       std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
        vecProfiles.push_back(Tarsdk::SimProfiles::Nvr(strAddress, iInputs));
        sim.AddDevice(vecProfiles.back());
    }
    std::map<std::string, int64_t> mapHandle = LogInAll(sim, vecProfiles);

    KelvoLogicImpl impl{KelvoLogic::LibraryModules()};
    impl.Init(&sim, "");
    ozl::DRef<Rig> rig(new Rig);
    ozl::DRef<kelvotest::TestModule> module(new kelvotest::TestModule(&impl, nullptr, ""));
    impl.GetBus()->AddHandler(module);
    module->AddObserver(rig.Get());
    const uint32_t uTarget = module->GetID();

    // As device management holds them after each device's first online report: kind object, counts, queued.
    for (int i = 0; i < iDevices; ++i) {
        const Tarsdk::SimDeviceProfile& stProfile = vecProfiles[i];
        IDevice* pDevice = new DeviceNVR(&sim);
        pDevice->SetName(("NVR " + std::to_string(i + 1)).c_str());
        pDevice->SetDomain(stProfile.strAddress.c_str());
        pDevice->SetPort(stProfile.iPort);
        pDevice->SetDevicePort(stProfile.iPort);
        pDevice->SetUserName(stProfile.strUserName.c_str());
        pDevice->SetPassword(stProfile.strPassword.c_str());
        // An address that reported no login would get 0 here, as operator[] adds a zero entry.
        pDevice->SetLoginHandle(mapHandle[stProfile.strAddress]);
        pDevice->SetChannelCount(CHANNEL_TYPE_VIDEO_IN, stProfile.iVideoInCount);
        pDevice->SetChannelCount(CHANNEL_TYPE_ALARM_IN, stProfile.iAlarmInCount);
        pDevice->SetChannelCount(CHANNEL_TYPE_ALARM_OUT, stProfile.iAlarmOutCount);
        pDevice->SetOnline(true);
        ozl::DMutexGuard guard(rig->m_mutex);
        // The map takes over the reference from new. IDs start at 1, so the last device has the ID
        // iDevices, which the limit check below uses.
        rig->m_mapDevice[i + 1] = pDevice;
        rig->m_mapQueue[i + 1] = true;
    }
    for (int i = 0; i < iWorkers; ++i) {
        rig->m_vecWorkers.push_back(new DeviceUpdater(&impl, [uTarget] { return uTarget; }));
        rig->m_vecWorkers.back()->Start();
    }
    ozl::DTimerMgr timerMgr;
    const uint32_t uTimer = timerMgr.CreateTimer(rig.Get());
    timerMgr.StartTimer(uTimer, 1000);
    // Latency and journal are set after the logins, so these are neither slowed down nor counted
    // as update queries.
    sim.SetQueryLatency(std::chrono::milliseconds(iLatencyMs));
    sim.ClearJournal();

    // A locally answered request every 5 ms while the updates run.
    std::atomic<bool> bProbing{true};
    double dLongest = 0;
    int iProbes = 0;
    std::thread prober([&] {
        while (bProbing.load()) {
            int iBefore;
            {
                std::lock_guard<std::mutex> lock(rig->m_probeMutex);
                // The count is read before the request goes out. Read afterwards, it could already
                // include the answer, and the wait would then never end.
                iBefore = rig->m_iAnswers;
            }
            const auto tSent = Clock::now();
            module->LocalRequest();
            std::unique_lock<std::mutex> lock(rig->m_probeMutex);
            rig->m_probeCv.wait(lock, [&] { return rig->m_iAnswers > iBefore; });
            const double dMs = std::chrono::duration<double, std::milli>(Clock::now() - tSent).count();
            lock.unlock();
            dLongest = dMs > dLongest ? dMs : dLongest;
            ++iProbes;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    const auto tStart = Clock::now();
    while (rig->m_iDone.load() < iDevices) {
        // Time moves on only when there is both a queued device and a free worker; a timer run
        // without either would have nothing to hand out. Otherwise the loop sleeps for 20
        // microseconds and looks again.
        if (rig->Queued() && rig->AnyIdle()) {
            ozl::DClock::Advance(1000);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
    result.dSeconds = std::chrono::duration<double>(Clock::now() - tStart).count();
    bProbing = false;
    // dLongest and iProbes are plain variables written by the prober, so they are read only after
    // the join.
    prober.join();
    result.dLongestAnswerMs = dLongest;
    result.iProbes = iProbes;
    // The journal was emptied before the updates began, so its size divided by the device count
    // gives the queries per update.
    result.dQueriesPerUpdate = static_cast<double>(sim.Journal().size()) / iDevices;

    // With the timer gone, no OnTimer call can reach a worker that is being deleted. The bus is
    // stopped before its handler is taken off.
    timerMgr.DestroyTimer(uTimer);
    for (DeviceUpdater* pWorker : rig->m_vecWorkers) delete pWorker;
    rig->m_vecWorkers.clear();
    impl.GetBus()->Stop();
    impl.GetBus()->DelHandler(module->GetID());

    // One limit check as a finished update triggers it, over the whole map.
    {
        DeviceLimitChecker checker(rig.Get());
        IDevice* pLast = rig->GetDevice(iDevices);
        int32_t iLimit = 0;
        const auto tCheck = Clock::now();
        checker.Check(iDevices, pLast, iLimit);
        result.dLimitCheckMs = std::chrono::duration<double, std::milli>(Clock::now() - tCheck).count();
        pLast->Release();
    }

    // What the device map holds now: every device refreshed, with its channels.
    const size_t uHeldBytes = mallinfo2().uordblks;
    for (auto& entry : rig->m_mapDevice) entry.second->Release();
    rig->m_mapDevice.clear();
    // The fall in allocated bytes when the map is emptied, divided by the device count; it
    // includes the map's own nodes. The conversion to double comes before the subtraction because
    // unsigned values would wrap if the second were larger.
    result.dBytesPerDevice =
        (static_cast<double>(uHeldBytes) - static_cast<double>(mallinfo2().uordblks)) / iDevices;
    ozl::DClock::UseReal();
    return result;
}

void Print(int iWorkers, int iDevices, int iInputs, int iLatencyMs, const Result& r) {
    std::printf(
        "workers=%d devices=%d inputs=%d query latency=%d ms: every 1037 in %.2f s (%.0f updates/s, %.1f "
        "queries "
        "each); longest local answer %.2f ms over %d probes\n",
        iWorkers, iDevices, iInputs, iLatencyMs, r.dSeconds, iDevices / r.dSeconds, r.dQueriesPerUpdate,
        r.dLongestAnswerMs, r.iProbes);
}

}  // namespace

int main(int argc, char** argv) {
    const int iDevices = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int iInputs = argc > 2 ? std::atoi(argv[2]) : 16;
    // At least one device is needed because the results are divided by the count. atoi gives 0 for
    // text that is no number, so such a device count ends here with status 2.
    if (iDevices < 1 || iInputs < 0) {
        std::fprintf(stderr, "usage: DeviceUpdaterBench [devices >= 1] [inputs >= 0]\n");
        return 2;
    }
    ozl::DPrintLog::instance()->SetLevel(6);
    const Result four = Run(4, iDevices, iInputs, 1);
    Print(4, iDevices, iInputs, 1, four);
    const Result one = Run(1, iDevices, iInputs, 1);
    Print(1, iDevices, iInputs, 1, one);
    const Result fourBare = Run(4, iDevices, iInputs, 0);
    Print(4, iDevices, iInputs, 0, fourBare);
    const Result oneBare = Run(1, iDevices, iInputs, 0);
    Print(1, iDevices, iInputs, 0, oneBare);
    // Both runs update the same number of devices, so the inverse ratio of their times is the
    // ratio of throughput: 8 s with one worker against 2 s with four would be 4x.
    std::printf(
        "four workers vs one: %.2fx the throughput (goal >= 3x); heap per refreshed device: %.0f bytes; one "
        "limit "
        "check over %d devices: %.2f ms\n",
        one.dSeconds / four.dSeconds, four.dBytesPerDevice, iDevices, four.dLimitCheckMs);
    // Subtracting the run without latency from the one with it leaves the share of the time due to
    // slow queries.
    std::printf(
        "no SDK latency: four workers vs one %.2fx; the 1 ms latency costs four workers %.2f s of %.2f s\n",
        oneBare.dSeconds / fourBare.dSeconds, four.dSeconds - fourBare.dSeconds, four.dSeconds);
    return 0;
}

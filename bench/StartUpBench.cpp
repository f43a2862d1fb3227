// Start-up of a large installation on the simulated SDK: an organisation of N recorders with 32 channels
// each (N = 1,000, 2,500, 5,000, 10,000 unless given) loaded through device management, which logs every
// recorder in. For each size, in a fresh library: the time until the Load is answered, the time until
// every recorder is online, and the longest IsDeviceOnline + GetDevice call a host thread saw while status
// pushes arrive: once all are online, every recorder drops offline and comes back (2 N pushes a round,
// the round timed too) until the host thread made its calls, beside as many calls on the idle library
// afterwards (no pushes). Median of three runs per
// size. Run by hand: StartUpBench [devices...]
#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "IDevice.h"
#include "IDeviceManager.h"
#include "LibraryFixture.h"
#include "OrganizationManager.h"
#include "ozl/DPrintLog.h"

namespace {

using namespace KelvoLogic;
using Clock = std::chrono::steady_clock;
constexpr int kChannels = 32;
// Getter calls of each window, with pushes arriving and on the idle library.
constexpr int kWindowCalls = 2000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string AddressOf(int i) {
    return "10." + std::to_string(1 + i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
           std::to_string(i % 256);
}

struct Figures {
    double dLoadMs = 0;
    double dOnlineMs = 0;
    double dPushRoundMs = 0;  // one round of 2 N pushes
    int iRounds = 0;
    double dLongestGetterMs = 0;
    double dIdleGetterMs = 0;
};

// One getter call as a host makes it: is the device online, and its object.
double GetterMs(IDeviceManager& dm, int64_t id) {
    const auto t = Clock::now();
    dm.IsDeviceOnline(id);
    if (IDevice* pDevice = dm.GetDevice(id)) pDevice->Release();
    return Ms(Clock::now() - t);
}

Figures Run(int iDevices) {
    kelvotest::TempDir dir(true);
    kelvotest::ConfigDirScope config(dir.Path());
    Tarsdk::SimSdk sim;
    std::vector<Tarsdk::SimSdk::DeviceId> vecSimIds;
    const std::string strIndex = dir.Path() + "/Organization/" + OrganizationManager::INDEX_FILE;
    {
        OrganizationManager store(nullptr, dir.Path().c_str());
        store.Init();
        store.LoadOrganizationXml("");
        for (int i = 0; i < iDevices; ++i) {
            Tarsdk::SimDeviceProfile stProfile = Tarsdk::SimProfiles::Nvr(AddressOf(i), kChannels);
            vecSimIds.push_back(sim.AddDevice(stProfile));
            const int64_t idDevice = store.AddDevice(
                DEFAULT_NODE_ID, ("NVR " + std::to_string(i)).c_str(), stProfile.strAddress.c_str(),
                stProfile.iPort, stProfile.strUserName.c_str(), stProfile.strPassword.c_str(), 1, 0, 0);
            for (int c = 0; c < kChannels; ++c)
                store.AddChannel(idDevice, DEFAULT_NODE_ID, ("Channel " + std::to_string(c + 1)).c_str(), c,
                                 1);
        }
        boost::system::error_code ec;
        boost::filesystem::create_directories(dir.Path() + "/Organization", ec);
        if (store.SaveOrganizationXml(strIndex.c_str()) != 0) std::exit(2);
        store.UnInit();
    }

    KelvoLogicImpl impl{LibraryModules()};
    impl.Init(&sim, dir.Path().c_str());
    auto* pDm = dynamic_cast<IDeviceManager*>(impl.GetLogicMdl(LOGIC_MDL_DEVICE_MANAGER));
    kelvotest::EventRecorder events;
    pDm->AddObserver(&events);

    Figures f;
    const auto tStart = Clock::now();
    const int iSequence = pDm->Load(strIndex.c_str());
    const bool bAnswered = events.WaitFor(
        1,
        [&](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSequence);
        },
        std::chrono::seconds(600));
    f.dLoadMs = Ms(Clock::now() - tStart);
    if (!bAnswered) std::exit(3);
    std::vector<int64_t> vecIds;
    pDm->GetAllDeviceIds(vecIds);
    if (static_cast<int>(vecIds.size()) != iDevices) std::exit(4);

    // Every recorder online, as the start-up leaves them.
    auto waitAll = [&](bool bOnline) {
        size_t uNext = 0;
        while (uNext < vecIds.size()) {
            if (pDm->IsDeviceOnline(vecIds[uNext]) == bOnline) {
                ++uNext;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (Clock::now() - tStart > std::chrono::minutes(10)) std::exit(5);
        }
    };
    waitAll(true);
    f.dOnlineMs = Ms(Clock::now() - tStart);

    // A host thread makes kWindowCalls getter calls on random devices while every recorder drops offline
    // and comes back, a status push for each, twice a round; rounds go on until the calls are made, so
    // that each size's longest call is one of as many as the idle figure's. The longest of kWindowCalls
    // getter calls, a short pause after each:
    auto longestCall = [&](unsigned uSeed) {
        std::mt19937 rng(uSeed);
        double dMax = 0;
        for (int i = 0; i < kWindowCalls; ++i) {
            dMax = std::max(dMax, GetterMs(*pDm, vecIds[rng() % vecIds.size()]));
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        return dMax;
    };
    std::atomic<bool> bDone{false};
    std::thread host([&] {
        f.dLongestGetterMs = longestCall(5);
        bDone = true;
    });
    const auto tPushes = Clock::now();
    do {
        for (auto id : vecSimIds) sim.SetReachable(id, false);
        waitAll(false);
        for (auto id : vecSimIds) sim.SetReachable(id, true);
        waitAll(true);
        ++f.iRounds;
    } while (!bDone.load());
    f.dPushRoundMs = Ms(Clock::now() - tPushes) / f.iRounds;
    host.join();
    // As many calls on the idle library.
    f.dIdleGetterMs = longestCall(6);
    pDm->DelObserver(&events);
    impl.UnInit();
    return f;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> vecSizes;
    for (int i = 1; i < argc; ++i) vecSizes.push_back(std::atoi(argv[i]));
    if (vecSizes.empty()) vecSizes = {1000, 2500, 5000, 10000};
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    double dFirstLoad = 0, dFirstOnline = 0, dFirstGetter = 0;
    for (int iDevices : vecSizes) {
        std::vector<double> load, online, round, getter, idle;
        for (int r = 0; r < 3; ++r) {
            Figures f = Run(iDevices);
            load.push_back(f.dLoadMs);
            online.push_back(f.dOnlineMs);
            round.push_back(f.dPushRoundMs);
            getter.push_back(f.dLongestGetterMs);
            idle.push_back(f.dIdleGetterMs);
        }
        const double dLoad = Median(load), dOnline = Median(online), dGetter = Median(getter);
        if (dFirstLoad == 0) {
            dFirstLoad = dLoad;
            dFirstOnline = dOnline;
            dFirstGetter = dGetter;
        }
        const double dScale = static_cast<double>(iDevices) / vecSizes.front();
        std::printf(
            "%6d recorders x %d: Load answered %9.1f ms (%.2fx per device of the first size), all online "
            "%9.1f ms (%.2fx); rounds of %d pushes in %.1f ms: longest getter %8.3f ms (%.2fx of the first "
            "size; idle "
            "library %.3f ms)\n",
            iDevices, kChannels, dLoad, dLoad / dFirstLoad / dScale, dOnline, dOnline / dFirstOnline / dScale,
            2 * iDevices, Median(round), dGetter, dGetter / dFirstGetter, Median(idle));
        std::fflush(stdout);
    }
    return 0;
}

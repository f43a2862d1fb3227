// The longest device-management answer while devices are deleted and another process holds
// "AccessControl.db" and "VideoTalk.db" locked (the access-control and intercom modules' clean-ups of each
// deletion run on the bus thread and give up after their bound), beside the same requests with no lock, in
// the same run; median of three runs each. Run by hand: ./build/bench/SqliteLockBench [devices]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "IAccessControl.h"
#include "IVideoTalk.h"
#include "LibraryFixture.h"
#include "SqliteLockHolder.h"
#include "ozl/DPrintLog.h"

namespace {

using namespace KelvoLogic;
namespace Profiles = Tarsdk::SimProfiles;

// The longest answer, in ms, of iDevices deletions (each followed by a device read), one at a time.
double LongestAnswerMs(int iDevices, bool bLocked) {
    kelvotest::SqliteLockHolder attendanceLock;  // forked before the library starts its threads
    kelvotest::SqliteLockHolder directoryLock;
    double dLongest = 0.0;
    {
        kelvotest::LibraryFixture lib;
        auto* pAccess = lib.Module<IAccessControl>(LOGIC_MDL_ACCESS_CONTROL);
        auto* pTalk = lib.Module<IVideoTalk>(LOGIC_MDL_VIDEO_TALK);
        pAccess->SetDeviceManager(lib.m_pDeviceManager);
        pTalk->SetDeviceManager(lib.m_pDeviceManager);
        std::vector<int64_t> vecIds;
        for (int i = 0; i < iDevices; ++i) {
            const std::string strAddress =
                "10.9." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
            const int64_t id =
                lib.AddOnline(i % 2 == 0 ? Profiles::Bsc(strAddress, 2) : Profiles::Vto(strAddress));
            if (id < 0) {
                std::fprintf(stderr, "device %d not added\n", i);
                std::exit(1);
            }
            ATNDPointRecord point;
            point.DeviceID = id;
            point.Channel = 0;
            point.Enable = true;
            pAccess->SetATNDPoint(point);
            vecIds.push_back(id);
        }
        if (bLocked && (!attendanceLock.Lock(lib.m_dir.File("AccessControl.db"), 600000) ||
                        !directoryLock.Lock(lib.m_dir.File("VideoTalk.db"), 600000))) {
            std::fprintf(stderr, "files not locked\n");
            std::exit(1);
        }
        for (int64_t id : vecIds) {
            for (int iStep = 0; iStep < 2; ++iStep) {
                const auto t0 = std::chrono::steady_clock::now();
                const int iSeq = iStep == 0 ? lib.m_pDeviceManager->DelDevice(id)
                                            : lib.m_pDeviceManager->UpdateDevice(vecIds.front());
                const bool bAnswered = lib.m_deviceEvents.WaitFor(1, [&](const kelvotest::SeenEvent& e) {
                    return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSeq);
                });
                const double dMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                if (!bAnswered) {
                    std::fprintf(stderr, "no answer\n");
                    std::exit(1);
                }
                dLongest = std::max(dLongest, dMs);
            }
        }
        attendanceLock.Release();
        directoryLock.Release();
    }
    return dLongest;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int iDevices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    std::vector<double> vecFree;
    std::vector<double> vecLocked;
    for (int iRun = 0; iRun < 3; ++iRun) {
        vecFree.push_back(LongestAnswerMs(iDevices, false));
        vecLocked.push_back(LongestAnswerMs(iDevices, true));
    }
    const double dFree = Median(vecFree);
    const double dLocked = Median(vecLocked);
    std::printf("longest device-management answer, %d deletions and reads, median of 3\n", iDevices);
    std::printf("  no lock:          %8.1f ms  (runs %.1f %.1f %.1f)\n", dFree, vecFree[0], vecFree[1],
                vecFree[2]);
    std::printf("  both files locked:%8.1f ms  (runs %.1f %.1f %.1f)\n", dLocked, vecLocked[0], vecLocked[1],
                vecLocked[2]);
    std::printf("  ratio %.2f; goal: at most 2 x %.1f + 100 = %.1f ms: %s\n", dLocked / dFree, dFree,
                2 * dFree + 100, dLocked <= 2 * dFree + 100 ? "met" : "missed");
    return 0;
}

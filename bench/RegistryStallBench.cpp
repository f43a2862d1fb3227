// What a registry that never answers costs the rest of the library, and what a huge registry answer costs
// the process, each beside its baseline in the same run. Run by hand: ./build/bench/RegistryStallBench
//  1. The longest answer time of a local request (AddGroup) while a load asks a silent registry for the
//     ports of 5 P2P devices (2 s answer wait each), beside the same request with no registry traffic.
//  2. The process's resident memory after port look-ups answered with a 1000 MiB body (declared by
//     Content-Length and streamed, or chunked without end), beside the memory before them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceManager.h"
#include "EventRecorder.h"
#include "FarvoyServer.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "LoopbackServer.h"
#include "OrganizationManager.h"
#include "OrganizationTestSupport.h"
#include "P2PTestSupport.h"
#include "TempDir.h"
#include "common/CGlobalDataCenter.h"
#include "ozl/DPrintLog.h"
#include "tarsdk/SimSdk.h"

namespace {

using namespace KelvoLogic;
using Clock = std::chrono::steady_clock;

// Puts a local server in the registry's place and measures the library from outside. MemoryPart
// calls FarvoyServer directly and compares resident memory around one look-up per kind of body.
// StallPart starts the whole library on a prepared tree, issues a load and keeps sending small
// requests until the load is answered, then repeats them for the same length of time as the
// baseline. Waiter links the two sides by matching sequence numbers returned by requests with
// those in responses. MemoryPart runs first, so its figures are read before StallPart has started
// the library.
constexpr int kDevices = 5;
// Written to the settings as the registry answer wait. Five devices asked strictly one after
// another would take 5 * 2 s = 10 s.
constexpr int kAnswerWaitMs = 2000;

// Adding the colon makes the whole field name match. stol skips the blanks and stops before the
// unit; a field that is not found gives -1, which the ratio below guards against.
long StatusKb(const char* pszField) {
    std::ifstream in("/proc/self/status");
    std::string strLine;
    const std::string strField = std::string(pszField) + ":";
    while (std::getline(in, strLine)) {
        if (strLine.compare(0, strField.size(), strField) == 0)
            return std::stol(strLine.substr(strField.size()));
    }
    return -1;
}

// Observes responses; a request waits for its own sequence number.
class Waiter : public IKelvoLogicObserver {
public:
    void OnResponse(KelvoLogicEvent* pEvent) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_uLast = std::max(m_uLast, pEvent->m_uSequence);
        // A response may arrive before the caller has its sequence number in hand, so each number
        // is stored and WaitFor also finds an early one.
        m_seen.push_back(pEvent->m_uSequence);
        m_cv.notify_all();
    }
    void OnNotify(KelvoLogicEvent*) override {}
    // Does not block, so StallPart can ask between two requests whether the load has been
    // answered.
    bool Seen(int iSeq) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_seen.begin(), m_seen.end(), static_cast<uint32_t>(iSeq)) != m_seen.end();
    }
    // Waits without a time limit: a request that is never answered stops the bench here.
    void WaitFor(int iSeq) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] {
            return std::find(m_seen.begin(), m_seen.end(), static_cast<uint32_t>(iSeq)) != m_seen.end();
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    uint32_t m_uLast = 0;
    std::vector<uint32_t> m_seen;
};

// The clock starts before the call, so the figure covers issuing the request as well as waiting
// for its response.
double AddGroupMs(DeviceManager* pModule, Waiter& waiter) {
    const auto t0 = Clock::now();
    waiter.WaitFor(pModule->AddGroup(ROOT_NODE_ID, "local"));
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void StallPart() {
    kelvotest::TempDir dir(true);
    // Global to the process, so it is set back to an empty path at the end of this function.
    Common::CSingleton<Common::CGlobalDataCenter>::GetInstance()->SetConfigDirPath(dir.Path());
    p2ptest::SimInstalled relay;
    kelvotest::LoopbackServer registry([](kelvotest::LoopbackConn& conn) {
        conn.ReadHttpRequest();
        // The open connection gives the client neither an answer nor a close, so only its own time
        // limit can end the wait.
        conn.HoldUntilStop();  // never answers
    });
    p2ptest::WriteSelection("P2PServer.xml", "P2PServer", {p2ptest::kRelay1});
    p2ptest::WriteSelection("FarvoyServer.xml", "FarvoyServer", {"127.0.0.1"});
    // Written after the server is constructed, because the settings need the port it listens on.
    p2ptest::WriteInstallation(".",
                               {{P2PSettings::KEY_REGISTRY_HOST_1, "127.0.0.1"},
                                {P2PSettings::KEY_REGISTRY_PORT, std::to_string(registry.Port())},
                                {P2PSettings::KEY_REGISTRY_ANSWER_WAIT_MS, std::to_string(kAnswerWaitMs)}});
    std::string strIndex = dir.Path() + "/Organization/" + OrganizationManager::INDEX_FILE;
    {
        // A separate store prepares the tree on disk and is closed before the library starts, so
        // the module meets the devices only through Load.
        OrganizationManager org(nullptr, dir.Path().c_str());
        org.Init();
        org.LoadOrganizationXml("");
        for (int i = 0; i < kDevices; ++i) {
            org.AddDevice(DEFAULT_NODE_ID, ("Far" + std::to_string(i)).c_str(),
                          ("SN-" + std::to_string(i)).c_str(), 37777, "admin", "pw", 1, PROTOCOL_P2P, 0);
        }
        orgtest::MakeDir(dir.Path() + "/Organization");
        org.SaveOrganizationXml(strIndex.c_str());
        org.UnInit();
    }
    Tarsdk::SimSdk sdk;
    KelvoLogicImpl impl{LibraryModules()};
    impl.Init(&sdk, dir.Path().c_str());
    auto* pModule = static_cast<DeviceManager*>(impl.GetLogicMdl(LOGIC_MDL_DEVICE_MANAGER));
    Waiter waiter;
    // Registered before Load is called, so that the load's response cannot be missed.
    pModule->AddObserver(&waiter);
    pModule->SetP2PServer(p2ptest::kRelay1);
    pModule->SetFarvoyServer("127.0.0.1");
    pModule->InitP2P();

    // Both phases send one request about every millisecond for as long as the load waits, so that they
    // see the same number of requests and the same growth of the tree.
    auto phase = [&](const std::function<bool()>& fnGoOn, std::vector<double>& vecMs) {
        while (fnGoOn()) {
            vecMs.push_back(AddGroupMs(pModule, waiter));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::vector<double> vecSilent, vecBaseline;
    const auto t0 = Clock::now();
    const int iLoad = pModule->Load(strIndex.c_str());
    phase([&] { return !waiter.Seen(iLoad); }, vecSilent);
    // Taken after the last request of the phase, so it can exceed the load itself by about one
    // request and the pause.
    const auto loadTime = Clock::now() - t0;
    const auto t1 = Clock::now();
    // Runs as long as the first phase did: after a load of 10 s, the baseline also lasts about 10
    // s.
    phase([&] { return Clock::now() - t1 < loadTime; }, vecBaseline);
    auto report = [](const char* pszName, std::vector<double> vec) {
        // Sorting puts the percentiles at fixed positions: of 200 values, the median is at index
        // 100, p99 at 198 and the longest at 199.
        std::sort(vec.begin(), vec.end());
        // A phase without requests has no values to index; the 0 also makes the ratio below print
        // as 0.0 rather than divide by zero.
        if (vec.empty()) return 0.0;
        std::printf("%-40s %6zu requests: median %.3f ms, p99 %.3f ms, longest %.3f ms\n", pszName,
                    vec.size(), vec[vec.size() / 2], vec[vec.size() * 99 / 100], vec.back());
        return vec.back();
    };
    std::printf("load of %d P2P devices against a silent registry answered after %.1f s\n", kDevices,
                std::chrono::duration<double>(loadTime).count());
    const double dSilent = report("AddGroup, silent registry asked:", vecSilent);
    const double dBaseline = report("AddGroup, no registry traffic:", vecBaseline);
    std::printf("longest answer, ratio %.2f (goal: within 2x)\n", dBaseline > 0 ? dSilent / dBaseline : 0.0);
    // Removed while the waiter still exists, since the module was given only a pointer to it.
    pModule->DelObserver(&waiter);
    impl.UnInit();
    registry.Stop();
    Common::CSingleton<Common::CGlobalDataCenter>::GetInstance()->SetConfigDirPath("");
}

void MemoryPart() {
    kelvotest::TempDir dir;
    // One piece of 1 MiB, sent again and again, so this process never holds the whole body on the
    // sending side.
    const std::string strFiller(1 << 20, 'x');
    struct Case {
        const char* pszName;
        std::string strHead;
        bool bChunked;
    };
    const Case cases[] = {
        {"Content-Length 1000 MiB", "HTTP/1.1 200 OK\r\nContent-Length: 1048576000\r\n\r\n", false},
        {"chunked, 1000 MiB", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        // Atomic because the server's handler adds to it while the look-up keeps this function's
        // thread busy.
        std::atomic<size_t> uSent{0};
        kelvotest::LoopbackServer server([&](kelvotest::LoopbackConn& conn) {
            conn.ReadHttpRequest();
            if (!conn.Send(c.strHead)) return;
            // A chunk size is hexadecimal: 100000 is 1,048,576 bytes, exactly the filler. The loop
            // stops after 1000 pieces, or earlier when a send fails because the client has closed.
            const std::string strPiece = c.bChunked ? "100000\r\n" + strFiller + "\r\n" : strFiller;
            while (uSent < (1000u << 20) && conn.Send(strPiece)) uSent += strFiller.size();
            // No closing chunk is sent and the connection stays open, so the chunked body never
            // reaches an end.
            conn.HoldUntilStop();
        });
        P2PSettings s;
        s.strRegistryHost[0] = "127.0.0.1";
        s.iRegistryPort = server.Port();
        // A wait of 60 s leaves the body time to stream, unlike the 2 s used in the stall part.
        s.iRegistryAnswerWaitMs = 60000;
        p2ptest::WriteSelection(dir.File("FarvoyServer.xml"), "FarvoyServer", {"127.0.0.1"});
        FarvoyServer client(s);
        client.LoadServerList(dir.File("FarvoyServer.xml"));
        // Read once the filler and client exist, so their memory is in both readings.
        const long lBefore = StatusKb("VmRSS");
        const auto t0 = Clock::now();
        const int32_t iPort = client.GetP2PPort("SN1", "", -1, false);
        const double dSec = std::chrono::duration<double>(Clock::now() - t0).count();
        const long lAfter = StatusKb("VmRSS");
        // The peak covers the process so far, so the second case's line includes the first case's
        // peak. It also shows memory that was freed before the reading after the look-up.
        std::printf(
            "%-24s: port %d after %.2f s; %zu MiB sent before the client stopped reading; "
            "RSS %ld KiB before, %ld KiB after (ratio %.2f, goal under 2); peak so far %ld KiB\n",
            c.pszName, iPort, dSec, uSent.load() >> 20, lBefore, lAfter,
            lBefore > 0 ? static_cast<double>(lAfter) / lBefore : 0.0, StatusKb("VmHWM"));
        // Releases a handler held in HoldUntilStop before uSent and the case data it refers to go
        // out of use.
        server.Stop();
    }
}

}  // namespace

int main() {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});  // quiet
    MemoryPart();
    StallPart();
    return 0;
}

// Crash safety of device additions through the module: a child process posts bursts of additions at once
// (auto-login off) and waits for their answers, round after round, and is killed with SIGKILL at random
// moments. After every kill both organisation folders load and hold every addition answered with success,
// whatever commit the bursts shared.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

#include "DeviceManagerTestSupport.h"
#include "KillTimer.h"

namespace {

using namespace KelvoLogic;

// Upper bound on device numbers over all rounds together, since numbers keep rising from round to
// round and index the ok array.
constexpr int kMaxDevices = 20000;

// Shared with the child: the parent sets `next`, the first device number the child adds; the child counts
// what it posted and marks each addition answered with success.
struct Progress {
    // Set by the parent before each fork and only read by the child.
    std::atomic<int> next;
    std::atomic<int> posted;
    std::atomic<int> answered;
    std::atomic<bool> loaded;
    // Unlike the counters, these flags are not cleared between rounds, so every check covers the
    // answered additions of all earlier rounds too.
    std::atomic<unsigned char> ok[kMaxDevices];
};

std::string NameOf(int i) { return "burst " + std::to_string(i); }

class AnswerObserver : public IKelvoLogicObserver {
public:
    explicit AnswerObserver(Progress* pProgress) : m_pProgress(pProgress) {}
    void OnResponse(KelvoLogicEvent* pEvent) override {
        // Set whatever result the load carries, so a failed load also lets the child go on.
        if (pEvent->m_iCode == EventCode::DeviceManagerLoad) m_pProgress->loaded = true;
        auto* pAdd = dynamic_cast<DeviceManagerAddDeviceEvent*>(pEvent);
        if (pAdd == nullptr) return;
        // The rfind call with position 0 is a prefix test, and 6 is the length of that prefix:
        // "burst 41" gives index 41.
        if (pAdd->m_iResult == 0 && pAdd->m_strName.rfind("burst ", 0) == 0) {
            int i = std::atoi(pAdd->m_strName.c_str() + 6);
            if (i >= 0 && i < kMaxDevices) m_pProgress->ok[i] = 1;
        }
        // Failed additions count as well; otherwise answered would never reach posted and the
        // child would wait forever.
        ++m_pProgress->answered;
    }
    void OnNotify(KelvoLogicEvent*) override {}

private:
    Progress* m_pProgress;
};

template <class F>
void SpinUntil(F f) {
    while (!f()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Runs in the forked process and must never return into the test body; it ends by the parent's
// SIGKILL or by _exit.
[[noreturn]] void RunChild(const std::string& strConfig, Progress* pProgress) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    kelvotest::ConfigDirScope config(strConfig);
    Tarsdk::SimSdk sim;
    KelvoLogicImpl impl{LibraryModules()};
    impl.Init(&sim, strConfig.c_str());
    auto* pModule = static_cast<DeviceManager*>(impl.GetLogicMdl(LOGIC_MDL_DEVICE_MANAGER));
    AnswerObserver observer(pProgress);
    pModule->AddObserver(&observer);
    pModule->EnableAutoLogin(false);
    pModule->Load((strConfig + "/Organization/Organization.xml").c_str());
    SpinUntil([&] { return pProgress->loaded.load(); });
    int iNext = pProgress->next;
    for (int iBurst = 1;; ++iBurst) {
        // Burst sizes vary from 1 to 25: the first four bursts hold 8, 15, 22 and 4 additions.
        const int iCount = 1 + (iBurst * 7) % 25;
        for (int i = 0; i < iCount && iNext < kMaxDevices; ++i, ++iNext) {
            pModule->AddDevice(DEFAULT_NODE_ID, NameOf(iNext).c_str(), "10.3.0.1", 37777, "u", "p", 1, 0, 0);
            ++pProgress->posted;
        }
        // The whole burst is posted before this wait, so posted no longer changes while answers
        // arrive.
        SpinUntil([&] { return pProgress->answered == pProgress->posted; });
        // Running out of numbers ends the child with a normal exit, which the parent's WIFSIGNALED
        // check reports as a failure.
        if (iNext >= kMaxDevices) _exit(3);
    }
}

// The names of the devices a folder's store holds; false when it does not load.
bool NamesIn(const std::string& strIndex, std::set<std::string>& setNames) {
    OrganizationManager store(nullptr, "unused");
    store.Init();
    if (store.LoadOrganizationXml(strIndex.c_str()) != 0) return false;
    std::vector<DeviceNode> vecNodes;
    store.GetAllDevices(vecNodes);
    for (const DeviceNode& node : vecNodes) setNames.insert(node.name);
    store.UnInit();
    return true;
}

TEST(DeviceManagerBackupCrash, EveryAnsweredAdditionOfABurstSurvivesAKill) {
    kelvotest::TempDir dir;
    const std::string strConfig = dir.Path();
    orgtest::MakeDir(strConfig + "/Organization");
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    // A shared mapping made before the fork keeps the child's writes readable after it is killed.
    void* pMem = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, pMem);
    Progress* pProgress = new (pMem) Progress();
    for (auto& flag : pProgress->ok) flag = 0;

    kelvotest::KillTimer timer(std::chrono::milliseconds(60));
    auto start = std::chrono::steady_clock::now();
    int iRounds = 0, iAnsweredKills = 0, iNext = 0;
    // The 2000 spare numbers give a child room to keep adding until the kill.
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15) && iRounds < 60 &&
           iNext + 2000 < kMaxDevices) {
        pProgress->next = iNext;
        pProgress->posted = 0;
        pProgress->answered = 0;
        pProgress->loaded = false;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) RunChild(strConfig, pProgress);
        std::this_thread::sleep_for(timer.Next());
        ASSERT_EQ(0, kill(pid, SIGKILL));
        int iStatus = 0;
        // Reaping the child first means that it can no longer change the counters or the files
        // when they are read.
        ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
        ASSERT_TRUE(WIFSIGNALED(iStatus)) << "the child stopped by itself with " << WEXITSTATUS(iStatus);
        const int iAnswered = pProgress->answered;
        timer.Landed(iAnswered > 0);
        iAnsweredKills += iAnswered > 0 ? 1 : 0;
        // Advances by posted, not answered: from 100, with 23 posted and 15 answered, the next
        // round starts at 123. The 8 unanswered numbers keep a zero flag and may be present or
        // absent.
        iNext += pProgress->posted;

        std::set<std::string> setLive, setBackup;
        const bool bLive = NamesIn(strConfig + "/Organization/Organization.xml", setLive);
        const bool bBackup = NamesIn(strConfig + "/OrganizationBackup/Organization.xml", setBackup);
        int iMissing = 0, iAnsweredSoFar = 0;
        for (int i = 0; i < iNext; ++i) {
            if (pProgress->ok[i] == 0) continue;
            ++iAnsweredSoFar;
            // An addition counts as missing once if either folder lacks it.
            iMissing += setLive.count(NameOf(i)) == 0 || setBackup.count(NameOf(i)) == 0 ? 1 : 0;
        }
        // A folder that does not load is tolerated only until the first successful answer, as
        // nothing has been promised before that.
        if (iMissing > 0 || (iAnsweredSoFar > 0 && (!bLive || !bBackup))) {
            ADD_FAILURE() << "round " << iRounds << ": " << iMissing << " answered additions missing (live "
                          << (bLive ? "loads" : "does not load") << ", backup "
                          << (bBackup ? "loads" : "does not load") << ")";
            break;
        }
        ++iRounds;
    }
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
    std::printf("crash rounds %d, kills after an answer %d, additions posted %d\n", iRounds, iAnsweredKills,
                iNext);
    // These minimums keep the test from passing when too few rounds ran or hardly any kill came
    // after an answer.
    EXPECT_GE(iRounds, 20);
    EXPECT_GE(iAnsweredKills, 5);
    munmap(pMem, sizeof(Progress));
}

}  // namespace

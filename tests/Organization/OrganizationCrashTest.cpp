// Crash safety of the organisation store: a child process edits and saves a tree in a loop and is killed
// with SIGKILL at random moments, now and then on a folder emptied first (its first save); after every
// kill the store loads and holds exactly the tree of the last save that finished or of the one that was
// running, never a mix (so no link to a missing record and no record lost), deletions included.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <random>
#include <thread>

#include "OrganizationTestSupport.h"
#include "TempDir.h"

using namespace KelvoLogic;

namespace {

const char* const kOwner = "/crash-owner";

// Written by the child, read by the parent after the kill: the round being saved goes to `pending`
// before `saving` is raised; `done` takes it once the save returned. The parent sets `start`.
struct Progress {
    std::atomic<int64_t> start;
    std::atomic<int64_t> pending;
    std::atomic<int64_t> done;
    std::atomic<int> saving;
    std::atomic<int64_t> saves;
};

// One round of edits; the tree after n rounds depends on n only.
void Round(OrganizationManager& store, int64_t n) {
    std::vector<int64_t> groups;
    store.GetAllGroupIds(groups);
    int64_t idParent = n % 3 == 0 ? ROOT_NODE_ID : groups.back();
    int64_t idGroup = store.AddGroup(idParent, ("group " + std::to_string(n)).c_str());
    std::vector<int64_t> regions;
    store.GetAllRegionIds(regions);
    int64_t idRegion = store.AddRegion(n % 2 == 0 ? ROOT_NODE_ID : regions.back(), "region");
    std::string strCred = std::to_string(n);
    int64_t idDevice = store.AddDevice(idGroup, "device", "host", 1, ("u" + strCred).c_str(),
                                       ("p" + strCred).c_str(), 0, 0, 0);
    store.AddChannel(idDevice, idRegion, "channel", 0, 1);
    store.AddChannel(idDevice, DEFAULT_NODE_ID, "channel", 1, 1);
    store.AddEmap(ROOT_NODE_ID, idGroup, idRegion, "map", "", "");
    if (n % 4 == 0) {
        // The device of the round before leaves with its channels.
        std::vector<int64_t> devices;
        store.GetAllDeviceIds(devices);
        if (devices.size() > 1) store.DelDevice(devices[devices.size() - 2]);
    }
    if (n % 5 == 0) store.ModifyGroup(idParent == ROOT_NODE_ID ? DEFAULT_NODE_ID : idParent, "renamed");
}

[[noreturn]] void RunChild(const std::string& strIndex, Progress* pProgress) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    OrganizationManager store(nullptr, kOwner);
    store.Init();
    store.LoadOrganizationXml(strIndex.c_str());
    for (int64_t n = pProgress->start + 1;; ++n) {
        Round(store, n);
        pProgress->pending = n;
        pProgress->saving = 1;
        if (store.SaveOrganizationXml(strIndex.c_str()) != 0) _exit(4);
        pProgress->done = n;
        pProgress->saving = 0;
        ++pProgress->saves;
    }
}

// The dumps of the tree after 0, 1, 2 ... rounds, made on demand by the same edits in memory.
class Reference {
public:
    Reference() : m_store(nullptr, kOwner) {
        m_store.Init();
        m_store.AddDefaultNodes();
        m_vecDumps.push_back(orgtest::Dump(m_store));
    }
    const std::string& After(int64_t n) {
        while (static_cast<int64_t>(m_vecDumps.size()) <= n) {
            Round(m_store, static_cast<int64_t>(m_vecDumps.size()));
            m_vecDumps.push_back(orgtest::Dump(m_store));
        }
        return m_vecDumps[static_cast<size_t>(n)];
    }

private:
    OrganizationManager m_store;
    std::vector<std::string> m_vecDumps;
};

TEST(OrganizationCrash, EveryKillLeavesTheLastSaveOrTheOneRunning) {
    kelvotest::TempDir dir;
    std::string strIndex = dir.File("Organization/Organization.xml");
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    void* pMem = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, pMem);
    Progress* pProgress = new (pMem) Progress();
    Reference reference;

    std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> delayUs(0, 30000);
    auto start = std::chrono::steady_clock::now();
    int iRounds = 0, iKilledWhileSaving = 0, iFreshKills = 0;
    int64_t i64Done = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15) && iRounds < 200) {
        // Every tenth round starts from no folder at all: the kill falls into the first save.
        bool bFresh = iRounds % 10 == 0;
        if (bFresh) {
            boost::system::error_code ec;
            boost::filesystem::remove_all(dir.File("Organization"), ec);
            i64Done = 0;
        }
        pProgress->start = pProgress->pending = pProgress->done = i64Done;
        pProgress->saving = 0;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) RunChild(strIndex, pProgress);
        std::this_thread::sleep_for(std::chrono::microseconds(bFresh ? delayUs(rng) / 10 : delayUs(rng)));
        ASSERT_EQ(0, kill(pid, SIGKILL));
        int iStatus = 0;
        ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
        ASSERT_TRUE(WIFSIGNALED(iStatus)) << "the child stopped by itself with " << WEXITSTATUS(iStatus);
        const bool bSaving = pProgress->saving != 0;
        const int64_t i64LastDone = pProgress->done;
        const int64_t i64Pending = pProgress->pending;
        iKilledWhileSaving += bSaving ? 1 : 0;
        iFreshKills += bFresh && i64LastDone == 0 ? 1 : 0;

        orgtest::Store loaded(kOwner);
        loaded->LoadOrganizationXml(strIndex.c_str());
        loaded->AddDefaultNodes();  // a folder that never got its first save loads as the defaults only
        std::string strLoaded = orgtest::Dump(loaded.store);
        if (strLoaded == reference.After(i64LastDone)) {
            i64Done = i64LastDone;
        } else if (bSaving && strLoaded == reference.After(i64Pending)) {
            i64Done = i64Pending;
        } else {
            ADD_FAILURE() << "after round " << i64LastDone << (bSaving ? " (saving the next)" : "")
                          << " the store holds:\n"
                          << strLoaded << "expected:\n"
                          << reference.After(i64LastDone);
            break;
        }
        ++iRounds;
    }
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
    std::printf("crash rounds %d, killed while saving %d, kills before a first save finished %d, saves %lld\n",
                iRounds, iKilledWhileSaving, iFreshKills, static_cast<long long>(pProgress->saves.load()));
    EXPECT_GE(iRounds, 50);
    EXPECT_GE(iKilledWhileSaving, 10);
    munmap(pMem, sizeof(Progress));
}

}  // namespace

// Crash safety of the organisation files: a child process saves a growing tree in a loop and is killed
// with SIGKILL at random moments; after every kill each file parses, the store loads, and each file holds
// either the content of the last save that finished or of the one that was running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "OrganizationTestSupport.h"
#include "TempDir.h"

using namespace KelvoLogic;

namespace {

namespace pugi = ozl::pugi;

constexpr int kKinds = 5;
const char* const kFiles[kKinds] = {"OrganizationGroup.xml", "OrganizationRegion.xml",
                                    "OrganizationDevice.xml", "OrganizationChannel.xml",
                                    "OrganizationEmap.xml"};
const char* const kRoots[kKinds] = {"OrganizationGroup", "OrganizationRegion", "OrganizationDevice",
                                    "OrganizationChannel", "OrganizationEmap"};

// Written by the child, read by the parent after the kill. The counters the child is about to write go to
// `pending` before `saving` is raised; `done` takes them once the save returned.
struct Progress {
    std::atomic<int64_t> pending[kKinds];
    std::atomic<int64_t> done[kKinds];
    std::atomic<int> saving;
    std::atomic<int64_t> saves;
};

std::string Credential(const char* pszKind, int64_t id) { return pszKind + std::to_string(id); }

[[noreturn]] void RunChild(const std::string& strIndex, Progress* pProgress) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    OrganizationManager store(nullptr, "/crash-owner");
    store.Init();
    if (store.LoadOrganizationXml(strIndex.c_str()) != 0) _exit(3);
    for (;;) {
        int64_t ids[kKinds];
        ids[0] = store.AddGroup(-1, "group");
        ids[1] = store.AddRegion(-1, "region");
        ids[2] = store.AddDevice(ids[0], "device", "host", 1, "", "", 0, 0, 0);
        store.ModifyDevice(ids[2], "device", "host", 1, Credential("u", ids[2]).c_str(),
                           Credential("p", ids[2]).c_str(), 0, 0, 0);
        ids[3] = store.AddChannel(ids[2], ids[1], "channel", 0, 1);
        ids[4] = store.AddEmap(-1, ids[0], ids[1], "map", "", "");
        for (int k = 0; k < kKinds; ++k) pProgress->pending[k] = ids[k];
        pProgress->saving = 1;
        if (store.SaveOrganizationXml(strIndex.c_str()) != 0) _exit(4);
        for (int k = 0; k < kKinds; ++k) pProgress->done[k] = ids[k];
        pProgress->saving = 0;
        ++pProgress->saves;
    }
}

// Checks the folder after a kill and gives the id count of each file.
void CheckFolder(const kelvotest::TempDir& dir, const Progress& progress, bool bSaving, int64_t* pCounts) {
    pugi::xml_document index;
    ASSERT_TRUE(index.load_file(dir.File("Organization.xml").c_str()));
    pugi::xml_node org = index.child("Organization");
    ASSERT_STREQ("1.0", org.attribute("version").value());
    ASSERT_EQ(5, std::distance(org.children().begin(), org.children().end()));
    for (int k = 0; k < kKinds; ++k) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(dir.File(kFiles[k]).c_str())) << kFiles[k];
        pugi::xml_node root = doc.child(kRoots[k]);
        ASSERT_TRUE(root) << kFiles[k];
        int64_t iCount = root.attribute("idCount").as_llong();
        int64_t iDone = progress.done[k];
        int64_t iPending = progress.pending[k];
        EXPECT_TRUE(iCount == iDone || (bSaving && iCount == iPending))
            << kFiles[k] << " holds " << iCount << ", last saved " << iDone << ", being saved " << iPending;
        // Every id from the first up to the count is in the file, nothing beyond it.
        int64_t iElements = std::distance(root.children().begin(), root.children().end());
        EXPECT_EQ(iCount, iElements) << kFiles[k];
        pCounts[k] = iCount;
    }
    orgtest::Store s("/crash-owner");
    ASSERT_EQ(0, s->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    std::vector<DeviceNode> devices;
    s->GetAllDevices(devices);
    ASSERT_EQ(static_cast<size_t>(pCounts[2]), devices.size());
    for (const DeviceNode& d : devices) {
        EXPECT_EQ(Credential("u", d.idUnique), d.username);
        EXPECT_EQ(Credential("p", d.idUnique), d.password);
    }
    std::vector<int64_t> ids;
    s->GetAllChannelIds(ids);
    EXPECT_EQ(static_cast<size_t>(pCounts[3]), ids.size());
}

TEST(OrganizationCrash, FilesSurviveSigkillDuringSaves) {
    kelvotest::TempDir dir;
    std::string strIndex = dir.File("Organization.xml");
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    {
        orgtest::Store s("/crash-owner");
        s->LoadOrganizationXml(strIndex.c_str());
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    }
    void* pMem = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, pMem);
    Progress* pProgress = new (pMem) Progress();
    const int64_t aiStart[kKinds] = {1, 1, 0, 0, 0};
    for (int k = 0; k < kKinds; ++k) pProgress->pending[k] = pProgress->done[k] = aiStart[k];

    std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> delayUs(0, 60000);
    auto start = std::chrono::steady_clock::now();
    int iRounds = 0;
    int iKilledWhileSaving = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(12) && iRounds < 1000) {
        pProgress->saving = 0;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) RunChild(strIndex, pProgress);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(0, kill(pid, SIGKILL));
        int iStatus = 0;
        ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
        ASSERT_TRUE(WIFSIGNALED(iStatus)) << "the child stopped by itself with " << WEXITSTATUS(iStatus);
        bool bSaving = pProgress->saving != 0;
        iKilledWhileSaving += bSaving ? 1 : 0;
        int64_t aiCounts[kKinds] = {0};
        CheckFolder(dir, *pProgress, bSaving, aiCounts);
        if (HasFatalFailure() || HasFailure()) break;
        for (int k = 0; k < kKinds; ++k) pProgress->pending[k] = pProgress->done[k] = aiCounts[k];
        ++iRounds;
    }
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
    RecordProperty("rounds", iRounds);
    RecordProperty("killedWhileSaving", iKilledWhileSaving);
    RecordProperty("saves", static_cast<int>(pProgress->saves.load()));
    std::printf("crash rounds %d, killed while saving %d, saves finished %lld\n", iRounds, iKilledWhileSaving,
                static_cast<long long>(pProgress->saves.load()));
    EXPECT_GE(iRounds, 50);
    EXPECT_GE(iKilledWhileSaving, 10);
    EXPECT_GE(pProgress->saves.load(), 20);
    munmap(pMem, sizeof(Progress));
}

}  // namespace

// Crash safety of the attendance store: a child process adds periods of several sections and lists of
// sign records in a loop and is killed with SIGKILL at random moments; after every kill the reopened
// store holds each write whole or not at all, and nothing that was answered as stored is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "AccessControlDBManager.h"
#include "KillTimer.h"
#include "TempDir.h"
#include "ozl/DPrintLog.h"

using namespace KelvoLogic;

namespace {

constexpr int kSections = 6;
constexpr int kSigns = 40;

// Written by the child, read by the parent after the kill: the writes finished so far, and whether one
// was running.
struct Progress {
    std::atomic<int64_t> periods;
    std::atomic<int64_t> lists;
    std::atomic<int> writing;
};

ATNDPeriodRecord NumberedPeriod(int64_t n) {
    ATNDPeriodRecord p;
    p.Name = "period " + std::to_string(n);
    for (int j = 0; j < kSections; ++j) {
        ATNDPeriodSectionRecord s;
        s.BeginTime = n * 100 + j;
        s.Duration = static_cast<double>(n) + 0.25;
        p.Sections.push_back(s);
    }
    return p;
}

std::vector<ATNDDataRecord> NumberedSigns(int64_t n) {
    std::vector<ATNDDataRecord> v;
    for (int j = 0; j < kSigns; ++j) v.push_back(ATNDDataRecord{n, n, j, "sign of " + std::to_string(n)});
    return v;
}

[[noreturn]] void RunChild(const std::string& strPath, Progress* pProgress) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    AccessControlDBManager store(strPath);
    if (!store.IsOpen()) _exit(3);
    for (;;) {
        int64_t n = pProgress->periods + 1;
        pProgress->writing = 1;
        if (store.AddATNDPeriod(NumberedPeriod(n)) != n) _exit(4);
        pProgress->periods = n;
        if (store.AddATNDData(NumberedSigns(n)) != 0) _exit(5);
        pProgress->lists = n;
        pProgress->writing = 0;
    }
}

// Checks the reopened store; gives the number of whole periods and lists it holds.
void CheckStore(const std::string& strPath, const Progress& progress, bool bWriting, int64_t* pPeriods,
                int64_t* pLists) {
    AccessControlDBManager store(strPath);
    ASSERT_TRUE(store.IsOpen());
    std::vector<ATNDPeriodRecord> periods;
    ASSERT_EQ(0, store.GetATNDPeriods(periods));
    for (size_t i = 0; i < periods.size(); ++i) {
        const ATNDPeriodRecord& p = periods[i];
        int64_t n = static_cast<int64_t>(i) + 1;
        ASSERT_EQ(n, p.ID);
        ASSERT_EQ(NumberedPeriod(n).Name, p.Name);
        ASSERT_EQ(static_cast<size_t>(kSections), p.Sections.size()) << p.Name;
        for (int j = 0; j < kSections; ++j) {
            ASSERT_EQ(n * 100 + j, p.Sections[static_cast<size_t>(j)].BeginTime);
            ASSERT_EQ(static_cast<double>(n) + 0.25, p.Sections[static_cast<size_t>(j)].Duration);
        }
    }
    std::vector<ATNDDataRecord> signs;
    ASSERT_EQ(0, store.GetATNDData(0, kSigns, signs));
    ASSERT_EQ(0u, signs.size() % kSigns) << "a list stored in part";
    int64_t i64Lists = static_cast<int64_t>(signs.size() / kSigns);
    std::vector<int> perPerson(static_cast<size_t>(i64Lists) + 1, 0);
    for (const ATNDDataRecord& r : signs) {
        ASSERT_GE(r.PersonID, 1);
        ASSERT_LE(r.PersonID, i64Lists);
        ++perPerson[static_cast<size_t>(r.PersonID)];
    }
    for (int64_t n = 1; n <= i64Lists; ++n) ASSERT_EQ(kSigns, perPerson[static_cast<size_t>(n)]);

    int64_t i64Periods = static_cast<int64_t>(periods.size());
    // Not writing: exactly what was answered. Writing: the period and the list each one ahead at most.
    int64_t i64Slack = bWriting ? 1 : 0;
    EXPECT_GE(i64Periods, progress.periods.load());
    EXPECT_LE(i64Periods, progress.lists.load() + i64Slack);
    EXPECT_GE(i64Lists, progress.lists.load());
    EXPECT_LE(i64Lists, i64Periods);
    EXPECT_GE(i64Lists, i64Periods - 1);
    *pPeriods = i64Periods;
    *pLists = i64Lists;
}

TEST(AttendanceStoreCrash, WritesAreWholeOrAbsentAfterSigkill) {
    kelvotest::TempDir dir;
    std::string strPath = dir.File("AccessControl.db");
    { AccessControlDBManager first(strPath); }
    void* pMem = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, pMem);
    Progress* pProgress = new (pMem) Progress();
    pProgress->periods = 0;
    pProgress->lists = 0;

    kelvotest::KillTimer timer;
    auto start = std::chrono::steady_clock::now();
    int iRounds = 0;
    int iKilledWhileWriting = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20) && iRounds < 200) {
        pProgress->writing = 0;
        const int64_t iPeriodsBefore = pProgress->periods;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) RunChild(strPath, pProgress);
        std::this_thread::sleep_for(timer.Next());
        ASSERT_EQ(0, kill(pid, SIGKILL));
        int iStatus = 0;
        ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
        ASSERT_TRUE(WIFSIGNALED(iStatus)) << "the child stopped by itself with " << WEXITSTATUS(iStatus);
        bool bWriting = pProgress->writing != 0;
        iKilledWhileWriting += bWriting ? 1 : 0;
        timer.Landed(pProgress->periods > iPeriodsBefore);
        int64_t i64Periods = 0, i64Lists = 0;
        CheckStore(strPath, *pProgress, bWriting, &i64Periods, &i64Lists);
        if (HasFatalFailure() || HasFailure()) break;
        // The next child goes on from what is stored: complete a period whose list was lost.
        if (i64Lists < i64Periods) {
            AccessControlDBManager store(strPath);
            ASSERT_EQ(0, store.AddATNDData(NumberedSigns(i64Periods)));
            i64Lists = i64Periods;
        }
        pProgress->periods = i64Periods;
        pProgress->lists = i64Lists;
        ++iRounds;
    }
    RecordProperty("rounds", iRounds);
    RecordProperty("killedWhileWriting", iKilledWhileWriting);
    std::printf("crash rounds %d, killed while writing %d, periods stored %lld\n", iRounds,
                iKilledWhileWriting, static_cast<long long>(pProgress->periods.load()));
    EXPECT_GE(iRounds, 50);
    EXPECT_GE(iKilledWhileWriting, 10);
    EXPECT_GE(pProgress->periods.load(), 20);
    munmap(pMem, sizeof(Progress));
}

}  // namespace

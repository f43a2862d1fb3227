// Crash safety of the door-event database: a child process inserts lists of events in a loop and is killed
// with SIGKILL at random moments; after every kill the file opens, each list is in it whole or not at all,
// and every list whose insert had returned is there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "DoorEventTestSupport.h"
#include "KillTimer.h"

using namespace KelvoLogic;

namespace {

constexpr int kListRows = 40;

// Written by the child, read by the parent after the kill: the list being inserted goes to `pending`
// before the call, `done` takes it once the call has returned 0.
struct Progress {
    std::atomic<int64_t> pending;
    std::atomic<int64_t> done;
    std::atomic<int64_t> lists;
};

[[noreturn]] void RunChild(const std::string& strDir, Progress* pProgress) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    DoorEventStore store;
    if (store.OpenEventInfoDB(strDir) != 0) _exit(3);
    for (int64_t iList = pProgress->done + 1;; ++iList) {
        std::vector<ACSEventItem> vec;
        for (int i = 0; i < kListRows; ++i) {
            vec.push_back(acstest::Item(iList, "L" + std::to_string(iList) + "-" + std::to_string(i),
                                        acstest::TimeText(i)));
        }
        // Every few lists one repeats a row of the list before: refused, the rest still goes in.
        if (iList % 5 == 0)
            vec.push_back(
                acstest::Item(iList - 1, "L" + std::to_string(iList - 1) + "-0", acstest::TimeText(0)));
        pProgress->pending = iList;
        if (store.InsertEventInfoTable(vec) != 0) _exit(4);
        pProgress->done = iList;
        ++pProgress->lists;
    }
}

TEST(DoorEventStoreCrash, ListsSurviveSigkillWholeOrNotAtAll) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File(DoorEventStore::DB_FILE);
    {
        DoorEventStore store;
        ASSERT_EQ(store.OpenEventInfoDB(dir.Path()), 0);
    }
    void* pMem = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, pMem);
    Progress* pProgress = new (pMem) Progress();
    pProgress->pending = 0;
    pProgress->done = 0;
    pProgress->lists = 0;

    kelvotest::KillTimer timer(std::chrono::microseconds(30000));
    auto start = std::chrono::steady_clock::now();
    int iRounds = 0;
    int iKilledInList = 0;
    while (iRounds < 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        const int64_t iListsBefore = pProgress->lists;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) RunChild(dir.Path(), pProgress);
        std::this_thread::sleep_for(timer.Next());
        ASSERT_EQ(0, kill(pid, SIGKILL));
        int iStatus = 0;
        ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
        ASSERT_TRUE(WIFSIGNALED(iStatus)) << "the child stopped by itself with " << WEXITSTATUS(iStatus);
        const int64_t iDone = pProgress->done;
        const int64_t iPending = pProgress->pending;
        iKilledInList += iPending > iDone ? 1 : 0;
        timer.Landed(pProgress->lists > iListsBefore);

        // Reopened: rows per list, every list whole, none missing up to the last answered one.
        {
            DoorEventStore store;
            ASSERT_EQ(store.OpenEventInfoDB(dir.Path()), 0);
        }
        acstest::RawDb raw(strPath);
        ASSERT_EQ(raw.Texts("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        std::map<int64_t, int64_t> mapRows;
        auto stmt =
            raw->Prepare("SELECT ChnlUniqueID, count(*) FROM ACS_EventInfoTable GROUP BY ChnlUniqueID");
        ASSERT_TRUE(stmt);
        while (stmt->Step() == 1) mapRows[stmt->ColumnInt64(0)] = stmt->ColumnInt64(1);
        const int64_t iStored = mapRows.empty() ? 0 : mapRows.rbegin()->first;
        ASSERT_TRUE(iStored == iDone || (iStored == iPending && iPending == iDone + 1))
            << "stored up to list " << iStored << ", answered " << iDone << ", running " << iPending;
        ASSERT_EQ(static_cast<int64_t>(mapRows.size()), iStored);
        for (const auto& [iList, iCount] : mapRows) ASSERT_EQ(iCount, kListRows) << "list " << iList;
        pProgress->done = iStored;
        pProgress->pending = iStored;
        ++iRounds;
    }
    std::printf("crash rounds %d, killed inside a list %d, lists answered %lld\n", iRounds, iKilledInList,
                static_cast<long long>(pProgress->lists.load()));
    EXPECT_GE(iRounds, 50);
    EXPECT_GE(iKilledInList, 10);
    EXPECT_GE(pProgress->lists.load(), 20);
    munmap(pMem, sizeof(Progress));
}

}  // namespace

// Crash safety of the intercom directory: a child process runs several-row changes (a person with its
// right groups, a person's groups rewritten, a door station's rooms) in a loop and is killed with SIGKILL
// at random moments; after every kill the file is reopened and each change is there whole or not at all,
// and every change that had returned is there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "KillTimer.h"
#include "TempDir.h"
#include "VideoTalkDBManager.h"
#include "VideoTalkDBTestSupport.h"
#include "ozl/ozl.h"

using namespace KelvoLogic;

namespace {

constexpr int kRoomsPerDevice = 8;
constexpr int64_t kKeep = 30;  // changes older than this are cleaned away, so the file stays small

// Written by the child, read by the parent after the kill: the change being made and the last one that
// returned.
struct Progress {
    std::atomic<int64_t> pending;
    std::atomic<int64_t> done;
    std::atomic<int64_t> finished;  // changes that returned, over all children
};

std::string Card(int64_t n) { return "c" + std::to_string(n); }

// Change n: n % 3 == 1 adds a person with k groups 1..k; n % 3 == 2 rewrites that person with k2 groups
// 10..; n % 3 == 0 replaces the rooms of device n. The name says which change wrote the person and how
// many groups it gave.
int GroupsOf(int64_t n) { return n % 3 == 1 ? 1 + static_cast<int>((n / 3) % 5) : GroupsOf(n - 1) % 5 + 1; }
int64_t FirstGroupOf(int64_t n) { return n % 3 == 1 ? 1 : 10; }
std::string NameOf(int64_t n) { return "n=" + std::to_string(n) + ";k=" + std::to_string(GroupsOf(n)); }

int RunChange(VideoTalkDBManager& store, int64_t n) {
    if (n % 3 == 0) {
        std::vector<VTRoomRecord> rooms(kRoomsPerDevice);
        for (int i = 0; i < kRoomsPerDevice; ++i) {
            rooms[i].Number = std::to_string(n) + "-" + std::to_string(i);
            rooms[i].DeviceID = n;
            rooms[i].Extension = i;
        }
        return store.ReplaceRooms(rooms);
    }
    VTPersonRecord person = vttest::Person(NameOf(n), 1, Card(n % 3 == 1 ? n : n - 1));
    for (int g = 0; g < GroupsOf(n); ++g) person.GroupIDs.push_back(FirstGroupOf(n) + g);
    if (n % 3 == 1) return store.AddPerson(person) > 0 ? 0 : -1;
    VTPersonRecord old;
    if (store.GetPersonByCard(person.Card.CardNumber, old) != 0) return -1;
    person.ID = old.ID;
    return store.ModifyPerson(person);
}

void CleanUp(VideoTalkDBManager& store, int64_t n) {
    if (n % 3 != 0 || n <= kKeep) return;
    VTPersonRecord old;
    if (store.GetPersonByCard(Card(n - kKeep - 2), old) == 0) store.DelPerson(old.ID);
    store.DelRoomsOfDevice(n - kKeep);
}

[[noreturn]] void RunChild(const std::string& strPath, Progress* pProgress) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    VideoTalkDBManager store(strPath);
    if (!store.IsOpen()) _exit(3);
    for (int64_t n = pProgress->done + 1;; ++n) {
        pProgress->pending = n;
        if (RunChange(store, n) != 0) _exit(4);
        pProgress->done = n;
        ++pProgress->finished;
        CleanUp(store, n);
    }
}

// Whether change n is in the file (for a rewrite: whether the person carries its name).
bool IsThere(VideoTalkDBManager& store, int64_t n) {
    if (n <= 0) return true;
    if (n % 3 == 0) {
        std::vector<VTRoomRecord> rooms;
        return store.GetRoomsByDevice(n, rooms) == 0 && !rooms.empty();
    }
    VTPersonRecord person;
    if (store.GetPersonByCard(Card(n % 3 == 1 ? n : n - 1), person) != 0) return false;
    return n % 3 == 1 || person.Name == NameOf(n);
}

// Every person and every device is whole; gives the last change found in the file.
int64_t CheckFile(const std::string& strPath, const Progress& progress) {
    VideoTalkDBManager store(strPath);
    EXPECT_TRUE(store.IsOpen());
    std::vector<VTPersonRecord> persons;
    EXPECT_EQ(0, store.GetPersons(-1, persons));
    for (const VTPersonRecord& person : persons) {
        long long n = 0;
        int k = 0;
        EXPECT_EQ(2, std::sscanf(person.Name.c_str(), "n=%lld;k=%d", &n, &k)) << person.Name;
        EXPECT_EQ(GroupsOf(n), k) << person.Name;
        std::vector<int64_t> expected;
        for (int g = 0; g < k; ++g) expected.push_back(FirstGroupOf(n) + g);
        EXPECT_EQ(expected, person.GroupIDs) << person.Name;
    }
    vttest::FileView view(strPath);
    EXPECT_EQ(0, view.Scalar("SELECT count(*) FROM PersonRelateRightGroup WHERE PersonID NOT IN "
                             "(SELECT ID FROM Person)"));
    EXPECT_EQ(0,
              view.Scalar("SELECT count(*) FROM (SELECT DeviceID FROM Room GROUP BY DeviceID HAVING count(*) "
                          "!= " +
                          std::to_string(kRoomsPerDevice) + ")"));
    int64_t i64Done = progress.done;
    int64_t i64Pending = progress.pending;
    EXPECT_TRUE(IsThere(store, i64Done)) << "change " << i64Done << " returned but is not in the file";
    return i64Pending != i64Done && IsThere(store, i64Pending) ? i64Pending : i64Done;
}

TEST(VideoTalkDBManagerCrash, ChangesAreWholeOrAbsentAfterSigkill) {
    kelvotest::TempDir dir;
    std::string strPath = dir.File("VideoTalk.db");
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    {
        VideoTalkDBManager store(strPath);
        VTDepartmentRecord department;
        ASSERT_EQ(1, store.AddDepartment(department));
    }
    void* pMem = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, pMem);
    Progress* pProgress = new (pMem) Progress();

    kelvotest::KillTimer timer;
    int iRounds = 0;
    int iKilledInChange = 0;
    for (; iRounds < 200; ++iRounds) {
        pProgress->pending = pProgress->done.load();
        const int64_t iFinishedBefore = pProgress->finished;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) RunChild(strPath, pProgress);
        // The kill lands a random time after the child began its first change (its open of the store
        // may take long on a loaded machine).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pProgress->pending == pProgress->done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        std::this_thread::sleep_for(timer.Next());
        ASSERT_EQ(0, kill(pid, SIGKILL));
        int iStatus = 0;
        ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
        ASSERT_TRUE(WIFSIGNALED(iStatus)) << "the child stopped by itself with " << WEXITSTATUS(iStatus);
        iKilledInChange += pProgress->pending != pProgress->done ? 1 : 0;
        timer.Landed(pProgress->finished > iFinishedBefore);
        pProgress->done = CheckFile(strPath, *pProgress);
        if (HasFailure()) break;
    }
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
    std::printf("crash rounds %d, killed during a change %d, changes finished %lld\n", iRounds,
                iKilledInChange, static_cast<long long>(pProgress->finished.load()));
    EXPECT_EQ(200, iRounds);
    // Kills must land both inside changes and after changes that returned; the timer keeps the second
    // kind coming however slow this build and machine are.
    EXPECT_GE(iKilledInChange, 20);
    EXPECT_GE(pProgress->finished.load(), 20);
    munmap(pMem, sizeof(Progress));
}

}  // namespace

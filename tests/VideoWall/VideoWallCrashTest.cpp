// Crash safety of the wall file and the scheme file: a child process saves a growing store in a loop and
// is killed with SIGKILL at random moments; after every kill the file loads and holds either the last
// save that finished or the one that was running, never a mix.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "KillTimer.h"
#include "TempDir.h"
#include "VideoWallManager.h"
#include "VideoWallTestSupport.h"
#include "VideoWallTour.h"
#include "ozl/DPrintLog.h"

using namespace KelvoLogic;

namespace {

// Shared with the child: the count it is about to save goes to `pending` before `saving` is raised;
// `done` takes it once the save returned.
struct Progress {
    std::atomic<int64_t> pending;
    std::atomic<int64_t> done;
    std::atomic<int> saving;
    std::atomic<int64_t> saves;
};

// One kind of store: the child's loop (grows the store by one record per save) and the count a file holds
// (-1 when it does not load).
struct Kind {
    std::function<void(const std::string& strPath, const std::string& strKey, Progress* pProgress)> fnChild;
    std::function<int64_t(const std::string& strPath, const std::string& strKey)> fnCount;
};

int64_t CountWalls(const std::string& strPath, const std::string&) {
    VideoWallManager store;
    if (store.LoadXml(strPath.c_str()) != 0) return -1;
    std::vector<MultipleWall> vecWalls;
    store.GetAllMultipleWall(vecWalls);
    // Every wall of a save is there, and the counter matches them: a mix of two saves could not.
    MultipleWall stNext;
    int64_t idNext = store.AddMultipleWall(stNext);
    if (idNext != static_cast<int64_t>(vecWalls.size()) + 1) return -2;
    return static_cast<int64_t>(vecWalls.size());
}

void WallChild(const std::string& strPath, const std::string&, Progress* pProgress) {
    VideoWallManager store;
    if (store.LoadXml(strPath.c_str()) != 0) _exit(3);
    for (;;) {
        for (int i = 0; i < 20; ++i) store.AddSingleWall(1000 + i, vwtest::Wall(1000 + i, i, "filler"));
        int64_t id = store.AddMultipleWall(vwtest::Composed("wall", 1));
        pProgress->pending = id;
        pProgress->saving = 1;
        if (store.SaveXml(strPath.c_str()) != 0) _exit(4);
        pProgress->done = id;
        pProgress->saving = 0;
        ++pProgress->saves;
    }
}

int64_t CountTours(const std::string& strPath, const std::string& strKey) {
    ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
    tour->SetKeyPath(strKey);
    if (tour->LoadXml(strPath.c_str()) != 0) return -1;
    int64_t n = 0;
    int32_t iInterval = 0;
    std::vector<std::string> vecNames;
    while (tour->GetSchemeTour(1, static_cast<int32_t>(n + 1), iInterval, vecNames) == 0) {
        if (iInterval != n + 1) return -2;
        ++n;
    }
    // The scheme with its protected password came through every save.
    WallScheme scheme;
    if (tour->FindScheme(1, 0, "base", scheme) != 0 || scheme.scenes.empty() ||
        scheme.scenes[0].windows.at(0).source.address.password != "pw") {
        return -3;
    }
    return n;
}

void TourChild(const std::string& strPath, const std::string& strKey, Progress* pProgress) {
    ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
    tour->SetKeyPath(strKey);
    if (tour->LoadXml(strPath.c_str()) != 0) _exit(3);
    int64_t n = 0;
    int32_t iInterval = 0;
    std::vector<std::string> vecNames;
    while (tour->GetSchemeTour(1, static_cast<int32_t>(n + 1), iInterval, vecNames) == 0) ++n;
    for (;;) {
        ++n;
        tour->SetSchemeTour(1, static_cast<int32_t>(n), static_cast<int32_t>(n),
                            std::vector<std::string>(30, "s"));
        pProgress->pending = n;
        pProgress->saving = 1;
        if (tour->SaveXml(strPath.c_str()) != 0) _exit(4);
        pProgress->done = n;
        pProgress->saving = 0;
        ++pProgress->saves;
    }
}

void RunKills(const Kind& kind, const std::string& strPath, const std::string& strKey) {
    void* pMem = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, pMem);
    Progress* pProgress = new (pMem) Progress();
    pProgress->pending = pProgress->done = kind.fnCount(strPath, strKey);
    ASSERT_GE(pProgress->done.load(), 0);
    // Kills spread over the child's first few saves, however long a save takes in this build; the timer
    // follows the time a child takes to its first finished save.
    auto tStart = std::chrono::steady_clock::now();
    kind.fnCount(strPath, strKey);
    const auto loadUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - tStart);
    kelvotest::KillTimer timer(std::max(std::chrono::microseconds(8000), loadUs * 12));
    int iKilledWhileSaving = 0;
    int iRounds = 0;
    for (; iRounds < 200; ++iRounds) {
        pProgress->saving = 0;
        const int64_t iSavesBefore = pProgress->saves;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            kind.fnChild(strPath, strKey, pProgress);
            _exit(5);
        }
        std::this_thread::sleep_for(timer.Next());
        ASSERT_EQ(0, kill(pid, SIGKILL));
        int iStatus = 0;
        ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
        ASSERT_TRUE(WIFSIGNALED(iStatus)) << "the child stopped by itself with " << WEXITSTATUS(iStatus);
        const bool bSaving = pProgress->saving != 0;
        iKilledWhileSaving += bSaving ? 1 : 0;
        timer.Landed(pProgress->saves > iSavesBefore);
        const int64_t n = kind.fnCount(strPath, strKey);
        ASSERT_TRUE(n == pProgress->done || (bSaving && n == pProgress->pending))
            << "round " << iRounds << ": file holds " << n << ", done " << pProgress->done << ", pending "
            << pProgress->pending;
        pProgress->pending = pProgress->done = n;
    }
    std::printf("rounds %d, killed while saving %d, saves finished %lld, last window %lld us\n", iRounds,
                iKilledWhileSaving, static_cast<long long>(pProgress->saves.load()),
                static_cast<long long>(timer.Window().count()));
    EXPECT_GE(iKilledWhileSaving, 10);
    EXPECT_GE(pProgress->saves.load(), 20);
    munmap(pMem, sizeof(Progress));
}

TEST(VideoWallCrashTest, WallFileSurvivesSigkillDuringSaves) {
    kelvotest::TempDir dir;
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    const std::string strPath = dir.File("wall.xml");
    {
        VideoWallManager store;
        ASSERT_EQ(store.SaveXml(strPath.c_str()), 0);
    }
    RunKills({&WallChild, &CountWalls}, strPath, "");
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
}

TEST(VideoWallCrashTest, SchemeFileSurvivesSigkillDuringSaves) {
    kelvotest::TempDir dir;
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    const std::string strPath = dir.File("scheme.xml");
    const std::string strKey = dir.File("scheme.key");
    vwtest::WriteFile(
        strPath,
        "<VideoWall version=\"1.0\"><Scheme idDevice=\"1\" idLayout=\"0\" name=\"base\"><Scene><Window>"
        "<Source enable=\"true\" password=\"cHc=\"/></Window></Scene></Scheme></VideoWall>");
    {
        ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
        tour->SetKeyPath(strKey);
        ASSERT_EQ(tour->LoadXml(strPath.c_str()), 0);
        ASSERT_EQ(tour->SaveXml(strPath.c_str()), 0);  // protected, and the key made, before the kills
    }
    RunKills({&TourChild, &CountTours}, strPath, strKey);
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
}

}  // namespace

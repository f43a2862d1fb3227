// Two writer processes saving one file (or one set of files) again and again while this process loads
// it, as two clients sharing a configuration do; then rounds in which both writers are killed at a
// random moment. The tests of the file writers' exclusion use it. Forks; one test body at a time.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "KillTimer.h"
#include "ozl/ozl.h"

namespace kelvotest {

class SharedWriters {
public:
    // save(writer, round) runs in a writer process: 0 when the save was answered as done. check() runs
    // here: true when what is stored is one writer's whole save.
    SharedWriters(std::function<int(int, int64_t)> save, std::function<bool()> check)
        : m_save(std::move(save)), m_check(std::move(check)) {
        void* pMem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        m_pShared = pMem == MAP_FAILED ? nullptr : new (pMem) Shared();
    }
    ~SharedWriters() {
        if (m_pShared != nullptr) munmap(m_pShared, sizeof(Shared));
    }

    // Both writers save for dRun while this process checks in a loop. The loads made; each load that
    // failed its check is a test failure.
    int RunConcurrent(std::chrono::milliseconds dRun) {
        if (m_pShared == nullptr) return 0;
        pid_t aPid[2] = {Start(0), Start(1)};
        int iLoads = 0;
        int iBad = 0;
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < dRun) {
            ++iLoads;
            if (!m_check()) ++iBad;
        }
        Stop(aPid);
        EXPECT_EQ(iBad, 0) << "of " << iLoads << " loads";
        EXPECT_TRUE(m_check()) << "after both writers were stopped";
        return iLoads;
    }

    // Rounds in which both writers start and are killed together; after each the store must hold one whole
    // save. The rounds run (at most iRounds, within dLimit).
    int RunKills(int iRounds, std::chrono::seconds dLimit) {
        if (m_pShared == nullptr) return 0;
        KillTimer timer;
        auto start = std::chrono::steady_clock::now();
        int iDone = 0;
        while (iDone < iRounds && std::chrono::steady_clock::now() - start < dLimit) {
            int64_t iBefore = Saves();
            pid_t aPid[2] = {Start(0), Start(1)};
            std::this_thread::sleep_for(timer.Next());
            Stop(aPid);
            timer.Landed(Saves() > iBefore);
            ++iDone;
            EXPECT_TRUE(m_check()) << "after kill round " << iDone;
            if (::testing::Test::HasFailure()) break;
        }
        return iDone;
    }

    // Saves answered as done, and save calls that failed, by both writers so far.
    int64_t Saves() const { return m_pShared->saves[0] + m_pShared->saves[1]; }
    int64_t Saves(int iWriter) const { return m_pShared->saves[iWriter]; }
    int64_t Failures() const { return m_pShared->failures.load(); }

private:
    struct Shared {
        std::atomic<int64_t> saves[2] = {{0}, {0}};
        std::atomic<int64_t> failures{0};
    };

    pid_t Start(int iWriter) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
        for (int64_t iRound = 0;; ++iRound) {
            if (m_save(iWriter, iRound) == 0) {
                ++m_pShared->saves[iWriter];
            } else {
                ++m_pShared->failures;
            }
        }
    }

    static void Stop(const pid_t aPid[2]) {
        for (int i = 0; i < 2; ++i) {
            if (aPid[i] > 0) kill(aPid[i], SIGKILL);
        }
        for (int i = 0; i < 2; ++i) {
            int iStatus = 0;
            if (aPid[i] > 0) waitpid(aPid[i], &iStatus, 0);
        }
    }

    std::function<int(int, int64_t)> m_save;
    std::function<bool()> m_check;
    Shared* m_pShared = nullptr;
};

}  // namespace kelvotest

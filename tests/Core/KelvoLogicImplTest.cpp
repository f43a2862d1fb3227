// The configuration directory's lock: a second client (another process) that starts on a directory in use
// is refused and told which process holds it, and gets the directory once the first one ends, by UnInit
// or by being killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "KelvoLogicImpl.h"
#include "OrganizationTestSupport.h"
#include "TempDir.h"

namespace {

using KelvoLogic::KelvoLogicImpl;

// A child process that initialises a core on strDir, says so on a pipe, and then UnInits and ends when
// it reads a byte (or waits to be killed).
struct FirstClient {
    explicit FirstClient(const std::string& strDir) {
        int aReady[2], aGo[2];
        if (pipe(aReady) != 0 || pipe(aGo) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(aReady[0]);
            close(aGo[1]);
            KelvoLogicImpl impl;
            char c = impl.Init(nullptr, strDir.c_str()) == 0 ? 'y' : 'n';
            if (write(aReady[1], &c, 1) != 1) _exit(2);
            if (read(aGo[0], &c, 1) != 1) _exit(3);
            impl.UnInit();
            _exit(0);
        }
        close(aReady[1]);
        close(aGo[0]);
        iGo = aGo[1];
        char c = 0;
        bStarted = read(aReady[0], &c, 1) == 1 && c == 'y';
        close(aReady[0]);
    }
    // Ends the child by UnInit, or by SIGKILL; true when it ended as asked.
    bool End(bool bKill) {
        if (bKill) kill(pid, SIGKILL);
        char c = 'x';
        if (!bKill && write(iGo, &c, 1) != 1) return false;
        close(iGo);
        int iStatus = 0;
        if (waitpid(pid, &iStatus, 0) != pid) return false;
        return bKill ? WIFSIGNALED(iStatus) : (WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    }
    pid_t pid = -1;
    int iGo = -1;
    bool bStarted = false;
};

TEST(KelvoLogicImplTest, ASecondClientOnADirectoryInUseIsRefusedUntilTheFirstEnds) {
    kelvotest::TempDir dir;
    for (bool bKill : {false, true}) {
        FirstClient first(dir.Path());
        ASSERT_TRUE(first.bStarted);
        {
            orgtest::LogCapture log;
            KelvoLogicImpl second;
            EXPECT_EQ(-1, second.Init(nullptr, dir.Path().c_str())) << "kill " << bKill;
            EXPECT_TRUE(log.Has(6, "the configuration directory " + dir.Path() + " is in use by process " +
                                       std::to_string(first.pid)))
                << "kill " << bKill;
            second.UnInit();
        }
        ASSERT_TRUE(first.End(bKill));
        KelvoLogicImpl second;
        EXPECT_EQ(0, second.Init(nullptr, dir.Path().c_str())) << "kill " << bKill;
        // Held now by this process: another one is refused in turn.
        FirstClient third(dir.Path());
        EXPECT_FALSE(third.bStarted);
        third.End(false);
        EXPECT_EQ(0, second.UnInit());
    }
}

}  // namespace

// Another process holding a database file locked, as a second client, a backup tool or an sqlite3 shell
// would: a forked child that, when told, takes an exclusive transaction (no other connection may read or
// write the file) and lets it go after a time or when told, whichever comes first. Also a helper
// that runs a test step in a child process as a user without root's rights, for read-only files and
// folders. Owned by the test body, used on its thread.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "SqliteDatabase.h"

namespace kelvotest {

class SqliteLockHolder {
public:
    // Forks the child: make the holder before the test starts any thread (the child uses SQLite).
    SqliteLockHolder() {
        int aiCommand[2];
        int aiAnswer[2];
        if (pipe(aiCommand) != 0 || pipe(aiAnswer) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(aiCommand[1]);
            close(aiAnswer[0]);
            RunChild(aiCommand[0], aiAnswer[1]);
        }
        close(aiCommand[0]);
        close(aiAnswer[1]);
        m_fdCommand = aiCommand[1];
        m_fdAnswer = aiAnswer[0];
    }
    ~SqliteLockHolder() {
        if (m_fdCommand >= 0) close(m_fdCommand);
        if (m_fdAnswer >= 0) close(m_fdAnswer);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    }
    SqliteLockHolder(const SqliteLockHolder&) = delete;
    SqliteLockHolder& operator=(const SqliteLockHolder&) = delete;

    // The child takes the lock of the file and lets it go after iHoldMs, or at Release; true once held.
    bool Lock(const std::string& strPath, int iHoldMs) {
        return Ask("L" + std::to_string(iHoldMs) + " " + strPath + "\n");
    }
    // Returns once the lock is gone.
    bool Release() { return Ask("R\n"); }

private:
    bool Ask(const std::string& strCommand) {
        char c = 0;
        return m_fdCommand >= 0 &&
               write(m_fdCommand, strCommand.data(), strCommand.size()) ==
                   static_cast<ssize_t>(strCommand.size()) &&
               read(m_fdAnswer, &c, 1) == 1 && c == 'Y';
    }

    [[noreturn]] static void RunChild(int fdCommand, int fdAnswer) {
        KelvoLogic::SqliteDatabase db;
        std::string strLine;
        int iHoldMs = -1;  // while the lock is held: how long it still may be
        for (;;) {
            // The lock is the scenario: held until the parent lets go or the time is up.
            pollfd stPoll{fdCommand, POLLIN, 0};
            if (db.IsOpen() && poll(&stPoll, 1, iHoldMs) == 0) {
                db.Execute("ROLLBACK");
                db.Close();
                continue;
            }
            char c = 0;
            if (read(fdCommand, &c, 1) != 1) _exit(0);
            if (c != '\n') {
                strLine += c;
                continue;
            }
            bool bDone = true;
            if (strLine[0] == 'L') {
                const size_t uSpace = strLine.find(' ');
                iHoldMs = std::stoi(strLine.substr(1, uSpace - 1));
                bDone = db.Open(strLine.substr(uSpace + 1)) == 0 && db.Execute("BEGIN EXCLUSIVE") == 0;
            } else if (db.IsOpen()) {
                db.Execute("ROLLBACK");
                db.Close();
            }
            strLine.clear();
            const char cAnswer = bDone ? 'Y' : 'N';
            if (write(fdAnswer, &cAnswer, 1) != 1) _exit(2);
        }
    }

    pid_t m_pid = -1;
    int m_fdCommand = -1;
    int m_fdAnswer = -1;
};

// Runs fnStep in a child process, as the user "nobody" when the test runs as root (whom file modes do not
// stop); true when the child ran it without a failed expectation.
inline bool RunWithoutRoot(const std::function<void()>& fnStep) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        fnStep();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int iStatus = 0;
    if (pid < 0 || waitpid(pid, &iStatus, 0) != pid) return false;
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

}  // namespace kelvotest

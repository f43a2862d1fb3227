// An advisory lock on a file that every process opening the same path shares: the writers of one file
// or one set of files hold it while they write, so they exclude each other across processes and across
// threads (each object opens the file on its own). The lock goes with the holder: a process that dies
// drops it. The file exists only while held (or after its holder died). The holder notes in the lock file the
// temporaries it is about to create, so that the next holder removes what a dead writer left. One object
// holds one lock and is not shared between threads.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace KelvoLogic {

class FileLock {
public:
    // Results of TryLock.
    enum { LOCK_HELD = 0, LOCK_BUSY = 1, LOCK_FAILED = -1 };

    FileLock() = default;
    ~FileLock() { Unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens (creating it when missing) the lock file strPath and waits until it is held: 0, or -1
    // (logged at level 6). The wait is bounded while a WaitBound lives on the calling thread: -1 (logged
    // with the reason) when the lock is not had by then.
    int Lock(const std::string& strPath);
    // The same without waiting: LOCK_HELD, LOCK_BUSY when another holder has it, LOCK_FAILED (logged).
    int TryLock(const std::string& strPath);
    // Lets the lock go and removes the lock file; nothing when none is held.
    void Unlock();
    bool Held() const { return m_iFd >= 0; }
    // Exchanges the held locks of two objects.
    void Swap(FileLock& other) {
        std::swap(m_iFd, other.m_iFd);
        m_strPath.swap(other.m_strPath);
    }

    // Adds a file name to the names noted in the lock file: 0, or -1.
    int Note(const std::string& strName);
    // Removes from strFolder (with a trailing '/') the temporaries that the notes name (those a dead holder
    // left) and empties the notes.
    void RemoveNoted(const std::string& strFolder);
    // Replaces the lock file's whole text (the holder's process id of a directory lock): 0, or -1.
    int SetText(const std::string& strText);
    // This process's id, as a holder writes it into a lock file.
    static long long ProcessId();
    // The text of a lock file, held or not; empty when it cannot be read. Bounded in size.
    static std::string ReadText(const std::string& strPath);

    // A temporary name unique to its writer for the file strName: strName + ".tmp." + 8 hex digits.
    static std::string UniqueTempName(const std::string& strName);
    // Whether strName is one of UniqueTempName's names.
    static bool IsUniqueTempName(const std::string& strName);
    // The length UniqueTempName adds to a name.
    static constexpr size_t TEMP_SUFFIX_LENGTH = 13;

    // Bounds every Lock wait of the calling thread while it lives (a thread that must keep serving, such
    // as the bus thread, cannot wait for a holder that stopped); the one made last counts, and the bound
    // before it comes back at its end. Made and ended on one thread.
    class WaitBound {
    public:
        explicit WaitBound(int iMilliseconds);
        ~WaitBound();
        WaitBound(const WaitBound&) = delete;
        WaitBound& operator=(const WaitBound&) = delete;

    private:
        int m_iBefore;
    };

private:
    int Open(const std::string& strPath);
    // iWaitMs: < 0 waits as long as it takes, 0 not at all, > 0 at most that long.
    int Acquire(const std::string& strPath, int iWaitMs);

    std::string m_strPath;
    int m_iFd = -1;
};

}  // namespace KelvoLogic

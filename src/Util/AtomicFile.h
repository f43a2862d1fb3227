// The project's one writer of files that must survive a crash: the new bytes go to a temporary file beside
// the target whose name is unique to the writer, are flushed to disk, renamed over the target, and the
// folder is flushed, so the target always holds either its old or its new content. Writers of one file
// exclude each other, in this process and in others, through the lock file "<target>.lock" held from Open
// to Commit or Abort: the last finished save wins whole, and the next writer removes what a dead one left.
// One object writes one file; an object is not shared between threads (different objects may run at the
// same time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileLock.h"

namespace KelvoLogic {

// What tells one file's present content on disk from any other: a replacement, a rewrite, a removal or a
// change of its attributes changes it, and another writer cannot make it again by accident (the change
// time is the system's, in ns, and cannot be set).
struct FileStamp {
    uint64_t uDevice = 0, uInode = 0, uSize = 0;
    int64_t i64ModifiedNs = 0, i64ChangedNs = 0;
    bool operator==(const FileStamp& o) const {
        return uDevice == o.uDevice && uInode == o.uInode && uSize == o.uSize &&
               i64ModifiedNs == o.i64ModifiedNs && i64ChangedNs == o.i64ChangedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
    // The stamp of the file strPath (a link is not followed): false when there is none.
    static bool Of(const std::string& strPath, FileStamp& stamp);
};

class AtomicFile {
public:
    // Results of WriteThrough.
    enum { WRITE_OK = 0, WRITE_CREATE_FAILED = -1, WRITE_FAILED = -2 };

    AtomicFile() = default;
    // Drops an uncommitted temporary file; the target keeps its old content.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts replacing strPath: waits for the file's lock, then creates a temporary file of its own. The new
    // file keeps the permissions of the one it replaces (0600 when there is none); bOwnerOnly makes it 0600
    // whatever they were (files holding credentials). 0, or -1 (logged at level 6).
    int Open(const std::string& strPath, bool bOwnerOnly = false);
    // Appends bytes to the temporary file. 0, or -1 once any write has failed.
    int Write(const void* pData, size_t uLen);
    // Flushes the temporary file, renames it over the target and flushes the folder. 0, or -1 (logged at
    // level 6; the target then keeps its old content).
    int Commit();
    // Gives up: the temporary file is removed, the target is left alone.
    void Abort();

    // The two halves of Commit for a set of files replaced together (FileSetCommit): Flush writes the
    // temporary file through to the disk and closes it, keeping it beside the target; Publish renames it
    // over the target without flushing the folder (the caller flushes it once for the set). 0, or -1
    // (logged at level 6).
    int Flush();
    int Publish();
    // Leaves a flushed temporary file in place for a later roll forward (the object no longer owns it).
    void Forget() { m_bFlushed = false; }

    // Open + Write + Commit of one buffer.
    static int Replace(const std::string& strPath, const void* pData, size_t uLen, bool bOwnerOnly = false);
    // Creates or truncates strPath itself (no temporary) and writes the bytes through to the disk before
    // returning: WRITE_OK, WRITE_CREATE_FAILED when the file cannot be created, WRITE_FAILED when a write
    // or the flush failed.
    static int WriteThrough(const std::string& strPath, const void* pData, size_t uLen);
    // False, with a level 6 log line, when the path (or its temporary name) is too long for the platform:
    // paths are refused, never cut.
    static bool PathFits(const std::string& strPath);
    // The fixed temporary name earlier writers used; a writer removes one it finds.
    static std::string TempPath(const std::string& strPath) { return strPath + ".tmp"; }
    // The lock file that writers of strPath hold.
    static std::string LockPath(const std::string& strPath) { return strPath + ".lock"; }
    // The temporary file this object writes (empty before Open).
    const std::string& TempFile() const { return m_strTemp; }
    // Results of KeepAside.
    enum { KEEP_DONE = 0, KEEP_EXISTS = 1, KEEP_NO_FILE = 2, KEEP_FAILED = -1 };
    // Gives the file strPath a second name strKept (it stays under both), never replacing a file already
    // there: KEEP_DONE (on disk), KEEP_EXISTS, KEEP_NO_FILE when strPath is missing, or KEEP_FAILED.
    static int KeepAside(const std::string& strPath, const std::string& strKept);
    // Flushes a folder's entries (renames, removals) to the disk: 0, or -1.
    static int FlushFolder(const std::string& strFolder);

private:
    friend class FileSetCommit;
    // Creates the temporary strTemp for strPath with the caller holding the lock (a file set's).
    int OpenTemp(const std::string& strPath, const std::string& strTemp, bool bOwnerOnly);
    void Release();

    std::string m_strPath;
    std::string m_strTemp;
    FileLock m_lock;  // held from Open to Commit or Abort; a set's files go without it
    int m_iFd = -1;
    bool m_bFailed = false;
    // Flushed and closed, not yet renamed: the temporary file is still there.
    bool m_bFlushed = false;
};

}  // namespace KelvoLogic

/*
 * Replaces a file by writing a temporary beside it and renaming that over the target. An object
 * moves through three states told apart by m_iFd and m_bFlushed: idle, temporary open for writing,
 * and temporary closed but not yet renamed. Open enters the second, Flush the third, and Publish
 * or Abort leads back to idle. Failures in Flush go through Abort, and so does the destructor, so
 * an unfinished temporary is removed before the lock is released. WriteThrough and KeepAside stand
 * apart: they use neither the lock nor a temporary.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PathText.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

// Large texts go out in pieces of this size: one write of tens of megabytes lets the kernel take large
// blocks of memory for the file's cache, and when memory is fragmented finding them costs several times
// the copy.
constexpr size_t kWritePiece = 64 * 1024;

int WriteAll(int iFd, const void* pData, size_t uLen) {
    const char* p = static_cast<const char*>(pData);
    while (uLen > 0) {
        // A write may take fewer bytes than asked, so the position moves by what was really
        // written. If each is taken whole, 100000 bytes go out as 65536 and then 34464.
        ssize_t n = ::write(iFd, p, std::min(uLen, kWritePiece));
        if (n < 0 && errno == EINTR) continue;
        // A write that delivers nothing would repeat forever: it ends the write as a failure.
        if (n <= 0) return -1;
        p += n;
        uLen -= static_cast<size_t>(n);
    }
    return 0;
}

// A rename or a new link lives in the folder's own data, so flushing the file alone does not make
// its name durable.
int SyncFolder(const std::string& strFolder) {
    int iFd = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFd < 0) return -1;
    int iRet = ::fsync(iFd);
    ::close(iFd);
    return iRet;
}

}  // namespace

bool FileStamp::Of(const std::string& strPath, FileStamp& stamp) {
    struct stat st;
    if (::lstat(strPath.c_str(), &st) != 0) return false;
    stamp.uDevice = static_cast<uint64_t>(st.st_dev);
    stamp.uInode = static_cast<uint64_t>(st.st_ino);
    stamp.uSize = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds are joined into one count: 12 s and 5 ns give 12000000005.
    stamp.i64ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.i64ChangedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

AtomicFile::~AtomicFile() { Abort(); }

int AtomicFile::Open(const std::string& strPath, bool bOwnerOnly) {
    // An object can be used again: a replacement still under way is dropped and its lock released
    // first.
    Abort();
    if (!PathFits(strPath)) return -1;
    if (m_lock.Lock(LockPath(strPath)) != 0) return -1;
    // Held now: no other writer of this file is running, so any temporary of it is a dead writer's.
    m_lock.RemoveNoted(FolderOf(strPath) + "/");
    ::unlink(TempPath(strPath).c_str());
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
    // name; "a/b.txt" gives "b.txt".
    const std::string strName = strPath.substr(strPath.find_last_of('/') + 1);
    for (int iTry = 0; iTry < 4; ++iTry) {
        std::string strTempName = FileLock::UniqueTempName(strName);
        // Noted before the file is created, so a crash between the two leaves a name without a
        // file and not a file that no note names. A failed note is only logged and the save goes
        // on.
        if (m_lock.Note(strTempName) != 0) {
            OZL_LOG(6, "cannot note %s in %s", strTempName.c_str(), LockPath(strPath).c_str());
        }
        int iRet = OpenTemp(strPath, FolderOf(strPath) + "/" + strTempName, bOwnerOnly);
        if (iRet == 0) return 0;
        // Only a name already taken is worth another try with a new one; other errors end the
        // loop.
        if (iRet != EEXIST) break;
    }
    m_lock.Unlock();
    return -1;
}

int AtomicFile::OpenTemp(const std::string& strPath, const std::string& strTemp, bool bOwnerOnly) {
    int iFd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (iFd < 0) {
        // Saved at once, because the logging call may change errno before it is compared below.
        int iErr = errno;
        OZL_LOG(6, "cannot create %s: %s", strTemp.c_str(), std::strerror(iErr));
        return iErr == EEXIST ? EEXIST : -1;
    }
    // New files are private to the user; a replaced file keeps its permissions unless it holds credentials.
    struct stat st;
    // st is filled only when bKeep is true, so the next line reads it only then. The mask drops
    // the file type: 0100644 becomes 0644. fchmod is not subject to the umask.
    bool bKeep = !bOwnerOnly && ::stat(strPath.c_str(), &st) == 0;
    ::fchmod(iFd, bKeep ? (st.st_mode & 07777) : 0600);
    m_strPath = strPath;
    m_strTemp = strTemp;
    m_iFd = iFd;
    m_bFailed = false;
    m_bFlushed = false;
    return 0;
}

int AtomicFile::Write(const void* pData, size_t uLen) {
    if (m_iFd < 0 || m_bFailed) return -1;
    if (uLen == 0) return 0;
    if (WriteAll(m_iFd, pData, uLen) != 0) {
        OZL_LOG(6, "cannot write %s: %s", m_strTemp.c_str(), std::strerror(errno));
        // The temporary may now hold part of the data, so the failure sticks: later writes are
        // refused and Flush aborts instead of letting it be renamed.
        m_bFailed = true;
        return -1;
    }
    return 0;
}

int AtomicFile::Commit() {
    if (m_iFd < 0) return -1;
    if (Flush() != 0) return -1;
    // Flush cleans up after its own failures, but Publish leaves the temporary in place, so it is
    // dropped here.
    if (Publish() != 0) {
        Abort();
        return -1;
    }
    // The rename is in place; a folder that cannot be flushed only weakens durability, not the content.
    if (SyncFolder(FolderOf(m_strPath)) != 0) {
        OZL_LOG(6, "cannot flush the folder of %s: %s", m_strPath.c_str(), std::strerror(errno));
    }
    m_lock.Unlock();
    return 0;
}

void AtomicFile::Abort() {
    // After Publish or Forget both conditions are false, so the temporary's name is not unlinked
    // and only the lock, if held, is released.
    if (m_iFd >= 0 || m_bFlushed) {
        if (m_iFd >= 0) ::close(m_iFd);
        m_iFd = -1;
        m_bFlushed = false;
        ::unlink(m_strTemp.c_str());
    }
    m_lock.Unlock();
}

int AtomicFile::Flush() {
    if (m_iFd < 0) return -1;
    if (m_bFailed) {
        Abort();
        return -1;
    }
    // The descriptor leaves the object and the state becomes flushed before anything can fail:
    // Abort then still removes the temporary but does not close the descriptor a second time.
    int iFd = m_iFd;
    m_iFd = -1;
    m_bFlushed = true;
    if (::fsync(iFd) != 0) {
        OZL_LOG(6, "cannot flush %s: %s", m_strTemp.c_str(), std::strerror(errno));
        ::close(iFd);
        Abort();
        return -1;
    }
    if (::close(iFd) != 0) {
        OZL_LOG(6, "cannot close %s: %s", m_strTemp.c_str(), std::strerror(errno));
        Abort();
        return -1;
    }
    return 0;
}

int AtomicFile::Publish() {
    if (!m_bFlushed) return -1;
    // Both names are in one folder, so the rename swaps the target in a single step. On failure
    // m_bFlushed stays true and the object still owns the temporary, until the caller calls Abort
    // or Forget.
    if (::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
        OZL_LOG(6, "cannot rename %s: %s", m_strTemp.c_str(), std::strerror(errno));
        return -1;
    }
    m_bFlushed = false;
    return 0;
}

int AtomicFile::Replace(const std::string& strPath, const void* pData, size_t uLen, bool bOwnerOnly) {
    AtomicFile file;
    if (file.Open(strPath, bOwnerOnly) != 0) return -1;
    // On an early return the destructor of file removes the temporary and releases the lock.
    if (file.Write(pData, uLen) != 0) return -1;
    return file.Commit();
}

int AtomicFile::WriteThrough(const std::string& strPath, const void* pData, size_t uLen) {
    if (!PathFits(strPath)) return WRITE_CREATE_FAILED;
    // The old content is gone from here on, so a later failure leaves the file empty or partly
    // written. The mode counts only when the file is created.
    int iFd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (iFd < 0) return WRITE_CREATE_FAILED;
    int iRet = WRITE_OK;
    if (WriteAll(iFd, pData, uLen) != 0 || ::fsync(iFd) != 0) iRet = WRITE_FAILED;
    if (::close(iFd) != 0) iRet = WRITE_FAILED;
    return iRet;
}

int AtomicFile::KeepAside(const std::string& strPath, const std::string& strKept) {
    // link refuses an existing name by itself, so no separate check is needed that another process
    // could slip past.
    if (::link(strPath.c_str(), strKept.c_str()) != 0) {
        if (errno == EEXIST) return KEEP_EXISTS;
        return errno == ENOENT ? KEEP_NO_FILE : KEEP_FAILED;
    }
    return SyncFolder(FolderOf(strKept)) == 0 ? KEEP_DONE : KEEP_FAILED;
}

int AtomicFile::FlushFolder(const std::string& strFolder) { return SyncFolder(strFolder); }

bool AtomicFile::PathFits(const std::string& strPath) {
    // The longest name made beside a target: its unique temporary (longer than ".tmp" and ".lock").
    static const size_t kSuffix = FileLock::TEMP_SUFFIX_LENGTH;
    bool bFits = !strPath.empty() && strPath.size() + kSuffix < static_cast<size_t>(PATH_MAX);
    size_t uStart = 0;
    while (bFits && uStart <= strPath.size()) {
        size_t uEnd = strPath.find('/', uStart);
        bool bLast = uEnd == std::string::npos;
        if (bLast) uEnd = strPath.size();
        // Only the last part gets the suffix: with a NAME_MAX of 255 a file name may have 242
        // bytes, a folder name 255. An empty part, as from a leading slash, counts 0 and passes.
        size_t uName = uEnd - uStart + (bLast ? kSuffix : 0);
        if (uName > static_cast<size_t>(NAME_MAX)) bFits = false;
        uStart = uEnd + 1;
    }
    if (!bFits) {
        OZL_LOG(6, "path too long for the platform (%zu bytes): %.200s", strPath.size(), strPath.c_str());
    }
    return bFits;
}

}  // namespace KelvoLogic

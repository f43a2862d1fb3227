#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

// Notes name a few temporaries; a lock file far larger than that is not one of ours.
constexpr size_t kMaxText = 64 * 1024;
const char* const kTempMark = ".tmp.";

std::string ReadFd(int iFd) {
    std::string strText;
    char szBuffer[4096];
    off_t uOffset = 0;
    while (strText.size() < kMaxText) {
        ssize_t n = ::pread(iFd, szBuffer, sizeof(szBuffer), uOffset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        strText.append(szBuffer, static_cast<size_t>(n));
        uOffset += n;
    }
    if (strText.size() > kMaxText) strText.resize(kMaxText);
    return strText;
}

int WriteAllAt(int iFd, const std::string& strText, off_t uOffset) {
    size_t uDone = 0;
    while (uDone < strText.size()) {
        ssize_t n = ::pwrite(iFd, strText.data() + uDone, strText.size() - uDone, uOffset + uDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        uDone += static_cast<size_t>(n);
    }
    return 0;
}

// The calling thread's bound of a lock wait in ms; -1 when none.
thread_local int t_iWaitBoundMs = -1;

}  // namespace

FileLock::WaitBound::WaitBound(int iMilliseconds) : m_iBefore(t_iWaitBoundMs) {
    t_iWaitBoundMs = iMilliseconds < 0 ? 0 : iMilliseconds;
}

FileLock::WaitBound::~WaitBound() { t_iWaitBoundMs = m_iBefore; }

int FileLock::Open(const std::string& strPath) {
    // Readable by all: another user's client sharing the folder can still take the lock.
    int iFd = ::open(strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (iFd < 0 && errno == EACCES) iFd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (iFd < 0) OZL_LOG(6, "cannot open the lock file %s: %s", strPath.c_str(), std::strerror(errno));
    return iFd;
}

int FileLock::Acquire(const std::string& strPath, int iWaitMs) {
    Unlock();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(iWaitMs > 0 ? iWaitMs : 0);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        int iFd = Open(strPath);
        if (iFd < 0) return LOCK_FAILED;
        int iRet;
        int iErr = 0;
        for (;;) {
            iRet = ::flock(iFd, iWaitMs < 0 ? LOCK_EX : LOCK_EX | LOCK_NB);
            iErr = iRet == 0 ? 0 : errno;
            if (iErr == EINTR) continue;
            // flock has no time limit: a bounded wait tries again until its end, less often each time.
            if (iErr != EWOULDBLOCK || iWaitMs <= 0 || std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(10000));
        }
        if (iRet != 0) {
            ::close(iFd);
            if (iErr == EWOULDBLOCK && iWaitMs == 0) return LOCK_BUSY;
            if (iErr == EWOULDBLOCK) {
                OZL_LOG(6, "cannot lock %s: another writer has held it for %d ms", strPath.c_str(), iWaitMs);
                return LOCK_FAILED;
            }
            OZL_LOG(6, "cannot lock %s: %s", strPath.c_str(), std::strerror(iErr));
            return LOCK_FAILED;
        }
        // The holder before us may have removed the file while we waited for it: a lock on a removed file
        // excludes nobody, so it is taken again on the file the name now gives.
        struct stat stHeld, stNamed;
        if (::fstat(iFd, &stHeld) == 0 && ::stat(strPath.c_str(), &stNamed) == 0 &&
            stHeld.st_dev == stNamed.st_dev && stHeld.st_ino == stNamed.st_ino) {
            m_iFd = iFd;
            m_strPath = strPath;
            return LOCK_HELD;
        }
        ::close(iFd);
    }
}

int FileLock::Lock(const std::string& strPath) {
    return Acquire(strPath, t_iWaitBoundMs) == LOCK_HELD ? 0 : -1;
}

int FileLock::TryLock(const std::string& strPath) { return Acquire(strPath, 0); }

void FileLock::Unlock() {
    if (m_iFd < 0) return;
    // Removed while held, so that a folder keeps no lock files; a holder that dies leaves it, with its
    // notes, to the next one.
    ::unlink(m_strPath.c_str());
    ::close(m_iFd);
    m_iFd = -1;
}

int FileLock::Note(const std::string& strName) {
    if (m_iFd < 0) return -1;
    off_t uEnd = ::lseek(m_iFd, 0, SEEK_END);
    if (uEnd < 0) return -1;
    return WriteAllAt(m_iFd, strName + "\n", uEnd);
}

void FileLock::RemoveNoted(const std::string& strFolder) {
    if (m_iFd < 0) return;
    const std::string strText = ReadFd(m_iFd);
    if (strText.empty()) return;
    size_t uStart = 0;
    while (uStart < strText.size()) {
        size_t uEnd = strText.find('\n', uStart);
        if (uEnd == std::string::npos) uEnd = strText.size();
        std::string strName = strText.substr(uStart, uEnd - uStart);
        uStart = uEnd + 1;
        // Only our own temporaries: a lock file someone else wrote never removes a real file.
        if (!IsUniqueTempName(strName)) continue;
        if (::unlink((strFolder + strName).c_str()) == 0) {
            OZL_LOG(4, "removed %s%s, left by a writer that did not finish", strFolder.c_str(),
                    strName.c_str());
        }
    }
    if (::ftruncate(m_iFd, 0) != 0) {
        OZL_LOG(6, "cannot empty the lock file %s: %s", m_strPath.c_str(), std::strerror(errno));
    }
}

int FileLock::SetText(const std::string& strText) {
    if (m_iFd < 0 || ::ftruncate(m_iFd, 0) != 0) return -1;
    return WriteAllAt(m_iFd, strText, 0);
}

long long FileLock::ProcessId() { return static_cast<long long>(::getpid()); }

std::string FileLock::ReadText(const std::string& strPath) {
    int iFd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (iFd < 0) return std::string();
    std::string strText = ReadFd(iFd);
    ::close(iFd);
    return strText;
}

std::string FileLock::UniqueTempName(const std::string& strName) {
    static std::atomic<uint32_t> s_uCount(0);
    uint64_t uMix = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull;
    uMix ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    uMix ^= static_cast<uint64_t>(s_uCount.fetch_add(1)) * 0xC2B2AE3D27D4EB4Full;
    uMix ^= uMix >> 29;
    char szSuffix[16] = {0};
    std::snprintf(szSuffix, sizeof(szSuffix), "%08x", static_cast<unsigned>(uMix ^ (uMix >> 32)));
    return strName + kTempMark + szSuffix;
}

bool FileLock::IsUniqueTempName(const std::string& strName) {
    const size_t uMark = std::strlen(kTempMark);
    if (strName.size() <= TEMP_SUFFIX_LENGTH || strName.find('/') != std::string::npos) return false;
    size_t uAt = strName.size() - TEMP_SUFFIX_LENGTH;
    if (strName.compare(uAt, uMark, kTempMark) != 0) return false;
    for (size_t i = uAt + uMark; i < strName.size(); ++i) {
        if (std::strchr("0123456789abcdef", strName[i]) == nullptr || strName[i] == '\0') return false;
    }
    return true;
}

}  // namespace KelvoLogic

/*
 * Carries out the file and folder calls with Linux system calls and reports failures as Windows
 * error codes. An open file or a running search is a heap-allocated WinHandle handed out as a
 * HANDLE: CreateFileA or FindFirstFileA makes it, later calls get it back through AsHandle, and
 * CloseHandle or FindClose frees it. Between the helpers and the exported functions errno carries
 * the cause of a failure, so it has to be read or saved before another system call can change it.
 * The mapping helpers turn it into a Windows code, which is stored with SetLastError before the
 * failure value is returned.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "win/WinApi.h"

namespace {

enum class HandleKind { kFile, kFind };

// What a HANDLE points at; the kind catches a find handle passed where a file handle belongs.
struct WinHandle {
    explicit WinHandle(HandleKind k) : kind(k) {}
    HandleKind kind;
    // Used by kFile handles only; a search keeps no descriptor, as its folder is closed before
    // FindFirstFileA returns.
    int fd = -1;
    // The sorted matches of a kFind handle, collected once, so later changes in the folder do not
    // show up in a running search.
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry the next FindNextFileA hands out; equal to entries.size() once the search
    // is used up.
    size_t uNext = 0;
};

// The general mapping, without knowledge of the path or the call. Callers override it where
// Windows is more specific: ErrorForPath splits ENOENT, and CopyFileA and CreateFileA turn EEXIST
// into ERROR_FILE_EXISTS. A code not listed, such as EIO, becomes ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int iErrno) {
    switch (iErrno) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Returns FALSE so that a BOOL function can record the error and leave in one statement.
BOOL FailWith(DWORD dwError) {
    SetLastError(dwError);
    return FALSE;
}

// Must run directly after the failing call, since any library call in between may overwrite errno.
BOOL FailWithErrno() { return FailWith(ErrorFromErrno(errno)); }

// Rejects the two "no handle" values before the pointer is followed, then a handle of the other
// kind. The kind is read through the pointer, so any other value must be a live handle made by
// CreateFileA or FindFirstFileA.
WinHandle* AsHandle(HANDLE h, HandleKind kind) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
    WinHandle* pHandle = static_cast<WinHandle*>(h);
    return pHandle->kind == kind ? pHandle : nullptr;
}

// The folder that holds a path's last component.
std::string ParentOf(const std::string& strPath) {
    // "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".", so the result can always be
    // passed to stat or open.
    size_t uSlash = strPath.find_last_of('/');
    if (uSlash == std::string::npos) return ".";
    if (uSlash == 0) return "/";
    return strPath.substr(0, uSlash);
}

// Windows tells a missing file (ERROR_FILE_NOT_FOUND) from a missing folder on the way to it
// (ERROR_PATH_NOT_FOUND); POSIX says ENOENT to both.
DWORD ErrorForPath(int iErrno, const char* pszPath) {
    // The error comes in as an argument because the stat below may change errno. For "a/b.txt"
    // with ENOENT, an existing folder "a" means the file is missing, otherwise the path is.
    if (iErrno != ENOENT) return ErrorFromErrno(iErrno);
    struct stat st;
    const std::string strParent = ParentOf(pszPath);
    return stat(strParent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                    : ERROR_PATH_NOT_FOUND;
}

// rename reports ENOENT both for a missing source and for a missing target folder. If the source
// is still there, the target path is to blame and is examined instead. lstat is used because
// rename moves a symbolic link itself, so a link whose target is gone still counts as an existing
// source.
DWORD MoveError(int iErrno, const char* pszFrom, const char* pszTo) {
    struct stat st;
    if (iErrno == ENOENT && lstat(pszFrom, &st) == 0) return ErrorForPath(iErrno, pszTo);
    return ErrorForPath(iErrno, pszFrom);
}

// Flushes a folder's own entries, which is what makes a rename inside it durable. On failure errno
// holds the cause for the caller.
bool SyncFolder(const std::string& strFolder) {
    int fd = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool bOk = fsync(fd) == 0;
    // close may change errno, and the caller needs the value left by fsync.
    int iErrno = errno;
    close(fd);
    errno = iErrno;
    return bOk;
}

// Example: the Unix epoch itself gives 116444736000000000 ticks, and 1500 ns more adds 15. A
// negative tv_sec wraps in the cast, but the addition wraps it back, so times from 1601 to 1970
// come out right too.
FILETIME FileTimeOf(const struct timespec& ts) {
    // Windows counts 100 ns steps from 1601-01-01; the Unix epoch is 11644473600 s later.
    const uint64_t uTicks = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull +
                            static_cast<uint64_t>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(uTicks & 0xFFFFFFFFu), static_cast<DWORD>(uTicks >> 32)};
}

// "*.*" needs its own case because fnmatch would demand a dot and miss a name such as "README".
// FNM_NOESCAPE makes a backslash an ordinary character.
bool MatchesPattern(const std::string& strPattern, const char* pszName) {
    if (strPattern == "*" || strPattern == "*.*") return true;
    return fnmatch(strPattern.c_str(), pszName, FNM_NOESCAPE) == 0;
}

// write may accept only part of the data, so the rest is offered again until everything is out.
// uWritten is valid on failure too, and errno is then set in every case.
bool WriteAll(int fd, const unsigned char* pData, size_t uLen, size_t& uWritten) {
    uWritten = 0;
    while (uWritten < uLen) {
        ssize_t iDone = write(fd, pData + uWritten, uLen - uWritten);
        if (iDone < 0 && errno == EINTR) continue;
        if (iDone < 0) return false;
        // A write of 0 bytes sets no errno; without a value here the caller would map a stale one,
        // and continuing could loop forever.
        if (iDone == 0) {
            errno = EIO;
            return false;
        }
        uWritten += static_cast<size_t>(iDone);
    }
    return true;
}

}  // namespace

extern "C" {

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    if (lpPathName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    if (mkdir(lpPathName, 0777) == 0) return TRUE;
    // mkdir reports ENOENT when a parent is missing, which the general mapping would turn into
    // ERROR_FILE_NOT_FOUND.
    return FailWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
}

int SHCreateDirectoryExA(HWND, LPCSTR pszPath, const SECURITY_ATTRIBUTES*) {
    if (pszPath == nullptr || *pszPath == '\0') {
        SetLastError(ERROR_BAD_PATHNAME);
        return static_cast<int>(ERROR_BAD_PATHNAME);
    }
    // Trailing slashes are dropped so that the last level is the folder itself. With "a/b/" the
    // loop would otherwise create "a/b" as an inner level and then report the final "a/b/" as
    // already existing.
    std::string strPath = pszPath;
    while (strPath.size() > 1 && strPath.back() == '/') strPath.pop_back();
    DWORD dwResult = ERROR_SUCCESS;
    size_t uSlash = 0;
    // Tries mkdir on each prefix from the top: "a/b/c" gives "a", "a/b", "a/b/c". The search
    // starts one past the previous slash, so the root of an absolute path is never a level of its
    // own. A continue jumps to the loop condition, which ends the loop after the last level or at
    // the first error.
    do {
        uSlash = strPath.find('/', uSlash + 1);
        const bool bLast = uSlash == std::string::npos;
        const std::string strLevel = strPath.substr(0, uSlash);
        // A doubled "/" adds no level.
        if (!bLast && strPath[uSlash - 1] == '/') continue;
        if (mkdir(strLevel.c_str(), 0777) == 0) continue;
        struct stat st;
        // EEXIST on an inner level is normal when it is a folder, and the loop goes on. Only on
        // the last level does it become a result.
        if (errno != EEXIST) {
            dwResult = errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
        } else if (stat(strLevel.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            dwResult = bLast ? ERROR_FILE_EXISTS : ERROR_PATH_NOT_FOUND;
        } else if (bLast) {
            dwResult = ERROR_ALREADY_EXISTS;
        }
    } while (uSlash != std::string::npos && dwResult == ERROR_SUCCESS);
    SetLastError(dwResult);
    return static_cast<int>(dwResult);
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
    if (lpPathName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    if (rmdir(lpPathName) == 0) return TRUE;
    // POSIX lets rmdir report a folder that is not empty with either code.
    if (errno == ENOTEMPTY || errno == EEXIST) return FailWith(ERROR_DIR_NOT_EMPTY);
    if (errno == ENOTDIR) return FailWith(ERROR_DIRECTORY);
    return FailWithErrno();
}

// Reads the whole folder at once, keeps the matches in the handle and returns the first;
// FindNextFileA then only walks the stored list. The handle exists for the caller only if at least
// one entry matched.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    if (lpFileName == nullptr || lpFindFileData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string strSearch = lpFileName;
    const size_t uSlash = strSearch.find_last_of('/');
    const std::string strFolder = uSlash == std::string::npos ? "./" : strSearch.substr(0, uSlash + 1);
    const std::string strPattern = uSlash == std::string::npos ? strSearch : strSearch.substr(uSlash + 1);
    if (strPattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* pDir = opendir(strFolder.c_str());
    if (pDir == nullptr) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    WinHandle* pHandle = nullptr;
    try {
        pHandle = new WinHandle(HandleKind::kFind);
        while (struct dirent* pEntry = readdir(pDir)) {
            if (!MatchesPattern(strPattern, pEntry->d_name)) continue;
            struct stat st;
            // An entry that vanished since the folder was read is skipped.
            if (stat((strFolder + pEntry->d_name).c_str(), &st) != 0) continue;
            // Zeroed first, so the strncpy below, which copies at most 259 characters, always
            // leaves a terminating NUL.
            WIN32_FIND_DATAA data{};
            data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
            data.ftLastWriteTime = FileTimeOf(st.st_mtim);
            data.ftLastAccessTime = FileTimeOf(st.st_atim);
            data.ftCreationTime = data.ftLastWriteTime;
            const uint64_t uSize = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
            // The size is split into two 32-bit halves: 5368709120 bytes (5 GiB) gives 1 in the
            // high part and 1073741824 in the low part.
            data.nFileSizeHigh = static_cast<DWORD>(uSize >> 32);
            data.nFileSizeLow = static_cast<DWORD>(uSize & 0xFFFFFFFFu);
            std::strncpy(data.cFileName, pEntry->d_name, sizeof(data.cFileName) - 1);
            pHandle->entries.push_back(data);
        }
    } catch (const std::bad_alloc&) {
        // pHandle is still null when its own allocation failed, and deleting null does nothing.
        // Catching here keeps the exception from crossing the C interface.
        closedir(pDir);
        delete pHandle;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    closedir(pDir);
    if (pHandle->entries.empty()) {
        delete pHandle;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(pHandle->entries.begin(), pHandle->entries.end(),
              [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
                  // strcmp compares bytes as unsigned values, so "B" sorts before "a".
                  return std::strcmp(a.cFileName, b.cFileName) < 0;
              });
    *lpFindFileData = pHandle->entries[0];
    pHandle->uNext = 1;
    return pHandle;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    WinHandle* pHandle = AsHandle(hFindFile, HandleKind::kFind);
    if (pHandle == nullptr) return FailWith(ERROR_INVALID_HANDLE);
    if (lpFindFileData == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    // uNext does not move at the end, so repeated calls give the same error until FindClose frees
    // the handle.
    if (pHandle->uNext >= pHandle->entries.size()) return FailWith(ERROR_NO_MORE_FILES);
    *lpFindFileData = pHandle->entries[pHandle->uNext++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    WinHandle* pHandle = AsHandle(hFindFile, HandleKind::kFind);
    if (pHandle == nullptr) return FailWith(ERROR_INVALID_HANDLE);
    delete pHandle;
    return TRUE;
}

// The target is emptied only after both files are open, the source has proved not to be a folder
// and the two have proved to be different files. From there on, dwError carries the first failure
// past the cleanup, so both descriptors are closed on every path.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    int fdIn = open(lpExistingFileName, O_RDONLY | O_CLOEXEC);
    if (fdIn < 0) return FailWith(ErrorForPath(errno, lpExistingFileName));
    struct stat stIn;
    // Opening a folder read-only succeeds on POSIX, so it has to be recognised here.
    const DWORD dwInError = fstat(fdIn, &stIn) != 0 ? ErrorFromErrno(errno)
                            : S_ISDIR(stIn.st_mode) ? ERROR_ACCESS_DENIED
                                                    : ERROR_SUCCESS;
    if (dwInError != ERROR_SUCCESS) {
        close(fdIn);
        return FailWith(dwInError);
    }
    // Not truncated at open: the target may turn out to be the source itself.
    int iFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : 0);
    // The source's permission bits, less the process umask, apply only when the target is created;
    // an existing target keeps its own.
    int fdOut = open(lpNewFileName, iFlags, stIn.st_mode & 0777);
    if (fdOut < 0) {
        DWORD dwError = errno == EEXIST ? ERROR_FILE_EXISTS : ErrorForPath(errno, lpNewFileName);
        close(fdIn);
        return FailWith(dwError);
    }
    struct stat stOut;
    DWORD dwError = ERROR_SUCCESS;
    // Device and inode together identify a file, so this also catches a hard link, a symbolic link
    // or another spelling of the source path.
    if (fstat(fdOut, &stOut) != 0) {
        dwError = ErrorFromErrno(errno);
    } else if (stOut.st_dev == stIn.st_dev && stOut.st_ino == stIn.st_ino) {
        dwError = ERROR_SHARING_VIOLATION;
    } else if (ftruncate(fdOut, 0) != 0) {
        dwError = ErrorFromErrno(errno);
    }
    std::vector<unsigned char> buffer(64 * 1024);
    // Skipped altogether when a check above failed; a failed WriteAll ends it through the
    // condition.
    while (dwError == ERROR_SUCCESS) {
        ssize_t iRead = read(fdIn, buffer.data(), buffer.size());
        if (iRead < 0 && errno == EINTR) continue;
        if (iRead < 0) {
            dwError = ErrorFromErrno(errno);
            break;
        }
        if (iRead == 0) break;
        size_t uWritten = 0;
        if (!WriteAll(fdOut, buffer.data(), static_cast<size_t>(iRead), uWritten))
            dwError = ErrorFromErrno(errno);
    }
    close(fdIn);
    // close can report a write error that was held back until then. It stands first in the
    // condition so that it runs even after an earlier failure, whose code is kept.
    if (close(fdOut) != 0 && dwError == ERROR_SUCCESS) dwError = ErrorFromErrno(errno);
    if (dwError != ERROR_SUCCESS) return FailWith(dwError);
    return TRUE;
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    if (lpFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool bRead = (dwDesiredAccess & GENERIC_READ) != 0;
    const bool bWrite = (dwDesiredAccess & GENERIC_WRITE) != 0;
    // Without either access right the file is opened read-only.
    int iFlags = O_CLOEXEC | (bRead && bWrite ? O_RDWR : bWrite ? O_WRONLY : O_RDONLY);
    // With O_DSYNC each write returns only once the data, and the metadata needed to read it back,
    // has been stored.
    if ((dwFlagsAndAttributes & FILE_FLAG_WRITE_THROUGH) != 0) iFlags |= O_DSYNC;

    int fd = -1;
    DWORD dwOpenedError = ERROR_SUCCESS;
    switch (dwCreationDisposition) {
        case CREATE_NEW:
            fd = open(lpFileName, iFlags | O_CREAT | O_EXCL, 0666);
            break;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            // Trying an exclusive create first shows in one step whether the file was there, which
            // the last error must report. The second open keeps O_CREAT, so a file deleted between
            // the two calls is simply created again.
            fd = open(lpFileName, iFlags | O_CREAT | O_EXCL, 0666);
            if (fd < 0 && errno == EEXIST) {
                fd = open(lpFileName,
                          iFlags | O_CREAT | (dwCreationDisposition == CREATE_ALWAYS ? O_TRUNC : 0), 0666);
                dwOpenedError = ERROR_ALREADY_EXISTS;
            }
            break;
        case OPEN_EXISTING:
            fd = open(lpFileName, iFlags);
            break;
        case TRUNCATE_EXISTING:
            // Truncation needs write access; POSIX leaves O_TRUNC on a read-only open undefined.
            if (!bWrite) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            fd = open(lpFileName, iFlags | O_TRUNC);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    if (fd < 0) {
        // EEXIST gets here from CREATE_NEW, where the file's presence is the failure.
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorForPath(errno, lpFileName));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // Catches a folder opened read-only, which open allows; for writing, open itself refuses with
    // EISDIR, which maps to the same code.
    const DWORD dwStatError = fstat(fd, &st) != 0   ? ErrorFromErrno(errno)
                              : S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED
                                                    : ERROR_SUCCESS;
    if (dwStatError != ERROR_SUCCESS) {
        close(fd);
        SetLastError(dwStatError);
        return INVALID_HANDLE_VALUE;
    }
    WinHandle* pHandle = new (std::nothrow) WinHandle(HandleKind::kFile);
    if (pHandle == nullptr) {
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    pHandle->fd = fd;
    // Only these two dispositions touch the last error on success, so a caller can tell a new file
    // from an existing one.
    if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS) {
        SetLastError(dwOpenedError);
    }
    return pHandle;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
    // Cleared before the checks, so the count is 0 even when the call is refused.
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
    WinHandle* pHandle = AsHandle(hFile, HandleKind::kFile);
    if (pHandle == nullptr) return FailWith(ERROR_INVALID_HANDLE);
    if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead != 0)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    unsigned char* pData = static_cast<unsigned char*>(lpBuffer);
    DWORD dwDone = 0;
    // Goes on after a short read. Asking for 16 bytes of a 10-byte file reads 10, then 0, and
    // succeeds with a count of 10.
    while (dwDone < nNumberOfBytesToRead) {
        ssize_t iRead = read(pHandle->fd, pData + dwDone, nNumberOfBytesToRead - dwDone);
        if (iRead < 0 && errno == EINTR) continue;
        if (iRead < 0) {
            // What was read before the error is still reported; the file position has moved on by
            // that much.
            if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = dwDone;
            return FailWithErrno();
        }
        if (iRead == 0) break;
        dwDone += static_cast<DWORD>(iRead);
    }
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = dwDone;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
    WinHandle* pHandle = AsHandle(hFile, HandleKind::kFile);
    if (pHandle == nullptr) return FailWith(ERROR_INVALID_HANDLE);
    if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite != 0)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    size_t uWritten = 0;
    const bool bOk =
        WriteAll(pHandle->fd, static_cast<const unsigned char*>(lpBuffer), nNumberOfBytesToWrite, uWritten);
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = static_cast<DWORD>(uWritten);
    // Relies on errno as WriteAll left it, so no system call may come between the two.
    return bOk ? TRUE : FailWithErrno();
}

BOOL FlushFileBuffers(HANDLE hFile) {
    WinHandle* pHandle = AsHandle(hFile, HandleKind::kFile);
    if (pHandle == nullptr) return FailWith(ERROR_INVALID_HANDLE);
    return fsync(pHandle->fd) == 0 ? TRUE : FailWithErrno();
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    WinHandle* pHandle = AsHandle(hFile, HandleKind::kFile);
    struct stat st;
    if (pHandle == nullptr || fstat(pHandle->fd, &st) != 0) {
        // A null handle never reached fstat, so errno would say nothing about it.
        SetLastError(pHandle == nullptr ? ERROR_INVALID_HANDLE : ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    const uint64_t uSize = static_cast<uint64_t>(st.st_size);
    // The high part is optional; a caller that passes null gets only the low 32 bits of the size.
    if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(uSize >> 32);
    return static_cast<DWORD>(uSize & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE hObject) {
    // A search handle is refused here and stays open; it has to go through FindClose.
    WinHandle* pHandle = AsHandle(hObject, HandleKind::kFile);
    if (pHandle == nullptr) return FailWith(ERROR_INVALID_HANDLE);
    // The descriptor is gone even when close reports an error, so the handle is freed either way.
    const bool bOk = close(pHandle->fd) == 0;
    // Saved because freeing the handle may change errno.
    const int iErrno = errno;
    delete pHandle;
    return bOk ? TRUE : FailWith(ErrorFromErrno(iErrno));
}

// Both ways rest on rename, which cannot cross file systems: such a move fails with
// ERROR_NOT_SAME_DEVICE and nothing is copied instead.
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) != 0) {
        if (rename(lpExistingFileName, lpNewFileName) != 0)
            return FailWith(MoveError(errno, lpExistingFileName, lpNewFileName));
    } else if (renameat2(AT_FDCWD, lpExistingFileName, AT_FDCWD, lpNewFileName, RENAME_NOREPLACE) != 0) {
        // These two codes can mean that the file system or kernel does not support
        // RENAME_NOREPLACE; anything else is a real failure of the move.
        if (errno != EINVAL && errno != ENOSYS)
            return FailWith(MoveError(errno, lpExistingFileName, lpNewFileName));
        // The file system cannot refuse to replace by itself: check first, at the risk of a race.
        struct stat st;
        // lstat also sees a symbolic link whose target is missing, which rename would replace.
        if (lstat(lpNewFileName, &st) == 0) return FailWith(ERROR_ALREADY_EXISTS);
        if (rename(lpExistingFileName, lpNewFileName) != 0)
            return FailWith(MoveError(errno, lpExistingFileName, lpNewFileName));
    }
    if ((dwFlags & MOVEFILE_WRITE_THROUGH) != 0) {
        const std::string strNewFolder = ParentOf(lpNewFileName);
        const std::string strOldFolder = ParentOf(lpExistingFileName);
        // Only the folder entries are flushed here, not the file's contents; those need
        // FlushFileBuffers or FILE_FLAG_WRITE_THROUGH before the move.
        if (!SyncFolder(strNewFolder)) return FailWithErrno();
        // A move within one folder needs a single flush. The comparison is textual, so two
        // spellings of the same folder just cause a second one.
        if (strOldFolder != strNewFolder && !SyncFolder(strOldFolder)) return FailWithErrno();
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
    if (lpFileName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    // For a folder unlink gives EISDIR on Linux and EPERM under POSIX, and both map to
    // ERROR_ACCESS_DENIED. Only the name goes at once: a handle still open on the file keeps
    // working until it is closed.
    return unlink(lpFileName) == 0 ? TRUE : FailWith(ErrorForPath(errno, lpFileName));
}

}  // extern "C"

/*
 * Provides a few Win32 system calls on Linux: last error, OS version, executable path and local
 * time. The version, path and time calls first look in one mutex-guarded set of overrides and fall
 * back to uname, /proc/self/exe or the real clock when none is set. The functions in WinTestHooks
 * fill those overrides, and Reset clears them all. Failures are reported the Windows way, by a
 * return value plus an error code kept per thread.
 */
#include <limits.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "win/WinApi.h"
#include "win/WinTestHooks.h"

namespace {

// Kept per thread so that a failure on one thread cannot replace the code another is about to
// read. Successful calls leave it untouched, so it says something about a call only after that
// call has failed.
thread_local DWORD t_dwLastError = ERROR_SUCCESS;

// The mutex guards all the other fields. An empty optional means "ask the real system", and a
// version error of ERROR_SUCCESS means no failure is forced.
struct Hooks {
    std::mutex mutex;
    std::optional<std::string> strModuleFileName;
    std::optional<WinTestHooks::OsVersion> osVersion;
    DWORD dwVersionError = ERROR_SUCCESS;
    bool bVersionErrorExtendedOnly = false;
    std::optional<SYSTEMTIME> localTime;
};

Hooks& TheHooks() {
    static Hooks s_hooks;
    return s_hooks;
}

// A release of "5.15.0-91-generic" gives 5, 15 and 0, as parsing stops at the first character that
// does not fit. Parts that are missing, or a failed uname, leave zeros.
WinTestHooks::OsVersion RealOsVersion() {
    WinTestHooks::OsVersion version{0, 0, 0, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION};
    struct utsname name;
    if (uname(&name) == 0) {
        unsigned int uMajor = 0, uMinor = 0, uPatch = 0;
        std::sscanf(name.release, "%u.%u.%u", &uMajor, &uMinor, &uPatch);
        version.dwMajorVersion = uMajor;
        version.dwMinorVersion = uMinor;
        version.dwBuildNumber = uPatch;
    }
    return version;
}

bool RealModuleFileName(std::string& strPath) {
    char szPath[PATH_MAX];
    ssize_t iLen = readlink("/proc/self/exe", szPath, sizeof(szPath));
    // readlink cuts a long path silently and adds no terminator, so a result that fills the buffer
    // counts as failure and the length is passed on explicitly.
    if (iLen <= 0 || static_cast<size_t>(iLen) >= sizeof(szPath)) return false;
    strPath.assign(szPath, static_cast<size_t>(iLen));
    return true;
}

SYSTEMTIME RealLocalTime() {
    SYSTEMTIME st{};
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    if (localtime_r(&now.tv_sec, &local) == nullptr) return st;
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    // A leap second (60) is folded into 59, which Windows cannot represent.
    st.wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    st.wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
    return st;
}

}  // namespace

extern "C" {

DWORD GetLastError() { return t_dwLastError; }

void SetLastError(DWORD dwErrCode) { t_dwLastError = dwErrCode; }

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    if (lpVersionInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller's record may be the extended one announced as plain, so it is only written bytewise.
    DWORD dwSize = 0;
    std::memcpy(&dwSize, lpVersionInformation, sizeof(dwSize));
    const bool bExtended = dwSize == sizeof(OSVERSIONINFOEXA);
    if (!bExtended && dwSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    WinTestHooks::OsVersion version;
    {
        Hooks& hooks = TheHooks();
        std::lock_guard<std::mutex> lock(hooks.mutex);
        // With the extended-only flag set, a request with the plain size still succeeds, which
        // lets a caller's retry with the smaller record be exercised.
        if (hooks.dwVersionError != ERROR_SUCCESS && (bExtended || !hooks.bVersionErrorExtendedOnly)) {
            SetLastError(hooks.dwVersionError);
            return FALSE;
        }
        version = hooks.osVersion ? *hooks.osVersion : RealOsVersion();
    }
    OSVERSIONINFOEXA record{};
    record.dwOSVersionInfoSize = dwSize;
    record.dwMajorVersion = version.dwMajorVersion;
    record.dwMinorVersion = version.dwMinorVersion;
    record.dwBuildNumber = version.dwBuildNumber;
    record.dwPlatformId = version.dwPlatformId;
    record.wProductType = version.wProductType;
    // The full extended record is filled, but only the announced size is copied, so a plain record
    // receives just the leading fields and nothing past its end is written.
    std::memcpy(lpVersionInformation, &record, dwSize);
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (lpFilename == nullptr && nSize != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string strPath;
    {
        Hooks& hooks = TheHooks();
        std::lock_guard<std::mutex> lock(hooks.mutex);
        if (hooks.strModuleFileName) strPath = *hooks.strModuleFileName;
    }
    if (strPath.empty() && !RealModuleFileName(strPath)) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    // Has to come before the truncation branch, where nSize - 1 would wrap around for zero.
    if (nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator needs room too: a 12-character path fits in 13 bytes and returns 12, while a
    // size of 12 stores 11 characters plus the terminator and returns 12 with
    // ERROR_INSUFFICIENT_BUFFER set.
    if (strPath.size() >= nSize) {
        std::memcpy(lpFilename, strPath.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, strPath.c_str(), strPath.size() + 1);
    return static_cast<DWORD>(strPath.size());
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime == nullptr) return;
    {
        Hooks& hooks = TheHooks();
        std::lock_guard<std::mutex> lock(hooks.mutex);
        if (hooks.localTime) {
            *lpSystemTime = *hooks.localTime;
            return;
        }
    }
    *lpSystemTime = RealLocalTime();
}

}  // extern "C"

namespace WinTestHooks {

void SetModuleFileName(const std::string& strPath) {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    hooks.strModuleFileName = strPath;
}

void SetOsVersion(const OsVersion& version) {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    hooks.osVersion = version;
}

void FailGetVersion(DWORD dwError, bool bExtendedOnly) {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    hooks.dwVersionError = dwError;
    hooks.bVersionErrorExtendedOnly = bExtendedOnly;
}

// The given time is returned unchanged by each later GetLocalTime, so the clock stands still until
// it is set again or Reset is called.
void SetLocalTime(const SYSTEMTIME& time) {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    hooks.localTime = time;
}

void Reset() {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    hooks.strModuleFileName.reset();
    hooks.osVersion.reset();
    hooks.dwVersionError = ERROR_SUCCESS;
    hooks.bVersionErrorExtendedOnly = false;
    hooks.localTime.reset();
}

}  // namespace WinTestHooks

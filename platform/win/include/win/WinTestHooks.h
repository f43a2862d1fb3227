// Lets tests choose what the Windows stand-in answers for the executable path, the operating-system
// version and the local time. Process-wide settings guarded by one mutex; any thread may call them.
#pragma once

#include <string>

#include "win/WinApi.h"

namespace WinTestHooks {

struct OsVersion {
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    BYTE wProductType;  // only the extended record carries it
};

// GetModuleFileNameA(nullptr, ...) answers this path (an empty one: the real path).
void SetModuleFileName(const std::string& strPath);

// GetVersionExA answers this version (with an empty service-pack text).
void SetOsVersion(const OsVersion& version);

// GetVersionExA fails with dwError (0 ends the failures): for the extended record only, so that a retry
// with the plain record succeeds, or for both records.
void FailGetVersion(DWORD dwError, bool bExtendedOnly);

// GetLocalTime answers this moment, unchanged, until reset.
void SetLocalTime(const SYSTEMTIME& time);

// Back to the real answers for everything above.
void Reset();

}  // namespace WinTestHooks

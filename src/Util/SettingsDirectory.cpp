/*
 * Works out one base directory at construction and then joins relative paths to it. DetectOs must
 * run before ComputeBaseDir, which picks between two layouts on drive C by the generation number.
 * A host on another drive gets "." whatever the system version.
 */
#include "SettingsDirectory.h"

#include <cstdio>
#include <cstring>

#include "win/WinApi.h"

namespace KelvoLogic {

SettingsDirectory* SettingsDirectory::Instance() {
    static SettingsDirectory s_instance;
    return &s_instance;
}

SettingsDirectory::SettingsDirectory() : m_iOsGeneration(0) {
    m_strBaseDir = "";
    DetectOs();
    ComputeBaseDir();
}

void SettingsDirectory::DetectOs() {
    OSVERSIONINFOEXA info;
    std::memset(&info, 0, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    // The longer structure is tried first, then the shorter one. After the fallback wProductType
    // keeps its zero from the memset, so the system does not count as a workstation.
    if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info))) {
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info))) {
            std::printf("\tfailt to get system version, err %u\n", GetLastError());
            m_iOsGeneration = 4;
            return;
        }
    }
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) {
        m_iOsGeneration = 4;
        return;
    }
    bool bWorkstation = info.wProductType == VER_NT_WORKSTATION;
    DWORD dwMajor = info.dwMajorVersion, dwMinor = info.dwMinorVersion;
    // Version 10.0 on a workstation gives 3, for example, while a pair not listed, such as 6.3,
    // gives 4.
    if (dwMajor == 5 && dwMinor == 1) {
        m_iOsGeneration = 0;
    } else if (dwMajor == 6 && dwMinor == 1) {
        if (bWorkstation) m_iOsGeneration = 1;
    } else if (dwMajor == 6 && dwMinor == 2) {
        if (bWorkstation) m_iOsGeneration = 2;
    } else if (dwMajor == 10 && dwMinor == 0) {
        if (bWorkstation) m_iOsGeneration = 3;
    } else {
        m_iOsGeneration = 4;
    }
}

void SettingsDirectory::ComputeBaseDir() {
    char szPath[MAX_PATH];
    std::memset(szPath, 0, sizeof(szPath));
    GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    // Only the drive letter matters. If the module name cannot be obtained, the zeroed buffer
    // fails both comparisons and the base becomes ".".
    if (szPath[0] != 'c' && szPath[0] != 'C') {
        m_strBaseDir = ".";
    } else if (m_iOsGeneration != 0) {
        m_strBaseDir.append("C:/Users/");
        m_strBaseDir.append("Public/");
        m_strBaseDir.append("Veltrane Spanfield Manager");
    } else {
        m_strBaseDir = "C:/Veltrane Spanfield Manager Settings/Veltrane Spanfield Manager";
    }
}

// Backslashes are turned first so that the prefix test also catches ".\" and "\". With base ".",
// "\cfg\a.xml" becomes "/cfg/a.xml", then "cfg/a.xml", and the result is "./cfg/a.xml". One prefix
// is dropped, not a series of them.
std::string SettingsDirectory::GetFullPath(std::string strRelative) const {
    for (size_t uPos = strRelative.find('\\'); uPos != std::string::npos; uPos = strRelative.find('\\')) {
        strRelative.replace(uPos, 1, "/");
    }
    if (strRelative.compare(0, 2, "./") == 0) {
        strRelative.erase(0, 2);
    } else if (strRelative.compare(0, 1, "/") == 0) {
        strRelative.erase(0, 1);
    }
    return m_strBaseDir + "/" + strRelative;
}

void SettingsDirectory::GetBaseDir(std::string& strOut) const { strOut = m_strBaseDir; }

}  // namespace KelvoLogic

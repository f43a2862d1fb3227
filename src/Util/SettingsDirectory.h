// The per-machine settings directory: worked out once from the drive the host runs from and the
// operating-system version, then read-only. One object for the library (Instance), built first of the
// library's static objects; any thread may read it without a lock. Tests may build their own objects.
#pragma once

#include <string>

namespace KelvoLogic {

class SettingsDirectory {
public:
    static SettingsDirectory* Instance();

    SettingsDirectory();

    // The base directory, "/", then the relative path with its backslashes turned into slashes and a
    // leading "./" or "/" dropped.
    std::string GetFullPath(std::string strRelative) const;
    void GetBaseDir(std::string& strOut) const;
    int GetOsGeneration() const { return m_iOsGeneration; }

private:
    void DetectOs();
    void ComputeBaseDir();

    std::string m_strBaseDir;
    int m_iOsGeneration;
};

}  // namespace KelvoLogic

// A fresh temporary directory for one test; optionally the process's working directory for the
// test's length (code that resolves the settings directory on Linux uses "." as its base).
// Owned by the test body; not thread-safe (tests run one per process under CTest).
#pragma once

#include <string>

namespace kelvotest {

class TempDir {
public:
    explicit TempDir(bool bChdir = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::string File(const std::string& strName) const { return m_strPath + "/" + strName; }

private:
    std::string m_strPath;
    std::string m_strOldCwd;
};

}  // namespace kelvotest

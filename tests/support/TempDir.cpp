/*
 * Makes a uniquely named directory, enters it if asked, and on destruction first returns to the
 * old working directory, then deletes the tree with errors ignored.
 */
#include "TempDir.h"

#include <stdlib.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <stdexcept>

namespace kelvotest {

TempDir::TempDir(bool bChdir) {
    std::string strTemplate = (boost::filesystem::temp_directory_path() / "kelvo-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the path is final only after this call.
    if (mkdtemp(strTemplate.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_strPath = strTemplate;
    if (bChdir) {
        char szCwd[4096];
        if (getcwd(szCwd, sizeof(szCwd)) != nullptr) m_strOldCwd = szCwd;
        if (chdir(m_strPath.c_str()) != 0) throw std::runtime_error("chdir failed");
    }
}

TempDir::~TempDir() {
    if (!m_strOldCwd.empty() && chdir(m_strOldCwd.c_str()) != 0) {
        // Nothing sensible to do in a destructor; the test process ends soon anyway.
    }
    boost::system::error_code ec;
    boost::filesystem::remove_all(m_strPath, ec);
}

}  // namespace kelvotest

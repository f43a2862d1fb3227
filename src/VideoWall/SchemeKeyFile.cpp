#include "SchemeKeyFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "AtomicFile.h"
#include "PathText.h"
#include "SettingsDirectory.h"
#include "ozl/DPrintLog.h"
#include "security/KelvoSecurity.h"

namespace KelvoLogic {

namespace {

void Wipe(unsigned char* p, size_t uLen) {
    volatile unsigned char* pv = p;
    while (uLen-- > 0) *pv++ = 0;
}

}  // namespace

std::string SchemeKeyFile::DefaultPath() { return SettingsDirectory::Instance()->GetFullPath(kFileName); }

int SchemeKeyFile::Read(const std::string& strPath, unsigned char* pKey) {
    int iFd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (iFd < 0) return errno == ENOENT ? -1 : -2;
    // One byte more than a key: a longer file is not a key file of ours.
    unsigned char buffer[kKeyLen + 1];
    size_t uHave = 0;
    while (uHave < sizeof buffer) {
        ssize_t n = ::read(iFd, buffer + uHave, sizeof buffer - uHave);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        uHave += static_cast<size_t>(n);
    }
    ::close(iFd);
    int iResult = -2;
    if (uHave == kKeyLen) {
        std::memcpy(pKey, buffer, kKeyLen);
        iResult = 0;
    }
    Wipe(buffer, sizeof buffer);
    return iResult;
}

// Makers of the key exclude each other through the key's writer lock (AtomicFile): under it the key is
// read again (a maker that held the lock first has made it), what killed makers left is removed, and only
// then is a key written whole to a private temporary file, flushed and renamed into place. No reader ever
// sees a half-written key, and two processes that start together both get the first one's key.
int SchemeKeyFile::ReadOrCreate(const std::string& strPath, unsigned char* pKey) {
    int iRead = Read(strPath, pKey);
    if (iRead == 0) return 0;
    if (iRead == -2) {
        OZL_LOG(6, "scheme key file %s unusable.", strPath.c_str());
        return -1;
    }
    AtomicFile file;
    if (file.Open(strPath, true) != 0) {
        OZL_LOG(6, "scheme key file %s cannot be created.", strPath.c_str());
        return -1;
    }
    iRead = Read(strPath, pKey);
    if (iRead != -1) {
        if (iRead == 0) return 0;
        OZL_LOG(6, "scheme key file %s unusable.", strPath.c_str());
        return -1;
    }
    RemoveLeftovers(strPath);
    unsigned char key[kKeyLen];
    bool bWritten =
        KelvoSecurity::GenerateKey(key, kKeyLen) == 0 && file.Write(key, kKeyLen) == 0 && file.Commit() == 0;
    Wipe(key, kKeyLen);
    if (!bWritten) {
        OZL_LOG(6, "scheme key file %s cannot be created.", strPath.c_str());
        return -1;
    }
    if (Read(strPath, pKey) != 0) {
        OZL_LOG(6, "scheme key file %s unusable.", strPath.c_str());
        return -1;
    }
    return 0;
}

// Earlier makers wrote through "<key>.XXXXXX" (six letters or digits); a maker killed before it was done
// left one holding key bytes.
void SchemeKeyFile::RemoveLeftovers(const std::string& strPath) {
    const std::string strFolder = FolderOf(strPath);
    const std::string strPrefix = strPath.substr(strPath.find_last_of('/') + 1) + ".";
    DIR* pDir = ::opendir(strFolder.c_str());
    if (pDir == nullptr) return;
    std::vector<std::string> vecLeft;
    while (struct dirent* pEntry = ::readdir(pDir)) {
        const std::string strName = pEntry->d_name;
        if (strName.size() != strPrefix.size() + 6 || strName.compare(0, strPrefix.size(), strPrefix) != 0) {
            continue;
        }
        bool bTemp = true;
        for (size_t i = strPrefix.size(); i < strName.size(); ++i) {
            bTemp = bTemp && std::isalnum(static_cast<unsigned char>(strName[i])) != 0;
        }
        if (bTemp) vecLeft.push_back(strName);
    }
    ::closedir(pDir);
    for (const std::string& strName : vecLeft) {
        if (::unlink((strFolder + "/" + strName).c_str()) == 0) {
            OZL_LOG(4, "removed %s/%s, left by a key maker that did not finish", strFolder.c_str(),
                    strName.c_str());
        }
    }
}

}  // namespace KelvoLogic

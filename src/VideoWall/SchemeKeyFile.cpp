#include "SchemeKeyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AtomicFile.h"
#include "SettingsDirectory.h"
#include "ozl/DPrintLog.h"
#include "security/KelvoSecurity.h"

namespace KelvoLogic {

namespace {

void Wipe(unsigned char* p, size_t uLen) {
    volatile unsigned char* pv = p;
    while (uLen-- > 0) *pv++ = 0;
}

std::string FolderOf(const std::string& strPath) {
    size_t uSlash = strPath.find_last_of('/');
    if (uSlash == std::string::npos) return ".";
    return uSlash == 0 ? "/" : strPath.substr(0, uSlash);
}

int WriteAll(int iFd, const unsigned char* p, size_t uLen) {
    while (uLen > 0) {
        ssize_t n = ::write(iFd, p, uLen);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        p += n;
        uLen -= static_cast<size_t>(n);
    }
    return 0;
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

// The new key is written whole to a private temporary file, flushed, and then linked under the key's
// name: link never replaces an existing file, so a process that loses the race reads the winner's key,
// and no reader ever sees a half-written key.
int SchemeKeyFile::ReadOrCreate(const std::string& strPath, unsigned char* pKey) {
    int iRead = Read(strPath, pKey);
    if (iRead == 0) return 0;
    if (iRead == -2) {
        OZL_LOG(6, "scheme key file %s unusable.", strPath.c_str());
        return -1;
    }
    if (!AtomicFile::PathFits(strPath + ".XXXXXX")) return -1;
    std::vector<char> tempName(strPath.begin(), strPath.end());
    const char kSuffix[] = ".XXXXXX";
    tempName.insert(tempName.end(), kSuffix, kSuffix + sizeof kSuffix);
    int iFd = ::mkstemp(tempName.data());  // created with owner-only permissions
    if (iFd < 0) {
        OZL_LOG(6, "scheme key file %s cannot be created.", strPath.c_str());
        return -1;
    }
    unsigned char key[kKeyLen];
    bool bWritten = ::fchmod(iFd, S_IRUSR | S_IWUSR) == 0 && KelvoSecurity::GenerateKey(key, kKeyLen) == 0 &&
                    WriteAll(iFd, key, kKeyLen) == 0 && ::fsync(iFd) == 0;
    Wipe(key, kKeyLen);
    bWritten = ::close(iFd) == 0 && bWritten;
    int iLinked = bWritten ? ::link(tempName.data(), strPath.c_str()) : -1;
    int iLinkError = errno;
    ::unlink(tempName.data());
    if (!bWritten || (iLinked != 0 && iLinkError != EEXIST)) {
        OZL_LOG(6, "scheme key file %s cannot be created.", strPath.c_str());
        return -1;
    }
    if (iLinked == 0) {
        int iDir = ::open(FolderOf(strPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (iDir >= 0) {
            ::fsync(iDir);
            ::close(iDir);
        }
    }
    if (Read(strPath, pKey) != 0) {
        OZL_LOG(6, "scheme key file %s unusable.", strPath.c_str());
        return -1;
    }
    return 0;
}

}  // namespace KelvoLogic

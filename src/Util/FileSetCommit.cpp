#include "FileSetCommit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

const char* const kHeader = "KelvoFileSet 1";
// A record that names the set's temporary suffix on its second line.
const char* const kHeaderWithSuffix = "KelvoFileSet 2";
const char* const kLegacySuffix = ".tmp";
const char* const kTrailer = "end";

// An empty folder means the working directory; appending a bare "/" to it would point at the root
// instead. "data" becomes "data/", while "data/" stays as it is.
std::string WithSlash(const std::string& strFolder) {
    if (strFolder.empty()) return "./";
    return strFolder.back() == '/' ? strFolder : strFolder + "/";
}

// lstat looks at the entry itself, so a symbolic link counts as present even when its target is
// gone.
bool Exists(const std::string& strPath) {
    struct stat st;
    return ::lstat(strPath.c_str(), &st) == 0;
}

// Records are a few hundred bytes; anything far larger is not one.
constexpr std::streamsize kMaxRecord = 64 * 1024;

bool ReadSmall(const std::string& strPath, std::string& strText) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return false;
    // One byte more than the limit is asked for, so an oversized file shows itself: 65536 bytes
    // pass, a 65537th makes the count exceed the limit. A shorter file ends the read early, and
    // gcount still gives its true length.
    std::vector<char> buffer(static_cast<size_t>(kMaxRecord) + 1);
    in.read(buffer.data(), kMaxRecord + 1);
    std::streamsize n = in.gcount();
    if (n > kMaxRecord) return false;
    strText.assign(buffer.data(), static_cast<size_t>(n));
    return true;
}

}  // namespace

FileSetCommit::FileSetCommit(const std::string& strFolder) : m_strFolder(WithSlash(strFolder)) {}

// The files go before the lock: a set not committed is dropped while no other writer can start.
FileSetCommit::~FileSetCommit() {
    m_vecFiles.clear();
    m_lock.Unlock();
}

int FileSetCommit::Begin() {
    if (m_lock.Held()) return 0;
    const std::string strLock = LockPath(m_strFolder);
    if (!AtomicFile::PathFits(strLock) || m_lock.Lock(strLock) != 0) return -1;
    if (RecoverLocked(m_strFolder, {}, m_lock) != 0) {
        m_lock.Unlock();
        return -1;
    }
    m_strSuffix = FileLock::UniqueTempName("");
    return 0;
}

AtomicFile* FileSetCommit::Open(const std::string& strName) {
    // A set that failed cannot be committed: its lock is not waited for again.
    if (m_bFailed) return nullptr;
    if (!IsSetName(strName)) {
        OZL_LOG(6, "not a file name of the set: %.200s", strName.c_str());
        m_bFailed = true;
        return nullptr;
    }
    // A name given twice keeps its last content, as two writes in a row would.
    m_mapKept.erase(strName);
    for (size_t i = 0; i < m_vecNames.size(); ++i) {
        if (m_vecNames[i] != strName) continue;
        m_vecNames.erase(m_vecNames.begin() + static_cast<std::ptrdiff_t>(i));
        m_vecFiles.erase(m_vecFiles.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    if (Begin() != 0) {
        m_bFailed = true;
        return nullptr;
    }
    const std::string strTarget = m_strFolder + strName;
    // Found now rather than at the rename, where the record would already name the set.
    struct stat st;
    if (::lstat(strTarget.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        OZL_LOG(6, "cannot replace the folder %s with a file", strTarget.c_str());
        m_bFailed = true;
        return nullptr;
    }
    std::unique_ptr<AtomicFile> file(new AtomicFile);
    // An earlier writer's fixed temporary of this file is left over from a crash: nobody writes it now.
    ::unlink(AtomicFile::TempPath(strTarget).c_str());
    m_lock.Note(strName + m_strSuffix);
    if (!AtomicFile::PathFits(strTarget) || file->OpenTemp(strTarget, strTarget + m_strSuffix, true) != 0) {
        m_bFailed = true;
        return nullptr;
    }
    m_vecNames.push_back(strName);
    m_vecFiles.push_back(std::move(file));
    return m_vecFiles.back().get();
}

bool FileSetCommit::Keep(const std::string& strName, const FileStamp& stStamp) {
    if (m_bFailed || !IsSetName(strName)) return false;
    for (const std::string& strOpened : m_vecNames) {
        if (strOpened == strName) return false;
    }
    if (Begin() != 0) {
        m_bFailed = true;
        return false;
    }
    // Held now, and until the set is in place: the file seen here is the one the set ends with.
    FileStamp stNow;
    if (!FileStamp::Of(m_strFolder + strName, stNow) || stNow != stStamp) return false;
    m_mapKept[strName] = stStamp;
    return true;
}

int FileSetCommit::Commit(std::map<std::string, FileStamp>* pStamps) {
    if (m_bFailed || (m_vecFiles.empty() && m_mapKept.empty())) return -1;
    if (m_vecFiles.empty()) {
        // Every file is kept: the folder already holds the set.
        if (pStamps != nullptr) *pStamps = m_mapKept;
        m_mapKept.clear();
        m_lock.Unlock();
        return 0;
    }
    for (auto& file : m_vecFiles) {
        if (file->Flush() != 0) return -1;
    }
    const std::string strRecord = m_strFolder + RECORD_FILE;
    const std::string strText = RecordText(m_vecNames, m_strSuffix);
    // The record and the folder entry of every new file reach the disk before any target is replaced.
    {
        AtomicFile record;
        m_lock.Note(std::string(RECORD_FILE) + m_strSuffix);
        if (record.OpenTemp(strRecord, strRecord + m_strSuffix, false) != 0 ||
            record.Write(strText.data(), strText.size()) != 0 || record.Commit() != 0) {
            return -1;
        }
    }
    int iRet = 0;
    for (auto& file : m_vecFiles) {
        if (file->Publish() != 0) {
            // The record stays: the next Recover renames what is left.
            file->Forget();
            iRet = -1;
        }
    }
    if (AtomicFile::FlushFolder(m_strFolder) != 0) {
        OZL_LOG(6, "cannot flush the folder %s: %s", m_strFolder.c_str(), std::strerror(errno));
        iRet = -1;
    }
    if (iRet != 0) return -1;
    // Removed for good before the next set can start: a record that came back after a crash would name
    // that set's unfinished files.
    if (::unlink(strRecord.c_str()) != 0 || AtomicFile::FlushFolder(m_strFolder) != 0) {
        OZL_LOG(6, "cannot remove the commit record %s: %s", strRecord.c_str(), std::strerror(errno));
        return -1;
    }
    m_vecFiles.clear();
    if (pStamps != nullptr) {
        *pStamps = m_mapKept;
        for (const std::string& strName : m_vecNames) {
            FileStamp stamp;
            if (FileStamp::Of(m_strFolder + strName, stamp)) (*pStamps)[strName] = stamp;
        }
    }
    m_mapKept.clear();
    m_lock.Unlock();
    return 0;
}

int FileSetCommit::Recover(const std::string& strFolder, const std::vector<std::string>& vecNames,
                           FileLock* pHold) {
    const std::string strDir = WithSlash(strFolder);
    const std::string strLock = LockPath(strDir);
    if (!AtomicFile::PathFits(strDir + RECORD_FILE) || !AtomicFile::PathFits(strLock)) return -1;
    FileLock own;
    FileLock& lock = pHold != nullptr ? *pHold : own;
    if (lock.Lock(strLock) != 0) return -1;
    return RecoverLocked(strDir, vecNames, lock);
}

int FileSetCommit::RecoverLocked(const std::string& strDir, const std::vector<std::string>& vecNames,
                                 FileLock& lock) {
    const std::string strRecord = strDir + RECORD_FILE;
    // A record that never got its name is no record.
    ::unlink(AtomicFile::TempPath(strRecord).c_str());
    if (Exists(strRecord)) {
        std::string strText;
        std::vector<std::string> vecSet;
        std::string strSuffix;
        if (ReadSmall(strRecord, strText) && ParseRecord(strText, vecSet, strSuffix)) {
            int iRet = 0;
            for (const std::string& strName : vecSet) {
                std::string strTarget = strDir + strName;
                std::string strTemp = strTarget + strSuffix;
                if (!Exists(strTemp)) continue;  // renamed before the interruption
                if (::rename(strTemp.c_str(), strTarget.c_str()) != 0) {
                    OZL_LOG(6, "cannot finish the commit of %s: %s", strTarget.c_str(), std::strerror(errno));
                    iRet = -1;
                }
            }
            if (AtomicFile::FlushFolder(strDir) != 0) iRet = -1;
            if (iRet != 0) return -1;
            OZL_LOG(4, "finished the interrupted commit of %zu files in %s", vecSet.size(), strDir.c_str());
            ::unlink(strRecord.c_str());
            AtomicFile::FlushFolder(strDir);
            lock.RemoveNoted(strDir);
            return 0;
        }
        OZL_LOG(6, "the commit record %s cannot be read; its set is dropped", strRecord.c_str());
        // The new files go first: with the record gone first, a crash between would leave them unnamed.
        for (const std::string& strName : vecNames) {
            if (IsSetName(strName)) ::unlink(AtomicFile::TempPath(strDir + strName).c_str());
        }
        lock.RemoveNoted(strDir);
        ::unlink(strRecord.c_str());
        AtomicFile::FlushFolder(strDir);
        return 0;
    }
    bool bRemoved = false;
    for (const std::string& strName : vecNames) {
        if (!IsSetName(strName)) continue;
        std::string strTemp = AtomicFile::TempPath(strDir + strName);
        if (::unlink(strTemp.c_str()) == 0) bRemoved = true;
    }
    if (bRemoved) OZL_LOG(4, "dropped the files of an unfinished commit in %s", strDir.c_str());
    lock.RemoveNoted(strDir);
    return 0;
}

std::string FileSetCommit::LockPath(const std::string& strFolder) {
    std::string strPath = strFolder;
    while (strPath.size() > 1 && strPath.back() == '/') strPath.pop_back();
    if (strPath.empty()) strPath = ".";
    return strPath + ".lock";
}

// Looks for the record alone: temporary files from a commit that stopped before writing it do not
// count as pending.
bool FileSetCommit::Pending(const std::string& strFolder) {
    return Exists(WithSlash(strFolder) + RECORD_FILE);
}

std::string FileSetCommit::RecordText(const std::vector<std::string>& vecNames) {
    return RecordText(vecNames, kLegacySuffix);
}

std::string FileSetCommit::RecordText(const std::vector<std::string>& vecNames,
                                      const std::string& strSuffix) {
    std::string strText;
    if (strSuffix == kLegacySuffix) {
        strText = std::string(kHeader) + "\n";
    } else {
        strText = std::string(kHeaderWithSuffix) + "\n" + strSuffix + "\n";
    }
    for (const std::string& strName : vecNames) strText += strName + "\n";
    strText += std::string(kTrailer) + "\n";
    return strText;
}

bool FileSetCommit::ParseRecord(const std::string& strText, std::vector<std::string>& vecNames) {
    std::string strSuffix;
    return ParseRecord(strText, vecNames, strSuffix);
}

bool FileSetCommit::ParseRecord(const std::string& strText, std::vector<std::string>& vecNames,
                                std::string& strSuffix) {
    vecNames.clear();
    strSuffix.clear();
    std::vector<std::string> vecLines;
    size_t uStart = 0;
    while (uStart < strText.size()) {
        size_t uEnd = strText.find('\n', uStart);
        if (uEnd == std::string::npos) return false;  // every line ends in a line feed
        vecLines.push_back(strText.substr(uStart, uEnd - uStart));
        uStart = uEnd + 1;
    }
    if (vecLines.size() < 2 || vecLines.back() != kTrailer) return false;
    size_t uFirst = 1;
    if (vecLines.front() == kHeaderWithSuffix) {
        // The suffix is the one a writer makes: ".tmp." and 8 hex digits, nothing that reaches elsewhere.
        if (vecLines.size() < 3 || !FileLock::IsUniqueTempName("f" + vecLines[1])) return false;
        uFirst = 2;
    } else if (vecLines.front() != kHeader) {
        return false;
    }
    std::set<std::string> setSeen;
    for (size_t i = uFirst; i + 1 < vecLines.size(); ++i) {
        if (!IsSetName(vecLines[i]) || !setSeen.insert(vecLines[i]).second) {
            vecNames.clear();
            return false;
        }
        vecNames.push_back(vecLines[i]);
    }
    strSuffix = uFirst == 2 ? vecLines[1] : kLegacySuffix;
    return true;
}

// The limit counts bytes before ".tmp" is added, so the longest temporary name has 204. A zero
// byte would cut the name short in the system calls, and the record's two names are barred because
// a set file using them would overwrite the record.
bool FileSetCommit::IsSetName(const std::string& strName) {
    if (strName.empty() || strName == "." || strName == ".." || strName.size() > 200) return false;
    if (strName.find('/') != std::string::npos || strName.find('\0') != std::string::npos) return false;
    const std::string strRecord = RECORD_FILE;
    return strName != strRecord && strName != AtomicFile::TempPath(strRecord);
}

bool FileSetCommit::IsWorkFile(const std::string& strName) {
    auto endsWith = [&strName](const char* pszEnd) {
        const size_t uLen = std::strlen(pszEnd);
        return strName.size() >= uLen && strName.compare(strName.size() - uLen, uLen, pszEnd) == 0;
    };
    return strName == RECORD_FILE || endsWith(kLegacySuffix) || endsWith(".lock") ||
           FileLock::IsUniqueTempName(strName);
}

}  // namespace KelvoLogic

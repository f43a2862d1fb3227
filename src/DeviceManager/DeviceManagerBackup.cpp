// DeviceManager: the organisation backups. SafeBackup writes the organisation into the backup root, checks
// it, and copies it over the live folder; the same copy runs when the module is made and destroyed. Both
// the backup's save and the copy are one commit each (FileSetCommit): a crash leaves either folder with
// its old set or its new one, and only a whole backup is copied.
// SafeBackup runs on the bus thread (where its waits for the folders' locks are bounded) and in UnInit
// under the backup mutex; the constructor's and the destructor's copies run when no other thread uses the
// module.
#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "AtomicFile.h"
#include "DeviceManager.h"
#include "FileSetCommit.h"
#include "OrganizationManager.h"
#include "common/CGlobalDataCenter.h"
#include "win/WinApi.h"

namespace KelvoLogic {

namespace {

const char* const kLiveFolder = "/Organization/";
const char* const kBackupFolder = "/OrganizationBackup/";

std::string ConfigDir() {
    return Common::CSingleton<Common::CGlobalDataCenter>::GetInstance()->GetConfigDirPath();
}

// The part after the last '/' (the whole path when it has none).
std::string FileNameOf(const std::string& strPath) {
    size_t uSlash = strPath.find_last_of('/');
    return uSlash == std::string::npos ? strPath : strPath.substr(uSlash + 1);
}

bool IsUsableFileName(const std::string& strName) {
    return !strName.empty() && strName != "." && strName != "..";
}

bool ReadWhole(const std::string& strPath, std::string& strData) {
    if (!AtomicFile::PathFits(strPath)) return false;
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return false;
    strData.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

void DeviceManager::InitBackUpPath() {
    ozl::DMutexGuard guard(m_pBackupMutex);
    std::string strConfig = ConfigDir();
    // Without a configuration directory the root would be a folder at the top of the file system.
    if (strConfig.empty()) {
        OZL_LOG(6, "no configuration directory: organisation backups are off");
        m_strBackupRoot.clear();
        return;
    }
    m_strBackupRoot = strConfig + kBackupFolder;
    OZL_LOG(4, "===============strCfgPath %s\n", m_strBackupRoot.c_str());
}

std::string DeviceManager::BackupIndexName() const { return FileNameOf(m_strOrganizationFile); }

int DeviceManager::SafeBackup() {
    ozl::DMutexGuard guard(m_pBackupMutex);
    // Before any load (or with a path naming no file) the store holds only its roots: backing that up
    // would copy a near-empty tree over the user's organisation.
    std::string strName = BackupIndexName();
    if (m_strOrganizationFile.empty() || !IsUsableFileName(strName)) {
        OZL_LOG(6, "no organisation loaded (file \"%s\"): nothing backed up", m_strOrganizationFile.c_str());
        return 0;
    }
    if (m_strBackupRoot.empty()) InitBackUpPath();
    if (m_strBackupRoot.empty()) return 0;

    int iMade = SHCreateDirectoryExA(nullptr, m_strBackupRoot.c_str(), nullptr);
    if (iMade != static_cast<int>(ERROR_SUCCESS) && iMade != static_cast<int>(ERROR_ALREADY_EXISTS)) {
        OZL_LOG(6, "%s _mkdir:%s error", "KelvoLogic::DeviceManager::SafeBackup", m_strBackupRoot.c_str());
    }
    std::string strIndex = m_strBackupRoot + strName;
    std::unique_ptr<FileLock::WaitBound> bound;
    if (m_pBus != nullptr && m_pBus->IsDispatchThread())
        bound.reset(new FileLock::WaitBound(BUS_LOCK_WAIT_MS));
    // The set the save writes is whole by construction, unless the index takes the name of one of its own
    // kind files: that set cannot be read back, so it is kept in a snapshot folder and not copied on.
    const std::vector<std::string> vecSet = OrganizationManager::SetNamesOf(strIndex);
    if (std::find(vecSet.begin() + 1, vecSet.end(), strName) == vecSet.end()) {
        // One write of the tree serves both folders: the backup is committed first, then the live folder
        // gets the same bytes.
        return m_pOrganizationManager->SaveOrganizationXml(strIndex.c_str(),
                                                           (ConfigDir() + kLiveFolder).c_str());
    }
    if (m_pOrganizationManager->SaveOrganizationXml(strIndex.c_str()) != 0) return -1;
    SYSTEMTIME stNow;
    GetLocalTime(&stNow);
    char szStamp[32] = {0};
    ozl::DStr::sprintf_x(szStamp, sizeof(szStamp), "%04d%02d%02d%02d%02d%02d/", stNow.wYear, stNow.wMonth,
                         stNow.wDay, stNow.wHour, stNow.wMinute, stNow.wSecond);
    std::string strSnapshot = m_strBackupRoot + szStamp;
    if (!CreateDirectoryA(strSnapshot.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        OZL_LOG(6, "%s _mkdir:%s error", "KelvoLogic::DeviceManager::SafeBackup", strSnapshot.c_str());
    }
    for (const std::string& strFile : ListFiles(m_strBackupRoot)) {
        CopyFileAtomically(m_strBackupRoot + strFile, strSnapshot + strFile);
    }
    return -1;
}

void DeviceManager::BackupThen(std::function<void(int)> fnThen) {
    m_vecBackupWaiters.push_back(std::move(fnThen));
    // The first change of a group posts the group's backup; changes handled before it runs join it.
    if (m_vecBackupWaiters.size() == 1 && !PostContinuation([this] { FlushBackupWaiters(); })) {
        FlushBackupWaiters();
    }
}

void DeviceManager::FlushBackupWaiters() {
    if (m_vecBackupWaiters.empty()) return;
    std::vector<std::function<void(int)>> vecWaiters;
    vecWaiters.swap(m_vecBackupWaiters);
    const int iRet = SafeBackup();
    for (auto& fnThen : vecWaiters) fnThen(iRet);
}

int DeviceManager::CopyBackupFile() { return CopyBackupToLive(true); }

int DeviceManager::CopyBackupToLive(bool bCheck) {
    std::string strConfig = ConfigDir();
    if (strConfig.empty()) {
        OZL_LOG(6, "no configuration directory: no organisation backup to copy");
        return 0;
    }
    const std::string strLive = strConfig + kLiveFolder;
    const std::string strBackup = strConfig + kBackupFolder;
    OZL_LOG(4, "===============strCfgPath %s\n", strBackup.c_str());
    OZL_LOG(4, "DeviceManager::CopyBackupFile: strFilename = %s, pszBackup = %s", strLive.c_str(),
            strBackup.c_str());
    std::string strName;
    {
        ozl::DMutexGuard guard(m_pBackupMutex);
        strName = BackupIndexName();
    }
    if (!IsUsableFileName(strName)) strName = OrganizationManager::INDEX_FILE;
    // A backup whose save was cut short is finished (or dropped) first: only a whole set is copied.
    if (FileSetCommit::Recover(strBackup, OrganizationManager::SetNamesOf(strBackup + strName)) != 0)
        return -1;
    const std::vector<std::string> vecFiles = ListFiles(strBackup);
    for (const std::string& strFile : vecFiles) {
        if (!IsFileIntact((strBackup + strFile).c_str())) return -1;
    }
    if (vecFiles.empty()) return 0;
    // Ten readable characters do not make an organisation: the set must parse, or copying it would put
    // a broken store in place of the live one.
    if (bCheck && !m_pOrganizationManager->CheckOrganizationXml((strBackup + strName).c_str())) {
        OZL_LOG(6, "the organisation backup in %s does not parse; the live files stay", strBackup.c_str());
        return -1;
    }
    {
        boost::system::error_code ec;
        if (!boost::filesystem::exists(strLive, ec)) boost::filesystem::create_directory(strLive, ec);
    }
    // A live organisation that differs from the backup and does not read is damage this copy repairs:
    // like one that failed to load, it is kept aside before anything is written over it, and the repair
    // is told.
    bool bRestoring = false;
    for (const std::string& strFile : vecFiles) {
        std::string strBackupData, strLiveData;
        if (!ReadWhole(strBackup + strFile, strBackupData) || !ReadWhole(strLive + strFile, strLiveData) ||
            strBackupData != strLiveData) {
            bRestoring = m_pOrganizationManager->MarkDamagedIfUnreadable(strLive + strName);
            break;
        }
    }
    if (m_pOrganizationManager->PreserveDamagedFiles(strLive.c_str()) != 0) return -1;
    std::vector<std::string> vecLiveSet = OrganizationManager::SetNamesOf(strLive + strName);
    if (FileSetCommit::Recover(strLive, vecLiveSet) != 0) return -1;
    // The copy is one commit too: the live folder holds its old set or the backup's, never a mix.
    FileSetCommit commit(strLive);
    for (const std::string& strFile : vecFiles) {
        std::string strFrom = strBackup + strFile;
        std::string strTo = strLive + strFile;
        OZL_LOG(2, "CopyFile from  %s  to  %s.", strFrom.c_str(), strTo.c_str());
        std::string strData;
        if (!ReadWhole(strFrom, strData)) {
            OZL_LOG(6, "cannot read %s; the live files stay", strFrom.c_str());
            return -1;
        }
        AtomicFile* pFile = commit.Open(strFile);
        if (pFile == nullptr || pFile->Write(strData.data(), strData.size()) != 0) return -1;
    }
    if (commit.Commit() != 0) return -1;
    if (bRestoring) {
        OZL_LOG(5, "the organisation in %s could not be read; restored from the backup in %s",
                strLive.c_str(), strBackup.c_str());
    }
    return 0;
}

bool DeviceManager::IsFileIntact(const char* pszPath) {
    if (pszPath == nullptr) return false;
    std::FILE* pFile = std::fopen(pszPath, "r");
    if (pFile == nullptr) return false;
    bool bIntact = false;
    for (int i = 0; i < 10; ++i) {
        int iChar = std::fgetc(pFile);
        if (iChar == EOF) break;
        if (iChar > 1) bIntact = true;
    }
    std::fclose(pFile);
    return bIntact;
}

std::vector<std::string> DeviceManager::ListFiles(const std::string& strFolder) {
    std::vector<std::string> vecFiles;
    std::string strPattern = strFolder + "*.*";
    if (!AtomicFile::PathFits(strPattern)) return vecFiles;
    WIN32_FIND_DATAA stFind;
    HANDLE hFind = FindFirstFileA(strPattern.c_str(), &stFind);
    if (hFind == INVALID_HANDLE_VALUE) return vecFiles;
    do {
        if ((stFind.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        std::string strName = stFind.cFileName;
        // A temporary file is a write that has not finished: never a copy to pass on; nor is a commit record
        // or a lock file.
        if (FileSetCommit::IsWorkFile(strName)) continue;
        vecFiles.push_back(strName);
    } while (FindNextFileA(hFind, &stFind));
    FindClose(hFind);
    return vecFiles;
}

bool DeviceManager::CopyFileAtomically(const std::string& strFrom, const std::string& strTo) {
    if (!AtomicFile::PathFits(strTo)) return false;
    std::string strData;
    if (!ReadWhole(strFrom, strData)) return false;
    return AtomicFile::Replace(strTo, strData.data(), strData.size()) == 0;
}

}  // namespace KelvoLogic

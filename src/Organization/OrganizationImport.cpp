// OrganizationManager::ImportData: copies one configuration directory's organisation store into another,
// protecting the credentials anew for the target's owner.
#include <boost/filesystem.hpp>

#include "AtomicFile.h"
#include "OrganizationManager.h"
#include "OrganizationXml.h"

namespace KelvoLogic {

namespace {

// Whether a configuration directory holds any file of an organisation store, the old one-file store
// included.
bool HoldsStoreFiles(const std::string& strDir) {
    std::string strFolder = strDir + "/Organization/";
    boost::system::error_code ec;
    if (boost::filesystem::exists(strFolder + OrganizationManager::INDEX_FILE, ec)) return true;
    for (const orgxml::KindFile& kind : orgxml::kKinds) {
        if (boost::filesystem::exists(strFolder + kind.pszFile, ec)) return true;
    }
    return boost::filesystem::exists(strDir + "/" + OrganizationManager::OLD_FILE, ec);
}

}  // namespace

int OrganizationManager::ImportData(const char* pszSrcDir, const char* pszSrcOwner, const char* pszDstDir,
                                    const char* pszDstOwner) {
    if (pszSrcDir == nullptr || pszSrcOwner == nullptr || pszDstDir == nullptr || pszDstOwner == nullptr) {
        OZL_LOG(6, "ImportData needs two directories and two owner texts; nothing imported");
        return -1;
    }
    std::string strSrcDir(pszSrcDir);
    std::string strDstDir(pszDstDir);
    std::string strSrcIndex = strSrcDir + "/Organization/" + INDEX_FILE;
    std::string strDstFolder = strDstDir + "/Organization";
    std::string strDstIndex = strDstFolder + "/" + INDEX_FILE;
    // Refused whole rather than cut: the longest file written is the channel file.
    if (!AtomicFile::PathFits(strSrcIndex) ||
        !AtomicFile::PathFits(strSrcDir + "/Organization/" + CHANNEL_FILE) ||
        !AtomicFile::PathFits(strDstFolder + "/" + CHANNEL_FILE)) {
        OZL_LOG(6, "ImportData: a path is too long; nothing imported");
        return -1;
    }

    OrganizationManager store(nullptr, pszSrcOwner);
    store.Init();
    if (store.LoadOrganizationXml(strSrcIndex.c_str()) != 0) {
        // The target must never lose a store it holds to a source that has none or cannot be read.
        if (HoldsStoreFiles(strSrcDir)) {
            OZL_LOG(6, "ImportData: the organisation files of %s cannot be loaded; nothing imported",
                    pszSrcDir);
            store.UnInit();
            return -1;
        }
        if (HoldsStoreFiles(strDstDir)) {
            OZL_LOG(6, "ImportData: %s holds no organisation store while %s holds one; nothing imported",
                    pszSrcDir, pszDstDir);
            store.UnInit();
            return -1;
        }
    }
    boost::system::error_code ec;
    boost::filesystem::create_directory(strDstFolder, ec);
    store.SetOwner(pszDstOwner);
    // A save that failed wrote nothing (one commit): the import has not happened.
    int iRet = store.SaveOrganizationXml(strDstIndex.c_str());
    store.UnInit();
    if (iRet != 0) OZL_LOG(6, "ImportData: %s cannot be written; nothing imported", strDstIndex.c_str());
    return iRet != 0 ? -1 : 0;
}

}  // namespace KelvoLogic

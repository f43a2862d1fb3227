#include "KelvoLogic.h"

#include "OrganizationManager.h"
#include "InstallationSettings.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "SettingsDirectory.h"
#include "VT/VTClient.h"
#include "VT/VTServer.h"
#include "VideoTalkSettings.h"
#include "ozl/DBaseLib.h"

namespace KelvoLogic {

KelvoLogic* KelvoLogic::m_pInstans = nullptr;

// The library's start-up objects, built in one place so their order does not depend on link order:
// the settings directory, the facade, then the intercom singletons.
struct LibraryInit {
    LibraryInit() {
        std::string strSettingsDir;
        SettingsDirectory::Instance()->GetBaseDir(strSettingsDir);
        InstallationSettings::UseDirectory(strSettingsDir);
        KelvoLogic::m_pInstans = new KelvoLogic();
        VideoTalkSettings::Instance();
        VTClient::Instance();
        VTServer::Instance();
    }
};

namespace {
LibraryInit g_libraryInit;
}

KelvoLogic::KelvoLogic() : m_pImpl(nullptr) {
    ozl::DBaseLib::Init(nullptr);
    m_pImpl = new KelvoLogicImpl(LibraryModules());
}

KelvoLogic::~KelvoLogic() {
    delete m_pImpl;
    m_pImpl = nullptr;
    ozl::DBaseLib::Uninit();
}

KelvoLogic& KelvoLogic::operator=(const KelvoLogic& other) {
    m_pImpl = other.m_pImpl;
    return *this;
}

const KelvoLogic* KelvoLogic::Instance() { return m_pInstans; }

int KelvoLogic::UnInstance() {
    if (m_pInstans != nullptr) {
        // A host that skips UnInit would free modules whose SDK call-backs are still registered.
        m_pInstans->UnInit();
        delete m_pInstans;
    }
    m_pInstans = nullptr;
    return 0;
}

int KelvoLogic::Init(const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir) const {
    return m_pImpl->Init(pEntity, pszConfigDir);
}

int KelvoLogic::UnInit() const { return m_pImpl->UnInit(); }

const IKelvoLogic* KelvoLogic::GetLogicMdl(int iType) const { return m_pImpl->GetLogicMdl(iType); }

int KelvoLogic::ImportData(const char* pszSrcDir, const char* pszSrcOwner, const char* pszDstDir,
                           const char* pszDstOwner) {
    return OrganizationManager::ImportData(pszSrcDir, pszSrcOwner, pszDstDir, pszDstOwner);
}

}  // namespace KelvoLogic

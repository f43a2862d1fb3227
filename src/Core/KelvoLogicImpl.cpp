#include "KelvoLogicImpl.h"

#include <vector>

#include "KelvoLogicMsg.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

KelvoLogicImpl::KelvoLogicImpl()
    : m_pCatalog(nullptr),
      m_pEntity(nullptr),
      m_pBus(new ozl::DMsgBus(1, 65535)),
      m_pSeq(new ozl::DAtomic),
      m_pMutex(new ozl::DMutex) {}

KelvoLogicImpl::KelvoLogicImpl(const ModuleCatalog& catalog) : KelvoLogicImpl() {
    m_pCatalog = &catalog;
    for (const EventRows& rows : catalog.aEvents) KelvoLogicMsg::AddEventRows(rows);
}

KelvoLogicImpl::~KelvoLogicImpl() {
    m_pMutex.reset();
    m_pSeq.reset();
    m_pBus.reset();
    for (Slot& slot : m_aSlot) {
        slot.pModule.store(nullptr);
        slot.refHandler.Reset();
    }
}

int KelvoLogicImpl::Init(const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir) {
    OZL_LOG(ozl::LOG_INFO, "%s", pszConfigDir ? pszConfigDir : "");
    {
        ozl::DMutexGuard guard(*m_pMutex);
        std::string strDir = pszConfigDir ? pszConfigDir : "";
        if (!strDir.empty() && (!m_directoryLock.Held() || strDir != m_strConfigDir)) {
            std::string strLock = strDir + (strDir.back() == '/' ? "" : "/") + DIRECTORY_LOCK;
            FileLock lock;
            int iLock = lock.TryLock(strLock);
            if (iLock == FileLock::LOCK_BUSY) {
                std::string strHolder = FileLock::ReadText(strLock);
                while (!strHolder.empty() && (strHolder.back() == '\n' || strHolder.back() == '\0')) {
                    strHolder.pop_back();
                }
                OZL_LOG(ozl::LOG_ERROR, "the configuration directory %s is in use by process %.32s",
                        strDir.c_str(), strHolder.empty() ? "(unknown)" : strHolder.c_str());
                return -1;
            }
            m_directoryLock.Unlock();
            if (iLock == FileLock::LOCK_HELD) {
                lock.SetText(std::to_string(FileLock::ProcessId()) + "\n");
                m_directoryLock.Swap(lock);
            } else {
                // A directory that cannot hold the lock file (missing, read-only) cannot be shared by
                // writers.
                OZL_LOG(ozl::LOG_ERROR, "the configuration directory %s cannot be locked", strDir.c_str());
            }
        }
        m_pEntity.store(pEntity);
        m_strConfigDir = pszConfigDir ? pszConfigDir : "";
    }
    m_pBus->Start();
    return 0;
}

int KelvoLogicImpl::UnInit() {
    // Stop the bus before taking any lock, so nothing is dispatched while the modules stop.
    m_pBus->Stop();
    std::vector<ozl::DRef<ozl::DMsgHandler>> vecRelease;
    {
        ozl::DMutexGuard guard(*m_pMutex);
        for (int iType = 1; iType <= kModuleTypes; ++iType) {
            Slot& slot = m_aSlot[iType];
            IKelvoLogic* pModule = slot.pModule.load();
            if (pModule == nullptr) continue;
            m_pBus->DelHandler(slot.refHandler->GetID());
            pModule->UnInit();
        }
        // Only now drop the modules: none is freed while another one that holds it is still stopping.
        for (int iType = 1; iType <= kModuleTypes; ++iType) {
            m_aSlot[iType].pModule.store(nullptr);
            if (m_aSlot[iType].refHandler) vecRelease.push_back(std::move(m_aSlot[iType].refHandler));
        }
        ozl::DMutexGuard lock(m_handlerMutex);
        m_mapHandlerID.clear();
    }
    vecRelease.clear();
    {
        ozl::DMutexGuard guard(*m_pMutex);
        m_directoryLock.Unlock();
    }
    return 0;
}

IKelvoLogic* KelvoLogicImpl::GetLogicMdl(int iType) {
    if (iType < 1 || iType > kModuleTypes) return nullptr;
    Slot& slot = m_aSlot[iType];
    if (IKelvoLogic* pModule = slot.pModule.load()) return pModule;
    ozl::DMutexGuard guard(*m_pMutex);
    if (IKelvoLogic* pModule = slot.pModule.load()) return pModule;
    if (slot.bStarting) {
        // Only the thread running the module's Init gets here (the mutex is re-entrant); a second module
        // of the type must not be made, and the first is not ready.
        OZL_LOG(ozl::LOG_ERROR, "GetLogicMdl(%d) called while that module starts; no module given", iType);
        return nullptr;
    }
    ozl::DRef<ozl::DMsgHandler> refHandler;
    IKelvoLogic* pModule = nullptr;
    if (m_pCatalog != nullptr && m_pCatalog->aMakers[iType] != nullptr)
        m_pCatalog->aMakers[iType](this, m_pEntity.load(), m_strConfigDir.c_str(), refHandler, pModule);
    if (pModule == nullptr) return nullptr;
    slot.refHandler = refHandler;
    uint32_t uID = m_pBus->AddHandler(refHandler);
    {
        ozl::DMutexGuard lock(m_handlerMutex);
        m_mapHandlerID[iType] = uID;
    }
    // Published only after Init: the lock-free read above must never give a module that is not started.
    slot.bStarting = true;
    pModule->Init();
    slot.bStarting = false;
    slot.pModule.store(pModule);
    return pModule;
}

const Tarsdk::ITARSDKEntity* KelvoLogicImpl::GetEntity() const { return m_pEntity.load(); }

uint32_t KelvoLogicImpl::GetHandlerID(int iType) const {
    ozl::DMutexGuard lock(m_handlerMutex);
    auto it = m_mapHandlerID.find(iType);
    return it == m_mapHandlerID.end() ? ozl::NO_HANDLER_ID : it->second;
}

void KelvoLogicImpl::SetHandlerIDForTest(int iType, uint32_t uID) {
    ozl::DMutexGuard lock(m_handlerMutex);
    m_mapHandlerID[iType] = uID;
}

}  // namespace KelvoLogic

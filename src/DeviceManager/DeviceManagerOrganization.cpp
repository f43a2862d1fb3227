// DeviceManager: the requests that edit the organisation tree (load, save, groups, regions, channels,
// e-maps) and the show-binding switch. Bus thread.
#include <memory>
#include <set>

#include "DeviceFactory.h"
#include "DeviceManager.h"
#include "FileLock.h"
#include "OrganizationManager.h"

namespace KelvoLogic {

namespace {

int ResultOf(int iStoreResult) { return iStoreResult != 0 ? 1 : 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Load and save

int DeviceManager::OnRequestLoad(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* pLoad = static_cast<DeviceManagerLoadEvent*>(pEvent);
    // Additions waiting for their backup are written with the tree they were made in.
    FlushBackupWaiters();
    // The connection kinds of the devices now in the tree, for logging out those the new tree drops.
    std::vector<DeviceNode> vecOld;
    m_pOrganizationManager->GetAllDevices(vecOld);
    // The files are read into a fresh tree: a load that fails leaves the tree, the device map and the
    // backup's file name as they were (a store holding nothing yet takes the default group and region).
    bool bTaken = false;
    int iRet = m_pOrganizationManager->ReloadOrganizationXml(pLoad->m_strPath.c_str(), bTaken);
    pLoad->m_iResult = ResultOf(iRet);
    if (bTaken) {
        ozl::DMutexGuard guard(m_pBackupMutex);
        m_strOrganizationFile = pLoad->m_strPath;
    }
    std::vector<int64_t> vecIds;
    if (iRet == 0 && m_pOrganizationManager->GetAllDeviceIds(vecIds) == 0) {
        for (int64_t id : vecIds) {
            DeviceNode node;
            if (m_pOrganizationManager->GetDevice(id, node) != 0) continue;
            StoreLoadedDevice(node);
        }
    }
    if (bTaken) ReleaseDevicesNotInTree(vecOld);
    AnswerLoadAfterLookups(msg);
    return 0;
}

IDevice* DeviceManager::NewPlaceholder(const DeviceNode& node) const {
    // The device objects only call the entity's const operations; their constructor takes it non-const.
    IDevice* pDevice = DeviceFactory::Create(DEVICE_TYPE_UNKNOWN, m_pEntity);
    pDevice->SetName(node.name.c_str());
    pDevice->SetDomain(node.domain.c_str());
    pDevice->SetPort(node.port);
    pDevice->SetDevicePort(node.port);
    pDevice->SetUserName(node.username.c_str());
    pDevice->SetPassword(node.password.c_str());
    return pDevice;
}

void DeviceManager::StoreLoadedDevice(const DeviceNode& node) {
    IDevice* pDevice = NewPlaceholder(node);
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        IDevice*& pSlot = m_mapDevice[node.idUnique];
        // An earlier load's object for the same id is replaced, not leaked.
        if (pSlot != nullptr) pSlot->Release();
        pSlot = pDevice;
        IndexDeviceAddress(node.idUnique);
    }
    if (m_bAutoLogin) LogInLoadedDevice(node, pDevice);
}

void DeviceManager::LogInLoadedDevice(const DeviceNode& node, const IDevice* pObject) {
    if (node.connect != PROTOCOL_P2P) {
        // The request id is not kept: the outcome arrives as the SDK's status push.
        if (m_pDeviceModule != nullptr) {
            m_pDeviceModule->LoginDevice(node.domain.c_str(), node.port, node.username.c_str(),
                                         node.password.c_str(), node.protocol, node.connect);
        }
        return;
    }
    if (!m_refP2PLogin) return;
    // Its port is looked up off the bus thread once the load has made every object; see
    // AnswerLoadAfterLookups.
    m_vecLoadLookups.push_back({node, pObject});
}

void DeviceManager::AnswerLoadAfterLookups(const ozl::DRef<KelvoLogicMsg>& msg) {
    std::vector<LoadLookup> vecLookups;
    vecLookups.swap(m_vecLoadLookups);
    if (vecLookups.empty()) {
        PostResponse(msg);
        return;
    }
    // One look-up per P2P device on the P2P object's thread, in load order; each device is listed for its
    // tunnel as its answer comes back, and the load is answered after the last one.
    auto pLeft = std::make_shared<size_t>(vecLookups.size());
    for (const LoadLookup& stLookup : vecLookups) {
        const DeviceNode node = stLookup.node;
        const IDevice* pObject = stLookup.pObject;
        AskP2PPort(msg, node.domain, node.name, node.iP2PWay,
                   [this, node, pObject, pLeft](const ozl::DRef<KelvoLogicMsg>& parked, int32_t iPort) {
                       ListLoadedP2PDevice(node, pObject, iPort);
                       if (--*pLeft == 0) PostResponse(parked);
                   });
    }
}

void DeviceManager::ListLoadedP2PDevice(const DeviceNode& node, const IDevice* pObject, int32_t iPort) {
    if (iPort < 0) iPort = node.port;
    // Never called with the device-map mutex held: the P2P object calls back into the module under its
    // own lock, and that call-back takes the device-map mutex.
    if (m_refP2PLogin)
        m_refP2PLogin->AddDevice(node.domain.c_str(), iPort, node.username, node.password, node.iP2PWay);
    ozl::DMutexGuard guard(m_pDeviceMutex);
    auto it = m_mapDevice.find(node.idUnique);
    // Only the object this load made, still for the same device (a later load or change replaces it).
    if (it == m_mapDevice.end() || it->second != pObject || node.domain != it->second->GetDomain()) return;
    it->second->SetPort(iPort);
    it->second->SetDevicePort(iPort);
    IndexDeviceAddress(node.idUnique);
}

void DeviceManager::ReleaseDevicesNotInTree(const std::vector<DeviceNode>& vecOld) {
    std::vector<int64_t> vecIds;
    m_pOrganizationManager->GetAllDeviceIds(vecIds);
    std::set<int64_t> setInTree(vecIds.begin(), vecIds.end());
    std::map<int64_t, int32_t> mapConnect;
    for (const DeviceNode& node : vecOld) mapConnect[node.idUnique] = node.connect;
    struct Gone {
        int64_t id;
        std::string strDomain;
        int32_t iPort;
        int32_t iDevicePort;
        bool bOnline;
    };
    std::vector<Gone> vecGone;
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        for (auto it = m_mapDevice.begin(); it != m_mapDevice.end();) {
            if (setInTree.count(it->first) != 0) {
                ++it;
                continue;
            }
            if (it->second != nullptr) {
                vecGone.push_back({it->first, it->second->GetDomain(), it->second->GetPort(),
                                   it->second->GetDevicePort(), it->second->IsOnline()});
                it->second->Release();
            }
            const int64_t idGone = it->first;
            m_mapUpdateQueue.erase(idGone);
            it = m_mapDevice.erase(it);
            IndexDeviceAddress(idGone);
        }
    }
    // As a delete does, without its notification; the SDK and the P2P object are called with no
    // device-map lock held.
    for (const Gone& gone : vecGone) {
        auto itConnect = mapConnect.find(gone.id);
        const bool bP2P = itConnect != mapConnect.end() && itConnect->second == PROTOCOL_P2P;
        if (gone.bOnline) LogoutUnkept(gone.strDomain, gone.iPort, bP2P);
        if (m_pEntity != nullptr) m_pEntity->DetachDevice(gone.id);
        if (m_refP2PLogin) m_refP2PLogin->RemoveDevice(gone.strDomain.c_str(), gone.iDevicePort);
    }
}

int DeviceManager::OnRequestSave(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* pSave = static_cast<DeviceManagerSaveEvent*>(pEvent);
    FileLock::WaitBound bound(BUS_LOCK_WAIT_MS);
    pSave->m_iResult = ResultOf(m_pOrganizationManager->SaveOrganizationXml(pSave->m_strPath.c_str()));
    // The backup is copied over the live files when the module starts and stops: it must hold what was
    // just saved, or those copies would roll the saved edits back.
    if (pSave->m_iResult == 0 && SafeBackup() != 0) pSave->m_iResult = 1;
    PostResponse(msg);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Groups and regions

int DeviceManager::OnRequestAddGroup(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerAddGroupEvent*>(pEvent);
    p->m_i64GroupID = m_pOrganizationManager->AddGroup(p->m_i64ParentID, p->m_strName.c_str());
    return AnswerNow(msg, p->m_i64GroupID == OrganizationManager::ADD_REFUSED ? 1 : 0);
}

int DeviceManager::OnRequestDelGroup(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerDelGroupEvent*>(pEvent);
    return AnswerNow(msg, ResultOf(m_pOrganizationManager->DelGroup(p->m_i64GroupID)));
}

int DeviceManager::OnRequestModifyGroup(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerModifyGroupEvent*>(pEvent);
    return AnswerNow(msg,
                     ResultOf(m_pOrganizationManager->ModifyGroup(p->m_i64GroupID, p->m_strName.c_str())));
}

int DeviceManager::OnRequestMoveGroup(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerMoveGroupEvent*>(pEvent);
    return AnswerNow(msg, ResultOf(m_pOrganizationManager->MoveGroup(p->m_i64GroupID, p->m_i64ParentID)));
}

int DeviceManager::OnRequestAddRegion(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerAddRegionEvent*>(pEvent);
    p->m_i64RegionID = m_pOrganizationManager->AddRegion(p->m_i64ParentID, p->m_strName.c_str());
    return AnswerNow(msg, p->m_i64RegionID == OrganizationManager::ADD_REFUSED ? 1 : 0);
}

int DeviceManager::OnRequestDelRegion(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerDelRegionEvent*>(pEvent);
    return AnswerNow(msg, ResultOf(m_pOrganizationManager->DelRegion(p->m_i64RegionID)));
}

int DeviceManager::OnRequestModifyRegion(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerModifyRegionEvent*>(pEvent);
    return AnswerNow(msg,
                     ResultOf(m_pOrganizationManager->ModifyRegion(p->m_i64RegionID, p->m_strName.c_str())));
}

int DeviceManager::OnRequestMoveRegion(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerMoveRegionEvent*>(pEvent);
    return AnswerNow(msg, ResultOf(m_pOrganizationManager->MoveRegion(p->m_i64RegionID, p->m_i64ParentID)));
}

// ---------------------------------------------------------------------------------------------------------
// Channels

int DeviceManager::OnRequestModifyChannel(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerModifyChannelEvent*>(pEvent);
    ChannelNode node;
    bool bFound = GetChannelNode(p->m_i64ChannelID, node) == 0;
    if (bFound && node.type == CHANNEL_TYPE_VIDEO_IN) {
        // The device is renamed first; the answer's stage-1 handler renames the node.
        const std::string& strName = p->m_strName;
        return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* pConfig) {
            return pConfig->SetChannelName(node.idDevice, node.no, strName.c_str());
        });
    }
    return AnswerNow(msg, bFound ? 0 : 1);
}

int DeviceManager::OnResponseModifyChannel(const ozl::DRef<KelvoLogicMsg>&, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerModifyChannelEvent*>(pEvent);
    if (p->m_iResult == 0) m_pOrganizationManager->ModifyChannel(p->m_i64ChannelID, p->m_strName.c_str());
    return FireResponse(pEvent);
}

int DeviceManager::OnRequestMoveChannel(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerMoveChannelEvent*>(pEvent);
    return AnswerNow(msg, ResultOf(m_pOrganizationManager->MoveChannel(p->m_i64ChannelID, p->m_i64RegionID)));
}

// ---------------------------------------------------------------------------------------------------------
// E-maps

int DeviceManager::OnRequestAddEmap(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerAddEmapEvent*>(pEvent);
    p->m_i64EmapID = m_pOrganizationManager->AddEmap(p->m_i64ParentID, p->m_i64GroupID, p->m_i64RegionID,
                                                     p->m_strName.c_str(), p->m_strHyperlink.c_str(),
                                                     p->m_strImage.c_str());
    p->m_iResult = p->m_i64EmapID == OrganizationManager::ADD_REFUSED ? 1 : 0;
    if (p->m_iResult == 0 && SafeBackup() != 0) p->m_iResult = 1;
    PostResponse(msg);
    return 0;
}

int DeviceManager::OnRequestDelEmap(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerDelEmapEvent*>(pEvent);
    p->m_iResult = ResultOf(m_pOrganizationManager->DelEmap(p->m_i64EmapID));
    if (p->m_iResult == 0 && SafeBackup() != 0) p->m_iResult = 1;
    PostResponse(msg);
    return 0;
}

int DeviceManager::OnRequestModifyEmap(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerModifyEmapEvent*>(pEvent);
    p->m_iResult = ResultOf(m_pOrganizationManager->ModifyEmap(
        p->m_i64EmapID, p->m_strName.c_str(), p->m_strHyperlink.c_str(), p->m_strImage.c_str()));
    if (p->m_iResult == 0 && SafeBackup() != 0) p->m_iResult = 1;
    PostResponse(msg);
    return 0;
}

int DeviceManager::OnRequestMoveEmap(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerMoveEmapEvent*>(pEvent);
    int iOutcome = 1;
    if (p->m_bToGroup) iOutcome = m_pOrganizationManager->MoveEmapToGroup(p->m_i64EmapID, p->m_i64GroupID);
    if (p->m_bToRegion) iOutcome = m_pOrganizationManager->MoveEmapToRegion(p->m_i64EmapID, p->m_i64RegionID);
    return AnswerNow(msg, ResultOf(iOutcome));
}

// ---------------------------------------------------------------------------------------------------------
// Show binding: a flag of the device object only

int DeviceManager::OnRequestEnableShowBinding(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* p = static_cast<DeviceManagerEnableShowBindingEvent*>(pEvent);
    bool bFound = false;
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        auto it = m_mapDevice.find(p->m_i64DeviceID);
        if (it != m_mapDevice.end() && it->second != nullptr) {
            it->second->SetShowBinding(p->m_bEnable);
            bFound = true;
        }
    }
    if (!bFound) {
        p->m_iResult = 1;
        return FireResponse(pEvent);
    }
    return AnswerNow(msg, 0);
}

}  // namespace KelvoLogic

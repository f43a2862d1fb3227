// DeviceManager: adding, deleting, changing, moving and refreshing devices on the bus thread, with their
// log-in through the SDK or a P2P tunnel.
#include <vector>

#include "DeviceManager.h"
#include "DeviceUpdater.h"
#include "KelvoEventCodes.h"
#include "OrganizationManager.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

constexpr const char* kTunnelAddress = "127.0.0.1";

// What a handler needs of a device object after the device-map mutex is released.
struct DeviceCopy {
    bool bFound = false;
    std::string strDomain;
    int32_t iPort = 0;
    int32_t iDevicePort = 0;
    bool bOnline = false;
};

DeviceCopy CopyOf(ozl::DMutex* pMutex, const std::map<int64_t, IDevice*>& mapDevice, int64_t i64ID) {
    DeviceCopy stCopy;
    ozl::DMutexGuard guard(pMutex);
    auto it = mapDevice.find(i64ID);
    if (it == mapDevice.end() || it->second == nullptr) return stCopy;
    stCopy.bFound = true;
    stCopy.strDomain = it->second->GetDomain();
    stCopy.iPort = it->second->GetPort();
    stCopy.iDevicePort = it->second->GetDevicePort();
    stCopy.bOnline = it->second->IsOnline();
    return stCopy;
}

}  // namespace

void DeviceManager::LogoutUnkept(const std::string& strDomain, int32_t iPort, bool bP2P) {
    if (m_pDeviceModule == nullptr) return;
    // A P2P device was logged in at its tunnel's local end, not at its serial.
    m_pDeviceModule->LogoutDevice(bP2P ? kTunnelAddress : strDomain.c_str(), iPort);
}

void DeviceManager::ReleaseDeviceObject(int64_t i64DeviceID) {
    ozl::DMutexGuard guard(m_pDeviceMutex);
    auto it = m_mapDevice.find(i64DeviceID);
    if (it != m_mapDevice.end()) {
        if (it->second != nullptr) it->second->Release();
        m_mapDevice.erase(it);
    }
    IndexDeviceAddress(i64DeviceID);
    m_mapUpdateQueue.erase(i64DeviceID);
}

void DeviceManager::PostOffline(int64_t i64DeviceID) {
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::DeviceManagerNotifyConnectStatus));
    auto* pEvent = msg->EventAs<DeviceManagerNotifyConnectStatusEvent>();
    if (pEvent == nullptr) return;
    pEvent->m_i64DeviceID = i64DeviceID;
    pEvent->m_bOnline = false;
    pEvent->m_iStatus = 0;
    PostNotifyToSelf(msg);
}

// ---------------------------------------------------------------------------------------------------------
// Add (1016)

void DeviceManager::AskP2PPort(const ozl::DRef<KelvoLogicMsg>& msg, const std::string& strSerial,
                               const std::string& strName, int32_t iP2PWay, PortContinuation fnThen) {
    if (!m_refP2PLogin) {
        fnThen(msg, -1);
        return;
    }
    // The look-up runs on the P2P object's own thread; the request waits there, parked, and goes on on the
    // bus thread with the port. Look-ups, and so their requests, finish in the order they were asked.
    ozl::DRef<KelvoLogicMsg> parked = msg;
    m_refP2PLogin->GetP2PPortAsync(strSerial, strName, iP2PWay, [this, parked, fnThen](int32_t iPort) {
        PostContinuation([parked, fnThen, iPort] { fnThen(parked, iPort); });
    });
}

int DeviceManager::OnRequestAddDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerAddDeviceEvent*>(pEvent);
    if (e->m_iConnect != PROTOCOL_P2P) return OnRequestAddDevice(msg, pEvent, e->m_iPort);
    AskP2PPort(msg, e->m_strDomain, e->m_strName, e->m_iP2PWay,
               [this](const ozl::DRef<KelvoLogicMsg>& parked, int32_t iPort) {
                   OnRequestAddDevice(parked, parked->m_pEvent, iPort);
               });
    return 0;
}

int DeviceManager::OnRequestAddDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent,
                                      int32_t iPort) {
    auto* e = static_cast<DeviceManagerAddDeviceEvent*>(pEvent);
    const bool bP2P = e->m_iConnect == PROTOCOL_P2P;
    if (bP2P) {
        OZL_LOG(ozl::LOG_INFO,
                "DeviceManager::OnRequestAddDevice: m_strDomain[%s], m_strName[%s], iTCPPort[%d]",
                e->m_strDomain.c_str(), e->m_strName.c_str(), iPort);
        if (iPort < 0) {
            e->m_iResult = 2;
            return FireResponse(e);
        }
    }
    const int64_t i64ID = m_pOrganizationManager->AddDevice(
        e->m_i64GroupID, e->m_strName.c_str(), e->m_strDomain.c_str(), iPort, e->m_strUserName.c_str(),
        e->m_strPassword.c_str(), e->m_iProtocol, e->m_iConnect, e->m_iP2PWay);
    e->m_i64DeviceID = i64ID;
    if (i64ID == OrganizationManager::ADD_REFUSED) {
        e->m_iResult = 1;
        return FireResponse(e);
    }
    DeviceNode node;
    node.name = e->m_strName;
    node.domain = e->m_strDomain;
    node.port = iPort;
    node.username = e->m_strUserName;
    node.password = e->m_strPassword;
    IDevice* pDevice = NewPlaceholder(node);
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        IDevice*& pSlot = m_mapDevice[i64ID];
        if (pSlot != nullptr) pSlot->Release();
        pSlot = pDevice;
        IndexDeviceAddress(i64ID);
    }
    // The answer (and the log-in) waits for the backup that holds the device; a burst of additions shares
    // one.
    BackupThen([this, msg, e, i64ID, iPort, bP2P](int iBackup) {
        if (iBackup != 0) {
            // Not on disk: the add is undone and refused, never answered as done.
            m_pOrganizationManager->DelDevice(i64ID);
            ReleaseDeviceObject(i64ID);
            e->m_iResult = 1;
            FireResponse(e);
            return;
        }
        if (!m_bAutoLogin) {
            e->m_iResult = 0;
            PostResponse(msg);
            return;
        }
        if (bP2P) {
            e->m_iResult = 0;
            m_refP2PLogin->AddDevice(e->m_strDomain.c_str(), iPort, e->m_strUserName, e->m_strPassword,
                                     e->m_iP2PWay);
            FireResponse(e);
            return;
        }
        ParkOn(msg, m_pDeviceModule, [&](Tarsdk::DeviceSubModule* p) {
            return p->LoginDevice(e->m_strDomain.c_str(), iPort, e->m_strUserName.c_str(),
                                  e->m_strPassword.c_str(), e->m_iProtocol, e->m_iConnect);
        });
    });
    return 0;
}

int DeviceManager::OnResponseAddDevice(const ozl::DRef<KelvoLogicMsg>&, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerAddDeviceEvent*>(pEvent);
    if (e->m_iResult == 0) {
        NotifyDeviceChanged(EventCode::DeviceManagerAddDevice, e->m_i64DeviceID,
                            GetDeviceType(e->m_i64DeviceID));
    } else if (e->m_iResult == 1) {
        m_pOrganizationManager->DelDevice(e->m_i64DeviceID);
        // Kept in the map, the object of a device the tree no longer holds would live on unseen.
        ReleaseDeviceObject(e->m_i64DeviceID);
        // The add was backed up at stage 0: without this the next start would bring the device back.
        SafeBackup();
    }
    return FireResponse(e);
}

// ---------------------------------------------------------------------------------------------------------
// Delete (1017)

int DeviceManager::OnRequestDelDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerDelDeviceEvent*>(pEvent);
    const DeviceCopy stCopy = CopyOf(m_pDeviceMutex.get(), m_mapDevice, e->m_i64DeviceID);
    if (!stCopy.bFound) {
        e->m_iResult = 1;
        return FireResponse(e);
    }
    DeviceNode node;
    const bool bP2P = GetDeviceNode(e->m_i64DeviceID, node) == 0 && node.connect == PROTOCOL_P2P;
    if (stCopy.bOnline && !bP2P) {
        ParkOn(msg, m_pDeviceModule, [&](Tarsdk::DeviceSubModule* p) {
            return p->LogoutDevice(stCopy.strDomain.c_str(), stCopy.iPort);
        });
    } else {
        // The SDK refuses to log out a device it holds no session of (offline, or reached through a
        // tunnel at another address), and the delete must not hang on that refusal. The log-out is still
        // asked for, unawaited: an offline device may be rebooting, with its session still held.
        if (bP2P) {
            if (stCopy.bOnline) LogoutUnkept(stCopy.strDomain, stCopy.iPort, true);
        } else {
            LogoutUnkept(stCopy.strDomain, stCopy.iPort, false);
        }
        e->m_iResult = 0;
        PostResponse(msg);
    }
    // The backup follows at stage 1, once the store no longer holds the device.
    if (m_refP2PLogin) m_refP2PLogin->RemoveDevice(stCopy.strDomain.c_str(), stCopy.iDevicePort);
    return 0;
}

int DeviceManager::OnResponseDelDevice(const ozl::DRef<KelvoLogicMsg>&, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerDelDeviceEvent*>(pEvent);
    if (e->m_iResult == 0) {
        const int64_t i64ID = e->m_i64DeviceID;
        const int32_t iKind = GetDeviceType(i64ID);
        if (m_pEntity != nullptr) m_pEntity->DetachDevice(i64ID);
        m_pOrganizationManager->DelDevice(i64ID);
        ReleaseDeviceObject(i64ID);
        // The device has left the store and memory; the answer waits until that is on disk too.
        if (SafeBackup() != 0) e->m_iResult = 1;
        NotifyDeviceChanged(EventCode::DeviceManagerDelDevice, i64ID, iKind);
    }
    return FireResponse(e);
}

// ---------------------------------------------------------------------------------------------------------
// Change (1018)

int DeviceManager::OnRequestModifyDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerModifyDeviceEvent*>(pEvent);
    const int64_t i64ID = e->m_i64DeviceID;
    DeviceNode old;
    if (GetDeviceNode(i64ID, old) != 0) {
        e->m_iResult = 1;
        return FireResponse(e);
    }
    const bool bWasP2P = old.connect == PROTOCOL_P2P;
    const bool bToP2P = e->m_iConnect == PROTOCOL_P2P;
    int32_t iPort = bWasP2P ? old.port : e->m_iPort;
    const bool bSameElse = e->m_strDomain == old.domain && e->m_strUserName == old.username &&
                           e->m_strPassword == old.password && e->m_iProtocol == old.protocol &&
                           e->m_iConnect == old.connect;
    if (bSameElse && (bWasP2P || (old.connect == 0 && e->m_iPort == old.port))) {
        const int r = m_pOrganizationManager->ModifyDevice(
            i64ID, e->m_strName.c_str(), e->m_strDomain.c_str(), iPort, e->m_strUserName.c_str(),
            e->m_strPassword.c_str(), e->m_iProtocol, e->m_iConnect, -1);
        {
            ozl::DMutexGuard guard(m_pDeviceMutex);
            auto it = m_mapDevice.find(i64ID);
            if (it != m_mapDevice.end() && it->second != nullptr) it->second->SetName(e->m_strName.c_str());
        }
        e->m_iResult = r != 0 || SafeBackup() != 0 ? 1 : 0;
        return FireResponse(e);
    }
    // A device that becomes a P2P device, or moves to another serial, needs the registry's port for it;
    // asked before anything is torn down, so that a refusal leaves the device as it was.
    if (m_bAutoLogin && bToP2P && !(bWasP2P && e->m_strDomain == old.domain)) {
        AskP2PPort(msg, e->m_strDomain, e->m_strName, old.iP2PWay,
                   [this](const ozl::DRef<KelvoLogicMsg>& parked, int32_t iLookedUp) {
                       auto* pModify = static_cast<DeviceManagerModifyDeviceEvent*>(parked->m_pEvent);
                       DeviceNode present;
                       // The device may have changed or gone while its port was looked up.
                       if (iLookedUp < 0 || GetDeviceNode(pModify->m_i64DeviceID, present) != 0) {
                           pModify->m_iResult = iLookedUp < 0 ? 2 : 1;
                           FireResponse(pModify);
                           return;
                       }
                       ModifyDeviceAtPort(parked, pModify, present, iLookedUp);
                   });
        return 0;
    }
    if (!bToP2P) iPort = e->m_iPort;
    return ModifyDeviceAtPort(msg, e, old, iPort);
}

int DeviceManager::ModifyDeviceAtPort(const ozl::DRef<KelvoLogicMsg>& msg, DeviceManagerModifyDeviceEvent* e,
                                      const DeviceNode& old, int32_t iPort) {
    const int64_t i64ID = e->m_i64DeviceID;
    const bool bWasP2P = old.connect == PROTOCOL_P2P;
    const bool bToP2P = e->m_iConnect == PROTOCOL_P2P;
    const DeviceCopy stCopy = CopyOf(m_pDeviceMutex.get(), m_mapDevice, i64ID);
    if (bWasP2P) {
        if (stCopy.bFound && stCopy.bOnline) LogoutUnkept(old.domain, stCopy.iPort, true);
        if (m_refP2PLogin && stCopy.bFound)
            m_refP2PLogin->RemoveDevice(old.domain.c_str(), stCopy.iDevicePort);
    } else {
        LogoutUnkept(old.domain, old.port, false);
    }
    auto writeStore = [&] {
        return m_pOrganizationManager->ModifyDevice(i64ID, e->m_strName.c_str(), e->m_strDomain.c_str(),
                                                    iPort, e->m_strUserName.c_str(), e->m_strPassword.c_str(),
                                                    e->m_iProtocol, e->m_iConnect, -1);
    };
    if (!m_bAutoLogin) {
        PostOffline(i64ID);
        const int r = writeStore();
        DeviceNode fresh = old;
        fresh.name = e->m_strName;
        fresh.domain = e->m_strDomain;
        fresh.port = iPort;
        fresh.username = e->m_strUserName;
        fresh.password = e->m_strPassword;
        {
            ozl::DMutexGuard guard(m_pDeviceMutex);
            auto it = m_mapDevice.find(i64ID);
            if (it != m_mapDevice.end()) {
                if (it->second != nullptr) it->second->Release();
                it->second = NewPlaceholder(fresh);
            }
            IndexDeviceAddress(i64ID);
        }
        e->m_iResult = r != 0 || SafeBackup() != 0 ? 1 : 0;
        return FireResponse(e);
    }
    // Every change to the object is made before the new log-in is asked for, so that a status report
    // arriving ahead of the log-in's answer finds the device at its new address.
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        auto it = m_mapDevice.find(i64ID);
        if (it != m_mapDevice.end() && it->second != nullptr) {
            IDevice* pDevice = it->second;
            pDevice->SetName(e->m_strName.c_str());
            pDevice->SetDomain(e->m_strDomain.c_str());
            pDevice->SetPort(iPort);
            if (bToP2P || bWasP2P) pDevice->SetDevicePort(iPort);
            pDevice->SetUserName(e->m_strUserName.c_str());
            pDevice->SetPassword(e->m_strPassword.c_str());
            pDevice->SetLoginHandle(0);
            pDevice->SetOnline(false);
            pDevice->SetInfoLoaded(false);
        }
        IndexDeviceAddress(i64ID);
        m_mapUpdateQueue.erase(i64ID);
    }
    if (bToP2P) {
        const int r = writeStore();
        if (m_refP2PLogin)
            m_refP2PLogin->AddDevice(e->m_strDomain.c_str(), iPort, e->m_strUserName, e->m_strPassword,
                                     old.iP2PWay);
        e->m_iResult = r != 0 || SafeBackup() != 0 ? 1 : 0;
        return FireResponse(e);
    }
    return ParkOn(msg, m_pDeviceModule, [&](Tarsdk::DeviceSubModule* p) {
        return p->LoginDevice(e->m_strDomain.c_str(), e->m_iPort, e->m_strUserName.c_str(),
                              e->m_strPassword.c_str(), e->m_iProtocol, e->m_iConnect);
    });
}

int DeviceManager::OnResponseModifyDevice(const ozl::DRef<KelvoLogicMsg>&, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerModifyDeviceEvent*>(pEvent);
    // The object was changed at stage 0; only the store is left.
    m_pOrganizationManager->ModifyDevice(e->m_i64DeviceID, e->m_strName.c_str(), e->m_strDomain.c_str(),
                                         e->m_iPort, e->m_strUserName.c_str(), e->m_strPassword.c_str(),
                                         e->m_iProtocol, e->m_iConnect, -1);
    if (SafeBackup() != 0) e->m_iResult = 1;
    return FireResponse(e);
}

// ---------------------------------------------------------------------------------------------------------
// Move (1019) and refresh on demand (1020)

int DeviceManager::OnRequestMoveDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerMoveDeviceEvent*>(pEvent);
    return AnswerNow(msg, m_pOrganizationManager->MoveDevice(e->m_i64DeviceID, e->m_i64GroupID) != 0 ? 1 : 0);
}

int DeviceManager::OnRequestUpdateDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerUpdateDeviceEvent*>(pEvent);
    IDevice* pClone = GetDevice(e->m_i64DeviceID);
    e->m_iResult = pClone == nullptr ? 1 : 0;
    PostResponse(msg);
    if (pClone == nullptr) return 0;
    IDevice* pSnapshot = pClone->Clone();
    // The clone carries the stored object's flag; cleared, it tells the stage-2 handler whether this
    // refresh succeeded, so a failed one keeps the present object and its channel records.
    pClone->SetInfoLoaded(false);
    pClone->Refresh();
    std::vector<int32_t> vecIndexes;
    if (pSnapshot != nullptr && pClone->GetChannelIndexes(CHANNEL_TYPE_VIDEO_IN, vecIndexes) == 0) {
        for (int32_t iIndex : vecIndexes) {
            pClone->SetVideoInStateA(iIndex, pSnapshot->GetVideoInStateA(iIndex));
            pClone->SetVideoInStateB(iIndex, pSnapshot->GetVideoInStateB(iIndex));
        }
    }
    if (pSnapshot != nullptr) pSnapshot->Release();
    // A message that cannot be posted releases the clone with itself.
    ozl::DRef<KelvoLogicMsg> done(new UpdateFinishMsg(e->m_i64DeviceID, false, pClone));
    PostNotifyToModule(done, LOGIC_MDL_DEVICE_MANAGER);
    return 0;
}

}  // namespace KelvoLogic

// DeviceManager: the device commands (search, network settings, reboot, manual log-in and log-out, time,
// time zone, alarm output, registry query), the P2P log-in road and the device limits.
#include <utility>

#include "DeviceManager.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

constexpr const char* kTunnelAddress = "127.0.0.1";
constexpr int32_t kTunnelProtocol = 1;

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Single SDK calls

int DeviceManager::OnRequestStartSearchDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent*) {
    return ParkOn(msg, m_pDeviceModule, [](Tarsdk::DeviceSubModule* p) { return p->StartSearchDevice(); });
}

int DeviceManager::OnResponseStartSearchDevice(const ozl::DRef<KelvoLogicMsg>&, KelvoLogicEvent* pEvent) {
    m_i64SearchHandle = static_cast<DeviceManagerStartSearchDeviceEvent*>(pEvent)->m_i64SearchHandle;
    return FireResponse(pEvent);
}

int DeviceManager::OnRequestStopSearchDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    const int64_t i64Handle = static_cast<DeviceManagerStopSearchDeviceEvent*>(pEvent)->m_i64SearchHandle;
    return ParkOn(msg, m_pDeviceModule,
                  [&](Tarsdk::DeviceSubModule* p) { return p->StopSearchDevice(i64Handle); });
}

int DeviceManager::OnRequestSearchDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerSearchDeviceEvent*>(pEvent);
    return ParkOn(msg, m_pDeviceModule, [&](Tarsdk::DeviceSubModule* p) {
        return p->SearchDevice(e->m_strSearchText.c_str(), e->m_pSearchList);
    });
}

int DeviceManager::OnRequestModifyDeviceIp(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerModifyDeviceIpEvent*>(pEvent);
    if (e->m_pIpSettings == nullptr) {
        e->m_iResult = 1;
        return FireResponse(e);
    }
    Tarsdk::SdkIpSettingsRecord stSettings;
    stSettings.iValue = e->m_pIpSettings->m_iValue;
    stSettings.strText1 = e->m_pIpSettings->m_strText1;
    stSettings.strText2 = e->m_pIpSettings->m_strText2;
    stSettings.strText3 = e->m_pIpSettings->m_strText3;
    stSettings.strText4 = e->m_pIpSettings->m_strText4;
    return ParkOn(msg, m_pDeviceModule, [&](Tarsdk::DeviceSubModule* p) {
        return p->ModifyDeviceIp(e->m_strText1.c_str(), e->m_iValue, e->m_strText2.c_str(),
                                 e->m_strText3.c_str(), &stSettings);
    });
}

int DeviceManager::OnRequestRebootDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    const int64_t i64ID = static_cast<DeviceManagerRebootDeviceEvent*>(pEvent)->m_i64DeviceID;
    return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* p) { return p->RebootDevice(i64ID); });
}

int DeviceManager::OnRequestSetDeviceTime(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerSetDeviceTimeEvent*>(pEvent);
    return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* p) {
        return p->SetDeviceTime(e->m_i64DeviceID, e->m_i64DeviceTime);
    });
}

int DeviceManager::OnRequestSetDeviceTimeZone(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerSetDeviceTimeZoneEvent*>(pEvent);
    return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* p) {
        return p->SetDeviceTimeZone(e->m_i64DeviceID, e->m_iTimeZone);
    });
}

int DeviceManager::OnRequestEnableAlarmOut(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerEnableAlarmOutEvent*>(pEvent);
    return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* p) {
        return p->EnableAlarmOut(e->m_i64DeviceID, e->m_iIndex, e->m_bEnable);
    });
}

int DeviceManager::OnResponseEnableAlarmOut(const ozl::DRef<KelvoLogicMsg>&, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerEnableAlarmOutEvent*>(pEvent);
    if (e->m_iResult == 0) {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        auto it = m_mapDevice.find(e->m_i64DeviceID);
        if (it != m_mapDevice.end() && it->second != nullptr)
            it->second->SetAlarmOutEnabled(e->m_iIndex, e->m_bEnable);
    }
    return FireResponse(e);
}

// ---------------------------------------------------------------------------------------------------------
// Manual log-in (1022) and log-out (1023)

int DeviceManager::OnRequestManualLoginDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerManualLoginDeviceEvent*>(pEvent);
    DeviceNode node;
    if (GetDeviceNode(e->m_i64DeviceID, node) != 0) {
        e->m_iResult = 1;
        return FireResponse(e);
    }
    if (node.connect == PROTOCOL_P2P) {
        e->m_iResult = 0;
        if (m_refP2PLogin)
            m_refP2PLogin->AddDevice(node.domain.c_str(), node.port, node.username, node.password,
                                     node.iP2PWay);
        return FireResponse(e);
    }
    if (m_pDeviceModule != nullptr) m_pDeviceModule->LogoutDevice(node.domain.c_str(), node.port);
    return ParkOn(msg, m_pDeviceModule, [&](Tarsdk::DeviceSubModule* p) {
        return p->LoginDevice(node.domain.c_str(), node.port, node.username.c_str(), node.password.c_str(),
                              node.protocol, node.connect);
    });
}

int DeviceManager::OnRequestManualLogoutDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerManualLogoutDeviceEvent*>(pEvent);
    std::string strDomain;
    int32_t iPort = 0;
    int32_t iDevicePort = 0;
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        auto it = m_mapDevice.find(e->m_i64DeviceID);
        if (it == m_mapDevice.end() || it->second == nullptr) {
            e->m_iResult = 1;
            return FireResponse(e);
        }
        strDomain = it->second->GetDomain();
        iPort = it->second->GetPort();
        iDevicePort = it->second->GetDevicePort();
    }
    DeviceNode node;
    const bool bP2P = GetDeviceNode(e->m_i64DeviceID, node) == 0 && node.connect == PROTOCOL_P2P;
    // A P2P device is logged in at its tunnel's local end, so its session is closed there.
    const std::string strAt = bP2P ? kTunnelAddress : strDomain;
    ParkOn(msg, m_pDeviceModule,
           [&](Tarsdk::DeviceSubModule* p) { return p->LogoutDevice(strAt.c_str(), iPort); });
    if (m_refP2PLogin) m_refP2PLogin->RemoveDevice(strDomain.c_str(), iDevicePort);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Registry query (1027)

int DeviceManager::OnRequestQueryFarvoyDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent) {
    auto* e = static_cast<DeviceManagerQueryFarvoyDeviceEvent*>(pEvent);
    // Kept before sending: the answer may come back on the network thread before the send returns.
    {
        ozl::DMutexGuard guard(&m_queryMutex);
        m_refPendingQuery = msg;
    }
    if (!m_refP2PLogin) return OnQueryFarvoySent(msg, -1);
    // Connecting, pausing and sending run on the P2P object's own thread; the bus goes on meanwhile.
    ozl::DRef<KelvoLogicMsg> parked = msg;
    m_refP2PLogin->QueryDeviceListAsync(e->m_strEmail, e->m_strPassword, [this, parked](int32_t r) {
        PostContinuation([this, parked, r] { OnQueryFarvoySent(parked, r); });
    });
    return 0;
}

int DeviceManager::OnQueryFarvoySent(const ozl::DRef<KelvoLogicMsg>& msg, int32_t r) {
    if (r == 0) return 0;
    auto* e = msg->m_pEvent;
    // A query that never went out gets its one answer now and is not kept for a late registry answer.
    bool bOurs = false;
    {
        ozl::DMutexGuard guard(&m_queryMutex);
        if (m_refPendingQuery.Get() == msg.Get()) {
            m_refPendingQuery.Reset();
            bOurs = true;
        }
    }
    if (bOurs) {
        e->m_iResult = 1;
        PostResponse(msg);
    }
    return 0;
}

int DeviceManager::OnFarvoyQueryCallback(bool bSuccess, void* pUser) {
    if (pUser != nullptr) static_cast<DeviceManager*>(pUser)->OnFarvoyQueryResult(bSuccess);
    return 0;
}

void DeviceManager::OnFarvoyQueryResult(bool bSuccess) {
    ozl::DRef<KelvoLogicMsg> msg;
    {
        // Taken out, so that a second answer finds nothing and a request is answered once.
        ozl::DMutexGuard guard(&m_queryMutex);
        msg = std::move(m_refPendingQuery);
        m_refPendingQuery.Reset();
    }
    if (!msg || msg->m_pEvent == nullptr) return;
    msg->m_pEvent->m_iResult = bSuccess ? 0 : 1;
    PostResponse(msg);
}

// ---------------------------------------------------------------------------------------------------------
// P2P log-in

int DeviceManager::OnP2PDeviceLogin(int, const P2PDeviceEntry* pEntry, void* pUser) {
    if (pEntry == nullptr || pUser == nullptr) return 0;
    static_cast<DeviceManager*>(pUser)->LoginP2PDevice(pEntry->uuid, pEntry->port, pEntry->localPort,
                                                       pEntry->userName.c_str(), pEntry->password.c_str(),
                                                       kTunnelProtocol, PROTOCOL_P2P);
    return 0;
}

int DeviceManager::LoginP2PDevice(std::string strSerial, int32_t iDevicePort, int32_t iLocalPort,
                                  const char* pszUserName, const char* pszPassword, int32_t iProtocol,
                                  int32_t iConnect) {
    bool bFound = false;
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        for (auto& entry : m_mapDevice) {
            IDevice* pDevice = entry.second;
            if (pDevice == nullptr) continue;
            OZL_LOG(ozl::LOG_INFO, "device domain = %s, port = %d", pDevice->GetDomain(),
                    pDevice->GetDevicePort());
            OZL_LOG(ozl::LOG_INFO, "P2P domain = %s, port = %d", strSerial.c_str(), iDevicePort);
            if (strSerial == pDevice->GetDomain() && pDevice->GetDevicePort() == iDevicePort) {
                pDevice->SetPort(iLocalPort);
                IndexDeviceAddress(entry.first);
                bFound = true;
                break;
            }
        }
    }
    if (!bFound) {
        OZL_LOG(ozl::LOG_ERROR, "Cannot find the P2P device!");
        return -1;
    }
    {
        // A local port freed by one tunnel can be given to the next; the status reports then belong to the
        // new serial.
        ozl::DMutexGuard guard(m_pPortMutex);
        m_mapP2PPort[iLocalPort] = strSerial;
    }
    OZL_LOG(ozl::LOG_INFO, "AddDevice: strUuid = %s, iLocalPort = %d", strSerial.c_str(), iLocalPort);
    if (m_pDeviceModule == nullptr) return -1;
    return m_pDeviceModule->LoginDevice(kTunnelAddress, iLocalPort, pszUserName != nullptr ? pszUserName : "",
                                        pszPassword != nullptr ? pszPassword : "", iProtocol, iConnect);
}

// ---------------------------------------------------------------------------------------------------------
// Limits

void DeviceManager::CheckDeviceLimit(int64_t i64DeviceID, const IDevice* pDevice) {
    if (!m_bLimitEnabled || m_pLimitChecker == nullptr || pDevice == nullptr || !pDevice->IsOnline()) return;
    int32_t iLimit = 0;
    const int32_t iResult = m_pLimitChecker->Check(i64DeviceID, pDevice, iLimit);
    if (iResult != DeviceLimitChecker::kDeviceLimitReached &&
        iResult != DeviceLimitChecker::kChannelLimitExceeded)
        return;
    ozl::DRef<KelvoLogicMsg> msg =
        DeviceLimitChecker::NewLimitMsg(i64DeviceID, iResult, pDevice->GetName(), iLimit);
    if (msg) PostNotifyToSelf(msg);
    ManualLogoutDevice(i64DeviceID);
}

}  // namespace KelvoLogic

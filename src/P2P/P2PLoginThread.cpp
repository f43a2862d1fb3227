#include "P2PLoginThread.h"

#include "InstallationSettings.h"
#include "SettingsDirectory.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

// Serial and port together identify a device, so one serial can be listed under several ports.
// Gives end() when absent. pszUuid must not be null, and the caller holds the list's lock for as
// long as it uses the iterator.
template <class List>
typename List::iterator FindDevice(List& list, const char* pszUuid, int32_t iPort) {
    typename List::iterator it = list.begin();
    for (; it != list.end(); ++it) {
        if (it->uuid == pszUuid && it->port == iPort) break;
    }
    return it;
}

}  // namespace

P2PLoginThread::P2PLoginThread() = default;

P2PLoginThread::~P2PLoginThread() { UnInit(); }

void P2PLoginThread::SetLoginCallback(LoginCallback pfnCallback, void* pUser) {
    // The pending lock is the one held while the call-back runs, so function and user pointer
    // always change as a pair.
    ozl::DMutexGuard guard(m_pendingLock);
    m_pfnLogin = pfnCallback;
    m_pLoginUser = pUser;
}

void P2PLoginThread::SetP2PServer(std::string strName) {
    ozl::DMutexGuard guard(m_objectsLock);
    m_strP2PServer = std::move(strName);
}

void P2PLoginThread::SetFarvoyServer(std::string strName) {
    ozl::DMutexGuard guard(m_objectsLock);
    m_strFarvoyServer = std::move(strName);
}

std::shared_ptr<P2PServer> P2PLoginThread::Relay() const {
    ozl::DMutexGuard guard(m_objectsLock);
    return m_pP2PServer;
}

std::shared_ptr<FarvoyServer> P2PLoginThread::Registry() const {
    ozl::DMutexGuard guard(m_objectsLock);
    return m_pFarvoyServer;
}

std::string P2PLoginThread::RelayName() const {
    ozl::DMutexGuard guard(m_objectsLock);
    return m_strP2PServer;
}

int P2PLoginThread::Init() {
    // Has to come before the timer lock is taken, because UnInit takes that lock itself.
    if (Relay() || Registry()) UnInit();  // a second Init starts afresh instead of leaking a timer
    ozl::DMutexGuard timerGuard(m_timerLock);
    std::string strBase;
    SettingsDirectory::Instance()->GetBaseDir(strBase);
    P2PSettings settings =
        P2PSettings::FromInstallation(InstallationSettings(InstallationSettings::PathInDirectory(strBase)));
    auto pRelay = std::make_shared<P2PServer>(settings);
    pRelay->LoadServerList(strBase + "/" + P2PServer::FILE_NAME);
    auto pRegistry = std::make_shared<FarvoyServer>(settings);
    pRegistry->LoadServerList(strBase + "/" + FarvoyServer::FILE_NAME);
    std::string strRelayName, strRegistryName;
    {
        ozl::DMutexGuard guard(m_objectsLock);
        // Published before the names are checked: after a -1 the registry can still be queried
        // although no timer runs, and the next Init finds the objects and clears them through
        // UnInit.
        m_pP2PServer = pRelay;
        m_pFarvoyServer = pRegistry;
        strRelayName = m_strP2PServer;
        strRegistryName = m_strFarvoyServer;
    }
    m_bPolling.store(false);
    // UnInit leaves this flag set; without the reset, ticks after a restart would return at once.
    m_bStopping.store(false);
    if (strRelayName.empty() || strRegistryName.empty()) {
        OZL_LOG(6, "Init P2P Server Failed!");
        return -1;
    }
    pRelay->EnableServer(strRelayName);
    pRegistry->EnableServer(strRegistryName);
    P2PServerEntry selected;
    if (pRelay->FindServer(strRelayName, selected) != 0) {
        OZL_LOG(6, "Get P2P server failed , server address = %s", strRelayName.c_str());
        return -1;
    }
    {
        ozl::DMutexGuard guard(m_objectsLock);
        m_stSelected = selected;
    }
    m_pTimers.reset(new ozl::DTimerMgr);
    m_uTimerID = m_pTimers->CreateTimer(this);
    m_pTimers->StartTimer(m_uTimerID, LOGIN_PERIOD_MS);
    // Cleared after the timer was started, yet no tick can see the old value: OnTimer waits for
    // the timer lock, which is held until Init returns.
    m_bLoggedIn = false;
    // The poller has to exist before StartCheckPort, which does nothing without one.
    pRelay->CreateCheckPortThread();
    pRelay->StartCheckPort(CheckP2PDevCallback, this);
    return 0;
}

// Has no effect before Init. The call-back is kept by the registry object alone, and Init creates
// a new one, so it must be set again after a restart.
void P2PLoginThread::SetDeviceListCallback(TCPSocket::AnswerCallback pfnCallback, void* pUser) {
    if (std::shared_ptr<FarvoyServer> pRegistry = Registry())
        pRegistry->SetDeviceListCallback(pfnCallback, pUser);
}

void P2PLoginThread::ClearCallbacks() {
    // The log-in call-back runs under the pending lock, so none runs once this is released.
    if (!m_pendingLock.TryLock()) {
        m_uClearWaits.fetch_add(1);
        m_pendingLock.Lock();
    }
    m_pfnLogin = nullptr;
    m_pLoginUser = nullptr;
    m_pendingLock.Unlock();
    if (std::shared_ptr<FarvoyServer> pRegistry = Registry()) pRegistry->ClearDeviceListCallback();
}

void P2PLoginThread::UnInit() {
    // The registry work in flight ends first (its waits are cut short), so that this never waits for a
    // registry that does not answer.
    if (std::shared_ptr<FarvoyServer> pRegistry = Registry()) pRegistry->Cancel();
    // Jobs capture a plain pointer to this object, so the destructor depends on this wait as well.
    // It comes before the timer lock, so ticks are not held up by a job that is still finishing.
    m_jobs.Shutdown();
    std::unique_ptr<ozl::DTimerMgr> pTimers;
    {
        ozl::DMutexGuard timerGuard(m_timerLock);  // a running tick finishes first
        if (m_pTimers) m_pTimers->DestroyTimer(m_uTimerID);
        m_bStopping.store(true);
        m_uTimerID = 0;
        std::shared_ptr<P2PServer> pRelay;
        std::shared_ptr<FarvoyServer> pRegistry;
        {
            ozl::DMutexGuard guard(m_objectsLock);
            // Swapped out under the lock: later calls find null and give their no-client result,
            // while a call that already holds a copy finishes on a live object.
            pRelay.swap(m_pP2PServer);
            pRegistry.swap(m_pFarvoyServer);
        }
        // No wait for the polling flag: it is only set inside a tick, which holds the timer lock.
        if (pRelay) {
            pRelay->SetStop(true);
            // The call-back is cleared and the poller stopped before the log-out, so no tunnel is
            // reported up for a session that has ended.
            pRelay->StopCheckPort();
            pRelay->DestroyCheckPortThread();
            pRelay->LogoutAll();
        }
        pTimers = std::move(m_pTimers);
    }
    // Joined outside the timer lock: a tick that fell due meanwhile waits for that lock, then sees the
    // stopping flag.
    pTimers.reset();
}

// Only lists the device; a later tick opens the tunnel. The connected list is not searched, so a
// device found there alone is accepted again and gives 1. A null serial gives 0, the same as a
// duplicate.
int32_t P2PLoginThread::AddDevice(const char* pszUuid, int32_t iPort, const std::string& strUserName,
                                  const std::string& strPassword, int32_t iP2pWay) {
    if (!pszUuid) return 0;
    // Checked and appended under one hold, so two callers cannot both add the same device.
    ozl::DMutexGuard guard(m_pendingLock);
    if (FindDevice(m_vecPending, pszUuid, iPort) != m_vecPending.end()) return 0;
    P2PDeviceEntry entry;
    entry.uuid = pszUuid;
    entry.port = iPort;
    entry.userName = strUserName;
    entry.password = strPassword;
    entry.iP2pWay = iP2pWay;
    m_vecPending.push_back(entry);
    return 1;
}

void P2PLoginThread::RemoveDevice(const char* pszUuid, int32_t iPort) {
    if (!pszUuid) return;
    {
        ozl::DMutexGuard guard(m_pendingLock);
        auto it = FindDevice(m_vecPending, pszUuid, iPort);
        if (it != m_vecPending.end()) m_vecPending.erase(it);
    }
    {
        ozl::DMutexGuard guard(m_connectedLock);
        auto it = FindDevice(m_vecConnected, pszUuid, iPort);
        if (it != m_vecConnected.end()) m_vecConnected.erase(it);
    }
    // Every tunnel of the device, waiting or up, on whichever relay opened it: closing only the connected
    // entry's port through the selected relay left the others open.
    if (std::shared_ptr<P2PServer> pRelay = Relay()) pRelay->CloseDeviceTunnels(pszUuid, iPort);
}

int32_t P2PLoginThread::QueryDeviceList(const char* pszEmail, const char* pszPassword) {
    std::shared_ptr<FarvoyServer> pRegistry = Registry();
    return pRegistry ? pRegistry->QueryDeviceList(pszEmail, pszPassword) : -1;
}

int32_t P2PLoginThread::GetP2PPort(const std::string& strSerial, const std::string& strName,
                                   int32_t iP2pWay) {
    std::shared_ptr<FarvoyServer> pRegistry = Registry();
    return pRegistry ? pRegistry->GetP2PPort(strSerial.c_str(), strName.c_str(), iP2pWay, false) : -1;
}

void P2PLoginThread::QueryDeviceListAsync(std::string strEmail, std::string strPassword,
                                          ResultCallback fnDone) {
    // The strings and the call-back are moved into the job, which outlives this call. A job
    // dropped by Shutdown still calls fnDone, but on the thread that runs UnInit and not on the
    // worker. Without a registry object the job reports -1 too.
    m_jobs.Post([this, strEmail = std::move(strEmail), strPassword = std::move(strPassword),
                 fnDone = std::move(fnDone)](bool bCancelled) {
        const int32_t iResult = bCancelled ? -1 : QueryDeviceList(strEmail.c_str(), strPassword.c_str());
        if (fnDone) fnDone(iResult);
    });
}

void P2PLoginThread::GetP2PPortAsync(std::string strSerial, std::string strName, int32_t iP2pWay,
                                     ResultCallback fnDone) {
    m_jobs.Post([this, strSerial = std::move(strSerial), strName = std::move(strName), iP2pWay,
                 fnDone = std::move(fnDone)](bool bCancelled) {
        const int32_t iResult = bCancelled ? -1 : GetP2PPort(strSerial, strName, iP2pWay);
        if (fnDone) fnDone(iResult);
    });
}

void P2PLoginThread::GetDeviceList(std::vector<P2PDeviceEntry>& out) const {
    if (std::shared_ptr<FarvoyServer> pRegistry = Registry()) pRegistry->GetDeviceList(out);
}

// 0 covers three cases: no relay object, no enabled row, and an enabled row without a session.
int32_t P2PLoginThread::GetServerHandle() const {
    std::shared_ptr<P2PServer> pRelay = Relay();
    return pRelay ? pRelay->GetServerHandle() : 0;
}

int32_t P2PLoginThread::GetServerKind() const {
    std::shared_ptr<P2PServer> pRelay = Relay();
    return pRelay ? pRelay->GetServerKind() : 0;
}

void P2PLoginThread::SetCheckPortCallback(CheckPortThread::TunnelUpCallback pfnCallback, void* pUser) {
    if (std::shared_ptr<P2PServer> pRelay = Relay()) pRelay->StartCheckPort(pfnCallback, pUser);
}

int P2PLoginThread::CheckP2PDevCallback(const char* pszUuid, int32_t iDevicePort, int32_t iLocalPort,
                                        void* pUser) {
    // pUser is the object pointer that Init handed to StartCheckPort.
    static_cast<P2PLoginThread*>(pUser)->CheckP2PDevCallback_Imp(pszUuid, iDevicePort, iLocalPort);
    return 0;
}

CheckPortThread::PassCount P2PLoginThread::PollerPasses() const {
    std::shared_ptr<P2PServer> pRelay = Relay();
    return pRelay ? pRelay->PollerPasses() : CheckPortThread::PassCount();
}

void P2PLoginThread::OnTimer(uint32_t) {
    m_uTicks.fetch_add(1);
    ozl::DMutexGuard timerGuard(m_timerLock);
    if (m_bStopping.load()) return;
    std::shared_ptr<P2PServer> pRelay = Relay();
    if (!pRelay) return;
    std::string strRelayName = RelayName();
    if (!m_bLoggedIn) {
        if (pRelay->LoginServerByName(strRelayName) == -1) return;
        m_bLoggedIn = true;
    }
    if (m_bPolling.load()) return;
    m_bPolling.store(true);
    std::vector<P2PDeviceEntry> copy;
    {
        ozl::DMutexGuard guard(m_pendingLock);
        copy = m_vecPending;
    }
    for (const P2PDeviceEntry& entry : copy) {
        if (entry.localPort != 0) continue;
        int32_t iLocalPort = 0;
        bool bSuccess = false;
        int iRet =
            pRelay->PollingLoginDev(entry.uuid.c_str(), entry.port, iLocalPort, bSuccess, entry.iP2pWay);
        if (iRet == -1 || !bSuccess || iLocalPort == 0) continue;
        bool bStored = false;
        {
            ozl::DMutexGuard guard(m_pendingLock);
            auto it = FindDevice(m_vecPending, entry.uuid.c_str(), entry.port);
            if (it != m_vecPending.end()) {
                it->localPort = iLocalPort;
                bStored = true;
            }
        }
        // Removed while its tunnels were being opened: nobody would close them later.
        if (!bStored) pRelay->CloseDeviceTunnels(entry.uuid.c_str(), entry.port);
    }
    m_bPolling.store(false);
}

void P2PLoginThread::CheckP2PDevCallback_Imp(const char* pszUuid, int32_t iDevicePort, int32_t iLocalPort) {
    OZL_LOG(4, "P2PLoginThread LoginSuccess:szUuid = %s, iLocalPort = %d ", pszUuid, iLocalPort);
    ozl::DMutexGuard guard(m_pendingLock);
    auto it = FindDevice(m_vecPending, pszUuid, iDevicePort);
    if (it == m_vecPending.end()) return;
    P2PDeviceEntry copy = *it;
    copy.localPort = iLocalPort;
    if (m_pfnLogin) m_pfnLogin(1, &copy, m_pLoginUser);
    {
        // A connected device logged in again through a new tunnel stays listed once.
        ozl::DMutexGuard connectedGuard(m_connectedLock);
        auto connected = FindDevice(m_vecConnected, pszUuid, iDevicePort);
        if (connected != m_vecConnected.end()) {
            *connected = copy;
        } else {
            m_vecConnected.push_back(copy);
        }
    }
    it = FindDevice(m_vecPending, pszUuid, iDevicePort);  // the call-back ran in between
    if (it != m_vecPending.end()) m_vecPending.erase(it);
}

}  // namespace KelvoLogic

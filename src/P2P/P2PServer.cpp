#include "P2PServer.h"

#include <cstdlib>
#include <cstring>

#include "InstallationSettings.h"
#include "ozl/ozl.h"
#include "p2p/P2PDll.h"

namespace KelvoLogic {

namespace {

// A text value that must fit a fixed field of uSize bytes; an empty or oversized value keeps the default.
// Only the setting's name is logged: values (hosts, passwords) never are.
std::string FittingText(const InstallationSettings& settings, const char* pszKey,
                        const std::string& strDefault, size_t uSize) {
    std::string strValue = settings.Get(pszKey, strDefault);
    // Strictly smaller, to leave a byte for the terminator: with uSize 10, nine characters pass
    // and ten do not.
    if (!strValue.empty() && strValue.size() < uSize) return strValue;
    OZL_LOG(6, "Installation setting %s is empty or longer than %d characters; built-in value kept", pszKey,
            static_cast<int>(uSize - 1));
    return strDefault;
}

// An absent or empty setting gives the default silently, a bad one gives it with a log line. Both
// limits are inclusive and the whole text must be a number: for 1 to 65535, "8080" is taken,
// "8080x" fails because strtol stops at the x, and "70000" is out of range. Text too big for a
// long is clamped by strtol and then fails the range check with the limits used here.
int32_t Number(const InstallationSettings& settings, const char* pszKey, int32_t iDefault, int32_t iMin,
               int32_t iMax) {
    std::string strValue = settings.Get(pszKey, "");
    if (strValue.empty()) return iDefault;
    char* pEnd = nullptr;
    long lValue = std::strtol(strValue.c_str(), &pEnd, 10);
    if (pEnd == strValue.c_str() || *pEnd != '\0' || lValue < iMin || lValue > iMax) {
        OZL_LOG(6, "Installation setting %s is not a number from %d to %d; built-in value kept", pszKey, iMin,
                iMax);
        return iDefault;
    }
    return static_cast<int32_t>(lValue);
}

// Ordinal 4 with the tunnel's own kind, handle and local port; called outside the locks.
void CloseRecorded(const P2PTunnelEntry& tunnel) {
    if (tunnel.iLocalPort == 0) return;  // a reopen that failed left no tunnel
    P2PDll::P2P_Disconnect(static_cast<uint32_t>(tunnel.iKind), static_cast<uint32_t>(tunnel.iHandle),
                           tunnel.uuid.c_str(), tunnel.iDevicePort, tunnel.iLocalPort);
}

}  // namespace

P2PSettings P2PSettings::FromInstallation(const InstallationSettings& settings) {
    P2PSettings s;
    // A default-constructed object supplies the built-in values to fall back on.
    const P2PSettings d;
    // One size is applied to hosts and passwords alike, so szRegistryHost and szPassword must be
    // no smaller than szRelayHost for an accepted value to fit whole.
    const size_t uField = sizeof(P2PServerEntry::szRelayHost);
    s.strRelayHost[0] = FittingText(settings, KEY_RELAY_HOST_1, d.strRelayHost[0], uField);
    s.strRelayHost[1] = FittingText(settings, KEY_RELAY_HOST_2, d.strRelayHost[1], uField);
    s.strRelayPassword[0] = FittingText(settings, KEY_RELAY_PASSWORD_1, d.strRelayPassword[0], uField);
    s.strRelayPassword[1] = FittingText(settings, KEY_RELAY_PASSWORD_2, d.strRelayPassword[1], uField);
    s.strRegistryHost[0] = FittingText(settings, KEY_REGISTRY_HOST_1, d.strRegistryHost[0], uField);
    s.strRegistryHost[1] = FittingText(settings, KEY_REGISTRY_HOST_2, d.strRegistryHost[1], uField);
    s.iRegistryPort = Number(settings, KEY_REGISTRY_PORT, d.iRegistryPort, 1, 65535);
    s.strRegistryNamespace = settings.Get(KEY_REGISTRY_NAMESPACE, d.strRegistryNamespace);
    // The pause may be 0, while the time limits below start at 1.
    s.iRegistryPauseMs = Number(settings, KEY_REGISTRY_PAUSE_MS, d.iRegistryPauseMs, 0, 600000);
    s.iRegistryConnectTimeoutMs =
        Number(settings, KEY_REGISTRY_CONNECT_TIMEOUT_MS, d.iRegistryConnectTimeoutMs, 1, 600000);
    s.iRegistryAnswerWaitMs =
        Number(settings, KEY_REGISTRY_ANSWER_WAIT_MS, d.iRegistryAnswerWaitMs, 1, 600000);
    s.iDeviceListTimeoutMs = Number(settings, KEY_DEVICE_LIST_TIMEOUT_MS, d.iDeviceListTimeoutMs, 1, 600000);
    return s;
}

// Only the first row starts enabled. The row's index becomes its iP2pWay, which PollingLoginDev
// compares with the way asked for. These rows are templates; none is used until LoadServerList
// copies it.
P2PServer::P2PServer(const P2PSettings& settings) {
    for (int i = 0; i < 2; ++i) {
        P2PServerEntry& row = m_builtIn[i];
        row.uEnabled = i == 0 ? 1 : 0;
        row.uKind = 0;
        ozl::DStr::strcpy_x(row.szRegistryHost, sizeof(row.szRegistryHost),
                            settings.strRegistryHost[i].c_str());
        ozl::DStr::strcpy_x(row.szRelayHost, sizeof(row.szRelayHost), settings.strRelayHost[i].c_str());
        row.uPort = RELAY_PORT;
        ozl::DStr::strcpy_x(row.szPassword, sizeof(row.szPassword), settings.strRelayPassword[i].c_str());
        row.iP2pWay = static_cast<uint32_t>(i);
    }
}

// Stops the poller only; sessions are ended by the owner through LogoutAll, as
// P2PLoginThread::UnInit does.
P2PServer::~P2PServer() { DestroyCheckPortThread(); }

// The file only picks and orders rows: an element whose ip equals a built-in relay host adds that
// row, with port and password from the built-in one, and other hosts are skipped. Gives 0 when the
// file does not load or lacks the root element, otherwise 1, even when no row matched. Rows are
// appended, so a repeated element or a second call lists a host twice.
int P2PServer::LoadServerList(const std::string& strPath) {
    ozl::pugi::xml_document doc;
    if (!doc.load_file(strPath.c_str())) {
        OZL_LOG(4, "load_file %s failed.", strPath.c_str());
        return 0;
    }
    ozl::pugi::xml_node root = doc.child("P2PServer");
    if (!root) return 0;
    ozl::DMutexGuard guard(m_rowLock);
    for (ozl::pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != ozl::pugi::node_element) continue;
        const char* pszIp = child.attribute("ip").value();
        for (const P2PServerEntry& row : m_builtIn) {
            if (std::strcmp(pszIp, row.szRelayHost) == 0) {
                m_rows.push_back(row);
                break;
            }
        }
    }
    return 1;
}

// Sets the flag on the first row with this relay host and leaves the flags of the others as they
// are.
bool P2PServer::EnableServer(const std::string& strHost) {
    ozl::DMutexGuard guard(m_rowLock);
    for (P2PServerEntry& row : m_rows) {
        if (strHost == row.szRelayHost) {
            row.uEnabled = 1;
            return true;
        }
    }
    return false;
}

// The caller holds the row lock. Relay hosts are searched through all rows before registry hosts,
// so a name that is row 0's registry and row 1's relay gives 1.
int P2PServer::FindRowIndex(const std::string& strHost) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (strHost == m_rows[i].szRelayHost) return static_cast<int>(i);
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (strHost == m_rows[i].szRegistryHost) return static_cast<int>(i);
    }
    return -1;
}

int P2PServer::FindServer(const std::string& strHost, P2PServerEntry& out) const {
    ozl::DMutexGuard guard(m_rowLock);
    int iIndex = FindRowIndex(strHost);
    if (iIndex < 0) return -1;
    out = m_rows[static_cast<size_t>(iIndex)];
    return 0;
}

// Writes back the log-in result alone, so an older copy of the row cannot overwrite its other
// fields, such as uEnabled.
int P2PServer::UpdateServer(const std::string& strHost, const P2PServerEntry& entry) {
    ozl::DMutexGuard guard(m_rowLock);
    int iIndex = FindRowIndex(strHost);
    if (iIndex < 0) return -1;
    m_rows[static_cast<size_t>(iIndex)].uOnline = entry.uOnline;
    m_rows[static_cast<size_t>(iIndex)].uHandle = entry.uHandle;
    return 0;
}

// Host, port and password must all match, and a null password matches nothing. A 0 result only
// says that the row exists: its handle may still be 0, which callers have to test. On -1 the out
// values are untouched.
int P2PServer::FindServerHandle(const std::string& strRelayHost, uint32_t uPort, const char* pszPassword,
                                uint32_t& uKind, uint32_t& uHandle) const {
    ozl::DMutexGuard guard(m_rowLock);
    for (const P2PServerEntry& row : m_rows) {
        if (strRelayHost == row.szRelayHost && uPort == row.uPort && pszPassword &&
            std::strcmp(pszPassword, row.szPassword) == 0) {
            uKind = row.uKind;
            uHandle = row.uHandle;
            return 0;
        }
    }
    return -1;
}

// Copies the row under the lock, resolves and logs in without it, then stores the result under it
// again. Holding the lock throughout would stall the methods that read rows until the server
// answered. An index out of range or a disabled row changes nothing.
void P2PServer::LoginServer(int iIndex) {
    P2PServerEntry row;
    {
        ozl::DMutexGuard guard(m_rowLock);
        if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_rows.size()) return;
        row = m_rows[static_cast<size_t>(iIndex)];
    }
    if (!row.uEnabled) return;
    char szAddr[46] = {0};
    ozl::DNetUtil::ResolveAddr(row.szRelayHost, szAddr);
    uint32_t uHandle = 0;
    int32_t iRet = P2PDll::P2P_Login(row.uKind, szAddr, row.uPort, row.szPassword, &uHandle);
    ozl::DMutexGuard guard(m_rowLock);
    P2PServerEntry& stored = m_rows[static_cast<size_t>(iIndex)];
    // P2P_OK with a zero handle counts as a failure, because 0 means no session to the other
    // methods.
    if (iRet == P2PDll::P2P_OK && uHandle != 0) {
        stored.uOnline = 1;
        stored.uHandle = uHandle;
    } else {
        stored.uOnline = 0;
    }
}

void P2PServer::LogoutServer(int iIndex) {
    P2PServerEntry row;
    {
        ozl::DMutexGuard guard(m_rowLock);
        if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_rows.size()) return;
        row = m_rows[static_cast<size_t>(iIndex)];
    }
    P2PDll::P2P_Logout(row.uKind, row.uHandle);
    ozl::DMutexGuard guard(m_rowLock);
    // With 0 stored, CloseTunnel and QueryTunnel stop before they reach the library.
    m_rows[static_cast<size_t>(iIndex)].uHandle = 0;
}

void P2PServer::LoginAll() {
    // No lock spans the loop; LoginServer takes it itself and checks the index again.
    for (int i = 0; i < GetServerCount(); ++i) LoginServer(i);
}

void P2PServer::LogoutAll() {
    for (int i = 0; i < GetServerCount(); ++i) LogoutServer(i);
}

int P2PServer::GetServerCount() const {
    ozl::DMutexGuard guard(m_rowLock);
    return static_cast<int>(m_rows.size());
}

int P2PServer::GetServer(int iIndex, P2PServerEntry& out) const {
    ozl::DMutexGuard guard(m_rowLock);
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_rows.size()) return -1;
    out = m_rows[static_cast<size_t>(iIndex)];
    return 0;
}

// Logs in when the row is not online yet, then completes the log-in with the stored handle; a row
// already online goes straight to completion. Unlike LoginServer it does not look at uEnabled.
// Gives 0 only when completion succeeds.
int P2PServer::LoginServerByName(const std::string& strHost) {
    P2PServerEntry copy;
    if (FindServer(strHost, copy) != 0) return -1;
    if (!copy.uOnline) {
        char szAddr[46] = {0};
        ozl::DNetUtil::ResolveAddr(copy.szRelayHost, szAddr);
        uint32_t uHandle = 0;
        int32_t iRet = P2PDll::P2P_Login(copy.uKind, szAddr, copy.uPort, copy.szPassword, &uHandle);
        if (iRet == P2PDll::P2P_OK && uHandle != 0) {
            copy.uOnline = 1;
            copy.uHandle = uHandle;
            // Has to be stored here, since FindServerHandle below reads the handle from the table
            // and not from this copy.
            UpdateServer(strHost, copy);
        }
    }
    if (!copy.uOnline) return -1;
    uint32_t uKind = 0, uHandle = 0;
    if (FindServerHandle(strHost, copy.uPort, copy.szPassword, uKind, uHandle) != 0 || uHandle == 0)
        return -1;
    return P2PDll::P2P_CompleteLogin(uKind, uHandle) == P2PDll::P2P_OK ? 0 : -1;
}

int P2PServer::PollingLoginDev(const char* pszUuid, int32_t iDevicePort, int32_t& iLocalPort, bool& bSuccess,
                               int32_t iP2pWay) {
    bSuccess = false;
    std::vector<P2PServerEntry> rows;
    {
        ozl::DMutexGuard guard(m_rowLock);
        rows = m_rows;
    }
    for (const P2PServerEntry& copy : rows) {
        OZL_LOG(4, "P2PServer::PollingLoginDev:iP2pWay[%d]", iP2pWay);
        if (!copy.uEnabled || (iP2pWay != -1 && static_cast<uint32_t>(iP2pWay) != copy.iP2pWay)) continue;
        if (!copy.uOnline) LoginServerByName(copy.szRelayHost);
        OZL_LOG(4, "szDomain = %s", copy.szRelayHost);
        if (m_bStop.load()) return -1;
        // Each row's open gets its own out value, so a later row that fails cannot wipe the local port of
        // a tunnel an earlier row opened.
        int32_t iOpened = 0;
        int32_t iRet = P2PDll::P2P_Connect(copy.uKind, copy.uHandle, pszUuid, iDevicePort, &iOpened);
        OZL_LOG(4, "P2PServer::PollingLoginDev : P2P_Connect -- szUuid = %s, nRet = %d, nLocal = %d", pszUuid,
                iRet, iOpened);
        if (iRet != P2PDll::P2P_OK) continue;
        bSuccess = true;
        iLocalPort = iOpened;
        P2PTunnelEntry entry;
        entry.uuid = pszUuid;
        entry.iDevicePort = iDevicePort;
        entry.iLocalPort = iOpened;
        entry.iKind = static_cast<int32_t>(copy.uKind);
        entry.iRetry = 0;
        entry.iHandle = static_cast<int32_t>(copy.uHandle);
        P2PTunnelEntry replaced;
        bool bReplaced = false;
        {
            ozl::DMutexGuard guard(m_rowLock);
            if (m_pPoller) {
                PortTable* pTable = m_pPoller->GetPortTable();
                ozl::DMutexGuard tableGuard(pTable->GetMutex());
                bReplaced = pTable->Insert(entry, &replaced);
            }
        }
        // A device opened again through the same relay (a manual log-in of a connected device) keeps one
        // tunnel there: the earlier one would otherwise stay open with nobody left to close it.
        if (bReplaced) CloseRecorded(replaced);
    }
    return 0;
}

int P2PServer::CloseDeviceTunnels(const char* pszUuid, int32_t iDevicePort) {
    std::vector<P2PTunnelEntry> tunnels;
    {
        ozl::DMutexGuard guard(m_rowLock);
        if (!m_pPoller) return 0;
        PortTable* pTable = m_pPoller->GetPortTable();
        ozl::DMutexGuard tableGuard(pTable->GetMutex());
        tunnels = pTable->TakeDevice(pszUuid, iDevicePort);
    }
    // Outside the locks: a pass that copied one of these meanwhile finds it gone and leaves it alone.
    for (const P2PTunnelEntry& tunnel : tunnels) CloseRecorded(tunnel);
    return static_cast<int>(tunnels.size());
}

// -1 means that no row has this host. A row without a session gives 0, as there is nothing to
// disconnect, and the result of the disconnect itself is not passed on.
int P2PServer::CloseTunnel(const std::string& strHost, const char* pszUuid, int32_t iDevicePort,
                           int32_t iLocalPort) {
    P2PServerEntry row;
    if (FindServer(strHost, row) != 0) return -1;
    uint32_t uKind = 0, uHandle = 0;
    if (FindServerHandle(strHost, row.uPort, row.szPassword, uKind, uHandle) != 0 || uHandle == 0) return 0;
    P2PDll::P2P_Disconnect(uKind, uHandle, pszUuid, iDevicePort, iLocalPort);
    return 0;
}

// -1 when no row matches or the row has no session; otherwise the library's own state value is
// passed through unchanged.
int P2PServer::QueryTunnel(const std::string& strHost, uint32_t uPort, const char* pszPassword,
                           int32_t iLocalPort) {
    uint32_t uKind = 0, uHandle = 0;
    if (FindServerHandle(strHost, uPort, pszPassword, uKind, uHandle) != 0 || uHandle == 0) return -1;
    return P2PDll::P2P_TunnelState(uKind, uHandle, iLocalPort);
}

// The first enabled row in table order decides, even while its handle is still 0. GetServerKind
// picks its row by the same rule, so handle and kind describe the same server.
int32_t P2PServer::GetServerHandle() const {
    ozl::DMutexGuard guard(m_rowLock);
    for (const P2PServerEntry& row : m_rows) {
        if (row.uEnabled) return static_cast<int32_t>(row.uHandle);
    }
    return 0;
}

int32_t P2PServer::GetServerKind() const {
    ozl::DMutexGuard guard(m_rowLock);
    for (const P2PServerEntry& row : m_rows) {
        if (row.uEnabled) return static_cast<int32_t>(row.uKind);
    }
    return 0;
}

void P2PServer::CreateCheckPortThread() {
    auto pPoller = std::make_shared<CheckPortThread>();
    {
        ozl::DMutexGuard guard(m_rowLock);
        // A second call keeps the existing poller and drops the new, unstarted one.
        if (m_pPoller) return;
        m_pPoller = pPoller;
    }
    pPoller->Start();
}

CheckPortThread::PassCount P2PServer::PollerPasses() const {
    ozl::DMutexGuard guard(m_rowLock);
    return m_pPoller ? m_pPoller->Passes() : CheckPortThread::PassCount();
}

void P2PServer::DestroyCheckPortThread() {
    std::shared_ptr<CheckPortThread> pPoller;
    {
        ozl::DMutexGuard guard(m_rowLock);
        // Swapped out under the lock, so only one caller gets to stop the poller and
        // PollingLoginDev enters no more tunnels in its table. The local pointer keeps the object
        // alive until Stop returns.
        pPoller.swap(m_pPoller);
    }
    if (!pPoller) return;
    pPoller->Stop();
}

// Only installs the call-back; the thread itself is started by CreateCheckPortThread, which must
// run first or this does nothing.
void P2PServer::StartCheckPort(CheckPortThread::TunnelUpCallback pfnCallback, void* pUser) {
    std::shared_ptr<CheckPortThread> pPoller;
    {
        ozl::DMutexGuard guard(m_rowLock);
        pPoller = m_pPoller;
    }
    if (pPoller) pPoller->SetCallback(pfnCallback, pUser);
}

void P2PServer::StopCheckPort() {
    std::shared_ptr<CheckPortThread> pPoller;
    {
        ozl::DMutexGuard guard(m_rowLock);
        pPoller = m_pPoller;
    }
    // Outside the row lock: clearing waits for a running call-back, which may take the P2P device-list
    // locks, and those are held by callers that take the row lock.
    if (pPoller) pPoller->ClearCallback();
}

}  // namespace KelvoLogic

// The P2P relay rows picked by "P2PServer.xml", their log-ins and the device tunnels opened and closed
// through the P2P library; owns the poller. Owned by P2PLoginThread; called from its timer thread and
// device-management threads, every row access under the row lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CheckPortThread.h"
#include "ozl/DMutex.h"

namespace KelvoLogic {

class InstallationSettings;

// The installation's values for the P2P relays and the cloud registry ("Installation.xml" keys below);
// what the file lacks, or gives in a form that does not fit, takes the built-in default. Hosts must be
// shorter than the rows' 32-byte fields, and so must passwords. Passwords are never logged.
struct P2PSettings {
    static constexpr const char* KEY_RELAY_HOST_1 = "P2PRelayHost1";
    static constexpr const char* KEY_RELAY_HOST_2 = "P2PRelayHost2";
    static constexpr const char* KEY_RELAY_PASSWORD_1 = "P2PRelayPassword1";
    static constexpr const char* KEY_RELAY_PASSWORD_2 = "P2PRelayPassword2";
    static constexpr const char* KEY_REGISTRY_HOST_1 = "P2PRegistryHost1";
    static constexpr const char* KEY_REGISTRY_HOST_2 = "P2PRegistryHost2";
    static constexpr const char* KEY_REGISTRY_PORT = "P2PRegistryPort";
    static constexpr const char* KEY_REGISTRY_NAMESPACE = "P2PRegistryNamespace";
    static constexpr const char* KEY_REGISTRY_PAUSE_MS = "P2PRegistryPauseMs";
    static constexpr const char* KEY_REGISTRY_CONNECT_TIMEOUT_MS = "P2PRegistryConnectTimeoutMs";
    static constexpr const char* KEY_REGISTRY_ANSWER_WAIT_MS = "P2PRegistryAnswerWaitMs";
    static constexpr const char* KEY_DEVICE_LIST_TIMEOUT_MS = "P2PDeviceListTimeoutMs";

    std::string strRelayHost[2] = {"127.0.0.1", "127.0.0.2"};
    std::string strRelayPassword[2] = {"relay-one-password-1", "relay-two-pass-2"};  // 20 and 16 characters
    std::string strRegistryHost[2] = {"127.0.0.3", "127.0.0.4"};
    int32_t iRegistryPort = 80;
    std::string strRegistryNamespace = "http://webservice/";
    int32_t iRegistryPauseMs = 5000;           // before each device-list request (base library's clock)
    int32_t iRegistryConnectTimeoutMs = 5000;  // registry connects
    int32_t iRegistryAnswerWaitMs = 6000;      // the port lookup's answer
    int32_t iDeviceListTimeoutMs = 10000;      // the device-list answer (base library's clock)

    static P2PSettings FromInstallation(const InstallationSettings& settings);
};

// One relay row. Field sizes are the service's.
struct P2PServerEntry {
    uint8_t uEnabled = 0;
    uint8_t uOnline = 0;
    uint32_t uKind = 0;  // passed first to every P2P library call
    char szRegistryHost[32] = {0};
    char szRelayHost[32] = {0};
    uint32_t uPort = 0;
    char szPassword[32] = {0};
    uint32_t iP2pWay = 0;
    uint32_t uHandle = 0;  // log-in handle, 0 = none
};

class P2PServer {
public:
    static constexpr const char* FILE_NAME = "P2PServer.xml";
    static constexpr uint32_t RELAY_PORT = 8800;

    explicit P2PServer(const P2PSettings& settings = P2PSettings());
    ~P2PServer();
    P2PServer(const P2PServer&) = delete;
    P2PServer& operator=(const P2PServer&) = delete;

    // Appends a copy of the built-in row for every child of root "P2PServer" whose "ip" is a built-in
    // relay host, in file order. 0 when the file does not load or has another root, else 1.
    int LoadServerList(const std::string& strPath);
    bool EnableServer(const std::string& strHost);
    // The first row whose relay host, or else registry host, is the host: 0, or -1.
    int FindServer(const std::string& strHost, P2PServerEntry& out) const;
    int UpdateServer(const std::string& strHost, const P2PServerEntry& entry);
    int FindServerHandle(const std::string& strRelayHost, uint32_t uPort, const char* pszPassword,
                         uint32_t& uKind, uint32_t& uHandle) const;
    void LoginServer(int iIndex);
    void LogoutServer(int iIndex);
    void LoginAll();
    void LogoutAll();
    int GetServerCount() const;
    int GetServer(int iIndex, P2PServerEntry& out) const;

    // Logs in to the row of that host when it is not online and completes the log-in: 0, or -1.
    int LoginServerByName(const std::string& strHost);
    // Opens a tunnel on every enabled row of the way (-1: every enabled row) and records and watches each
    // opened one. 0 (with the last opened tunnel's local port), or -1 when stopping.
    int PollingLoginDev(const char* pszUuid, int32_t iDevicePort, int32_t& iLocalPort, bool& bSuccess,
                        int32_t iP2pWay);
    int CloseTunnel(const std::string& strHost, const char* pszUuid, int32_t iDevicePort, int32_t iLocalPort);
    // Closes every recorded tunnel of that serial and device port, each through the log-in of the relay
    // that opened it, and stops watching them; the number closed.
    int CloseDeviceTunnels(const char* pszUuid, int32_t iDevicePort);
    int QueryTunnel(const std::string& strHost, uint32_t uPort, const char* pszPassword, int32_t iLocalPort);
    // Of the first enabled row; 0 when there is none.
    int32_t GetServerHandle() const;
    int32_t GetServerKind() const;

    // Creating, destroying, starting and stopping the poller come from one thread at a time (the log-in
    // object's Init and UnInit).
    void CreateCheckPortThread();
    void DestroyCheckPortThread();
    void StartCheckPort(CheckPortThread::TunnelUpCallback pfnCallback, void* pUser);
    void StopCheckPort();
    // The poller's passes so far (none without one). For tests.
    CheckPortThread::PassCount PollerPasses() const;

    void SetStop(bool bStop) { m_bStop.store(bStop); }
    const P2PServerEntry& BuiltInRow(int iIndex) const { return m_builtIn[iIndex == 0 ? 0 : 1]; }

private:
    // Under the row lock.
    int FindRowIndex(const std::string& strHost) const;

    std::atomic<bool> m_bStop{false};
    mutable ozl::DMutex m_rowLock;  // the rows and the poller pointer
    std::vector<P2PServerEntry> m_rows;
    // Shared with the calls that use it outside the row lock, so destroying it never frees it under them.
    std::shared_ptr<CheckPortThread> m_pPoller;
    P2PServerEntry m_builtIn[2];
};

}  // namespace KelvoLogic

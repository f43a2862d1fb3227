// Reaches devices known only by serial: logs in to the relay and opens tunnels every 10 s, hands a device
// whose tunnel came up back through the log-in call-back, and fronts the registry, whose blocking work runs
// on the object's own job thread. One per device-management module (DRef); its threads: callers, its
// timer, the poller, the job thread. Lock order: timer, pending, connected.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CheckPortThread.h"
#include "FarvoyServer.h"
#include "P2PDeviceEntry.h"
#include "P2PJobThread.h"
#include "P2PServer.h"
#include "TCPSocket.h"
#include "ozl/DMutex.h"
#include "ozl/DTimer.h"

namespace KelvoLogic {

class P2PLoginThread : public ozl::DTimerHandler {
public:
    // (1, the device with its tunnel's local port, user pointer); the result is not used. Runs on the
    // poller's thread with the pending lock held: it must not call back into this object.
    using LoginCallback = int (*)(int32_t iReason, const P2PDeviceEntry* pEntry, void* pUser);

    static constexpr uint32_t LOGIN_PERIOD_MS = 10000;

    P2PLoginThread();
    ~P2PLoginThread() override;

    void SetLoginCallback(LoginCallback pfnCallback, void* pUser);
    // The built-in relay host and registry host Init selects; set before Init.
    void SetP2PServer(std::string strName);
    void SetFarvoyServer(std::string strName);
    // Reads "P2PServer.xml", "FarvoyServer.xml" and "Installation.xml" from the settings directory,
    // enables the selected rows and starts the log-in timer and the poller. 0 when started, -1 when
    // no server is selected or the relay row is missing (P2P then stays idle). Init again restarts.
    int Init();
    void SetDeviceListCallback(TCPSocket::AnswerCallback pfnCallback, void* pUser);
    // Neither call-back runs any more once this returns.
    void ClearCallbacks();
    // Stops the timer and the poller, ends the registry work in flight (queued work is told it was
    // cancelled), logs out and deletes the relay and registry objects; harmless when Init never ran.
    void UnInit();

    // 1 when listed, 0 when that serial and port are already waiting for a tunnel.
    int32_t AddDevice(const char* pszUuid, int32_t iPort, const std::string& strUserName,
                      const std::string& strPassword, int32_t iP2pWay);
    // Drops the device from both lists and closes every tunnel opened for it, each through its own relay.
    void RemoveDevice(const char* pszUuid, int32_t iPort);
    // -1 before Init or after UnInit, as the next three.
    int32_t QueryDeviceList(const char* pszEmail, const char* pszPassword);
    int32_t GetP2PPort(const std::string& strSerial, const std::string& strName, int32_t iP2pWay);
    // The same two, run on the object's job thread one after the other in the order asked; the call-back
    // gets the result there (-1 when the work was cancelled by UnInit) and must only post it on.
    using ResultCallback = std::function<void(int32_t iResult)>;
    void QueryDeviceListAsync(std::string strEmail, std::string strPassword, ResultCallback fnDone);
    void GetP2PPortAsync(std::string strSerial, std::string strName, int32_t iP2pWay, ResultCallback fnDone);
    // Registry work queued or running.
    size_t RegistryBacklog() const { return m_jobs.Backlog(); }
    // Leaves the vector untouched without a registry client.
    void GetDeviceList(std::vector<P2PDeviceEntry>& out) const;
    int32_t GetServerHandle() const;
    int32_t GetServerKind() const;

    void SetCheckPortCallback(CheckPortThread::TunnelUpCallback pfnCallback, void* pUser);
    static int CheckP2PDevCallback(const char* pszUuid, int32_t iDevicePort, int32_t iLocalPort, void* pUser);

    void OnTimer(uint32_t uTimerID) override;

    // For tests: the log-in ticks that ran (stopped ones too), the poller's passes (none without a relay),
    // and ClearCallbacks calls that found the pending lock held (a log-in call-back running) and waited.
    uint64_t Ticks() const { return m_uTicks.load(); }
    CheckPortThread::PassCount PollerPasses() const;
    uint64_t ClearWaits() const { return m_uClearWaits.load(); }

private:
    void CheckP2PDevCallback_Imp(const char* pszUuid, int32_t iDevicePort, int32_t iLocalPort);
    std::shared_ptr<P2PServer> Relay() const;
    std::shared_ptr<FarvoyServer> Registry() const;
    std::string RelayName() const;

    // The objects are shared with the device-management calls that are using them, so UnInit never
    // deletes one under a running call.
    mutable ozl::DMutex m_objectsLock;  // the two objects and the two names
    std::shared_ptr<P2PServer> m_pP2PServer;
    std::shared_ptr<FarvoyServer> m_pFarvoyServer;
    std::string m_strP2PServer;
    std::string m_strFarvoyServer;
    P2PServerEntry m_stSelected;

    ozl::DMutex m_timerLock;  // the timer and the log-in state; held for a whole tick
    std::unique_ptr<ozl::DTimerMgr> m_pTimers;
    uint32_t m_uTimerID = 0;
    bool m_bLoggedIn = false;

    ozl::DMutex m_pendingLock;  // the pending list and the log-in call-back
    std::vector<P2PDeviceEntry> m_vecPending;
    ozl::DMutex m_connectedLock;
    std::vector<P2PDeviceEntry> m_vecConnected;
    std::atomic<bool> m_bPolling{false};
    std::atomic<bool> m_bStopping{false};
    std::atomic<uint64_t> m_uTicks{0};
    std::atomic<uint64_t> m_uClearWaits{0};

    LoginCallback m_pfnLogin = nullptr;
    void* m_pLoginUser = nullptr;

    P2PJobThread m_jobs;  // the registry's blocking work
};

}  // namespace KelvoLogic

// The tunnel-state poller: every 500 ms asks the state of each opened tunnel not yet up, reports an up
// one once and reopens one that keeps asking for it; its port table is also the record of every open
// tunnel, which the relay object closes from. Owned by P2PServer; passes run on its own thread;
// any thread may use the port table (under its lock) and set or clear the call-back.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "ozl/DMutex.h"
#include "ozl/DRef.h"
#include "ozl/DStr.h"
#include "ozl/DThread.h"
#include "ozl/DTimer.h"

namespace KelvoLogic {

// One tunnel a relay opened.
struct P2PTunnelEntry {
    ozl::DStr uuid;
    int32_t iDevicePort = 0;
    int32_t iLocalPort = 0;
    int32_t iKind = 0;    // of the relay row that opened it
    int32_t iRetry = 0;   // reopen requests seen since the last reopen
    int32_t iHandle = 0;  // the relay row's log-in handle: the tunnel is closed through it
    bool bUp = false;     // reported up: no longer asked, kept until it is closed
};

// Every tunnel opened and not yet closed, keyed by serial, device port and the log-in handle of the relay
// that opened it, so a device reached through two relays has two entries. The ones not yet up are watched.
// No lock of its own use: every caller holds GetMutex() around calls.
class PortTable {
public:
    using Key = std::tuple<ozl::DStr, int32_t, int32_t>;
    using Map = std::map<Key, P2PTunnelEntry>;

    // The tunnels not yet reported up.
    Map GetWatched() const;
    ozl::DMutex* GetMutex() { return &m_mutex; }
    // An entry set again is replaced whole, so its state is never asked with the retry count or local port
    // of the tunnel it replaced; true, with that tunnel in *pReplaced, when another local port was stored.
    bool Insert(const P2PTunnelEntry& entry, P2PTunnelEntry* pReplaced = nullptr);
    bool Find(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iHandle, P2PTunnelEntry* pOut) const;
    bool Remove(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iHandle) {
        return m_map.erase(Key(uuid, iDevicePort, iHandle)) != 0;
    }
    // Removes and gives every tunnel of that serial and device port, whichever relay opened it.
    std::vector<P2PTunnelEntry> TakeDevice(const ozl::DStr& uuid, int32_t iDevicePort);
    void SetLocalPort(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iHandle, int32_t iLocalPort);
    void SetUp(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iHandle);
    // Counts one reopen request; true (and the count back at 0) when 20 came before this one.
    bool CountRetry(const ozl::DStr& uuid, int32_t iDevicePort, int32_t iHandle);

private:
    ozl::DMutex m_mutex;
    Map m_map;
};

class CheckPortThread : public ozl::DThread {
public:
    // (serial, device port, local port, user pointer); the result is not used.
    using TunnelUpCallback = int (*)(const char* pszUuid, int32_t iDevicePort, int32_t iLocalPort,
                                     void* pUser);

    static constexpr uint32_t PASS_PERIOD_MS = 500;
    static constexpr int32_t REOPEN_AFTER = 20;  // requests ignored before the next one reopens

    CheckPortThread();
    ~CheckPortThread() override;

    void SetCallback(TunnelUpCallback pfnCallback, void* pUser);
    // After it returns the call-back is not running and is not called again.
    void ClearCallback();

    // The first pass runs at once, then one every 500 ms of the base library's clock.
    int Start() override;
    int Stop() override;
    // One pass when one is due (the thread's loop calls it).
    int ThreadBody() override;

    PortTable* GetPortTable() { return m_pTable.get(); }
    void CheckPortState();

    // For tests: the passes begun and ended so far (a pass ends once its reports are done; none runs
    // when the two are equal), and ClearCallback calls that found the call-back running and waited.
    struct PassCount {
        uint64_t uBegun = 0;
        uint64_t uEnded = 0;
    };
    PassCount Passes() const {
        PassCount count;
        count.uEnded = m_uPassesEnded.load();  // first: a pass begun in between is seen as running
        count.uBegun = m_uPassesBegun.load();
        return count;
    }
    uint64_t ClearWaits() const { return m_uClearWaits.load(); }

private:
    class Pacer;
    void PassDue();

    std::unique_ptr<PortTable> m_pTable;
    ozl::DMutex m_callbackLock;  // held while the call-back runs
    TunnelUpCallback m_pfnCallback = nullptr;
    void* m_pUser = nullptr;
    std::atomic<uint64_t> m_uPassesBegun{0};
    std::atomic<uint64_t> m_uPassesEnded{0};
    std::atomic<uint64_t> m_uClearWaits{0};

    ozl::DMutex m_lifeLock;  // Start and Stop
    std::unique_ptr<ozl::DTimerMgr> m_pTimers;
    ozl::DRef<Pacer> m_refPacer;
    std::atomic<bool> m_bPassDue{false};
};

}  // namespace KelvoLogic

// The engine behind SimSdk: the device store, sessions, library-id mapping, scripts, journal, the
// call-back registrations and the delivery queue with its one delivery thread. Owned by SimSdk. Every
// member is guarded by m_mutex; call-backs run on the delivery thread with m_mutex released.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SimSubModules.h"
#include "ozl/DRef.h"
#include "ozl/DTimer.h"
#include "tarsdk/SimSdk.h"

namespace Tarsdk {

using SimMsgList = std::vector<std::shared_ptr<const SdkMsg>>;

// A fresh message of the type, for a request's answer or a push; the caller fills the rest.
template <class Msg>
std::shared_ptr<Msg> AnswerOf(int32_t iType) {
    auto pMsg = std::make_shared<Msg>();
    pMsg->iType = iType;
    return pMsg;
}

// Builds the messages of a delivery when it falls due, so that they reflect the state at that time
// (a logged-out session pushes nothing). Runs on the delivery thread with m_mutex held.
using SimProducer = std::function<SimMsgList()>;

// A push that follows a request's answer, iDelayMs after it. The rows of a query carry the request id
// of the start that asked for them (bRowsOfRequest), so each module knows its own.
struct SimFollowUp {
    int32_t iDelayMs = 0;
    SimProducer fnProduce;
    bool bRowsOfRequest = false;
};

class SimCore {
public:
    using DeviceId = SimSdk::DeviceId;
    using Clock = std::chrono::steady_clock;

    SimCore();
    ~SimCore();
    SimCore(const SimCore&) = delete;
    SimCore& operator=(const SimCore&) = delete;

    ISubModule* GetSubModule(int32_t iId);
    int RegisterCallback(int32_t iSubModule, SdkCallback pfnCallback, void* pUser);
    int UnregisterCallback(int32_t iSubModule, SdkCallback pfnCallback, void* pUser);

    int AttachDevice(int64_t llDeviceID, int32_t iType, int64_t llLoginHandle, int32_t iVideoInCount,
                     const char* pszAddress, int32_t iPort, const char* pszUserName, const char* pszPassword,
                     int32_t iProtocol, int32_t iConnect);
    int DetachDevice(int64_t llDeviceID);

    DeviceId AddDevice(const SimDeviceProfile& stProfile);
    bool RemoveDevice(DeviceId id);
    bool GetDevice(DeviceId id, SimDeviceProfile* pProfile);
    bool UpdateDevice(DeviceId id, const std::function<void(SimDeviceProfile&)>& fnChange);
    DeviceId FindDevice(const std::string& strAddress, int32_t iPort);
    bool AddAlias(DeviceId id, const std::string& strAddress, int32_t iPort);
    bool RemoveAlias(const std::string& strAddress, int32_t iPort);
    bool SetReachable(DeviceId id, bool bReachable);
    int64_t AttachedHandle(int64_t llDeviceID);

    void Script(const std::string& strOperation, DeviceId id, const SimScript& stScript);
    void ClearScripts();
    void SetQueryLatency(std::chrono::microseconds latency);

    bool Push(std::shared_ptr<SdkMsg> pMsg);
    // The library device id a simulated device is attached with (0 when none).
    int64_t AttachedIdOf(DeviceId id, int32_t* pDeviceClass);
    bool WaitAllDelivered(std::chrono::milliseconds timeout);

    std::vector<SimCall> Journal();
    void ClearJournal();
    void SetJournalLimit(size_t uCalls);

private:
    friend class SimDeviceSubModule;
    friend class SimConfigSubModule;
    friend class SimSubModule102;
    friend class SimTvWallSubModule;

    using Address = std::pair<std::string, int32_t>;
    struct Device {
        SimDeviceProfile stProfile;
        bool bReachable = true;
        bool bBooting = false;
        Address indexed;  // the address and port m_mapDeviceAt holds the device under
    };
    struct Session {
        int64_t llHandle = 0;
        DeviceId idDevice = 0;
        std::string strAddress;  // as the log-in gave them
        int32_t iPort = 0;
        int32_t iConnect = 0;
        bool bOnline = false;
    };
    struct Rule {
        std::string strOperation;
        DeviceId idDevice = 0;
        SimScript stScript;
    };
    struct Delivery {
        int32_t iSubModule = 0;  // for pMsg; produced messages go out on their type's sub-interface
        std::shared_ptr<const SdkMsg> pMsg;
        SimProducer fnProduce;
    };
    struct Registration {
        SdkCallback pfnCallback = nullptr;
        void* pUser = nullptr;
        bool operator==(const Registration& other) const {
            return pfnCallback == other.pfnCallback && pUser == other.pUser;
        }
    };
    using QueueKey = std::pair<Clock::time_point, uint64_t>;

    // A request: journals it, applies any script, runs fnHandle (unless a scripted error or refusal
    // stands in for it) to get the answer's error code and the pushes that follow, and queues them.
    // Returns the request id. m_mutex must be held.
    int SubmitRequestLocked(int32_t iSubModule, const char* pszOperation, int64_t llTarget,
                            std::vector<std::string> vecArgs, DeviceId idDevice,
                            std::shared_ptr<SdkMsg> pAnswer,
                            const std::function<int32_t(std::vector<SimFollowUp>&)>& fnHandle);
    // A request naming a device by library id: an unknown or offline device is answered with an error;
    // otherwise fnApply changes the device and gives the answer's error code.
    int SubmitDeviceCommand(
        int32_t iSubModule, const char* pszOperation, int64_t llDeviceID, std::vector<std::string> vecArgs,
        std::shared_ptr<SdkDeviceMsg> pAnswer,
        const std::function<int32_t(DeviceId, Device&, std::vector<SimFollowUp>&)>& fnApply);
    // A direct query: fnFill copies from the device into the caller's record (under m_mutex) and gives
    // the result; the call then returns after the query latency, slept without the lock.
    int Query(const char* pszOperation, int64_t llLoginHandle, std::vector<std::string> vecArgs,
              const std::function<int32_t(const SimDeviceProfile&)>& fnFill);

    // A direct operation on a device named by library id, answered in the call: fnApply reads or changes
    // the device (under m_mutex) and gives the result; unknown or offline devices give an error code.
    int DeviceQuery(int32_t iSubModule, const char* pszOperation, int64_t llDeviceID,
                    std::vector<std::string> vecArgs, const std::function<int32_t(Device&)>& fnApply);

    // m_mutex held for all of these.
    bool TakeScript(const std::string& strOperation, DeviceId id, SimScript* pScript);
    void JournalLocked(SimCall stCall);
    void EnqueueLocked(Clock::time_point tDue, Delivery stDelivery);
    DeviceId FindDeviceLocked(const std::string& strAddress, int32_t iPort) const;
    // Files the device under its profile's address and port (after the device was added or either
    // changed), or takes it out of the index (before it is removed).
    void IndexDeviceLocked(DeviceId id, Device& stDevice);
    void UnindexDeviceLocked(DeviceId id, const Device& stDevice);
    // The sessions, kept in step with their indexes by address and port and by device.
    using SessionMap = std::map<int64_t, Session>;
    SessionMap::iterator AddSessionLocked(const Session& stSession);
    void EraseSessionLocked(SessionMap::iterator it);
    // The first session (lowest handle) logged in at the address and port; m_mapSession.end() when none.
    SessionMap::iterator SessionAtLocked(const std::string& strAddress, int32_t iPort);
    // The handles of the device's sessions, lowest first (a copy: the caller may erase them).
    std::vector<int64_t> SessionsOfLocked(DeviceId id) const;
    Device* DeviceOfHandleLocked(int64_t llLoginHandle, int32_t* pError);
    Device* DeviceOfLibraryIdLocked(int64_t llDeviceID, DeviceId* pId, int32_t* pError);
    std::shared_ptr<SdkDeviceStatusMsg> StatusMsgLocked(const Session& stSession, bool bOnline, bool bKeep,
                                                        bool bReconnect, int32_t iStatus) const;
    // The device drops its online sessions (keep flag set); bBooting keeps it from new log-ins.
    SimMsgList GoOfflineLocked(DeviceId id, bool bBooting);
    // The device's offline sessions come back with the reconnect flag set.
    SimMsgList ComeBackLocked(DeviceId id);
    // The camera channel of a device's video input (made on first use); null when it has no such input.
    static SimCameraChannel* CameraChannelLocked(Device& stDevice, int32_t iChannel);
    // The pictures a snapshot of the device sends under the id.
    SimMsgList SnapshotPicturesLocked(const SimDeviceProfile& stProfile, int64_t llDeviceID, int32_t iChannel,
                                      int32_t iSnapshotID);
    SimMsgList SearchHitsLocked(int64_t llSearchHandle,
                                const std::function<bool(const SimDeviceProfile&)>& fnMatch);

    // A decoder's own tours run on timers of the base library's clock: a window tour by (channel, window),
    // a scheme tour by layout. Starting one replaces the timer it had; m_mutex held.
    struct TourTick {
        DeviceId idDevice = 0;
        int64_t llDeviceID = 0;  // the library id the pushes name
        bool bScheme = false;
        int32_t iLayoutID = 0;
        std::pair<int32_t, int32_t> window;
    };
    void StartTourLocked(const TourTick& stTick, int32_t iPeriodMs);
    void StopTourLocked(const TourTick& stTick);
    void OnTourTimer(uint32_t uTimerID);
    // One step of a tour: shows the next source or scheme and gives the push that tells of it.
    std::shared_ptr<SdkMsg> WindowTourStepLocked(Device& stDevice, const TourTick& stTick);
    std::shared_ptr<SdkMsg> SchemeTourStepLocked(Device& stDevice, const TourTick& stTick);

    void Run();
    void DeliverLocked(std::unique_lock<std::mutex>& lock, int32_t iSubModule, const SdkMsg& stMsg);

    mutable std::mutex m_mutex;
    std::condition_variable m_cvWork;   // the delivery thread: queue changed or stop
    std::condition_variable m_cvState;  // waiters: a call-back ended or the queue drained

    SimDeviceSubModule m_device;
    SimConfigSubModule m_config;
    SimSubModule102 m_module102;
    SimTvWallSubModule m_tvWall;
    SimSubModule4 m_module4;
    SimAlarmSubModule m_alarm;

    std::map<int32_t, std::vector<Registration>> m_mapRegistration;
    std::map<QueueKey, Delivery> m_mapQueue;
    uint64_t m_ullQueueSeq = 0;
    bool m_bDelivering = false;  // a popped delivery is being handed out
    int32_t m_iDeliveringModule = 0;
    Registration m_stDelivering;  // the pair whose call-back runs now, if any
    bool m_bInCallback = false;
    std::thread::id m_idDeliveryThread;
    bool m_bStop = false;

    std::map<DeviceId, Device> m_mapDevice;
    DeviceId m_idLastDevice = 0;
    std::map<Address, std::set<DeviceId>> m_mapDeviceAt;  // by profile address and port, ids in order
    std::map<Address, DeviceId> m_mapAlias;
    SessionMap m_mapSession;                               // by login handle
    std::map<Address, std::set<int64_t>> m_mapSessionAt;   // handles by the log-in's address and port
    std::map<DeviceId, std::set<int64_t>> m_mapSessionOf;  // handles by device
    int64_t m_llLastHandle = 0;
    std::map<int64_t, int64_t> m_mapAttach;  // library device id -> login handle
    std::set<int64_t> m_setSearch;           // running searches
    int64_t m_llLastSearch = 0;
    int32_t m_iLastRequestID = 0;
    int32_t m_iLastSnapshotID = 0;

    std::vector<Rule> m_vecRule;
    std::chrono::microseconds m_queryLatency{0};
    std::vector<SimCall> m_vecJournal;
    size_t m_uJournalLimit = SimSdk::kJournalLimit;  // 0: every call is kept

    class TourTimer;
    std::unique_ptr<ozl::DTimerMgr> m_pTimers;
    ozl::DRef<TourTimer> m_pTourTimer;
    std::map<uint32_t, TourTick> m_mapTourTimer;  // by timer id

    std::thread m_thread;  // last: starts once everything above exists
};

}  // namespace Tarsdk

#include "SimCore.h"

#include <algorithm>

namespace Tarsdk {

namespace {

// The one sub-interface each message type goes out on. A new pushed (or answer) type adds its row.
struct TypeRoute {
    int32_t iType;
    int32_t iSubModule;
};
const TypeRoute kTypeRoutes[] = {
    {SDK_MSG_SEARCH_STARTED, SDK_MODULE_DEVICE},
    {SDK_MSG_SEARCH_STOPPED, SDK_MODULE_DEVICE},
    {SDK_MSG_SEARCH_DIRECTED, SDK_MODULE_DEVICE},
    {SDK_MSG_SEARCH_RESULT, SDK_MODULE_DEVICE},
    {SDK_MSG_IP_MODIFIED, SDK_MODULE_DEVICE},
    {SDK_MSG_LOGIN_ACCEPTED, SDK_MODULE_DEVICE},
    {SDK_MSG_LOGOUT_DONE, SDK_MODULE_DEVICE},
    {SDK_MSG_DEVICE_STATUS, SDK_MODULE_DEVICE},
    {SDK_MSG_STATE_A_ON, SDK_MODULE_DEVICE},
    {SDK_MSG_STATE_A_OFF, SDK_MODULE_DEVICE},
    {SDK_MSG_STATE_B_ON, SDK_MODULE_DEVICE},
    {SDK_MSG_STATE_B_OFF, SDK_MODULE_DEVICE},
    {SDK_MSG_REBOOT_DONE, SDK_MODULE_CONFIG},
    {SDK_MSG_TIME_SET, SDK_MODULE_CONFIG},
    {SDK_MSG_TIME_ZONE_SET, SDK_MODULE_CONFIG},
    {SDK_MSG_CHANNEL_NAME_SET, SDK_MODULE_CONFIG},
    {SDK_MSG_ALARM_OUT_SET, SDK_MODULE_CONFIG},
    {SDK_MSG_IFRAME_MADE, SDK_MODULE_102},
    {SDK_MSG_SNAPSHOT_STARTED, SDK_MODULE_CONFIG},
    {SDK_MSG_SNAPSHOT_DATA, SDK_MODULE_CONFIG},
    {SDK_MSG_PTZ_LOCATION, SDK_MODULE_CONFIG},
    {SDK_MSG_FISHEYE_LINK_CFG, SDK_MODULE_CONFIG},
    {SDK_MSG_FISHEYE_LINK_SET, SDK_MODULE_CONFIG},
    {SDK_MSG_MASTER_SLAVE_CFG, SDK_MODULE_CONFIG},
    {SDK_MSG_ALARM, SDK_MODULE_ALARM},
    {SDK_MSG_DOOR_CONTROLLED, SDK_MODULE_CONFIG},
    {SDK_MSG_DOOR_STATUS, SDK_MODULE_CONFIG},
    {SDK_MSG_DOOR_STATUS_SET, SDK_MODULE_CONFIG},
    {SDK_MSG_DOOR_STATE, SDK_MODULE_CONFIG},
    {SDK_MSG_REPEAT_ENTER_ALARM, SDK_MODULE_CONFIG},
    {SDK_MSG_REPEAT_ENTER_SET, SDK_MODULE_CONFIG},
    {SDK_MSG_OPEN_DOOR_ROUTE, SDK_MODULE_CONFIG},
    {SDK_MSG_OPEN_DOOR_ROUTE_SET, SDK_MODULE_CONFIG},
    {SDK_MSG_CARD_QUERY_STARTED, SDK_MODULE_CONFIG},
    {SDK_MSG_CARD_QUERY_STOPPED, SDK_MODULE_CONFIG},
    {SDK_MSG_CARD_ROWS, SDK_MODULE_CONFIG},
    {SDK_MSG_CARD_REC_QUERY_STARTED, SDK_MODULE_CONFIG},
    {SDK_MSG_CARD_REC_QUERY_STOPPED, SDK_MODULE_CONFIG},
    {SDK_MSG_CARD_REC_ROWS, SDK_MODULE_CONFIG},
    {SDK_MSG_LOG_QUERY_STARTED, SDK_MODULE_CONFIG},
    {SDK_MSG_LOG_QUERY_STOPPED, SDK_MODULE_CONFIG},
    {SDK_MSG_LOG_ROWS, SDK_MODULE_CONFIG},
    {SDK_MSG_HOLIDAY_SET, SDK_MODULE_CONFIG},
    {SDK_MSG_FINGERPRINT_CAPTURED, SDK_MODULE_CONFIG},
    {SDK_MSG_TVWALL_WALLS, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WALL_STATUS, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WALL_ADDED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WALL_DELETED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WALL_MODIFIED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WALL_ENABLED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCENE, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCENE_CLEARED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_DECODER_SCENE, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_DECODER_SCENE_CLEARED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_TOUR, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCHEME_TOUR, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SPLIT_CAP, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SPLIT_MODE_SET, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOWS_OPENED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_CLOSED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_MOVED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_TOP, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_BOTTOM, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_SOURCE_SET, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_TOUR_GOT, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_TOUR_SET, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_TOUR_ENABLED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WINDOW_TOUR_STATUS, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_DECODER_TOUR_GOT, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_DECODER_TOUR_SET, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_DECODER_TOUR_ENABLED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_DECODER_TOUR_STATUS, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCHEME_NAMES, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_CURRENT_SCHEME, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCHEME_LOADED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCHEME_SAVED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCHEME_RENAMED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCHEME_DELETED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCHEME_TOUR_GOT, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCHEME_TOUR_SET, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_SCHEME_TOUR_ENABLED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WORK_MODE, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_WORK_MODE_SET, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_INSTANCE, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_OPENED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_CLOSED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_LIST, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_STARTED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_STOPPED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_PAUSED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_RESUMED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_SEEKED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_STEPPED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_TIME, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_STATUS, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_SPEED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_SPEED_SET, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_VOLUME, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_REPLAY_VOLUME_SET, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_OUTPUT_SCREEN_SHOWN, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_POWER_CONTROLLED, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_AUDIO_STATUS, SDK_MODULE_TVWALL},
    {SDK_MSG_TVWALL_AUDIO_ENABLED, SDK_MODULE_TVWALL},
    {SDK_MSG_TALK_LOG_QUERY_STARTED, SDK_MODULE_CONFIG},
    {SDK_MSG_TALK_LOG_QUERY_STOPPED, SDK_MODULE_CONFIG},
    {SDK_MSG_TALK_LOG_ROWS, SDK_MODULE_CONFIG},
    {SDK_MSG_ALARM_RECORD_QUERY_STARTED, SDK_MODULE_CONFIG},
    {SDK_MSG_ALARM_RECORD_QUERY_STOPPED, SDK_MODULE_CONFIG},
    {SDK_MSG_ALARM_RECORD_ROWS, SDK_MODULE_CONFIG},
    {SDK_MSG_CARD_ADDED, SDK_MODULE_CONFIG},
    {SDK_MSG_CARD_DELETED, SDK_MODULE_CONFIG},
    {SDK_MSG_CARD_MODIFIED, SDK_MODULE_CONFIG},
    {SDK_MSG_ANNOUNCEMENT_SENT, SDK_MODULE_CONFIG},
};

// The first matching row wins; 0 stands for a type without a route.
int32_t RouteOf(int32_t iType) {
    for (const TypeRoute& route : kTypeRoutes) {
        if (route.iType == iType) return route.iSubModule;
    }
    return 0;
}

// Login handles and search handles need all 64 bits, so a caller that truncates them fails at once.
constexpr int64_t kFirstLoginHandle = 0x100000000LL;
// The two kinds start 0x100000000 apart, so a search handle is not mistaken for a login handle.
// Cut to 32 bits, 0x200000005 becomes 5, which lies below both ranges.
constexpr int64_t kFirstSearchHandle = 0x200000000LL;

}  // namespace

// Hands the ticks of the decoders' own tours to the core.
class SimCore::TourTimer : public ozl::DTimerHandler {
public:
    explicit TourTimer(SimCore* pCore) : m_pCore(pCore) {}
    void OnTimer(uint32_t uTimerID) override { m_pCore->OnTourTimer(uTimerID); }

private:
    SimCore* m_pCore;
};

// Starting a tour that already runs replaces its timer, so a tour has at most one. A period below
// 1 ms therefore just stops the tour.
void SimCore::StartTourLocked(const TourTick& stTick, int32_t iPeriodMs) {
    StopTourLocked(stTick);
    // The timer manager is null once the destructor has begun, and no new tour may start then.
    if (!m_pTimers || iPeriodMs < 1) return;
    const uint32_t uTimer = m_pTimers->CreateTimer(m_pTourTimer.Get());
    if (uTimer == 0) return;
    // The entry goes in before the timer starts, so the id is already known when the first tick
    // comes.
    m_mapTourTimer[uTimer] = stTick;
    m_pTimers->StartTimer(uTimer, static_cast<uint32_t>(iPeriodMs));
}

// Destroys the timers of the tour that the tick describes; finding none is not an error. A scheme
// tour is identified by device and layout, a window tour by device and window, so the field that
// belongs to the other kind is ignored.
void SimCore::StopTourLocked(const TourTick& stTick) {
    for (auto it = m_mapTourTimer.begin(); it != m_mapTourTimer.end();) {
        const TourTick& stOld = it->second;
        const bool bSame =
            stOld.idDevice == stTick.idDevice && stOld.bScheme == stTick.bScheme &&
            (stTick.bScheme ? stOld.iLayoutID == stTick.iLayoutID : stOld.window == stTick.window);
        if (!bSame) {
            ++it;
            continue;
        }
        if (m_pTimers) m_pTimers->DestroyTimer(it->first);
        // Erasing returns the next entry, which is why the loop header does not advance the
        // iterator itself.
        it = m_mapTourTimer.erase(it);
    }
}

int SimRegisterCallback(SimCore& core, int32_t iSubModule, SdkCallback pfnCallback, void* pUser) {
    return core.RegisterCallback(iSubModule, pfnCallback, pUser);
}

int SimUnregisterCallback(SimCore& core, int32_t iSubModule, SdkCallback pfnCallback, void* pUser) {
    return core.UnregisterCallback(iSubModule, pfnCallback, pUser);
}

// The thread enters Run as soon as it is built. C++ builds members in the order the class declares
// them, not in the order of this list, so m_thread must stay declared after everything Run uses.
SimCore::SimCore()
    : m_device(*this),
      m_config(*this),
      m_module102(*this),
      m_tvWall(*this),
      m_module4(*this),
      m_alarm(*this),
      m_llLastHandle(kFirstLoginHandle),
      m_llLastSearch(kFirstSearchHandle),
      m_pTimers(new ozl::DTimerMgr),
      m_pTourTimer(new TourTimer(this)),
      m_thread([this] { Run(); }) {}

// Stops the timers first and the delivery thread second. Work still in the queue is dropped,
// because Run leaves its loop as soon as it sees the stop flag. The core must not be destroyed
// from a call-back: the delivery thread would then have to join itself.
SimCore::~SimCore() {
    m_pTimers.reset();  // no tour tick runs or starts after this
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex because Run tests the flag and begins to wait under the same mutex;
        // otherwise the wake-up could fall between the two and be lost.
        m_bStop = true;
    }
    m_cvWork.notify_all();
    m_thread.join();
}

// The sub-interfaces are members of the core, so the pointers stay owned by it and end with it. An
// unknown id gives null.
ISubModule* SimCore::GetSubModule(int32_t iId) {
    switch (iId) {
        case SDK_MODULE_DEVICE:
            return &m_device;
        case SDK_MODULE_CONFIG:
            return &m_config;
        case SDK_MODULE_102:
            return &m_module102;
        case SDK_MODULE_TVWALL:
            return &m_tvWall;
        case SDK_MODULE_4:
            return &m_module4;
        case SDK_MODULE_ALARM:
            return &m_alarm;
        default:
            return nullptr;
    }
}

// A registration is the pair of function and user pointer. Registering the same pair again
// succeeds but does not make it run twice per message, whereas the same function with another user
// pointer counts as a second registration.
int SimCore::RegisterCallback(int32_t iSubModule, SdkCallback pfnCallback, void* pUser) {
    if (pfnCallback == nullptr) return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Registration>& vec = m_mapRegistration[iSubModule];
    const Registration stPair{pfnCallback, pUser};
    if (std::find(vec.begin(), vec.end(), stPair) == vec.end()) vec.push_back(stPair);
    return 0;
}

// When this returns 0 to a thread other than the delivery thread, the pair is neither running nor
// going to run, so what its user pointer refers to can be released. A pair that is not registered
// gives -1.
int SimCore::UnregisterCallback(int32_t iSubModule, SdkCallback pfnCallback, void* pUser) {
    std::unique_lock<std::mutex> lock(m_mutex);
    std::vector<Registration>& vec = m_mapRegistration[iSubModule];
    const Registration stPair{pfnCallback, pUser};
    auto it = std::find(vec.begin(), vec.end(), stPair);
    if (it == vec.end()) return -1;
    // Removed before the wait below, so DeliverLocked skips the pair for the rest of the current
    // message and for later ones.
    vec.erase(it);
    // The pair may be running right now; it must have finished when we return. From inside that very
    // call-back we cannot wait for it, and need not: it returns before anything else is delivered.
    if (std::this_thread::get_id() != m_idDeliveryThread) {
        // The wait releases the mutex, which lets the call-back finish even if it calls the core.
        // The caller must not hold a lock of its own that the call-back needs, or neither can go
        // on.
        m_cvState.wait(lock, [&] {
            return !(m_bInCallback && m_iDeliveringModule == iSubModule && m_stDelivering == stPair);
        });
    }
    return 0;
}

// Ties the library's device id to a login handle; later commands by that id start from this entry.
// The handle is stored unchecked and resolved at each use. The other arguments are only journaled,
// the password as asterisks.
int SimCore::AttachDevice(int64_t llDeviceID, int32_t iType, int64_t llLoginHandle, int32_t iVideoInCount,
                          const char* pszAddress, int32_t iPort, const char* pszUserName, const char*,
                          int32_t iProtocol, int32_t iConnect) {
    std::lock_guard<std::mutex> lock(m_mutex);
    JournalLocked({"AttachDevice",
                   0,
                   llDeviceID,
                   {std::to_string(iType), std::to_string(llLoginHandle), std::to_string(iVideoInCount),
                    pszAddress ? pszAddress : "", std::to_string(iPort), pszUserName ? pszUserName : "",
                    "***", std::to_string(iProtocol), std::to_string(iConnect)},
                   0});
    // Attaching an id again replaces its handle.
    m_mapAttach[llDeviceID] = llLoginHandle;
    return 0;
}

// Removes only the link from library id to handle; the session behind it stays as it was. The call
// is journaled even when the id was not attached and -1 comes back.
int SimCore::DetachDevice(int64_t llDeviceID) {
    std::lock_guard<std::mutex> lock(m_mutex);
    JournalLocked({"DetachDevice", 0, llDeviceID, {}, 0});
    return m_mapAttach.erase(llDeviceID) != 0 ? 0 : -1;
}

SimCore::DeviceId SimCore::AddDevice(const SimDeviceProfile& stProfile) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceId id = ++m_idLastDevice;
    Device& stDevice = m_mapDevice[id];
    stDevice.stProfile = stProfile;
    IndexDeviceLocked(id, stDevice);
    return id;
}

bool SimCore::RemoveDevice(DeviceId id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto itDevice = m_mapDevice.find(id);
    if (itDevice == m_mapDevice.end()) return false;
    UnindexDeviceLocked(id, itDevice->second);
    m_mapDevice.erase(itDevice);
    for (int64_t llHandle : SessionsOfLocked(id)) EraseSessionLocked(m_mapSession.find(llHandle));
    for (auto it = m_mapAlias.begin(); it != m_mapAlias.end();) {
        it = it->second == id ? m_mapAlias.erase(it) : std::next(it);
    }
    return true;
}

bool SimCore::GetDevice(DeviceId id, SimDeviceProfile* pProfile) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapDevice.find(id);
    if (it == m_mapDevice.end() || pProfile == nullptr) return false;
    *pProfile = it->second.stProfile;
    return true;
}

bool SimCore::UpdateDevice(DeviceId id, const std::function<void(SimDeviceProfile&)>& fnChange) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapDevice.find(id);
    if (it == m_mapDevice.end()) return false;
    fnChange(it->second.stProfile);
    IndexDeviceLocked(id, it->second);
    return true;
}

SimCore::DeviceId SimCore::FindDevice(const std::string& strAddress, int32_t iPort) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindDeviceLocked(strAddress, iPort);
}

// An address that is already an alias moves to the device given here. An alias does not hide a
// device whose own profile has that address and port, because FindDeviceLocked looks at the
// profiles first.
bool SimCore::AddAlias(DeviceId id, const std::string& strAddress, int32_t iPort) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mapDevice.count(id) == 0) return false;
    m_mapAlias[{strAddress, iPort}] = id;
    return true;
}

bool SimCore::RemoveAlias(const std::string& strAddress, int32_t iPort) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapAlias.erase({strAddress, iPort}) != 0;
}

// Changes the reachable flag at once but leaves the sessions to queued work. Until the delivery
// thread has run that work, commands on an online session still reach the device.
bool SimCore::SetReachable(DeviceId id, bool bReachable) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapDevice.find(id);
    if (it == m_mapDevice.end()) return false;
    // Setting the present state again succeeds without queuing anything, so no status is pushed.
    if (it->second.bReachable == bReachable) return true;
    it->second.bReachable = bReachable;
    Delivery stDelivery;
    if (bReachable) {
        // Queued as work rather than as finished messages, so that sessions are examined when the
        // turn comes and their status goes out in order with earlier deliveries.
        stDelivery.fnProduce = [this, id] { return ComeBackLocked(id); };
    } else {
        stDelivery.fnProduce = [this, id] { return GoOfflineLocked(id, false); };
    }
    EnqueueLocked(Clock::now(), std::move(stDelivery));
    return true;
}

int64_t SimCore::AttachedHandle(int64_t llDeviceID) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapAttach.find(llDeviceID);
    return it == m_mapAttach.end() ? 0 : it->second;
}

// A positive iTimes is the number of calls the rule serves, and a negative one keeps it until
// ClearScripts. A rule for 0 calls is not stored, because TakeScript would never count it down and
// would apply it for ever.
void SimCore::Script(const std::string& strOperation, DeviceId id, const SimScript& stScript) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (stScript.iTimes == 0) return;
    m_vecRule.push_back({strOperation, id, stScript});
}

void SimCore::ClearScripts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecRule.clear();
}

// Applies to the direct queries that start afterwards; requests take their delay from their script
// alone.
void SimCore::SetQueryLatency(std::chrono::microseconds latency) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queryLatency = latency;
}

// Queues a message as though the SDK had sent it by itself. Returns false for a null message or a
// type without a route. The delivery thread reads the same object later, so the caller must leave
// it unchanged after the call.
bool SimCore::Push(std::shared_ptr<SdkMsg> pMsg) {
    if (!pMsg) return false;
    const int32_t iSubModule = RouteOf(pMsg->iType);
    if (iSubModule == 0) return false;
    // A kind that the caller has set is kept.
    if (pMsg->iKind == 0) pMsg->iKind = SDK_MSG_NOTIFY;
    std::lock_guard<std::mutex> lock(m_mutex);
    Delivery stDelivery;
    stDelivery.iSubModule = iSubModule;
    stDelivery.pMsg = std::move(pMsg);
    EnqueueLocked(Clock::now(), std::move(stDelivery));
    return true;
}

// Waits for work due in the future as well: with a reboot that ends in 3000 ms still queued, a
// timeout of 1000 ms gives false.
bool SimCore::WaitAllDelivered(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Inside a call-back m_bDelivering stays true until that call-back returns, so waiting there
    // could only run into the timeout.
    if (std::this_thread::get_id() == m_idDeliveryThread) return false;
    // An item leaves the queue before its call-backs run, so an empty queue alone does not mean
    // that delivery has finished.
    return m_cvState.wait_for(lock, timeout, [this] { return m_mapQueue.empty() && !m_bDelivering; });
}

std::vector<SimCall> SimCore::Journal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecJournal;
}

void SimCore::ClearJournal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecJournal.clear();
}

void SimCore::SetJournalLimit(size_t uCalls) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uJournalLimit = uCalls;
}

int SimCore::SubmitRequestLocked(int32_t iSubModule, const char* pszOperation, int64_t llTarget,
                                 std::vector<std::string> vecArgs, DeviceId idDevice,
                                 std::shared_ptr<SdkMsg> pAnswer,
                                 const std::function<int32_t(std::vector<SimFollowUp>&)>& fnHandle) {
    SimScript stScript;
    const bool bScripted = TakeScript(pszOperation, idDevice, &stScript);
    const int iRequestID = bScripted && stScript.bRefuse ? -1 : ++m_iLastRequestID;
    JournalLocked({pszOperation, iSubModule, llTarget, std::move(vecArgs), iRequestID});
    if (iRequestID < 0) return iRequestID;

    std::vector<SimFollowUp> vecFollowUps;
    const int32_t iError =
        bScripted && stScript.iErrorCode != 0 ? stScript.iErrorCode : fnHandle(vecFollowUps);
    pAnswer->iKind = SDK_MSG_RESPONSE;
    pAnswer->iRequestID = iRequestID;
    pAnswer->iErrorCode = iError;

    const Clock::time_point tAnswer =
        Clock::now() + std::chrono::milliseconds(bScripted ? stScript.iDelayMs : 0);
    if (!(bScripted && stScript.bNoAnswer)) {
        const int iCopies = bScripted && stScript.bDuplicate ? 2 : 1;
        for (int i = 0; i < iCopies; ++i) {
            Delivery stDelivery;
            stDelivery.iSubModule = iSubModule;
            stDelivery.pMsg = pAnswer;
            EnqueueLocked(tAnswer, std::move(stDelivery));
        }
    }
    for (SimFollowUp& stFollowUp : vecFollowUps) {
        Delivery stDelivery;
        stDelivery.fnProduce = std::move(stFollowUp.fnProduce);
        if (stFollowUp.bRowsOfRequest) {
            stDelivery.fnProduce = [fnRows = std::move(stDelivery.fnProduce), iRequestID] {
                SimMsgList vecMsgs = fnRows();
                // Each message was made for this delivery alone.
                for (const std::shared_ptr<const SdkMsg>& pMsg : vecMsgs)
                    std::const_pointer_cast<SdkMsg>(pMsg)->iRequestID = iRequestID;
                return vecMsgs;
            };
        }
        EnqueueLocked(tAnswer + std::chrono::milliseconds(stFollowUp.iDelayMs), std::move(stDelivery));
    }
    return iRequestID;
}

// Runs a request against the device behind a library id. If the device cannot be found or is
// offline, the caller still gets a request ID and learns of it from the answer's error code. The
// mutex is held from the lookup to the end, which keeps pDevice valid while fnApply uses it.
int SimCore::SubmitDeviceCommand(
    int32_t iSubModule, const char* pszOperation, int64_t llDeviceID, std::vector<std::string> vecArgs,
    std::shared_ptr<SdkDeviceMsg> pAnswer,
    const std::function<int32_t(DeviceId, Device&, std::vector<SimFollowUp>&)>& fnApply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    DeviceId id = 0;
    int32_t iError = 0;
    // Looked up before the request is submitted, because choosing a script needs the device's id.
    Device* pDevice = DeviceOfLibraryIdLocked(llDeviceID, &id, &iError);
    pAnswer->llDeviceID = llDeviceID;
    return SubmitRequestLocked(iSubModule, pszOperation, llDeviceID, std::move(vecArgs), id, pAnswer,
                               [&](std::vector<SimFollowUp>& vecFollowUps) {
                                   return pDevice == nullptr ? iError : fnApply(id, *pDevice, vecFollowUps);
                               });
}

// A direct query by library id: it blocks the caller and returns the result itself, with no
// request ID and no message. Of a script it uses the delay and the error code; the refuse,
// no-answer and duplicate settings have no effect here.
int SimCore::DeviceQuery(int32_t iSubModule, const char* pszOperation, int64_t llDeviceID,
                         std::vector<std::string> vecArgs, const std::function<int32_t(Device&)>& fnApply) {
    int32_t iResult = 0;
    std::chrono::microseconds latency{0};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JournalLocked({pszOperation, iSubModule, llDeviceID, std::move(vecArgs), 0});
        DeviceId id = SimSdk::kAnyDevice;
        int32_t iError = 0;
        Device* pDevice = DeviceOfLibraryIdLocked(llDeviceID, &id, &iError);
        SimScript stScript;
        const bool bScripted = TakeScript(pszOperation, id, &stScript);
        // The two delays add up: 250 microseconds of general latency and a scripted 10 ms make
        // 10250 microseconds.
        latency = m_queryLatency + std::chrono::milliseconds(bScripted ? stScript.iDelayMs : 0);
        // With a scripted error fnApply does not run, so what the caller wanted filled stays as it
        // was.
        if (bScripted && stScript.iErrorCode != 0) {
            iResult = stScript.iErrorCode;
        } else {
            iResult = pDevice == nullptr ? iError : fnApply(*pDevice);
        }
    }
    // Sleeps after the mutex is released, so a slow query holds up its own caller but not other
    // calls or the delivery thread.
    if (latency.count() > 0) std::this_thread::sleep_for(latency);
    return iResult;
}

// The counterpart of DeviceQuery for callers that hold a login handle. fnFill sees the profile as
// const, so a query made this way cannot change the device.
int SimCore::Query(const char* pszOperation, int64_t llLoginHandle, std::vector<std::string> vecArgs,
                   const std::function<int32_t(const SimDeviceProfile&)>& fnFill) {
    int32_t iResult = 0;
    std::chrono::microseconds latency{0};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JournalLocked({pszOperation, SDK_MODULE_DEVICE, llLoginHandle, std::move(vecArgs), 0});
        int32_t iError = 0;
        Device* pDevice = DeviceOfHandleLocked(llLoginHandle, &iError);
        // The session is looked up separately because DeviceOfHandleLocked returns null for an
        // offline device, and a script written for that device must still apply.
        auto itSession = m_mapSession.find(llLoginHandle);
        const DeviceId id = itSession != m_mapSession.end() ? itSession->second.idDevice : SimSdk::kAnyDevice;
        SimScript stScript;
        const bool bScripted = TakeScript(pszOperation, id, &stScript);
        latency = m_queryLatency + std::chrono::milliseconds(bScripted ? stScript.iDelayMs : 0);
        if (bScripted && stScript.iErrorCode != 0) {
            iResult = stScript.iErrorCode;
        } else {
            iResult = pDevice == nullptr ? iError : fnFill(pDevice->stProfile);
        }
    }
    if (latency.count() > 0) std::this_thread::sleep_for(latency);
    return iResult;
}

// Finds the rule for this call and uses up one of its times. A rule for the exact device beats one
// for any device, whatever their order; among equals the one added first wins. With an any-device
// rule stored before a rule for device 3, a call on device 3 takes the second.
bool SimCore::TakeScript(const std::string& strOperation, DeviceId id, SimScript* pScript) {
    auto itFound = m_vecRule.end();
    for (auto it = m_vecRule.begin(); it != m_vecRule.end(); ++it) {
        if (it->strOperation != strOperation) continue;
        if (id != SimSdk::kAnyDevice && it->idDevice == id) {
            itFound = it;
            break;
        }
        // Only a fallback: the search goes on in case a rule for the exact device follows.
        if (it->idDevice == SimSdk::kAnyDevice && itFound == m_vecRule.end()) itFound = it;
    }
    if (itFound == m_vecRule.end()) return false;
    *pScript = itFound->stScript;
    // The script was copied out first, since erasing destroys the rule. A count of 2 falls to 1 at
    // the first call and the rule goes at the second; a negative count is left alone.
    if (itFound->stScript.iTimes > 0 && --itFound->stScript.iTimes == 0) m_vecRule.erase(itFound);
    return true;
}

void SimCore::JournalLocked(SimCall stCall) {
    m_vecJournal.push_back(std::move(stCall));
    if (m_uJournalLimit != 0 && m_vecJournal.size() > m_uJournalLimit + m_uJournalLimit / 2) {
        m_vecJournal.erase(m_vecJournal.begin(),
                           m_vecJournal.end() - static_cast<std::ptrdiff_t>(m_uJournalLimit));
    }
}

// The rising sequence number keeps items with the same due time in the order they were queued. The
// thread is woken for each new item because it may be sleeping until a later due time than the new
// one.
void SimCore::EnqueueLocked(Clock::time_point tDue, Delivery stDelivery) {
    m_mapQueue.emplace(QueueKey{tDue, ++m_ullQueueSeq}, std::move(stDelivery));
    m_cvWork.notify_one();
}

SimCore::DeviceId SimCore::FindDeviceLocked(const std::string& strAddress, int32_t iPort) const {
    const Address key(strAddress, iPort);
    auto itAt = m_mapDeviceAt.find(key);
    if (itAt != m_mapDeviceAt.end() && !itAt->second.empty()) return *itAt->second.begin();
    auto it = m_mapAlias.find(key);
    return it == m_mapAlias.end() ? 0 : it->second;
}

void SimCore::IndexDeviceLocked(DeviceId id, Device& stDevice) {
    Address key(stDevice.stProfile.strAddress, stDevice.stProfile.iPort);
    auto itOld = m_mapDeviceAt.find(stDevice.indexed);
    if (itOld != m_mapDeviceAt.end() && itOld->second.count(id) != 0) {
        if (stDevice.indexed == key) return;
        UnindexDeviceLocked(id, stDevice);
    }
    m_mapDeviceAt[key].insert(id);
    stDevice.indexed = std::move(key);
}

void SimCore::UnindexDeviceLocked(DeviceId id, const Device& stDevice) {
    auto it = m_mapDeviceAt.find(stDevice.indexed);
    if (it == m_mapDeviceAt.end()) return;
    it->second.erase(id);
    if (it->second.empty()) m_mapDeviceAt.erase(it);
}

SimCore::SessionMap::iterator SimCore::AddSessionLocked(const Session& stSession) {
    auto it = m_mapSession.emplace(stSession.llHandle, stSession).first;
    m_mapSessionAt[{stSession.strAddress, stSession.iPort}].insert(stSession.llHandle);
    m_mapSessionOf[stSession.idDevice].insert(stSession.llHandle);
    return it;
}

void SimCore::EraseSessionLocked(SessionMap::iterator it) {
    if (it == m_mapSession.end()) return;
    const Session& stSession = it->second;
    auto itAt = m_mapSessionAt.find({stSession.strAddress, stSession.iPort});
    if (itAt != m_mapSessionAt.end()) {
        itAt->second.erase(stSession.llHandle);
        if (itAt->second.empty()) m_mapSessionAt.erase(itAt);
    }
    auto itOf = m_mapSessionOf.find(stSession.idDevice);
    if (itOf != m_mapSessionOf.end()) {
        itOf->second.erase(stSession.llHandle);
        if (itOf->second.empty()) m_mapSessionOf.erase(itOf);
    }
    m_mapSession.erase(it);
}

SimCore::SessionMap::iterator SimCore::SessionAtLocked(const std::string& strAddress, int32_t iPort) {
    auto it = m_mapSessionAt.find({strAddress, iPort});
    if (it == m_mapSessionAt.end() || it->second.empty()) return m_mapSession.end();
    return m_mapSession.find(*it->second.begin());
}

std::vector<int64_t> SimCore::SessionsOfLocked(DeviceId id) const {
    auto it = m_mapSessionOf.find(id);
    if (it == m_mapSessionOf.end()) return {};
    return std::vector<int64_t>(it->second.begin(), it->second.end());
}

// Resolves a login handle to an online device, or gives null and sets the error: kErrUnknownTarget
// if the session or device is missing, kErrOffline if the session is there but down. On success
// the error is left alone. The pointer holds only while the mutex is held.
SimCore::Device* SimCore::DeviceOfHandleLocked(int64_t llLoginHandle, int32_t* pError) {
    auto itSession = m_mapSession.find(llLoginHandle);
    if (itSession == m_mapSession.end()) {
        *pError = SimSdk::kErrUnknownTarget;
        return nullptr;
    }
    auto itDevice = m_mapDevice.find(itSession->second.idDevice);
    if (itDevice == m_mapDevice.end()) {
        *pError = SimSdk::kErrUnknownTarget;
        return nullptr;
    }
    if (!itSession->second.bOnline) {
        *pError = SimSdk::kErrOffline;
        return nullptr;
    }
    return &itDevice->second;
}

// Goes from library id to login handle and leaves the rest to DeviceOfHandleLocked. The device id
// is written as soon as the session is known, so it is set even when the result is null because
// the device is offline, and scripts for that device still match.
SimCore::Device* SimCore::DeviceOfLibraryIdLocked(int64_t llDeviceID, DeviceId* pId, int32_t* pError) {
    auto itAttach = m_mapAttach.find(llDeviceID);
    if (itAttach == m_mapAttach.end()) {
        *pError = SimSdk::kErrUnknownTarget;
        return nullptr;
    }
    auto itSession = m_mapSession.find(itAttach->second);
    if (itSession == m_mapSession.end()) {
        *pError = SimSdk::kErrOffline;  // logged out since it was attached
        return nullptr;
    }
    *pId = itSession->second.idDevice;
    return DeviceOfHandleLocked(itAttach->second, pError);
}

// Address, port and connect value come from the session, device class and counts from the profile
// at this moment. A change made through UpdateDevice therefore shows in the counts but not in the
// address.
std::shared_ptr<SdkDeviceStatusMsg> SimCore::StatusMsgLocked(const Session& stSession, bool bOnline,
                                                             bool bKeep, bool bReconnect,
                                                             int32_t iStatus) const {
    auto pMsg = std::make_shared<SdkDeviceStatusMsg>();
    pMsg->iType = SDK_MSG_DEVICE_STATUS;
    pMsg->iKind = SDK_MSG_NOTIFY;
    pMsg->llLoginHandle = stSession.llHandle;
    pMsg->strAddress = stSession.strAddress;
    pMsg->iConnect = stSession.iConnect;
    pMsg->iPort = stSession.iPort;
    pMsg->bOnline = bOnline;
    pMsg->bKeep = bKeep;
    pMsg->bReconnect = bReconnect;
    pMsg->iStatus = iStatus;
    // Without the device the class and counts keep the message's own initial values.
    auto it = m_mapDevice.find(stSession.idDevice);
    if (it != m_mapDevice.end()) {
        const SimDeviceProfile& stProfile = it->second.stProfile;
        pMsg->iDeviceClass = stProfile.iDeviceClass;
        pMsg->iVideoInCount = stProfile.iVideoInCount;
        pMsg->iVideoOutCount = stProfile.iVideoOutCount;
        pMsg->iAlarmInCount = stProfile.iAlarmInCount;
        pMsg->iAlarmOutCount = stProfile.iAlarmOutCount;
    }
    return pMsg;
}

SimMsgList SimCore::GoOfflineLocked(DeviceId id, bool bBooting) {
    SimMsgList vecMsgs;
    auto itDevice = m_mapDevice.find(id);
    if (itDevice == m_mapDevice.end()) return vecMsgs;
    if (bBooting) itDevice->second.bBooting = true;
    for (int64_t llHandle : SessionsOfLocked(id)) {
        Session& stSession = m_mapSession[llHandle];
        if (!stSession.bOnline) continue;
        stSession.bOnline = false;
        // Offline with the session kept: the SDK goes on trying to reach the device.
        vecMsgs.push_back(StatusMsgLocked(stSession, false, true, false, SimSdk::kStatusUnreachable));
    }
    return vecMsgs;
}

SimMsgList SimCore::ComeBackLocked(DeviceId id) {
    SimMsgList vecMsgs;
    auto itDevice = m_mapDevice.find(id);
    if (itDevice == m_mapDevice.end()) return vecMsgs;
    itDevice->second.bBooting = false;
    if (!itDevice->second.bReachable) return vecMsgs;
    for (int64_t llHandle : SessionsOfLocked(id)) {
        Session& stSession = m_mapSession[llHandle];
        if (stSession.bOnline) continue;
        stSession.bOnline = true;
        // Back on the same session: keep the device object (keep), and say it is a reconnection
        // (reconnect), which makes the library hand a P2P device to its tunnel service again.
        vecMsgs.push_back(StatusMsgLocked(stSession, true, true, true, SimSdk::kStatusOk));
    }
    return vecMsgs;
}

// Builds one result for each reachable device on the LAN that fnMatch accepts. fnMatch runs under
// the mutex and must not call the core's locking methods.
SimMsgList SimCore::SearchHitsLocked(int64_t llSearchHandle,
                                     const std::function<bool(const SimDeviceProfile&)>& fnMatch) {
    SimMsgList vecMsgs;
    // A handle of 0 belongs to no running search and skips this check.
    if (llSearchHandle != 0 && m_setSearch.count(llSearchHandle) == 0) return vecMsgs;  // stopped meanwhile
    for (const auto& entry : m_mapDevice) {
        const SimDeviceProfile& stProfile = entry.second.stProfile;
        if (!stProfile.bOnLan || !entry.second.bReachable || !fnMatch(stProfile)) continue;
        const SimSearchHit& stHit = stProfile.stSearchHit;
        auto pMsg = std::make_shared<SdkSearchResultMsg>();
        pMsg->iType = SDK_MSG_SEARCH_RESULT;
        pMsg->iKind = SDK_MSG_NOTIFY;
        pMsg->strText1 = stHit.strText1;
        pMsg->strText2 = stHit.strText2;
        pMsg->strText3 = stHit.strText3;
        pMsg->iValue1 = stHit.iValue1;
        pMsg->strText4 = stHit.strText4;
        pMsg->iValue2 = stHit.iValue2;
        pMsg->strText5 = stHit.strText5;
        pMsg->strText6 = stHit.strText6;
        pMsg->strText7 = stHit.strText7;
        // The profile's address and port stand in only when both fields are unset. A hit with an
        // empty text but a value of 80 goes out just like that.
        if (pMsg->strText1.empty() && pMsg->iValue1 == 0) {
            pMsg->strText1 = stProfile.strAddress;
            pMsg->iValue1 = stProfile.iPort;
        }
        vecMsgs.push_back(std::move(pMsg));
    }
    return vecMsgs;
}

// Body of the delivery thread. It holds the mutex except while it waits and while a call-back
// runs, and handles one queue item at a time, so call-backs never overlap.
void SimCore::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Lets UnregisterCallback and WaitAllDelivered recognise a call from inside a call-back, where
    // waiting for this thread would block it.
    m_idDeliveryThread = std::this_thread::get_id();
    while (!m_bStop) {
        if (m_mapQueue.empty()) {
            // The loop tests the stop flag and the queue again after each wake-up, so a spurious
            // one does no harm.
            m_cvWork.wait(lock);
            continue;
        }
        auto it = m_mapQueue.begin();
        if (it->first.first > Clock::now()) {
            // Ends early when something is queued, and the loop then looks at the front again. An
            // item due in 50 ms is thus not held back by one due in 3000 ms.
            m_cvWork.wait_until(lock, it->first.first);
            continue;
        }
        // Moved out and erased while the mutex is still held, because call-backs may add to the
        // queue once DeliverLocked releases it.
        Delivery stDelivery = std::move(it->second);
        m_mapQueue.erase(it);
        m_bDelivering = true;
        if (stDelivery.pMsg) {
            DeliverLocked(lock, stDelivery.iSubModule, *stDelivery.pMsg);
        } else if (stDelivery.fnProduce) {
            // The work runs now, under the mutex, and so sees the state at its due time. It
            // returns its whole list before the first message goes out, so no call-back can change
            // the sessions while it walks through them.
            for (const std::shared_ptr<const SdkMsg>& pMsg : stDelivery.fnProduce()) {
                DeliverLocked(lock, RouteOf(pMsg->iType), *pMsg);
            }
        }
        m_bDelivering = false;
        // Wakes WaitAllDelivered, which needs both an empty queue and m_bDelivering false.
        m_cvState.notify_all();
    }
}

// Calls the pairs of one sub-interface in the order they were registered. The mutex is held on
// entry and on return but released around each call-back, so that a call-back may itself call the
// core.
void SimCore::DeliverLocked(std::unique_lock<std::mutex>& lock, int32_t iSubModule, const SdkMsg& stMsg) {
    // Pairs registered during this delivery wait for the next message; pairs removed meanwhile are skipped.
    const std::vector<Registration> vecPairs = m_mapRegistration[iSubModule];
    for (const Registration& stPair : vecPairs) {
        // Read again for each pair, since the previous call-back or another thread may have
        // changed the list while the mutex was free.
        const std::vector<Registration>& vecNow = m_mapRegistration[iSubModule];
        if (std::find(vecNow.begin(), vecNow.end(), stPair) == vecNow.end()) continue;
        // These three fields are set before the mutex is released, so UnregisterCallback on
        // another thread can tell that this pair is running and wait for it.
        m_bInCallback = true;
        m_iDeliveringModule = iSubModule;
        m_stDelivering = stPair;
        lock.unlock();
        // The message is lent for the length of the call; a call-back that needs its contents
        // later has to copy them.
        stPair.pfnCallback(iSubModule, &stMsg, stPair.pUser);
        lock.lock();
        m_bInCallback = false;
        // Wakes an UnregisterCallback that waits for this pair to finish.
        m_cvState.notify_all();
    }
}

}  // namespace Tarsdk

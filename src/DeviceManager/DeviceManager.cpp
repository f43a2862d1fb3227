// DeviceManager: construction, start and stop, the request operations, the getters and forwarders, the
// P2P operations, and the dispatch of bus messages.
#include "DeviceManager.h"

#include "DeviceUpdater.h"
#include "KelvoEventCodes.h"
#include "OrganizationManager.h"
#include "PathText.h"

namespace KelvoLogic {

// ---------------------------------------------------------------------------------------------------------
// Life

DeviceManager::DeviceManager(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity,
                             const char* pszConfigDir)
    : KelvoLogicBase<IDeviceManager>(pOwner, pEntity, pszConfigDir),
      m_pDeviceModule(nullptr),
      m_pConfigModule(nullptr),
      m_pModule102(nullptr),
      m_pModule4(nullptr),
      m_bAutoLogin(true),
      m_uUpdateTimer(0),
      m_uSlowTimer(0),
      m_i64SearchHandle(0),
      m_bLimitEnabled(false),
      m_bStarted(false) {
    // The store is handed this while the manager is still being built, so it may keep the pointer
    // but must not count on the members set up further down.
    m_pOrganizationManager = std::make_unique<OrganizationManager>(this, m_strConfigDir.c_str());
    // This mutex guards the map of live device objects and the update queue, which OnTimer reads
    // together.
    m_pDeviceMutex = std::make_unique<ozl::DMutex>();
    m_pPortMutex = std::make_unique<ozl::DMutex>();
    m_pBackupMutex = std::make_unique<ozl::DMutex>();
    // Without an entity the four module pointers stay null from the initialiser list; Init and
    // UnInit therefore test each one before use.
    if (m_pEntity != nullptr) {
        // The cast is unchecked: the module number asked for and the class named in the cast must
        // belong together, here and in the three look-ups below.
        m_pDeviceModule =
            static_cast<Tarsdk::DeviceSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_DEVICE));
        m_pConfigModule =
            static_cast<Tarsdk::ConfigSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_CONFIG));
        m_pModule102 = static_cast<Tarsdk::SubModule102*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_102));
        m_pModule4 = static_cast<Tarsdk::SubModule4*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_4));
    }
    m_refP2PLogin = ozl::DRef<P2PLoginThread>(new P2PLoginThread());
    // The workers are built here but not started; Init calls Start, so a manager that is
    // constructed and never initialised hands them nothing.
    for (std::unique_ptr<DeviceUpdater>& pUpdater : m_pUpdater)
        pUpdater = std::make_unique<DeviceUpdater>(pOwner);
    m_pLimitChecker.reset(new DeviceLimitChecker(this));  // the owner interface is a private base
    // Runs here and again in the destructor, both times while the organisation store and the three
    // mutexes exist.
    CopyBackupFile();
}

DeviceManager::~DeviceManager() {
    m_pLimitChecker.reset();
    m_timerMgr.DestroyTimer(m_uUpdateTimer.exchange(0));
    CopyBackupFile();
    m_pOrganizationManager.reset();
    m_refP2PLogin.Reset();
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        for (auto& entry : m_mapDevice) {
            if (entry.second != nullptr) entry.second->Release();
            entry.second = nullptr;
        }
        m_mapDevice.clear();
        m_mapDeviceByAddress.clear();
        m_mapAddressOfDevice.clear();
    }
    m_pDeviceMutex.reset();
    m_pPortMutex.reset();
    m_pBackupMutex.reset();
    // Last: each worker joins its thread before its copy goes.
    for (std::unique_ptr<DeviceUpdater>& pUpdater : m_pUpdater) pUpdater.reset();
}

int DeviceManager::Init() {
    // The exchange tests and sets in one step, so of two calls, even from two threads, just one
    // does the work. The other returns 0 at once, possibly before the first has finished.
    if (m_bStarted.exchange(true)) return 0;
    // The order of the start follows what each part needs: first the store, then the sources of
    // events (SDK callbacks, P2P login), then the workers, and last the timer that feeds them.
    m_pOrganizationManager->Init();
    // Adds name an existing parent: the default group and region are there before the first load too.
    m_pOrganizationManager->AddDefaultNodes();
    // The casts to the common base give the braced list one element type. A null module pointer
    // stays null through the cast, so the test in the loop still catches it.
    for (Tarsdk::ISubModule* pSub :
         {static_cast<Tarsdk::ISubModule*>(m_pDeviceModule),
          static_cast<Tarsdk::ISubModule*>(m_pConfigModule), static_cast<Tarsdk::ISubModule*>(m_pModule102),
          static_cast<Tarsdk::ISubModule*>(m_pModule4)}) {
        // The function and this form the pair that UnInit passes to UnregisterCallback; change
        // both places together, or the callback may stay registered.
        if (pSub != nullptr) pSub->RegisterCallback(&DeviceManager::SdkCallback<DeviceManager>, this);
    }
    if (m_refP2PLogin) m_refP2PLogin->SetLoginCallback(&DeviceManager::OnP2PDeviceLogin, this);
    // The workers run before the update timer is started, so the first tick finds threads ready to
    // take devices.
    for (std::unique_ptr<DeviceUpdater>& pUpdater : m_pUpdater) pUpdater->Start();
    uint32_t uTimer = m_timerMgr.CreateTimer(this);
    // The id is stored before the timer starts because OnTimer compares against this member; with
    // the two steps swapped an early tick would be taken for a foreign timer and dropped.
    m_uUpdateTimer = uTimer;
    m_timerMgr.StartTimer(uTimer, kUpdatePeriodMs);
    InitBackUpPath();
    uTimer = m_timerMgr.CreateTimer(this);
    // Stored in the member so that UnInit can destroy this timer too. OnTimer does not take its id
    // for the update timer's.
    m_uSlowTimer = uTimer;
    m_timerMgr.StartTimer(uTimer, kSlowPeriodMs);
    return 0;
}

int DeviceManager::UnInit() {
    // Mirror of the test in Init: without a start, or on a second call, there is nothing to take
    // down. Clearing the flag also lets Init run again later.
    if (!m_bStarted.exchange(false)) return 0;
    // The SDK callbacks go before the timers, the workers and the P2P login, so that new SDK
    // events are cut off at the source before the parts behind them stop.
    for (Tarsdk::ISubModule* pSub :
         {static_cast<Tarsdk::ISubModule*>(m_pDeviceModule),
          static_cast<Tarsdk::ISubModule*>(m_pConfigModule), static_cast<Tarsdk::ISubModule*>(m_pModule102),
          static_cast<Tarsdk::ISubModule*>(m_pModule4)}) {
        if (pSub != nullptr) pSub->UnregisterCallback(&DeviceManager::SdkCallback<DeviceManager>, this);
    }
    // Read once into a local, so the handle tested against 0 is the very one passed on, even if
    // another thread changes the member in between.
    const int64_t i64Search = m_i64SearchHandle.load();
    if (i64Search != 0 && m_pDeviceModule != nullptr) m_pDeviceModule->StopSearchDevice(i64Search);
    // The timer goes first, so that no tick hands a device to a stopped worker.
    m_timerMgr.DestroyTimer(m_uUpdateTimer.exchange(0));
    // Stop leaves the worker objects in place; a later Init starts the same ones again, and the
    // destructor is what frees them.
    for (std::unique_ptr<DeviceUpdater>& pUpdater : m_pUpdater) pUpdater->Stop();
    m_timerMgr.DestroyTimer(m_uSlowTimer.exchange(0));
    if (m_refP2PLogin) {
        // The callbacks carry this as their argument, so they are taken away before the login
        // thread is shut down and cannot be fired by its last work.
        m_refP2PLogin->ClearCallbacks();
        m_refP2PLogin->UnInit();
    }
    // The backup comes before the store's UnInit, while the organisation data is still up.
    SafeBackup();
    m_pOrganizationManager->UnInit();
    return 0;
}

void DeviceManager::OnTimer(uint32_t uTimerID) {
    // Once UnInit has swapped the member to 0, a late tick no longer matches and is dropped. The
    // test for 0 is needed as well: without it an id of 0 would equal the cleared member and pass.
    if (uTimerID == 0 || uTimerID != m_uUpdateTimer.load()) return;
    // Held over the whole hand-out, because HandOut works on the queue and the device map
    // together; another thread that could release a device in between has to wait.
    ozl::DMutexGuard guard(m_pDeviceMutex);
    // Borrowed pointers for the length of this call; m_pUpdater keeps the ownership.
    DeviceUpdater* apWorkers[kUpdaterCount];
    for (int i = 0; i < kUpdaterCount; ++i) apWorkers[i] = m_pUpdater[i].get();
    DeviceUpdater::HandOut(m_mapUpdateQueue, m_mapDevice, apWorkers, kUpdaterCount);
}

// ---------------------------------------------------------------------------------------------------------
// Requests: each only posts its event

int DeviceManager::Load(const char* pszPath) {
    // The return value is that of Post and not the outcome of the load. The work is done when the
    // message reaches HandleMsg, which calls OnRequestLoad; the outcome comes with the response
    // stage. The lambda captures the arguments by reference, so it has to run before Post returns.
    // Both points hold for the requests below too.
    return Post<DeviceManagerLoadEvent>(EventCode::DeviceManagerLoad,
                                        [&](DeviceManagerLoadEvent& e) { e.m_strPath = Text(pszPath); });
}

// Like Load it carries just the path; the data written is that of the moment OnRequestSave runs,
// not of the moment of this call.
int DeviceManager::Save(const char* pszPath) {
    return Post<DeviceManagerSaveEvent>(EventCode::DeviceManagerSave,
                                        [&](DeviceManagerSaveEvent& e) { e.m_strPath = Text(pszPath); });
}

// The new group's id cannot be had from the return value, since the group does not exist yet when
// this returns.
int DeviceManager::AddGroup(int64_t i64ParentID, const char* pszName) {
    return Post<DeviceManagerAddGroupEvent>(EventCode::DeviceManagerAddGroup,
                                            [&](DeviceManagerAddGroupEvent& e) {
                                                e.m_i64ParentID = i64ParentID;
                                                e.m_strName = Text(pszName);
                                            });
}

// Posted like the rest, so a getter called straight after this may still list the group.
int DeviceManager::DelGroup(int64_t i64GroupID) {
    return Post<DeviceManagerDelGroupEvent>(
        EventCode::DeviceManagerDelGroup,
        [&](DeviceManagerDelGroupEvent& e) { e.m_i64GroupID = i64GroupID; });
}

int DeviceManager::ModifyGroup(int64_t i64GroupID, const char* pszName) {
    return Post<DeviceManagerModifyGroupEvent>(EventCode::DeviceManagerModifyGroup,
                                               [&](DeviceManagerModifyGroupEvent& e) {
                                                   e.m_i64GroupID = i64GroupID;
                                                   e.m_strName = Text(pszName);
                                               });
}

// Neither id is looked up here: an unknown group or parent shows up when the request is handled,
// not in this call.
int DeviceManager::MoveGroup(int64_t i64GroupID, int64_t i64ParentID) {
    return Post<DeviceManagerMoveGroupEvent>(EventCode::DeviceManagerMoveGroup,
                                             [&](DeviceManagerMoveGroupEvent& e) {
                                                 e.m_i64GroupID = i64GroupID;
                                                 e.m_i64ParentID = i64ParentID;
                                             });
}

// Groups and regions are two separate trees: devices are listed under groups, channels under
// regions, so a group id is no valid parent here.
int DeviceManager::AddRegion(int64_t i64ParentID, const char* pszName) {
    return Post<DeviceManagerAddRegionEvent>(EventCode::DeviceManagerAddRegion,
                                             [&](DeviceManagerAddRegionEvent& e) {
                                                 e.m_i64ParentID = i64ParentID;
                                                 e.m_strName = Text(pszName);
                                             });
}

int DeviceManager::DelRegion(int64_t i64RegionID) {
    return Post<DeviceManagerDelRegionEvent>(
        EventCode::DeviceManagerDelRegion,
        [&](DeviceManagerDelRegionEvent& e) { e.m_i64RegionID = i64RegionID; });
}

// Carries the name and no parent; a change of place goes through MoveRegion.
int DeviceManager::ModifyRegion(int64_t i64RegionID, const char* pszName) {
    return Post<DeviceManagerModifyRegionEvent>(EventCode::DeviceManagerModifyRegion,
                                                [&](DeviceManagerModifyRegionEvent& e) {
                                                    e.m_i64RegionID = i64RegionID;
                                                    e.m_strName = Text(pszName);
                                                });
}

int DeviceManager::MoveRegion(int64_t i64RegionID, int64_t i64ParentID) {
    return Post<DeviceManagerMoveRegionEvent>(EventCode::DeviceManagerMoveRegion,
                                              [&](DeviceManagerMoveRegionEvent& e) {
                                                  e.m_i64RegionID = i64RegionID;
                                                  e.m_i64ParentID = i64ParentID;
                                              });
}

// No arguments, hence the empty lambda. This is one of the requests whose response has a handler
// of its own, OnResponseStartSearchDevice, in place of the common OnResponseFire.
int DeviceManager::StartSearchDevice() {
    return Post<DeviceManagerStartSearchDeviceEvent>(EventCode::DeviceManagerStartSearchDevice,
                                                     [](DeviceManagerStartSearchDeviceEvent&) {});
}

// The handle is passed on as given and not compared with m_i64SearchHandle here; UnInit stops the
// search by that member and not through this request.
int DeviceManager::StopSearchDevice(int64_t i64SearchHandle) {
    return Post<DeviceManagerStopSearchDeviceEvent>(
        EventCode::DeviceManagerStopSearchDevice,
        [&](DeviceManagerStopSearchDeviceEvent& e) { e.m_i64SearchHandle = i64SearchHandle; });
}

int DeviceManager::SearchDevice(const char* pszText, const std::vector<std::string>& vecList) {
    return Post<DeviceManagerSearchDeviceEvent>(EventCode::DeviceManagerSearchDevice,
                                                [&](DeviceManagerSearchDeviceEvent& e) {
                                                    e.m_strSearchText = Text(pszText);
                                                    // A copy on the heap, because the message is handled
                                                    // after this call has returned and the caller's list
                                                    // may be gone by then.
                                                    e.m_pSearchList = new std::vector<std::string>(vecList);
                                                });
}

int DeviceManager::ModifyDeviceIp(const char* pszText1, int iValue, const char* pszText2,
                                  const char* pszText3, const IpSettingsRecord* pSettings) {
    return Post<DeviceManagerModifyDeviceIpEvent>(EventCode::DeviceManagerModifyDeviceIp,
                                                  [&](DeviceManagerModifyDeviceIpEvent& e) {
                                                      e.m_strText1 = Text(pszText1);
                                                      e.m_iValue = iValue;
                                                      e.m_strText2 = Text(pszText2);
                                                      e.m_strText3 = Text(pszText3);
                                                      // Null settings are allowed and leave the event's
                                                      // pointer as its constructor set it, so the handler
                                                      // has to expect a request without settings. Given
                                                      // settings are copied, for they too must outlive the
                                                      // call.
                                                      if (pSettings != nullptr)
                                                          e.m_pIpSettings = new IpSettingsRecord(*pSettings);
                                                  });
}

// Port, protocol, connect and P2P values travel unchecked. The response goes to
// OnResponseAddDevice, so adding has a second step of its own once the request stage is through.
int DeviceManager::AddDevice(int64_t i64GroupID, const char* pszName, const char* pszDomain, int iPort,
                             const char* pszUserName, const char* pszPassword, int iProtocol, int iConnect,
                             int iP2PWay) {
    return Post<DeviceManagerAddDeviceEvent>(EventCode::DeviceManagerAddDevice,
                                             [&](DeviceManagerAddDeviceEvent& e) {
                                                 e.m_i64GroupID = i64GroupID;
                                                 e.m_strName = Text(pszName);
                                                 e.m_strDomain = Text(pszDomain);
                                                 e.m_iPort = iPort;
                                                 e.m_strUserName = Text(pszUserName);
                                                 e.m_strPassword = Text(pszPassword);
                                                 e.m_iProtocol = iProtocol;
                                                 e.m_iConnect = iConnect;
                                                 e.m_iP2PWay = iP2PWay;
                                             });
}

// The live object is not touched here: GetDevice can still return a clone until the request has
// been worked off.
int DeviceManager::DelDevice(int64_t i64DeviceID) {
    return Post<DeviceManagerDelDeviceEvent>(
        EventCode::DeviceManagerDelDevice,
        [&](DeviceManagerDelDeviceEvent& e) { e.m_i64DeviceID = i64DeviceID; });
}

// The event holds the complete set of fields, with no mark for those left unchanged, so a caller
// that wants to change one passes the present values of the others. The group is not among them;
// that is MoveDevice's part.
int DeviceManager::ModifyDevice(int64_t i64DeviceID, const char* pszName, const char* pszDomain, int iPort,
                                const char* pszUserName, const char* pszPassword, int iProtocol, int iConnect,
                                int iP2PWay) {
    return Post<DeviceManagerModifyDeviceEvent>(EventCode::DeviceManagerModifyDevice,
                                                [&](DeviceManagerModifyDeviceEvent& e) {
                                                    e.m_i64DeviceID = i64DeviceID;
                                                    e.m_strName = Text(pszName);
                                                    e.m_strDomain = Text(pszDomain);
                                                    e.m_iPort = iPort;
                                                    e.m_strUserName = Text(pszUserName);
                                                    e.m_strPassword = Text(pszPassword);
                                                    e.m_iProtocol = iProtocol;
                                                    e.m_iConnect = iConnect;
                                                    e.m_iP2PWay = iP2PWay;
                                                });
}

// The target is a group, matching GetGroupDeviceIds; regions hold channels and not devices.
int DeviceManager::MoveDevice(int64_t i64DeviceID, int64_t i64GroupID) {
    return Post<DeviceManagerMoveDeviceEvent>(EventCode::DeviceManagerMoveDevice,
                                              [&](DeviceManagerMoveDeviceEvent& e) {
                                                  e.m_i64DeviceID = i64DeviceID;
                                                  e.m_i64GroupID = i64GroupID;
                                              });
}

// A single request on the bus, apart from the timed path, where OnTimer hands queued devices to
// the workers.
int DeviceManager::UpdateDevice(int64_t i64DeviceID) {
    return Post<DeviceManagerUpdateDeviceEvent>(
        EventCode::DeviceManagerUpdateDevice,
        [&](DeviceManagerUpdateDeviceEvent& e) { e.m_i64DeviceID = i64DeviceID; });
}

int DeviceManager::RebootDevice(int64_t i64DeviceID) {
    return Post<DeviceManagerRebootDeviceEvent>(
        EventCode::DeviceManagerRebootDevice,
        [&](DeviceManagerRebootDeviceEvent& e) { e.m_i64DeviceID = i64DeviceID; });
}

// An explicit request for one device; it neither reads nor changes the flag that EnableAutoLogin
// sets.
int DeviceManager::ManualLoginDevice(int64_t i64DeviceID) {
    return Post<DeviceManagerManualLoginDeviceEvent>(
        EventCode::DeviceManagerManualLoginDevice,
        [&](DeviceManagerManualLoginDeviceEvent& e) { e.m_i64DeviceID = i64DeviceID; });
}

int DeviceManager::ManualLogoutDevice(int64_t i64DeviceID) {
    return Post<DeviceManagerManualLogoutDeviceEvent>(
        EventCode::DeviceManagerManualLogoutDevice,
        [&](DeviceManagerManualLogoutDeviceEvent& e) { e.m_i64DeviceID = i64DeviceID; });
}

int DeviceManager::EnableShowBinding(int64_t i64DeviceID, bool bEnable) {
    return Post<DeviceManagerEnableShowBindingEvent>(EventCode::DeviceManagerEnableShowBinding,
                                                     [&](DeviceManagerEnableShowBindingEvent& e) {
                                                         e.m_i64DeviceID = i64DeviceID;
                                                         e.m_bEnable = bEnable;
                                                     });
}

// The time is carried as the bare 64-bit number; no unit or zone is converted on the way into the
// event.
int DeviceManager::SetDeviceTime(int64_t i64DeviceID, int64_t i64Time) {
    return Post<DeviceManagerSetDeviceTimeEvent>(EventCode::DeviceManagerSetDeviceTime,
                                                 [&](DeviceManagerSetDeviceTimeEvent& e) {
                                                     e.m_i64DeviceID = i64DeviceID;
                                                     e.m_i64DeviceTime = i64Time;
                                                 });
}

// A request separate from SetDeviceTime, with its own code, so setting both takes two calls and
// gives two responses.
int DeviceManager::SetDeviceTimeZone(int64_t i64DeviceID, int iTimeZone) {
    return Post<DeviceManagerSetDeviceTimeZoneEvent>(EventCode::DeviceManagerSetDeviceTimeZone,
                                                     [&](DeviceManagerSetDeviceTimeZoneEvent& e) {
                                                         e.m_i64DeviceID = i64DeviceID;
                                                         e.m_iTimeZone = iTimeZone;
                                                     });
}

// The callback for the device list is registered by InitP2P, so that has to run first for
// OnFarvoyQueryCallback to be reached; the list itself is read with GetFarvoyDeviceList.
int DeviceManager::QueryFarvoyDevice(const char* pszEmail, const char* pszPassword) {
    return Post<DeviceManagerQueryFarvoyDeviceEvent>(EventCode::DeviceManagerQueryFarvoyDevice,
                                                     [&](DeviceManagerQueryFarvoyDeviceEvent& e) {
                                                         e.m_strEmail = Text(pszEmail);
                                                         e.m_strPassword = Text(pszPassword);
                                                     });
}

// Its response has its own handler, OnResponseModifyChannel, unlike that of MoveChannel, which is
// just fired.
int DeviceManager::ModifyChannel(int64_t i64ChannelID, const char* pszName) {
    return Post<DeviceManagerModifyChannelEvent>(EventCode::DeviceManagerModifyChannel,
                                                 [&](DeviceManagerModifyChannelEvent& e) {
                                                     e.m_i64ChannelID = i64ChannelID;
                                                     e.m_strName = Text(pszName);
                                                 });
}

// Changes the channel's region; the event has no device id, so the channel's tie to its device is
// not part of the request.
int DeviceManager::MoveChannel(int64_t i64ChannelID, int64_t i64RegionID) {
    return Post<DeviceManagerMoveChannelEvent>(EventCode::DeviceManagerMoveChannel,
                                               [&](DeviceManagerMoveChannelEvent& e) {
                                                   e.m_i64ChannelID = i64ChannelID;
                                                   e.m_i64RegionID = i64RegionID;
                                               });
}

// The index is not checked against the device's outputs here. The response goes through
// OnResponseEnableAlarmOut and not the common handler.
int DeviceManager::EnableAlarmOut(int64_t i64DeviceID, int iIndex, bool bEnable) {
    return Post<DeviceManagerEnableAlarmOutEvent>(EventCode::DeviceManagerEnableAlarmOut,
                                                  [&](DeviceManagerEnableAlarmOutEvent& e) {
                                                      e.m_i64DeviceID = i64DeviceID;
                                                      e.m_iIndex = iIndex;
                                                      e.m_bEnable = bEnable;
                                                  });
}

// An e-map can be listed under a group and under a region, so both ids travel along with the
// parent's; none of the three is checked here.
int DeviceManager::AddEmap(int64_t i64ParentID, int64_t i64GroupID, int64_t i64RegionID, const char* pszName,
                           const char* pszHyperlink, const char* pszImage) {
    return Post<DeviceManagerAddEmapEvent>(EventCode::DeviceManagerAddEmap,
                                           [&](DeviceManagerAddEmapEvent& e) {
                                               e.m_i64ParentID = i64ParentID;
                                               e.m_i64GroupID = i64GroupID;
                                               e.m_i64RegionID = i64RegionID;
                                               e.m_strName = Text(pszName);
                                               e.m_strHyperlink = Text(pszHyperlink);
                                               e.m_strImage = Text(pszImage);
                                           });
}

int DeviceManager::DelEmap(int64_t i64EmapID) {
    return Post<DeviceManagerDelEmapEvent>(EventCode::DeviceManagerDelEmap,
                                           [&](DeviceManagerDelEmapEvent& e) { e.m_i64EmapID = i64EmapID; });
}

// Leaves out the parent, group and region that AddEmap takes; a new group or region goes through
// the two move calls below.
int DeviceManager::ModifyEmap(int64_t i64EmapID, const char* pszName, const char* pszHyperlink,
                              const char* pszImage) {
    return Post<DeviceManagerModifyEmapEvent>(EventCode::DeviceManagerModifyEmap,
                                              [&](DeviceManagerModifyEmapEvent& e) {
                                                  e.m_i64EmapID = i64EmapID;
                                                  e.m_strName = Text(pszName);
                                                  e.m_strHyperlink = Text(pszHyperlink);
                                                  e.m_strImage = Text(pszImage);
                                              });
}

int DeviceManager::MoveEmapToGroup(int64_t i64EmapID, int64_t i64GroupID) {
    return Post<DeviceManagerMoveEmapEvent>(EventCode::DeviceManagerMoveEmap,
                                            [&](DeviceManagerMoveEmapEvent& e) {
                                                e.m_i64EmapID = i64EmapID;
                                                // Both e-map moves post the same event class under
                                                // code 1034, and this flag is what tells the handler
                                                // which id to use. The region flag and id stay as
                                                // the event's constructor left them.
                                                e.m_bToGroup = true;
                                                e.m_i64GroupID = i64GroupID;
                                            });
}

int DeviceManager::MoveEmapToRegion(int64_t i64EmapID, int64_t i64RegionID) {
    return Post<DeviceManagerMoveEmapEvent>(EventCode::DeviceManagerMoveEmap,
                                            [&](DeviceManagerMoveEmapEvent& e) {
                                                e.m_i64EmapID = i64EmapID;
                                                // Counterpart of the group flag above: without it
                                                // the handler could not tell that the region id is
                                                // the one filled in.
                                                e.m_bToRegion = true;
                                                e.m_i64RegionID = i64RegionID;
                                            });
}

// ---------------------------------------------------------------------------------------------------------
// P2P service and flags

void DeviceManager::SetP2PServer(std::string strName) {
    // Goes straight to the login object on the caller's thread, with no message and no response.
    // The name is taken by value and moved on, which saves a second copy.
    if (m_refP2PLogin) m_refP2PLogin->SetP2PServer(std::move(strName));
}

void DeviceManager::SetFarvoyServer(std::string strName) {
    if (m_refP2PLogin) m_refP2PLogin->SetFarvoyServer(std::move(strName));
}

void DeviceManager::InitP2P() {
    // The login object exists from the constructor until the destructor resets it; an empty
    // reference makes this and its neighbours do nothing or answer 0.
    if (!m_refP2PLogin) return;
    m_refP2PLogin->Init();
    // Registered here and not in Init, where the login callback is set. UnInit clears the
    // callbacks, so after a restart InitP2P has to be called again to get this one back.
    m_refP2PLogin->SetDeviceListCallback(&DeviceManager::OnFarvoyQueryCallback, this);
}

int DeviceManager::EnableAutoLogin(bool bOn) {
    // Set at once, ahead of any request still waiting on the bus. It starts out as true.
    m_bAutoLogin = bOn;
    return 0;
}

int DeviceManager::GetFarvoyDeviceList(std::vector<P2PDeviceEntry>& vecDevices) {
    // The result is 0 with or without a login object; without one the caller's vector is left as
    // it was, so 0 does not prove that a list was read.
    if (m_refP2PLogin) m_refP2PLogin->GetDeviceList(vecDevices);
    return 0;
}

// 0 also stands for the case of no login object, here and in GetP2PServerKind.
int DeviceManager::GetP2PServerHandle() { return m_refP2PLogin ? m_refP2PLogin->GetServerHandle() : 0; }

int DeviceManager::GetP2PServerKind() { return m_refP2PLogin ? m_refP2PLogin->GetServerKind() : 0; }

int DeviceManager::EnableDeviceLimit(bool bOn) {
    // Checking is off until this is called with true. The limits themselves are constants of
    // DeviceLimitChecker and cannot be set from here.
    m_bLimitEnabled = bOn;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Getters of the live device objects (device-map mutex held for the look-up and the call)

IDevice* DeviceManager::GetDevice(int64_t i64DeviceID) {
    // The clone is made under the lock, so the live object cannot be released halfway through.
    // After that the caller owns an independent copy, which no longer follows the device and must
    // be given back with Release.
    ozl::DMutexGuard guard(m_pDeviceMutex);
    auto it = m_mapDevice.find(i64DeviceID);
    // An id with a null entry counts as having no object, just like an id that is not in the map.
    // Clone itself may also give null, so callers test the result in either case.
    return it == m_mapDevice.end() || it->second == nullptr ? nullptr : it->second->Clone();
}

// The signature passed in must name its id parameter i64DeviceID, and Call must reach the object
// through it, since the body uses both names. Call is evaluated before the guard is destroyed, so
// the object is read under the lock; no clone is made, unlike in GetDevice.
#define KELVO_DEVICE_GETTER(Signature, Absent, Call)                             \
    Signature {                                                                  \
        ozl::DMutexGuard guard(m_pDeviceMutex);                                  \
        auto it = m_mapDevice.find(i64DeviceID);                                 \
        return it == m_mapDevice.end() || it->second == nullptr ? Absent : Call; \
    }

// For an id without an object the answer is DEVICE_TYPE_UNKNOWN, so a caller cannot tell a missing
// device from one whose kind is not known yet. The getters below answer false in the same way.
KELVO_DEVICE_GETTER(int32_t DeviceManager::GetDeviceType(int64_t i64DeviceID), DEVICE_TYPE_UNKNOWN,
                    it->second->GetType())
KELVO_DEVICE_GETTER(bool DeviceManager::IsDeviceOnline(int64_t i64DeviceID), false, it->second->IsOnline())
KELVO_DEVICE_GETTER(bool DeviceManager::IsShowBinding(int64_t i64DeviceID), false,
                    it->second->IsShowBinding())
KELVO_DEVICE_GETTER(bool DeviceManager::GetDeviceStateA(int64_t i64DeviceID), false, it->second->GetStateA())
KELVO_DEVICE_GETTER(bool DeviceManager::GetDeviceStateB(int64_t i64DeviceID), false, it->second->GetStateB())
KELVO_DEVICE_GETTER(bool DeviceManager::GetVideoInFlagA(int64_t i64DeviceID, int iIndex), false,
                    it->second->GetVideoInFlagA(iIndex))
KELVO_DEVICE_GETTER(bool DeviceManager::GetVideoInFlagB(int64_t i64DeviceID, int iIndex), false,
                    it->second->GetVideoInFlagB(iIndex))
KELVO_DEVICE_GETTER(bool DeviceManager::GetVideoInStateA(int64_t i64DeviceID, int iIndex), false,
                    it->second->GetVideoInStateA(iIndex))
KELVO_DEVICE_GETTER(bool DeviceManager::GetVideoInStateB(int64_t i64DeviceID, int iIndex), false,
                    it->second->GetVideoInStateB(iIndex))

#undef KELVO_DEVICE_GETTER

// ---------------------------------------------------------------------------------------------------------
// Forwarders to the organisation store (it locks itself)

int DeviceManager::GetDeviceNode(int64_t i64DeviceID, DeviceNode& node) {
    // Reads the stored node, not the live object that GetDevice clones. The two come from
    // different places under different locks, so a node can exist while the device has no object.
    return m_pOrganizationManager->GetDevice(i64DeviceID, node);
}
int DeviceManager::GetAllGroups(std::vector<GroupNode>& vecNodes) {
    return m_pOrganizationManager->GetAllGroups(vecNodes);
}
// Ids alone, for callers that then fetch single nodes; a group may be deleted between the two
// calls, so GetGroupNode can fail for an id from this list.
int DeviceManager::GetAllGroupIds(std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetAllGroupIds(vecIds);
}
int DeviceManager::GetGroupNode(int64_t i64GroupID, GroupNode& node) {
    return m_pOrganizationManager->GetGroup(i64GroupID, node);
}
int DeviceManager::GetChildGroupIds(int64_t i64GroupID, std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetChildGroupIds(i64GroupID, vecIds);
}
// The devices' ids lead on to GetDeviceNode for the stored data or to GetDevice for the live
// object.
int DeviceManager::GetGroupDeviceIds(int64_t i64GroupID, std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetGroupDeviceIds(i64GroupID, vecIds);
}
int DeviceManager::GetGroupEmapIds(int64_t i64GroupID, std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetGroupEmapIds(i64GroupID, vecIds);
}
int DeviceManager::GetAllRegions(std::vector<RegionNode>& vecNodes) {
    return m_pOrganizationManager->GetAllRegions(vecNodes);
}
int DeviceManager::GetAllRegionIds(std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetAllRegionIds(vecIds);
}
int DeviceManager::GetRegionNode(int64_t i64RegionID, RegionNode& node) {
    return m_pOrganizationManager->GetRegion(i64RegionID, node);
}
int DeviceManager::GetChildRegionIds(int64_t i64RegionID, std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetChildRegionIds(i64RegionID, vecIds);
}
// The same channels can be reached through their device with GetDeviceChannelIds; the region shows
// where they were placed, the device where they come from.
int DeviceManager::GetRegionChannelIds(int64_t i64RegionID, std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetRegionChannelIds(i64RegionID, vecIds);
}
int DeviceManager::GetRegionEmapIds(int64_t i64RegionID, std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetRegionEmapIds(i64RegionID, vecIds);
}
int DeviceManager::GetAllDevices(std::vector<DeviceNode>& vecNodes) {
    return m_pOrganizationManager->GetAllDevices(vecNodes);
}
// Also serves DeviceLimitChecker through the owner interface: CountSameFamily takes the ids from
// here and asks GetDevice for each one, passing over those without an object.
int DeviceManager::GetAllDeviceIds(std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetAllDeviceIds(vecIds);
}
int DeviceManager::GetDeviceChannelIds(int64_t i64DeviceID, std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetDeviceChannelIds(i64DeviceID, vecIds);
}
int DeviceManager::GetAllChannels(std::vector<ChannelNode>& vecNodes) {
    return m_pOrganizationManager->GetAllChannels(vecNodes);
}
int DeviceManager::GetAllChannelIds(std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetAllChannelIds(vecIds);
}
// Gives the stored node of a channel, whichever of the device or region lists its id was taken
// from.
int DeviceManager::GetChannelNode(int64_t i64ChannelID, ChannelNode& node) {
    return m_pOrganizationManager->GetChannel(i64ChannelID, node);
}
int DeviceManager::GetAllEmaps(std::vector<EmapNode>& vecNodes) {
    return m_pOrganizationManager->GetAllEmaps(vecNodes);
}
int DeviceManager::GetAllEmapIds(std::vector<int64_t>& vecIds) {
    return m_pOrganizationManager->GetAllEmapIds(vecIds);
}
int DeviceManager::GetEmapNode(int64_t i64EmapID, EmapNode& node) {
    return m_pOrganizationManager->GetEmap(i64EmapID, node);
}

// ---------------------------------------------------------------------------------------------------------
// Dispatch

// One row per request code 1002-1034, in code order: the stage-0 handler, then the stage-1 handler.
const DeviceManager::HandlerRow DeviceManager::kHandlers[kRequestCodes] = {
    {&DeviceManager::OnRequestLoad, &DeviceManager::OnResponseFire},                            // 1002
    {&DeviceManager::OnRequestSave, &DeviceManager::OnResponseFire},                            // 1003
    {&DeviceManager::OnRequestAddGroup, &DeviceManager::OnResponseFire},                        // 1004
    {&DeviceManager::OnRequestDelGroup, &DeviceManager::OnResponseFire},                        // 1005
    {&DeviceManager::OnRequestModifyGroup, &DeviceManager::OnResponseFire},                     // 1006
    {&DeviceManager::OnRequestMoveGroup, &DeviceManager::OnResponseFire},                       // 1007
    {&DeviceManager::OnRequestAddRegion, &DeviceManager::OnResponseFire},                       // 1008
    {&DeviceManager::OnRequestDelRegion, &DeviceManager::OnResponseFire},                       // 1009
    {&DeviceManager::OnRequestModifyRegion, &DeviceManager::OnResponseFire},                    // 1010
    {&DeviceManager::OnRequestMoveRegion, &DeviceManager::OnResponseFire},                      // 1011
    {&DeviceManager::OnRequestStartSearchDevice, &DeviceManager::OnResponseStartSearchDevice},  // 1012
    {&DeviceManager::OnRequestStopSearchDevice, &DeviceManager::OnResponseFire},                // 1013
    {&DeviceManager::OnRequestSearchDevice, &DeviceManager::OnResponseFire},                    // 1014
    {&DeviceManager::OnRequestModifyDeviceIp, &DeviceManager::OnResponseFire},                  // 1015
    {&DeviceManager::OnRequestAddDevice, &DeviceManager::OnResponseAddDevice},                  // 1016
    {&DeviceManager::OnRequestDelDevice, &DeviceManager::OnResponseDelDevice},                  // 1017
    {&DeviceManager::OnRequestModifyDevice, &DeviceManager::OnResponseModifyDevice},            // 1018
    {&DeviceManager::OnRequestMoveDevice, &DeviceManager::OnResponseFire},                      // 1019
    {&DeviceManager::OnRequestUpdateDevice, &DeviceManager::OnResponseFire},                    // 1020
    {&DeviceManager::OnRequestRebootDevice, &DeviceManager::OnResponseFire},                    // 1021
    {&DeviceManager::OnRequestManualLoginDevice, &DeviceManager::OnResponseFire},               // 1022
    {&DeviceManager::OnRequestManualLogoutDevice, &DeviceManager::OnResponseFire},              // 1023
    {&DeviceManager::OnRequestEnableShowBinding, &DeviceManager::OnResponseFire},               // 1024
    {&DeviceManager::OnRequestSetDeviceTime, &DeviceManager::OnResponseFire},                   // 1025
    {&DeviceManager::OnRequestSetDeviceTimeZone, &DeviceManager::OnResponseFire},               // 1026
    {&DeviceManager::OnRequestQueryFarvoyDevice, &DeviceManager::OnResponseFire},               // 1027
    {&DeviceManager::OnRequestModifyChannel, &DeviceManager::OnResponseModifyChannel},          // 1028
    {&DeviceManager::OnRequestMoveChannel, &DeviceManager::OnResponseFire},                     // 1029
    {&DeviceManager::OnRequestEnableAlarmOut, &DeviceManager::OnResponseEnableAlarmOut},        // 1030
    {&DeviceManager::OnRequestAddEmap, &DeviceManager::OnResponseFire},                         // 1031
    {&DeviceManager::OnRequestDelEmap, &DeviceManager::OnResponseFire},                         // 1032
    {&DeviceManager::OnRequestModifyEmap, &DeviceManager::OnResponseFire},                      // 1033
    {&DeviceManager::OnRequestMoveEmap, &DeviceManager::OnResponseFire},                        // 1034
};

bool DeviceManager::IsOwnRequest(int iCode) const {
    return static_cast<unsigned>(iCode - kFirstRequestCode) < kRequestCodes;
}

int DeviceManager::HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) {
    return (this->*kHandlers[msg->GetType() - kFirstRequestCode].pfnRequest)(msg, msg->m_pEvent);
}

int DeviceManager::HandleResponse(const ozl::DRef<KelvoLogicMsg>& msg) {
    return (this->*kHandlers[msg->GetType() - kFirstRequestCode].pfnResponse)(msg, msg->m_pEvent);
}

// The common second step for requests that need no work of their own once answered. The message
// parameter is unnamed because it is there just to fit the handler type of the table.
int DeviceManager::OnResponseFire(const ozl::DRef<KelvoLogicMsg>&, KelvoLogicEvent* pEvent) {
    return FireResponse(pEvent);
}

}  // namespace KelvoLogic

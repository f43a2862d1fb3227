// The module of device management (type 1): the organisation store, the live device objects (device-map
// mutex), the P2P log-in object and the backups (backup mutex); made and owned by the module table. Host
// threads post requests and read; the bus thread handles messages; SDK and timer threads call back.
// Registry work runs on the P2P object's job thread and comes back as continuations on the bus thread.
// Lock order (a lock is only taken while holding locks listed before it on its line):
//   the P2P object's list locks -> device-map mutex (which also guards the update queue);
//   backup mutex -> organisation store's mutex -> parameter mutex (the store reads the module's
//   parameters).
// The port-map, query and pending mutexes are held alone. The P2P object is never called with the
// device-map mutex held, since its tunnel call-back takes that mutex under its list lock. Observers are
// called under the observer mutex only. Bus pushes never wait, so they may be made under any lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DeviceLimitChecker.h"
#include "DeviceManagerEvents.h"
#include "IDevice.h"
#include "IDeviceManager.h"
#include "KelvoEventCodes.h"
#include "KelvoLogicBase.h"
#include "OrganizationNodes.h"
#include "P2PLoginThread.h"
#include "ozl/DTimer.h"
#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

class OrganizationManager;
class DeviceUpdater;
class DeviceLimitChecker;

class DeviceManager : public KelvoLogicBase<IDeviceManager>,
                      public ozl::DTimerHandler,
                      private IDeviceLimitOwner {
public:
    static constexpr int kUpdaterCount = 4;
    static constexpr uint32_t kUpdatePeriodMs = 1000;
    static constexpr uint32_t kSlowPeriodMs = 30000;

    DeviceManager(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir);
    ~DeviceManager() override;
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    const char* GetName() const override { return "DeviceManager"; }

    // ---- IDeviceManager ----
    int Init() override;
    int UnInit() override;

    int Load(const char* pszPath) override;
    int Save(const char* pszPath) override;
    int AddGroup(int64_t i64ParentID, const char* pszName) override;
    int DelGroup(int64_t i64GroupID) override;
    int ModifyGroup(int64_t i64GroupID, const char* pszName) override;
    int MoveGroup(int64_t i64GroupID, int64_t i64ParentID) override;
    int AddRegion(int64_t i64ParentID, const char* pszName) override;
    int DelRegion(int64_t i64RegionID) override;
    int ModifyRegion(int64_t i64RegionID, const char* pszName) override;
    int MoveRegion(int64_t i64RegionID, int64_t i64ParentID) override;
    int StartSearchDevice() override;
    int StopSearchDevice(int64_t i64SearchHandle) override;
    int SearchDevice(const char* pszText, const std::vector<std::string>& vecList) override;
    int ModifyDeviceIp(const char* pszText1, int iValue, const char* pszText2, const char* pszText3,
                       const IpSettingsRecord* pSettings) override;
    int AddDevice(int64_t i64GroupID, const char* pszName, const char* pszDomain, int iPort,
                  const char* pszUserName, const char* pszPassword, int iProtocol, int iConnect,
                  int iP2PWay) override;
    int DelDevice(int64_t i64DeviceID) override;
    int ModifyDevice(int64_t i64DeviceID, const char* pszName, const char* pszDomain, int iPort,
                     const char* pszUserName, const char* pszPassword, int iProtocol, int iConnect,
                     int iP2PWay) override;
    int MoveDevice(int64_t i64DeviceID, int64_t i64GroupID) override;
    int UpdateDevice(int64_t i64DeviceID) override;
    int RebootDevice(int64_t i64DeviceID) override;
    int ManualLoginDevice(int64_t i64DeviceID) override;
    int ManualLogoutDevice(int64_t i64DeviceID) override;
    int EnableShowBinding(int64_t i64DeviceID, bool bEnable) override;
    int SetDeviceTime(int64_t i64DeviceID, int64_t i64Time) override;
    int SetDeviceTimeZone(int64_t i64DeviceID, int iTimeZone) override;
    int QueryFarvoyDevice(const char* pszEmail, const char* pszPassword) override;
    int ModifyChannel(int64_t i64ChannelID, const char* pszName) override;
    int MoveChannel(int64_t i64ChannelID, int64_t i64RegionID) override;
    int EnableAlarmOut(int64_t i64DeviceID, int iIndex, bool bEnable) override;
    int AddEmap(int64_t i64ParentID, int64_t i64GroupID, int64_t i64RegionID, const char* pszName,
                const char* pszHyperlink, const char* pszImage) override;
    int DelEmap(int64_t i64EmapID) override;
    int ModifyEmap(int64_t i64EmapID, const char* pszName, const char* pszHyperlink,
                   const char* pszImage) override;
    int MoveEmapToGroup(int64_t i64EmapID, int64_t i64GroupID) override;
    int MoveEmapToRegion(int64_t i64EmapID, int64_t i64RegionID) override;

    void SetP2PServer(std::string strName) override;
    void SetFarvoyServer(std::string strName) override;
    void InitP2P() override;
    int EnableAutoLogin(bool bOn) override;

    int GetDeviceNode(int64_t i64DeviceID, DeviceNode& node) override;
    IDevice* GetDevice(int64_t i64DeviceID) override;
    int32_t GetDeviceType(int64_t i64DeviceID) override;
    bool IsDeviceOnline(int64_t i64DeviceID) override;
    bool IsShowBinding(int64_t i64DeviceID) override;
    bool GetDeviceStateA(int64_t i64DeviceID) override;
    bool GetDeviceStateB(int64_t i64DeviceID) override;
    bool GetVideoInFlagA(int64_t i64DeviceID, int iIndex) override;
    bool GetVideoInFlagB(int64_t i64DeviceID, int iIndex) override;
    bool GetVideoInStateA(int64_t i64DeviceID, int iIndex) override;
    bool GetVideoInStateB(int64_t i64DeviceID, int iIndex) override;

    int GetAllGroups(std::vector<GroupNode>& vecNodes) override;
    int GetAllGroupIds(std::vector<int64_t>& vecIds) override;
    int GetGroupNode(int64_t i64GroupID, GroupNode& node) override;
    int GetChildGroupIds(int64_t i64GroupID, std::vector<int64_t>& vecIds) override;
    int GetGroupDeviceIds(int64_t i64GroupID, std::vector<int64_t>& vecIds) override;
    int GetGroupEmapIds(int64_t i64GroupID, std::vector<int64_t>& vecIds) override;
    int GetAllRegions(std::vector<RegionNode>& vecNodes) override;
    int GetAllRegionIds(std::vector<int64_t>& vecIds) override;
    int GetRegionNode(int64_t i64RegionID, RegionNode& node) override;
    int GetChildRegionIds(int64_t i64RegionID, std::vector<int64_t>& vecIds) override;
    int GetRegionChannelIds(int64_t i64RegionID, std::vector<int64_t>& vecIds) override;
    int GetRegionEmapIds(int64_t i64RegionID, std::vector<int64_t>& vecIds) override;
    int GetAllDevices(std::vector<DeviceNode>& vecNodes) override;
    int GetAllDeviceIds(std::vector<int64_t>& vecIds) override;
    int GetDeviceChannelIds(int64_t i64DeviceID, std::vector<int64_t>& vecIds) override;
    int GetAllChannels(std::vector<ChannelNode>& vecNodes) override;
    int GetAllChannelIds(std::vector<int64_t>& vecIds) override;
    int GetChannelNode(int64_t i64ChannelID, ChannelNode& node) override;
    int GetAllEmaps(std::vector<EmapNode>& vecNodes) override;
    int GetAllEmapIds(std::vector<int64_t>& vecIds) override;
    int GetEmapNode(int64_t i64EmapID, EmapNode& node) override;

    int GetFarvoyDeviceList(std::vector<P2PDeviceEntry>& vecDevices) override;
    int GetP2PServerHandle() override;
    int GetP2PServerKind() override;
    int EnableDeviceLimit(bool bOn) override;

    // ---- Bus, timer and call-backs ----
    void OnTimer(uint32_t uTimerID) override;

    // Registered on the four SDK sub-interfaces with the module as user pointer; SDK threads.
    // Given to the P2P log-in object: its tunnel-check thread and the registry client's network thread.
    static int OnP2PDeviceLogin(int iUnused, const P2PDeviceEntry* pEntry, void* pUser);
    static int OnFarvoyQueryCallback(bool bSuccess, void* pUser);

    // -1 when no request is parked under the answer's id.
    int OnSdkResponse(const Tarsdk::SdkMsg* pMsg) override;
    int OnSdkNotify(const Tarsdk::SdkMsg* pMsg) override;
    // The bus thread's side: requests 1002-1034 go through the handler table; a notification of the
    // module's own block reaches the observers.
    bool IsOwnRequest(int iCode) const override;
    int HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) override;
    int HandleResponse(const ozl::DRef<KelvoLogicMsg>& msg) override;
    int HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) override;

    // Logs in through the SDK the device whose tunnel came up (serial and device port); the request id,
    // or -1 when no such device is in the map. Tunnel-check thread (the P2P lists' lock held).
    virtual int LoginP2PDevice(std::string strSerial, int32_t iDevicePort, int32_t iLocalPort,
                               const char* pszUserName, const char* pszPassword, int32_t iProtocol,
                               int32_t iConnect);
    // Completes the pending registry query once; registry client's network thread.
    void OnFarvoyQueryResult(bool bSuccess);
    // Logs a device out that takes its family past a limit, and tells the host (1039); bus thread.
    void CheckDeviceLimit(int64_t i64DeviceID, const IDevice* pDevice);

    // Tells modules 2 to 6 that a device was added (1016), deleted (1017) or updated (1037); bus thread.
    void NotifyDeviceChanged(int32_t iCode, int64_t i64DeviceID, int32_t iDeviceType);
    // The 1171 event one module receives for the code; empty for any other code.
    static ozl::DRef<KelvoLogicMsg> NewDeviceChangedMsg(int32_t iCode, int64_t i64DeviceID,
                                                        int32_t iDeviceType);
    // Brings the device's channel nodes of one type in line with the device object; 0, or -1 when a read
    // fails. Bus thread; only the store's lock is taken.
    int SyncChannelNodes(int64_t i64DeviceID, int32_t iChannelType, const IDevice* pDevice);
    // The name a new channel node gets.
    std::string ChannelNodeName(int32_t iChannelType, int32_t iIndex, const std::string& strReported);

    // Backups of the organisation (backup mutex for SafeBackup's whole run). Every change the module
    // backs up (device add, delete and change; e-map add, delete and change; Save) is backed up after the
    // store holds it and is on disk, in the backup and the live folder, when its answer is posted; other
    // edits (groups, regions, channels, moves) reach the files with the host's next Save or backup.
    // SafeBackup and CopyBackupFile: 0, or -1 when the organisation could not be written where it goes.
    // On the bus thread SafeBackup and the Save request wait at most BUS_LOCK_WAIT_MS for another client's
    // hold of a folder's lock (long enough for a large tree's save), then fail: a stopped client must not
    // stop the bus.
    static constexpr int BUS_LOCK_WAIT_MS = 4000;
    void InitBackUpPath();
    int SafeBackup();
    int CopyBackupFile();
    // Group commit of device additions: fnThen runs on the bus thread with SafeBackup's result once a
    // backup that holds the change made before the call has ended. Changes handled while one backup is
    // queued share it. Bus thread.
    void BackupThen(std::function<void(int)> fnThen);
    // Runs the queued backup and its waiters now (nothing when none waits). Bus thread.
    void FlushBackupWaiters();
    static bool IsFileIntact(const char* pszPath);

private:
    using Handler = int (DeviceManager::*)(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    struct HandlerRow {
        Handler pfnRequest;
        Handler pfnResponse;
    };
    static constexpr int kFirstRequestCode = EventCode::DeviceManagerLoad;
    static constexpr unsigned kRequestCodes = 33;  // 1002-1034
    static const HandlerRow kHandlers[kRequestCodes];

    // Stage-0 handlers (re-post, park or answer at once).
    int OnRequestLoad(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestSave(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestAddGroup(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestDelGroup(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestModifyGroup(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestMoveGroup(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestAddRegion(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestDelRegion(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestModifyRegion(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestMoveRegion(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestEnableShowBinding(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestModifyChannel(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestMoveChannel(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestAddEmap(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestDelEmap(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestModifyEmap(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestMoveEmap(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestStartSearchDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestStopSearchDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestSearchDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestModifyDeviceIp(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestAddDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    // The add once the port is known (a P2P device's from the registry).
    int OnRequestAddDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent, int32_t iPort);
    // The change of a device once its port is known; old is its present node.
    int ModifyDeviceAtPort(const ozl::DRef<KelvoLogicMsg>& msg, DeviceManagerModifyDeviceEvent* e,
                           const DeviceNode& old, int32_t iPort);
    // Asks the registry for a P2P device's port off the bus thread; fnThen later runs on the bus thread
    // with the request and the port (-1 when none was found). The request stays parked meanwhile.
    using PortContinuation = std::function<void(const ozl::DRef<KelvoLogicMsg>& msg, int32_t iPort)>;
    void AskP2PPort(const ozl::DRef<KelvoLogicMsg>& msg, const std::string& strSerial,
                    const std::string& strName, int32_t iP2PWay, PortContinuation fnThen);
    int OnRequestDelDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestModifyDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestMoveDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestUpdateDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestRebootDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestManualLoginDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestManualLogoutDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestSetDeviceTime(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestSetDeviceTimeZone(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnRequestQueryFarvoyDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    // The query's request has gone out (r 0) or could not (r -1); bus thread.
    int OnQueryFarvoySent(const ozl::DRef<KelvoLogicMsg>& msg, int32_t r);
    int OnRequestEnableAlarmOut(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);

    // Stage-1 handlers: OnResponseFire only hands the event over; the others finish their request first.
    int OnResponseModifyChannel(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnResponseFire(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnResponseStartSearchDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnResponseAddDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnResponseDelDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnResponseModifyDevice(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);
    int OnResponseEnableAlarmOut(const ozl::DRef<KelvoLogicMsg>& msg, KelvoLogicEvent* pEvent);

    // Stage-2 work of the finished update (1037) and the channel status (1038).
    void ApplyUpdate(DeviceManagerNotifyUpdateFinishEvent* pEvent);
    void ApplyChannelStatus(const DeviceManagerNotifyChannelStatusEvent* pEvent);
    int OnSdkDeviceStatus(const Tarsdk::SdkDeviceStatusMsg* pMsg);
    void OnSdkChannelStatus(const Tarsdk::SdkChannelStatusMsg* pMsg);
    // Files the id under its object's present address and port, or drops it when the map holds no object
    // for it; called after every change of an object's address or port and of the map. Device mutex held.
    void IndexDeviceAddress(int64_t i64DeviceID);
    // Destroys the module's object of a device and drops it from the map and the update queue.
    void ReleaseDeviceObject(int64_t i64DeviceID);
    // Posts the module's offline report (1036) of a device to itself.
    void PostOffline(int64_t i64DeviceID);
    // The SDK log-out of a device whose id is not kept; a P2P device is logged out at its tunnel's end.
    void LogoutUnkept(const std::string& strDomain, int32_t iPort, bool bP2P);

    // Load's steps: a placeholder per stored device, its log-in, and dropping objects of devices the new
    // tree no longer holds.
    void StoreLoadedDevice(const DeviceNode& node);
    void LogInLoadedDevice(const DeviceNode& node, const IDevice* pObject);
    void ReleaseDevicesNotInTree(const std::vector<DeviceNode>& vecOld);
    // Answers the load, after the registry's port look-ups of its P2P devices when it has any.
    void AnswerLoadAfterLookups(const ozl::DRef<KelvoLogicMsg>& msg);
    void ListLoadedP2PDevice(const DeviceNode& node, const IDevice* pObject, int32_t iPort);
    IDevice* NewPlaceholder(const DeviceNode& node) const;

    // CopyBackupFile's work; bCheck false when the caller has just checked the backup.
    int CopyBackupToLive(bool bCheck);
    // Backup helpers. The file name SafeBackup writes in the backup root; empty when none can be named.
    std::string BackupIndexName() const;
    // The files of a folder (not folders, not the store's temporary files), in name order.
    static std::vector<std::string> ListFiles(const std::string& strFolder);
    // Replaces strTo with the bytes of strFrom through a temporary file; false when it could not.
    static bool CopyFileAtomically(const std::string& strFrom, const std::string& strTo);

    std::unique_ptr<OrganizationManager> m_pOrganizationManager;
    std::string m_strOrganizationFile;  // guarded by m_pBackupMutex
    Tarsdk::DeviceSubModule* m_pDeviceModule;
    Tarsdk::ConfigSubModule* m_pConfigModule;
    Tarsdk::SubModule102* m_pModule102;
    Tarsdk::SubModule4* m_pModule4;
    std::unique_ptr<ozl::DMutex> m_pDeviceMutex;
    std::unique_ptr<ozl::DMutex> m_pPortMutex;
    std::map<int64_t, IDevice*> m_mapDevice;  // owns the objects; m_pDeviceMutex
    // The ids of the map's objects by address and port, each set in id order, and the key each id is filed
    // under; kept in step with m_mapDevice (m_pDeviceMutex) so that a status push finds its device without
    // a walk.
    std::map<std::pair<std::string, int32_t>, std::set<int64_t>> m_mapDeviceByAddress;
    std::map<int64_t, std::pair<std::string, int32_t>> m_mapAddressOfDevice;
    // Written by the host's thread, read on the bus thread.
    std::atomic<bool> m_bAutoLogin;
    std::unique_ptr<DeviceUpdater> m_pUpdater[kUpdaterCount];
    std::map<int64_t, bool> m_mapUpdateQueue;  // m_pDeviceMutex
    ozl::DTimerMgr m_timerMgr;
    // Read by timer ticks that may still run while UnInit clears it.
    std::atomic<uint32_t> m_uUpdateTimer;
    std::atomic<uint32_t> m_uSlowTimer;
    // Written on the bus thread, read by UnInit on the host's thread.
    std::atomic<int64_t> m_i64SearchHandle;
    ozl::DRef<P2PLoginThread> m_refP2PLogin;
    std::map<int32_t, std::string> m_mapP2PPort;  // m_pPortMutex
    ozl::DRef<KelvoLogicMsg> m_refPendingQuery;   // m_queryMutex
    // The bus thread stores the query and the registry's network thread answers it.
    ozl::DMutex m_queryMutex;
    std::atomic<bool> m_bLimitEnabled;
    std::unique_ptr<DeviceLimitChecker> m_pLimitChecker;
    std::string m_strBackupRoot;                               // m_pBackupMutex
    std::vector<std::function<void(int)>> m_vecBackupWaiters;  // bus thread only
    std::unique_ptr<ozl::DMutex> m_pBackupMutex;
    // The P2P devices of the load being handled whose ports are to be looked up; bus thread only.
    struct LoadLookup {
        DeviceNode node;
        const IDevice* pObject;
    };
    std::vector<LoadLookup> m_vecLoadLookups;
    // Init has run and UnInit has not: a second UnInit must not back the emptied store up over the files.
    std::atomic<bool> m_bStarted;
};

// Device management's rows of the event factory.
EventRows DeviceManagerEventRows();

}  // namespace KelvoLogic

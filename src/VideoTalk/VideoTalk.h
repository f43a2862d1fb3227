// The module of intercom (type 5): calls through the PC's own terminal, door-station requests relayed to
// the device SDK, the intercom directory, settings and terminal numbers, and the upkeep of supervisors,
// rooms and call groups. Made and owned by the module table, on the bus as a handler. Host threads post
// requests and call the synchronous operations (the directory locks itself; its pointer is guarded by
// m_storeMutex); the bus thread runs HandleMsg; SDK threads deliver answers (pending mutex) and rows.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IVideoTalk.h"
#include "KelvoLogicBase.h"
#include "SdkRows.h"
#include "VideoTalkDBManager.h"
#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

class IDeviceVTO;

class VideoTalk : public KelvoLogicBase<IVideoTalk> {
public:
    static constexpr const char* SETTINGS_FILE = "VideoTalk.xml";

    VideoTalk(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir);
    ~VideoTalk() override;
    VideoTalk(const VideoTalk&) = delete;
    VideoTalk& operator=(const VideoTalk&) = delete;
    const char* GetName() const override { return "VideoTalk"; }

    int Init() override;
    int UnInit() override;

    int Shout(const char* pszNumber) override;
    int Call(const char* pszNumber) override;
    int AcceptCall(const char* pszNumber) override;
    int HangupCall(const char* pszNumber) override;
    int Unlock(int64_t i64DeviceID) override;
    int SendAnnouncement(int64_t i64DeviceID, const char* pszTitle, const char* pszContent,
                         const std::vector<int32_t>* pTargets) override;
    int StartQueryTalkLog(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) override;
    int StopQueryTalkLog(int64_t i64DeviceID) override;
    int StartQueryAlarmRecord(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) override;
    int StopQueryAlarmRecord(int64_t i64DeviceID) override;
    int StartQueryUnlockLog(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) override;
    int StopQueryUnlockLog(int64_t i64DeviceID) override;
    int AddCard(int64_t i64DeviceID, int64_t i64PersonID, const char* pszRoom,
                const VTCardRecord* pCard) override;
    int DelCard(int64_t i64DeviceID, int64_t i64PersonID) override;
    int ModifyCard(int64_t i64DeviceID, int64_t i64PersonID, const char* pszRoom,
                   const VTCardRecord* pCard) override;

    int SetDeviceManager(IDeviceManager* pDeviceManager) override;
    bool IsReady() override;
    std::string GetAddress() override;
    int SetAddress(const char* pszAddress) override;
    int32_t GetMaxRingTime() override;
    int32_t GetMaxTalkTime() override;
    std::string GetCallSound() override;
    std::string GetRingSound() override;
    std::string GetDeviceNumber(int64_t i64DeviceID) override;
    int GetOnlineUsers(std::vector<std::string>* pNumbers) override;
    int GetRoomNumberInfo(int64_t i64DeviceID, int32_t iIndex, VTNumberInfo* pInfo) override;
    int ParseNumber(const char* pszNumber, VTNumberInfo* pInfo) override;
    int64_t GetDeviceIdByNumber(int32_t iKind, const char* pszNumber) override;
    bool IsOnline(const char* pszNumber) override;
    bool IsGroupOnline(const char* pszNumber) override;
    bool IsIdle(const char* pszNumber) override;
    bool IsTalking(const char* pszNumber) override;
    int32_t SetTalking(const char* pszNumber, bool bTalking) override;

    int32_t GetSupervisors(std::vector<VTSupervisorRecord>* pSupervisors) override;
    int32_t SetSupervisorPriority(const std::vector<std::string>& vecNumbers) override;
    int32_t GetRoomsByUnit(int32_t iBuilding, int32_t iUnit, std::vector<VTRoomRecord>* pRooms) override;
    int32_t GetRoomsByDevice(int64_t i64DeviceID, std::vector<VTRoomRecord>* pRooms) override;
    int32_t SetContact(const char* pszNumber, const char* pszUsername, const char* pszContactWay) override;
    int32_t GetRightGroups(int64_t i64ID, std::vector<VTRightGroupRecord>* pGroups) override;
    int64_t AddRightGroup(const VTRightGroupRecord& group) override;
    int32_t DelRightGroup(int64_t i64ID) override;
    int32_t ModifyRightGroup(const VTRightGroupRecord& group) override;
    int32_t GetDepartments(int64_t i64ID, std::vector<VTDepartmentRecord>* pDepartments) override;
    int64_t AddDepartment(const VTDepartmentRecord& department) override;
    int32_t DelDepartment(int64_t i64ID) override;
    int32_t ModifyDepartment(const VTDepartmentRecord& department) override;
    int32_t GetPersonByCard(const char* pszCardNumber, VTPersonRecord* pPerson) override;
    int32_t GetPersons(int64_t i64ID, std::vector<VTPersonRecord>* pPersons) override;
    int32_t GetPersonsPaged(int32_t iOffset, int32_t iCount, std::vector<VTPersonRecord>* pPersons) override;
    int64_t AddPerson(const VTPersonRecord& person) override;
    int32_t DelPerson(int64_t i64ID) override;
    int32_t ModifyPerson(const VTPersonRecord& person) override;
    int32_t GetAbnormalRights(std::vector<VTAbnormalRightRecord>* pRights) override;
    int32_t GetAbnormalPersons(std::vector<VTAbnormalPersonRecord>* pPersons) override;
    int32_t SetAbnormalPerson(int64_t i64PersonID, int32_t iOperation) override;
    int32_t DelAbnormalPerson(int64_t i64PersonID) override;
    bool IsCardNumberUsed(const char* pszCardNumber) override;
    int32_t GetVtoAlarms(int64_t i64DeviceID, int64_t i64From, int64_t i64To,
                         std::vector<VTAlarmRecord>* pAlarms) override;

    // Upkeep (bus thread, and the caller's thread after SetSupervisorPriority): the registration server's
    // supervisor list and a 1134; a door station's rooms, call groups and a 1135 (the directory's result,
    // -1 without the device); the call groups of one room's numbers.
    int NotifyUpdateSupervisor();
    int NotifyUpdateContacts(int64_t i64DeviceID);
    int UpdateCallGroups(const std::vector<std::string>& vecNumbers);

    // For tests: how many requests wait for a device answer.
    size_t PendingRequests() const { return PendingCount(); }

private:
    // The directory while it exists (held for the call, so UnInit never frees it under a caller).
    std::shared_ptr<VideoTalkDBManager> Store();
    template <class R, class Fn>
    R WithStore(R failure, Fn&& fnCall) {
        std::shared_ptr<VideoTalkDBManager> pStore = Store();
        return pStore ? fnCall(*pStore) : failure;
    }
    // The door station behind the id (type 10 only), or null; the caller releases it.
    IDeviceVTO* DoorStation(int64_t i64DeviceID) const;
    // A room text as the door station numbers its rooms (unchanged when the device is no door station).
    std::string DeviceRoom(int64_t i64DeviceID, const std::string& strRoom) const;

    int OnSdkResponse(const Tarsdk::SdkMsg* pMsg) override;
    int OnSdkNotify(const Tarsdk::SdkMsg* pMsg) override;
    bool IsOwnRequest(int iCode) const override;
    int HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) override;
    int HandleResponse(const ozl::DRef<KelvoLogicMsg>& msg) override;
    int HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) override;
    void OnAlarm(KelvoLogicEvent* pEvent);
    void OnDeviceChanged(KelvoLogicEvent* pEvent);
    // Once per start, when the organisation holds devices: the rooms and supervisor rows of the devices
    // it no longer holds (deleted while the file could not be written) are dropped.
    void DropDevicesNotHeld();

    std::atomic<IDeviceManager*> m_pDeviceManager{nullptr};
    std::atomic<bool> m_bDevicesChecked{false};
    std::atomic<Tarsdk::ConfigSubModule*> m_pConfigModule{nullptr};
    std::mutex m_storeMutex;
    std::shared_ptr<VideoTalkDBManager> m_pDBManager;  // guarded by m_storeMutex
    RowQueries m_unlockLogQueries;                     // pending mutex
};

// The intercom's rows of the event factory.
EventRows VideoTalkEventRows();

}  // namespace KelvoLogic

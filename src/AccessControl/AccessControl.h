// The module of access control and attendance (type 6): door commands and queries relayed to the device
// SDK, the attendance store and its monthly calculation, and the door-event store. Made and owned by the
// module table, on the bus as a handler. Host threads post requests and call the stores (each store locks
// itself; the attendance store's pointer is guarded by m_storeMutex); the bus thread runs HandleMsg; SDK
// threads deliver answers (pending mutex) and rows.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "AccessControlDBManager.h"
#include "AccessControlEvents.h"
#include "DoorEventStore.h"
#include "IAccessControl.h"
#include "KelvoLogicBase.h"
#include "SdkRows.h"
#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

class AccessControl : public KelvoLogicBase<IAccessControl> {
public:
    // A bare file name, without a directory. The door events live in a database file of their own,
    // so the two stores share neither a connection nor a lock.
    static constexpr const char* DB_FILE = "AccessControl.db";

    AccessControl(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir);
    ~AccessControl() override;
    // Copying is ruled out because a copy could not share the mutex, the waiting requests or the
    // place on the bus with the original.
    AccessControl(const AccessControl&) = delete;
    AccessControl& operator=(const AccessControl&) = delete;
    const char* GetName() const override { return "AccessControl"; }

    int Init() override;
    int UnInit() override;

    // From here to StopQueryAccessLog the calls are requests to a device. The int returned is not
    // the door's state or the device's answer, which arrives afterwards through OnSdkResponse.
    int OpenDoor(int64_t i64DeviceID, int iChannel) override;
    int CloseDoor(int64_t i64DeviceID, int iChannel) override;
    int GetDoorStatus(int64_t i64DeviceID, int iChannel) override;
    int SetDoorStatus(int64_t i64DeviceID, int iChannel, int iStatus) override;
    int QueryDoorStatus(int64_t i64DeviceID, int iChannel) override;
    int GetRepeatEnterAlarm(int64_t i64DeviceID, int iChannel) override;
    int SetRepeatEnterAlarm(int64_t i64DeviceID, int iChannel, bool bEnable) override;
    int GetOpenDoorRoute(int64_t i64DeviceID, int iChannel) override;
    int SetOpenDoorRoute(int64_t i64DeviceID, int iChannel, const ACRouteGroups& groups) override;
    int SetHoliday(int64_t i64DeviceID, const std::vector<ACHolidayInfo>& holidays) override;
    int CaptureFingerprint(int64_t i64DeviceID, int iChannel, const char* pszText) override;
    int StartQueryAccessCard(int64_t i64DeviceID) override;
    int StopQueryAccessCard(int64_t i64DeviceID) override;
    int StartQueryAccessCardRec(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) override;
    int StopQueryAccessCardRec(int64_t i64DeviceID) override;
    int StartQueryAccessLog(int64_t i64DeviceID) override;
    int StopQueryAccessLog(int64_t i64DeviceID) override;
    int SetDeviceManager(IDeviceManager* pDeviceManager) override;

    // The attendance store adds the rows it reads to the end of the vector passed in and does not
    // clear it, so a vector used for two calls holds both lists.
    int GetATNDPoints(std::vector<ATNDPointRecord>& vecPoints) override;
    int SetATNDPoint(const ATNDPointRecord& point) override;
    int DelATNDPoint(int64_t i64DeviceID, int32_t iChannel) override;
    int DelATNDPointsOfDevice(int64_t i64DeviceID) override;
    int ModifyATNDPoint(const ATNDPointRecord& point) override;
    int GetATNDPeriods(std::vector<ATNDPeriodRecord>& vecPeriods) override;
    // The store chooses the id itself and ignores the ID in the record. The result is the new id,
    // or -1 when nothing was stored; classes and holidays work the same way.
    int64_t AddATNDPeriod(const ATNDPeriodRecord& period) override;
    int DelATNDPeriod(int64_t i64ID) override;
    int ModifyATNDPeriod(const ATNDPeriodRecord& period) override;
    bool IsATNDPeriodUsed(int64_t i64ID) override;
    int GetATNDClasses(std::vector<ATNDClassRecord>& vecClasses) override;
    int64_t AddATNDClass(const ATNDClassRecord& cls) override;
    int DelATNDClass(int64_t i64ID) override;
    int ModifyATNDClass(const ATNDClassRecord& cls) override;
    bool IsATNDClassUsed(int64_t i64ID) override;
    int GetATNDHolidays(std::vector<ATNDHolidayRecord>& vecHolidays) override;
    int64_t AddATNDHoliday(const ATNDHolidayRecord& holiday) override;
    int DelATNDHoliday(int64_t i64ID) override;
    int ModifyATNDHoliday(const ATNDHolidayRecord& holiday) override;
    int GetATNDDepartmentScheduling(std::vector<ATNDDepartmentSchedulingRecord>& vecRecords) override;
    int AddATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& record) override;
    int DelATNDDepartmentScheduling(int64_t i64DepartmentID) override;
    int SetATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& record) override;
    int GetATNDNormalScheduling(int64_t i64PersonID,
                                std::vector<ATNDNormalSchedulingRecord>& vecRecords) override;
    int AddATNDNormalScheduling(const ATNDNormalSchedulingRecord& record) override;
    int DelATNDNormalScheduling(int64_t i64PersonID) override;
    int ModifyATNDNormalScheduling(const ATNDNormalSchedulingRecord& record) override;
    int GetATNDTemporaryScheduling(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                                   std::vector<ATNDTemporarySchedulingRecord>& vecRecords) override;
    int AddATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& record) override;
    int DelATNDTemporaryScheduling(int64_t i64PersonID, int64_t i64DateTime) override;
    int DelATNDTemporarySchedulingOfPerson(int64_t i64PersonID) override;
    int ModifyATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& record) override;
    int GetATNDData(int64_t i64From, int64_t i64To, std::vector<ATNDDataRecord>& vecRecords) override;
    int GetATNDDataOfPerson(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                            std::vector<ATNDDataRecord>& vecRecords) override;
    int AddATNDData(const std::vector<ATNDDataRecord>& vecRecords) override;
    int CalcAttendance(int64_t i64PersonID, int32_t iYear, int32_t iMonth,
                       std::vector<ATNDDayRecord>& vecDays) override;

    // The event calls from here on return no status, so a caller cannot learn of a failure from
    // the result as it can with the attendance calls.
    void OpenEventInfoDB(const char* pszDirectory) override;
    void InsertEventInfoTable(const std::vector<ACSEventItem>& vecItems) override;
    void InsertEventInfoTable(ACSEventItem item, bool bSkipLookup) override;
    void InsertSnapInfoTable(ACSSnapInfo info) override;
    void InsertMonitorInfoTable(int64_t i64ChannelID) override;
    void DeleteMonitorInfoTable(int64_t i64ChannelID) override;
    void QueryEventInfoTable(ACSEventInfo filter, int32_t& iTotal, int32_t iPage,
                             std::vector<ACSEventInfo>& vecOut) override;
    void QuerySnapInfoTable(int64_t i64UniqueID, int32_t iNo, const char* pszEventTime,
                            std::vector<int32_t>& vecWinIndexes, std::vector<std::string>& vecPaths) override;
    // A char** carries no size, so the two counts set by the call are the only bounds for walking
    // the table.
    char** QueryMonitorInfoTable(int32_t& iRows, int32_t& iColumns) override;
    void GetEventCache(std::vector<ACSEventInfo>& vecOut) override;
    void SetEventCache(int32_t iPageSize, int32_t iDisplayPage, ACSEventInfo filter,
                       std::vector<ACSEventInfo>& vecOut) override;
    void UpdateEventCache(int64_t i64DeviceID, int32_t iChannelNo, const char* pszEventTime,
                          int32_t iEventType, std::string& strCamerID) override;

    // For tests: whether the attendance store exists, and how many requests wait for an answer.
    bool HasAttendanceStore();
    // A snapshot only: an answer on an SDK thread can change the number before the caller looks at
    // it.
    size_t PendingRequests() const { return PendingCount(); }

private:
    // The attendance store while it exists (held for the call, so UnInit never frees it under a caller).
    std::shared_ptr<AccessControlDBManager> Store();
    template <class R, class Call>
    R WithStore(R failure, Call&& fnCall);

    int OnSdkResponse(const Tarsdk::SdkMsg* pMsg) override;
    int OnSdkNotify(const Tarsdk::SdkMsg* pMsg) override;
    bool IsOwnRequest(int iCode) const override;
    int HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) override;
    int HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) override;
    // Once per start, when the organisation holds devices: the attendance points of the devices it no
    // longer holds (deleted while the file could not be written) are dropped.
    void DropDevicesNotHeld();

    std::atomic<IDeviceManager*> m_pDeviceManager{nullptr};
    std::atomic<bool> m_bDevicesChecked{false};
    Tarsdk::ConfigSubModule* m_pConfigModule = nullptr;
    std::mutex m_storeMutex;
    std::shared_ptr<AccessControlDBManager> m_pDBManager;  // guarded by m_storeMutex
    DoorEventStore m_doorEvents;  // "ACSEventInfo.db": open from OpenEventInfoDB to destruction
    RowQueries m_cardRecQueries;  // pending mutex
};

// The access control's rows of the event factory.
EventRows AccessControlEventRows();

}  // namespace KelvoLogic

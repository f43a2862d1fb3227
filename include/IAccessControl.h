// The host's interface to the module of access control and attendance (type 6): the operations every module
// offers, then the module's own, in slot order. Made and owned by the library; the host calls it from any of
// its threads. Requests return the sequence number of the posted request, or -1 when nothing was posted;
// the attendance and door-event operations run on the caller's thread and answer directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AccessControlEventRecords.h"
#include "AccessControlEvents.h"
#include "AccessControlRecords.h"
#include "IKelvoLogic.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class IDeviceManager;

class KELVO_EXPORT IAccessControl : public IKelvoLogic {
public:
    // Door commands and settings; the answers come as the events of the same name.
    virtual int OpenDoor(int64_t i64DeviceID, int iChannel) = 0;
    virtual int CloseDoor(int64_t i64DeviceID, int iChannel) = 0;
    virtual int GetDoorStatus(int64_t i64DeviceID, int iChannel) = 0;
    virtual int SetDoorStatus(int64_t i64DeviceID, int iChannel, int iStatus) = 0;
    virtual int QueryDoorStatus(int64_t i64DeviceID, int iChannel) = 0;
    virtual int GetRepeatEnterAlarm(int64_t i64DeviceID, int iChannel) = 0;
    virtual int SetRepeatEnterAlarm(int64_t i64DeviceID, int iChannel, bool bEnable) = 0;
    virtual int GetOpenDoorRoute(int64_t i64DeviceID, int iChannel) = 0;
    // The lists are copied into the request; the caller keeps its own.
    virtual int SetOpenDoorRoute(int64_t i64DeviceID, int iChannel, const ACRouteGroups& groups) = 0;
    virtual int SetHoliday(int64_t i64DeviceID, const std::vector<ACHolidayInfo>& holidays) = 0;
    // -1 for a null text.
    virtual int CaptureFingerprint(int64_t i64DeviceID, int iChannel, const char* pszText) = 0;
    // Queries: between start and stop the rows arrive as 1166 (cards), 1167 (card records), 1168 (log).
    virtual int StartQueryAccessCard(int64_t i64DeviceID) = 0;
    virtual int StopQueryAccessCard(int64_t i64DeviceID) = 0;
    virtual int StartQueryAccessCardRec(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) = 0;
    virtual int StopQueryAccessCardRec(int64_t i64DeviceID) = 0;
    virtual int StartQueryAccessLog(int64_t i64DeviceID) = 0;
    virtual int StopQueryAccessLog(int64_t i64DeviceID) = 0;
    // Where the door-event store gets device and door names; not owned. 0.
    virtual int SetDeviceManager(IDeviceManager* pDeviceManager) = 0;

    // Attendance (between Init and UnInit; otherwise -1, false or nothing read).
    virtual int GetATNDPoints(std::vector<ATNDPointRecord>& vecPoints) = 0;
    virtual int SetATNDPoint(const ATNDPointRecord& point) = 0;
    virtual int DelATNDPoint(int64_t i64DeviceID, int32_t iChannel) = 0;
    virtual int DelATNDPointsOfDevice(int64_t i64DeviceID) = 0;
    virtual int ModifyATNDPoint(const ATNDPointRecord& point) = 0;
    virtual int GetATNDPeriods(std::vector<ATNDPeriodRecord>& vecPeriods) = 0;
    virtual int64_t AddATNDPeriod(const ATNDPeriodRecord& period) = 0;
    virtual int DelATNDPeriod(int64_t i64ID) = 0;
    virtual int ModifyATNDPeriod(const ATNDPeriodRecord& period) = 0;
    virtual bool IsATNDPeriodUsed(int64_t i64ID) = 0;
    virtual int GetATNDClasses(std::vector<ATNDClassRecord>& vecClasses) = 0;
    virtual int64_t AddATNDClass(const ATNDClassRecord& cls) = 0;
    virtual int DelATNDClass(int64_t i64ID) = 0;
    virtual int ModifyATNDClass(const ATNDClassRecord& cls) = 0;
    virtual bool IsATNDClassUsed(int64_t i64ID) = 0;
    virtual int GetATNDHolidays(std::vector<ATNDHolidayRecord>& vecHolidays) = 0;
    virtual int64_t AddATNDHoliday(const ATNDHolidayRecord& holiday) = 0;
    virtual int DelATNDHoliday(int64_t i64ID) = 0;
    virtual int ModifyATNDHoliday(const ATNDHolidayRecord& holiday) = 0;
    virtual int GetATNDDepartmentScheduling(std::vector<ATNDDepartmentSchedulingRecord>& vecRecords) = 0;
    virtual int AddATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& record) = 0;
    virtual int DelATNDDepartmentScheduling(int64_t i64DepartmentID) = 0;
    virtual int SetATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& record) = 0;
    virtual int GetATNDNormalScheduling(int64_t i64PersonID,
                                        std::vector<ATNDNormalSchedulingRecord>& vecRecords) = 0;
    virtual int AddATNDNormalScheduling(const ATNDNormalSchedulingRecord& record) = 0;
    virtual int DelATNDNormalScheduling(int64_t i64PersonID) = 0;
    virtual int ModifyATNDNormalScheduling(const ATNDNormalSchedulingRecord& record) = 0;
    virtual int GetATNDTemporaryScheduling(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                                           std::vector<ATNDTemporarySchedulingRecord>& vecRecords) = 0;
    virtual int AddATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& record) = 0;
    virtual int DelATNDTemporaryScheduling(int64_t i64PersonID, int64_t i64DateTime) = 0;
    virtual int DelATNDTemporarySchedulingOfPerson(int64_t i64PersonID) = 0;
    virtual int ModifyATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& record) = 0;
    virtual int GetATNDData(int64_t i64From, int64_t i64To, std::vector<ATNDDataRecord>& vecRecords) = 0;
    virtual int GetATNDDataOfPerson(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                                    std::vector<ATNDDataRecord>& vecRecords) = 0;
    virtual int AddATNDData(const std::vector<ATNDDataRecord>& vecRecords) = 0;
    // A person's month: one day record per day of the month. 0, or -1.
    virtual int CalcAttendance(int64_t i64PersonID, int32_t iYear, int32_t iMonth,
                               std::vector<ATNDDayRecord>& vecDays) = 0;

    // The door-event database "ACSEventInfo.db" in the directory, open from the first successful call.
    virtual void OpenEventInfoDB(const char* pszDirectory) = 0;
    virtual void InsertEventInfoTable(const std::vector<ACSEventItem>& vecItems) = 0;
    virtual void InsertEventInfoTable(ACSEventItem item, bool bSkipLookup) = 0;
    virtual void InsertSnapInfoTable(ACSSnapInfo info) = 0;
    virtual void InsertMonitorInfoTable(int64_t i64ChannelID) = 0;
    virtual void DeleteMonitorInfoTable(int64_t i64ChannelID) = 0;
    virtual void QueryEventInfoTable(ACSEventInfo filter, int32_t& iTotal, int32_t iPage,
                                     std::vector<ACSEventInfo>& vecOut) = 0;
    virtual void QuerySnapInfoTable(int64_t i64UniqueID, int32_t iNo, const char* pszEventTime,
                                    std::vector<int32_t>& vecWinIndexes,
                                    std::vector<std::string>& vecPaths) = 0;
    // A table of texts the caller frees with sqlite3_free_table, or null.
    virtual char** QueryMonitorInfoTable(int32_t& iRows, int32_t& iColumns) = 0;
    virtual void GetEventCache(std::vector<ACSEventInfo>& vecOut) = 0;
    virtual void SetEventCache(int32_t iPageSize, int32_t iDisplayPage, ACSEventInfo filter,
                               std::vector<ACSEventInfo>& vecOut) = 0;
    virtual void UpdateEventCache(int64_t i64DeviceID, int32_t iChannelNo, const char* pszEventTime,
                                  int32_t iEventType, std::string& strCamerID) = 0;

protected:
    ~IAccessControl() = default;
};

}  // namespace KelvoLogic

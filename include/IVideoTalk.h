// The host's interface to the module of intercom (type 5): the operations every module offers, then the
// module's own, in slot order. Made and owned by the library; the host calls it from any of its threads.
// Requests return the sequence number of the posted request, or -1 when nothing was posted; every other
// operation runs on the caller's thread and answers directly. A null out argument gives -1 (false, "").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IKelvoLogic.h"
#include "KelvoExport.h"
#include "VideoTalkNumbers.h"
#include "VideoTalkRecords.h"

namespace KelvoLogic {

class IDeviceManager;

class KELVO_EXPORT IVideoTalk : public IKelvoLogic {
public:
    IVideoTalk() = default;
    IVideoTalk(const IVideoTalk&) = default;
    IVideoTalk& operator=(const IVideoTalk&) = default;

    // Calls through the PC's own terminal; -1 for a null number.
    virtual int Shout(const char* pszNumber) = 0;
    virtual int Call(const char* pszNumber) = 0;
    virtual int AcceptCall(const char* pszNumber) = 0;
    virtual int HangupCall(const char* pszNumber) = 0;
    // Door-station requests; answered when the device has answered. A null target list counts as empty;
    // a null title or content gives -1.
    virtual int Unlock(int64_t i64DeviceID) = 0;
    virtual int SendAnnouncement(int64_t i64DeviceID, const char* pszTitle, const char* pszContent,
                                 const std::vector<int32_t>* pTargets) = 0;
    // Between start and stop the rows arrive as 1144 (talk log), 1145 (alarm records), 1146 (unlock log).
    virtual int StartQueryTalkLog(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) = 0;
    virtual int StopQueryTalkLog(int64_t i64DeviceID) = 0;
    virtual int StartQueryAlarmRecord(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) = 0;
    virtual int StopQueryAlarmRecord(int64_t i64DeviceID) = 0;
    virtual int StartQueryUnlockLog(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) = 0;
    virtual int StopQueryUnlockLog(int64_t i64DeviceID) = 0;
    // Card writes on a door station for a directory person; a null room counts as "", a null card gives -1.
    virtual int AddCard(int64_t i64DeviceID, int64_t i64PersonID, const char* pszRoom,
                        const VTCardRecord* pCard) = 0;
    virtual int DelCard(int64_t i64DeviceID, int64_t i64PersonID) = 0;
    virtual int ModifyCard(int64_t i64DeviceID, int64_t i64PersonID, const char* pszRoom,
                           const VTCardRecord* pCard) = 0;

    virtual int SetDeviceManager(IDeviceManager* pDeviceManager) = 0;
    // True when the registration server runs and the PC's terminal has registered with it.
    virtual bool IsReady() = 0;
    // The intercom settings; SetAddress refuses a null text (-1).
    virtual std::string GetAddress() = 0;
    virtual int SetAddress(const char* pszAddress) = 0;
    virtual int32_t GetMaxRingTime() = 0;
    virtual int32_t GetMaxTalkTime() = 0;
    virtual std::string GetCallSound() = 0;
    virtual std::string GetRingSound() = 0;
    // Terminal numbers: a door station's own ("" when the device is not a door station), the registered
    // terminals, an indoor monitor's position taken apart, a number taken apart; 0 or -1.
    virtual std::string GetDeviceNumber(int64_t i64DeviceID) = 0;
    virtual int GetOnlineUsers(std::vector<std::string>* pNumbers) = 0;
    virtual int GetRoomNumberInfo(int64_t i64DeviceID, int32_t iIndex, VTNumberInfo* pInfo) = 0;
    virtual int ParseNumber(const char* pszNumber, VTNumberInfo* pInfo) = 0;
    virtual int64_t GetDeviceIdByNumber(int32_t iKind, const char* pszNumber) = 0;
    // Online and talk states of terminals; false (-1) for a null number.
    virtual bool IsOnline(const char* pszNumber) = 0;
    // True when the number or any member of its call group (the room's other indoor monitors) is online.
    virtual bool IsGroupOnline(const char* pszNumber) = 0;
    virtual bool IsIdle(const char* pszNumber) = 0;
    virtual bool IsTalking(const char* pszNumber) = 0;
    virtual int32_t SetTalking(const char* pszNumber, bool bTalking) = 0;

    // The intercom directory; results as the directory gives them.
    virtual int32_t GetSupervisors(std::vector<VTSupervisorRecord>* pSupervisors) = 0;
    // The first number gets the highest priority; on success a 1134 follows.
    virtual int32_t SetSupervisorPriority(const std::vector<std::string>& vecNumbers) = 0;
    virtual int32_t GetRoomsByUnit(int32_t iBuilding, int32_t iUnit, std::vector<VTRoomRecord>* pRooms) = 0;
    virtual int32_t GetRoomsByDevice(int64_t i64DeviceID, std::vector<VTRoomRecord>* pRooms) = 0;
    virtual int32_t SetContact(const char* pszNumber, const char* pszUsername, const char* pszContactWay) = 0;
    virtual int32_t GetRightGroups(int64_t i64ID, std::vector<VTRightGroupRecord>* pGroups) = 0;
    virtual int64_t AddRightGroup(const VTRightGroupRecord& group) = 0;
    virtual int32_t DelRightGroup(int64_t i64ID) = 0;
    virtual int32_t ModifyRightGroup(const VTRightGroupRecord& group) = 0;
    virtual int32_t GetDepartments(int64_t i64ID, std::vector<VTDepartmentRecord>* pDepartments) = 0;
    virtual int64_t AddDepartment(const VTDepartmentRecord& department) = 0;
    virtual int32_t DelDepartment(int64_t i64ID) = 0;
    virtual int32_t ModifyDepartment(const VTDepartmentRecord& department) = 0;
    virtual int32_t GetPersonByCard(const char* pszCardNumber, VTPersonRecord* pPerson) = 0;
    virtual int32_t GetPersons(int64_t i64ID, std::vector<VTPersonRecord>* pPersons) = 0;
    virtual int32_t GetPersonsPaged(int32_t iOffset, int32_t iCount,
                                    std::vector<VTPersonRecord>* pPersons) = 0;
    virtual int64_t AddPerson(const VTPersonRecord& person) = 0;
    virtual int32_t DelPerson(int64_t i64ID) = 0;
    virtual int32_t ModifyPerson(const VTPersonRecord& person) = 0;
    virtual int32_t GetAbnormalRights(std::vector<VTAbnormalRightRecord>* pRights) = 0;
    virtual int32_t GetAbnormalPersons(std::vector<VTAbnormalPersonRecord>* pPersons) = 0;
    virtual int32_t SetAbnormalPerson(int64_t i64PersonID, int32_t iOperation) = 0;
    virtual int32_t DelAbnormalPerson(int64_t i64PersonID) = 0;
    virtual bool IsCardNumberUsed(const char* pszCardNumber) = 0;
    virtual int32_t GetVtoAlarms(int64_t i64DeviceID, int64_t i64From, int64_t i64To,
                                 std::vector<VTAlarmRecord>* pAlarms) = 0;

protected:
    ~IVideoTalk() = default;
};

}  // namespace KelvoLogic

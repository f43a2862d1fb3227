#include "AccessControl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "AttendanceCalculator.h"
#include "IDeviceManager.h"
#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "SdkRows.h"
#include "SettingsDirectory.h"

namespace KelvoLogic {

namespace {

// Depends on the request codes being numbered without a gap between these two. HandleMsg passes
// this test to DispatchByStage, so a new request code has to lie inside the range.
bool IsRequestCode(int iCode) {
    return iCode >= EventCode::AccessControlOpenDoor && iCode <= EventCode::AccessControlStopQueryAccessLog;
}

// Starts at the same code as IsRequestCode but reaches up to the last row notification.
// HandleNotify uses it to pick out this module's own events.
bool IsModuleCode(int iCode) {
    return iCode >= EventCode::AccessControlOpenDoor && iCode <= EventCode::AccessControlNotifyQueryAccessLog;
}

// The assertions check size and copyability, not the order of the fields. Swapping two fields of
// equal size in one struct would still compile and mix up the values, so both layouts have to
// change together.
ACRouteInfo RouteOf(const Tarsdk::SdkRouteEntry& stEntry) {
    static_assert(sizeof(ACRouteInfo) == sizeof(Tarsdk::SdkRouteEntry),
                  "route entries are copied bit for bit");
    static_assert(std::is_trivially_copyable<ACRouteInfo>::value &&
                      std::is_trivially_copyable<Tarsdk::SdkRouteEntry>::value,
                  "route entries hold plain bits");
    ACRouteInfo stRoute;
    std::memcpy(static_cast<void*>(&stRoute), &stEntry, sizeof(stRoute));
    return stRoute;
}

// The reverse of RouteOf. It relies on the assertions there, which hold for copies in both
// directions.
Tarsdk::SdkRouteEntry SdkRouteOf(const ACRouteInfo& stRoute) {
    Tarsdk::SdkRouteEntry stEntry;
    std::memcpy(static_cast<void*>(&stEntry), &stRoute, sizeof(stEntry));
    return stEntry;
}

ACCardInfo CardOf(const Tarsdk::SdkCardRecord& stSdk) {
    ACCardInfo stCard;
    stCard.CardNumber = TextOf(stSdk.szCardNumber);
    stCard.Type = stSdk.iType;
    // The device's count and length may point outside the three packets: the row keeps what fits.
    stCard.FingerprintCount = std::min(std::max(stSdk.iFingerprintCount, 0), AC_FINGERPRINT_PACKETS);
    // Negative values become 0 and large ones the limit: a count of 5 is kept as 3, a length of -4
    // as 0. The copy loop below depends on this, since a negative length cast to size_t would turn
    // into a huge one.
    stCard.FingerprintLength = std::min(std::max(stSdk.iFingerprintLength, 0), AC_FINGERPRINT_PACKET_BYTES);
    // True only if clamping changed something, so well-formed rows are not logged.
    if (stCard.FingerprintCount != stSdk.iFingerprintCount ||
        stCard.FingerprintLength != stSdk.iFingerprintLength) {
        OZL_LOG(ozl::LOG_ERROR, "card row with %d fingerprint packets of %d bytes kept as %d of %d",
                stSdk.iFingerprintCount, stSdk.iFingerprintLength, stCard.FingerprintCount,
                stCard.FingerprintLength);
    }
    // Copies the same number of bytes for each packet. Packets past the count, and bytes past the
    // length, are not written here.
    for (int32_t k = 0; k < stCard.FingerprintCount; ++k) {
        std::memcpy(stCard.Fingerprint[k], stSdk.abFingerprint[k],
                    static_cast<size_t>(stCard.FingerprintLength));
    }
    return stCard;
}

// Like CardOf and LogOf, this is handed to RowsNotifyMsg as the converter for a single row. The
// numbers are carried over without a range check.
ACCardRecInfo CardRecOf(const Tarsdk::SdkCardRecRecord& stSdk) {
    ACCardRecInfo stRec;
    stRec.Text = TextOf(stSdk.szText);
    stRec.Value1 = stSdk.iValue1;
    stRec.Value2 = stSdk.iValue2;
    stRec.Time = stSdk.llTime;
    stRec.Flag = stSdk.bFlag;
    stRec.Value3 = stSdk.iValue3;
    return stRec;
}

ACLogInfo LogOf(const Tarsdk::SdkLogRecord& stSdk) {
    ACLogInfo stLog;
    stLog.Time = stSdk.llTime;
    stLog.Text = TextOf(stSdk.szText);
    return stLog;
}

}  // namespace

AccessControl::AccessControl(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity,
                             const char* pszConfigDir)
    : KelvoLogicBase<IAccessControl>(pOwner, pEntity, pszConfigDir) {
    // Without an entity the lookup is skipped. The other methods test m_pConfigModule for null
    // before using it, and the cast relies on SDK_MODULE_CONFIG naming a ConfigSubModule.
    if (m_pEntity != nullptr) {
        m_pConfigModule =
            static_cast<Tarsdk::ConfigSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_CONFIG));
    }
}

AccessControl::~AccessControl() = default;

int AccessControl::Init() {
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        if (!m_pDBManager) {
            m_pDBManager =
                std::make_shared<AccessControlDBManager>(SettingsDirectory::Instance()->GetFullPath(DB_FILE));
            m_pDBManager->SetWaitBus(m_pBus);
        }
    }
    m_bDevicesChecked = false;
    DropDevicesNotHeld();
    if (m_pConfigModule != nullptr)
        m_pConfigModule->RegisterCallback(&AccessControl::SdkCallback<AccessControl>, this);
    return 0;
}

int AccessControl::UnInit() {
    // Uses the same function and object pointer as Init, since that pair identifies the
    // registration. It comes first, so the callback is withdrawn before the store is given up.
    if (m_pConfigModule != nullptr)
        m_pConfigModule->UnregisterCallback(&AccessControl::SdkCallback<AccessControl>, this);
    std::shared_ptr<AccessControlDBManager> pStore;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        // The swap leaves the member null, so later attendance calls get their failure value.
        // Moving the pointer to a local lets the release below happen outside the lock, and
        // closing the database does not hold up threads waiting in Store.
        pStore.swap(m_pDBManager);
    }
    // Closed here, or by the last call still using it.
    pStore.reset();
    return 0;
}

bool AccessControl::HasAttendanceStore() { return Store() != nullptr; }

// ---- Requests (host threads) ----

#define KELVO_AC_DOOR_REQUEST(Op, ...)                                                              \
    Post<AccessControl##Op##Event>(EventCode::AccessControl##Op, [&](AccessControl##Op##Event& e) { \
        e.m_i64DeviceID = i64DeviceID;                                                              \
        e.m_iChannel = iChannel;                                                                    \
        __VA_ARGS__;                                                                                \
    })
#define KELVO_AC_DEVICE_REQUEST(Op, ...)                                                            \
    Post<AccessControl##Op##Event>(EventCode::AccessControl##Op, [&](AccessControl##Op##Event& e) { \
        e.m_i64DeviceID = i64DeviceID;                                                              \
        __VA_ARGS__;                                                                                \
    })

// As with the other requests here, the return value comes from posting the message. What the
// device answered follows later in the response event.
int AccessControl::OpenDoor(int64_t i64DeviceID, int iChannel) { return KELVO_AC_DOOR_REQUEST(OpenDoor); }
int AccessControl::CloseDoor(int64_t i64DeviceID, int iChannel) { return KELVO_AC_DOOR_REQUEST(CloseDoor); }
int AccessControl::GetDoorStatus(int64_t i64DeviceID, int iChannel) {
    return KELVO_AC_DOOR_REQUEST(GetDoorStatus);
}
int AccessControl::SetDoorStatus(int64_t i64DeviceID, int iChannel, int iStatus) {
    return KELVO_AC_DOOR_REQUEST(SetDoorStatus, e.m_iStatus = iStatus);
}
// Differs from GetDoorStatus in its answer: this one yields the boolean m_bStatus, the other the
// numeric m_iStatus.
int AccessControl::QueryDoorStatus(int64_t i64DeviceID, int iChannel) {
    return KELVO_AC_DOOR_REQUEST(QueryDoorStatus);
}
int AccessControl::GetRepeatEnterAlarm(int64_t i64DeviceID, int iChannel) {
    // The value is replaced by the device's answer in OnSdkResponse. If the request fails, false
    // stays in the event, so the result has to be looked at first.
    return KELVO_AC_DOOR_REQUEST(GetRepeatEnterAlarm, e.m_bEnable = false);
}
int AccessControl::SetRepeatEnterAlarm(int64_t i64DeviceID, int iChannel, bool bEnable) {
    return KELVO_AC_DOOR_REQUEST(SetRepeatEnterAlarm, e.m_bEnable = bEnable);
}
int AccessControl::GetOpenDoorRoute(int64_t i64DeviceID, int iChannel) {
    return KELVO_AC_DOOR_REQUEST(GetOpenDoorRoute);
}
int AccessControl::SetOpenDoorRoute(int64_t i64DeviceID, int iChannel, const ACRouteGroups& groups) {
    // The event gets its own heap copy, because the bus thread reads it after this call may have
    // returned and the caller's groups may be gone.
    return KELVO_AC_DOOR_REQUEST(SetOpenDoorRoute, e.m_pRouteGroups = new ACRouteGroups(groups));
}
int AccessControl::SetHoliday(int64_t i64DeviceID, const std::vector<ACHolidayInfo>& holidays) {
    // Copied to the heap for the same reason as the route groups.
    return KELVO_AC_DEVICE_REQUEST(SetHoliday, e.m_pHolidays = new std::vector<ACHolidayInfo>(holidays));
}
int AccessControl::CaptureFingerprint(int64_t i64DeviceID, int iChannel, const char* pszText) {
    // Rejected here because m_strText cannot be assigned from a null pointer. The text is copied,
    // so the caller's buffer need not outlive the call.
    if (pszText == nullptr) return -1;
    return KELVO_AC_DOOR_REQUEST(CaptureFingerprint, e.m_strText = pszText);
}
int AccessControl::StartQueryAccessCard(int64_t i64DeviceID) {
    return KELVO_AC_DEVICE_REQUEST(StartQueryAccessCard);
}
int AccessControl::StopQueryAccessCard(int64_t i64DeviceID) {
    return KELVO_AC_DEVICE_REQUEST(StopQueryAccessCard);
}
int AccessControl::StartQueryAccessCardRec(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) {
    // The comma between the two assignments ends up inside the lambda as a comma operator, so both
    // of them run.
    return KELVO_AC_DEVICE_REQUEST(StartQueryAccessCardRec, e.m_i64StartTime = i64StartTime,
                                   e.m_i64EndTime = i64EndTime);
}
int AccessControl::StopQueryAccessCardRec(int64_t i64DeviceID) {
    return KELVO_AC_DEVICE_REQUEST(StopQueryAccessCardRec);
}
int AccessControl::StartQueryAccessLog(int64_t i64DeviceID) {
    return KELVO_AC_DEVICE_REQUEST(StartQueryAccessLog);
}
int AccessControl::StopQueryAccessLog(int64_t i64DeviceID) {
    return KELVO_AC_DEVICE_REQUEST(StopQueryAccessLog);
}

#undef KELVO_AC_DOOR_REQUEST
#undef KELVO_AC_DEVICE_REQUEST

int AccessControl::SetDeviceManager(IDeviceManager* pDeviceManager) {
    m_pDeviceManager = pDeviceManager;
    m_doorEvents.SetDeviceManager(pDeviceManager);
    DropDevicesNotHeld();
    return 0;
}

void AccessControl::DropDevicesNotHeld() {
    if (m_bDevicesChecked) return;
    IDeviceManager* pDevices = m_pDeviceManager;
    std::shared_ptr<AccessControlDBManager> pStore = Store();
    if (pDevices == nullptr || !pStore) return;
    std::vector<int64_t> vecIds;
    // An organisation without a device may not be loaded yet: nothing is dropped on its word.
    if (pDevices->GetAllDeviceIds(vecIds) != 0 || vecIds.empty()) return;
    if (pStore->DropDevicesNotIn(vecIds) == 0) m_bDevicesChecked = true;
}

// ---- Attendance (caller's thread) ----

std::shared_ptr<AccessControlDBManager> AccessControl::Store() {
    // Returns a copy of the shared pointer made under the lock. While the caller holds it the
    // store stays open, even if UnInit runs in the meantime.
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return m_pDBManager;
}

template <class R, class Call>
R AccessControl::WithStore(R failure, Call&& fnCall) {
    // The lock is released before fnCall runs, so a long database call does not block Init, UnInit
    // or other callers. This local copy keeps the store alive until the call is done, and if
    // UnInit has run by then, the database closes here.
    std::shared_ptr<AccessControlDBManager> pStore = Store();
    return pStore ? fnCall(*pStore) : failure;
}

// The second argument is written as a plain method call and applied to the store: GetATNDPoints(v)
// becomes s.GetATNDPoints(v). The first is returned when no store is open, and its type also sets
// the return type.
#define KELVO_AC_STORE(failure, ...) \
    WithStore(failure, [&](AccessControlDBManager& s) { return s.__VA_ARGS__; })

// Without an open store v is left as it was and -1 comes back. The same holds for the other
// getters that fill a vector.
int AccessControl::GetATNDPoints(std::vector<ATNDPointRecord>& v) {
    return KELVO_AC_STORE(-1, GetATNDPoints(v));
}
int AccessControl::SetATNDPoint(const ATNDPointRecord& r) { return KELVO_AC_STORE(-1, SetATNDPoint(r)); }
int AccessControl::DelATNDPoint(int64_t i64DeviceID, int32_t iChannel) {
    return KELVO_AC_STORE(-1, DelATNDPoint(i64DeviceID, iChannel));
}
// HandleNotify makes the same call directly on the store when a device is deleted.
int AccessControl::DelATNDPointsOfDevice(int64_t i64DeviceID) {
    return KELVO_AC_STORE(-1, DelATNDPointsOfDevice(i64DeviceID));
}
int AccessControl::ModifyATNDPoint(const ATNDPointRecord& r) {
    return KELVO_AC_STORE(-1, ModifyATNDPoint(r));
}
int AccessControl::GetATNDPeriods(std::vector<ATNDPeriodRecord>& v) {
    return KELVO_AC_STORE(-1, GetATNDPeriods(v));
}
int64_t AccessControl::AddATNDPeriod(const ATNDPeriodRecord& r) {
    // The -1 is spelled as int64_t because WithStore takes its return type from it. A plain -1
    // would make that type int and cut the 64-bit result.
    return KELVO_AC_STORE(int64_t{-1}, AddATNDPeriod(r));
}
int AccessControl::DelATNDPeriod(int64_t i64ID) { return KELVO_AC_STORE(-1, DelATNDPeriod(i64ID)); }
int AccessControl::ModifyATNDPeriod(const ATNDPeriodRecord& r) {
    return KELVO_AC_STORE(-1, ModifyATNDPeriod(r));
}
// False also covers the case of no open store, so it does not prove that the period is unused. A
// delete tried in that state returns -1.
bool AccessControl::IsATNDPeriodUsed(int64_t i64ID) { return KELVO_AC_STORE(false, IsATNDPeriodUsed(i64ID)); }
int AccessControl::GetATNDClasses(std::vector<ATNDClassRecord>& v) {
    return KELVO_AC_STORE(-1, GetATNDClasses(v));
}
int64_t AccessControl::AddATNDClass(const ATNDClassRecord& r) {
    return KELVO_AC_STORE(int64_t{-1}, AddATNDClass(r));
}
int AccessControl::DelATNDClass(int64_t i64ID) { return KELVO_AC_STORE(-1, DelATNDClass(i64ID)); }
int AccessControl::ModifyATNDClass(const ATNDClassRecord& r) {
    return KELVO_AC_STORE(-1, ModifyATNDClass(r));
}
// Like IsATNDPeriodUsed, answers false when no store is open.
bool AccessControl::IsATNDClassUsed(int64_t i64ID) { return KELVO_AC_STORE(false, IsATNDClassUsed(i64ID)); }
int AccessControl::GetATNDHolidays(std::vector<ATNDHolidayRecord>& v) {
    return KELVO_AC_STORE(-1, GetATNDHolidays(v));
}
int64_t AccessControl::AddATNDHoliday(const ATNDHolidayRecord& r) {
    return KELVO_AC_STORE(int64_t{-1}, AddATNDHoliday(r));
}
int AccessControl::DelATNDHoliday(int64_t i64ID) { return KELVO_AC_STORE(-1, DelATNDHoliday(i64ID)); }
int AccessControl::ModifyATNDHoliday(const ATNDHolidayRecord& r) {
    return KELVO_AC_STORE(-1, ModifyATNDHoliday(r));
}
int AccessControl::GetATNDDepartmentScheduling(std::vector<ATNDDepartmentSchedulingRecord>& v) {
    return KELVO_AC_STORE(-1, GetATNDDepartmentScheduling(v));
}
int AccessControl::AddATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& r) {
    return KELVO_AC_STORE(-1, AddATNDDepartmentScheduling(r));
}
int AccessControl::DelATNDDepartmentScheduling(int64_t i64DepartmentID) {
    return KELVO_AC_STORE(-1, DelATNDDepartmentScheduling(i64DepartmentID));
}
int AccessControl::SetATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& r) {
    return KELVO_AC_STORE(-1, SetATNDDepartmentScheduling(r));
}
int AccessControl::GetATNDNormalScheduling(int64_t i64PersonID, std::vector<ATNDNormalSchedulingRecord>& v) {
    return KELVO_AC_STORE(-1, GetATNDNormalScheduling(i64PersonID, v));
}
int AccessControl::AddATNDNormalScheduling(const ATNDNormalSchedulingRecord& r) {
    return KELVO_AC_STORE(-1, AddATNDNormalScheduling(r));
}
int AccessControl::DelATNDNormalScheduling(int64_t i64PersonID) {
    return KELVO_AC_STORE(-1, DelATNDNormalScheduling(i64PersonID));
}
int AccessControl::ModifyATNDNormalScheduling(const ATNDNormalSchedulingRecord& r) {
    return KELVO_AC_STORE(-1, ModifyATNDNormalScheduling(r));
}
int AccessControl::GetATNDTemporaryScheduling(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                                              std::vector<ATNDTemporarySchedulingRecord>& v) {
    return KELVO_AC_STORE(-1, GetATNDTemporaryScheduling(i64PersonID, i64From, i64To, v));
}
int AccessControl::AddATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& r) {
    return KELVO_AC_STORE(-1, AddATNDTemporaryScheduling(r));
}
int AccessControl::DelATNDTemporaryScheduling(int64_t i64PersonID, int64_t i64DateTime) {
    return KELVO_AC_STORE(-1, DelATNDTemporaryScheduling(i64PersonID, i64DateTime));
}
int AccessControl::DelATNDTemporarySchedulingOfPerson(int64_t i64PersonID) {
    return KELVO_AC_STORE(-1, DelATNDTemporarySchedulingOfPerson(i64PersonID));
}
int AccessControl::ModifyATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& r) {
    return KELVO_AC_STORE(-1, ModifyATNDTemporaryScheduling(r));
}
// The two limits go to the store as given; their order is not checked here.
int AccessControl::GetATNDData(int64_t i64From, int64_t i64To, std::vector<ATNDDataRecord>& v) {
    return KELVO_AC_STORE(-1, GetATNDData(i64From, i64To, v));
}
int AccessControl::GetATNDDataOfPerson(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                                       std::vector<ATNDDataRecord>& v) {
    return KELVO_AC_STORE(-1, GetATNDDataOfPerson(i64PersonID, i64From, i64To, v));
}
int AccessControl::AddATNDData(const std::vector<ATNDDataRecord>& v) {
    return KELVO_AC_STORE(-1, AddATNDData(v));
}

#undef KELVO_AC_STORE

int AccessControl::CalcAttendance(int64_t i64PersonID, int32_t iYear, int32_t iMonth,
                                  std::vector<ATNDDayRecord>& vecDays) {
    // Calls WithStore directly because the calculator needs the store itself, not one method of
    // it. A single reference covers the whole calculation, so UnInit on another thread cannot
    // close the database between its reads.
    return WithStore(-1, [&](AccessControlDBManager& store) {
        return AttendanceCalculator::CalcAttendance(store, i64PersonID, iYear, iMonth, vecDays);
    });
}

// ---- Door events (caller's thread; the store locks itself) ----

void AccessControl::OpenEventInfoDB(const char* pszDirectory) {
    // A null directory is passed on as an empty string, so m_doorEvents is not handed a null
    // pointer. QuerySnapInfoTable and UpdateEventCache treat a null event time the same way.
    m_doorEvents.OpenEventInfoDB(pszDirectory != nullptr ? pszDirectory : "");
}
void AccessControl::InsertEventInfoTable(const std::vector<ACSEventItem>& vecItems) {
    m_doorEvents.InsertEventInfoTable(vecItems);
}
// The item is taken by value and moved on, so a caller that passes a temporary pays for no deep
// copy.
void AccessControl::InsertEventInfoTable(ACSEventItem item, bool bSkipLookup) {
    m_doorEvents.InsertEventInfoTable(std::move(item), bSkipLookup);
}
void AccessControl::InsertSnapInfoTable(ACSSnapInfo info) {
    m_doorEvents.InsertSnapInfoTable(std::move(info));
}
void AccessControl::InsertMonitorInfoTable(int64_t i64ChannelID) {
    m_doorEvents.InsertMonitorInfoTable(i64ChannelID);
}
void AccessControl::DeleteMonitorInfoTable(int64_t i64ChannelID) {
    m_doorEvents.DeleteMonitorInfoTable(i64ChannelID);
}
void AccessControl::QueryEventInfoTable(ACSEventInfo filter, int32_t& iTotal, int32_t iPage,
                                        std::vector<ACSEventInfo>& vecOut) {
    m_doorEvents.QueryEventInfoTable(std::move(filter), iTotal, iPage, vecOut);
}
void AccessControl::QuerySnapInfoTable(int64_t i64UniqueID, int32_t iNo, const char* pszEventTime,
                                       std::vector<int32_t>& vecWinIndexes,
                                       std::vector<std::string>& vecPaths) {
    m_doorEvents.QuerySnapInfoTable(i64UniqueID, iNo, pszEventTime != nullptr ? pszEventTime : "",
                                    vecWinIndexes, vecPaths);
}
// The pointer from m_doorEvents is returned as it is; it is neither copied nor freed here.
char** AccessControl::QueryMonitorInfoTable(int32_t& iRows, int32_t& iColumns) {
    return m_doorEvents.QueryMonitorInfoTable(iRows, iColumns);
}
void AccessControl::GetEventCache(std::vector<ACSEventInfo>& vecOut) { m_doorEvents.GetEventCache(vecOut); }
void AccessControl::SetEventCache(int32_t iPageSize, int32_t iDisplayPage, ACSEventInfo filter,
                                  std::vector<ACSEventInfo>& vecOut) {
    m_doorEvents.SetEventCache(iPageSize, iDisplayPage, std::move(filter), vecOut);
}
void AccessControl::UpdateEventCache(int64_t i64DeviceID, int32_t iChannelNo, const char* pszEventTime,
                                     int32_t iEventType, std::string& strCamerID) {
    m_doorEvents.UpdateEventCache(i64DeviceID, iChannelNo, pszEventTime != nullptr ? pszEventTime : "",
                                  iEventType, strCamerID);
}

// ---- Bus thread ----

bool AccessControl::IsOwnRequest(int iCode) const { return IsRequestCode(iCode); }

int AccessControl::HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    Tarsdk::ConfigSubModule* pConfig = m_pConfigModule;
    switch (pEvent->m_iCode) {
        case EventCode::AccessControlOpenDoor: {
            auto* e = static_cast<AccessControlOpenDoorEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->ControlDoor(e->m_i64DeviceID, e->m_iChannel, 1);
            });
        }
        case EventCode::AccessControlCloseDoor: {
            auto* e = static_cast<AccessControlCloseDoorEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->ControlDoor(e->m_i64DeviceID, e->m_iChannel, 0);
            });
        }
        case EventCode::AccessControlGetDoorStatus: {
            auto* e = static_cast<AccessControlGetDoorStatusEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->GetDoorStatus(e->m_i64DeviceID, e->m_iChannel);
            });
        }
        case EventCode::AccessControlSetDoorStatus: {
            auto* e = static_cast<AccessControlSetDoorStatusEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->SetDoorStatus(e->m_i64DeviceID, e->m_iChannel, e->m_iStatus);
            });
        }
        case EventCode::AccessControlQueryDoorStatus: {
            auto* e = static_cast<AccessControlQueryDoorStatusEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->QueryDoorStatus(e->m_i64DeviceID, e->m_iChannel);
            });
        }
        case EventCode::AccessControlGetRepeatEnterAlarm: {
            auto* e = static_cast<AccessControlGetRepeatEnterAlarmEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->GetRepeatEnterAlarm(e->m_i64DeviceID, e->m_iChannel);
            });
        }
        case EventCode::AccessControlSetRepeatEnterAlarm: {
            auto* e = static_cast<AccessControlSetRepeatEnterAlarmEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->SetRepeatEnterAlarm(e->m_i64DeviceID, e->m_iChannel, e->m_bEnable);
            });
        }
        case EventCode::AccessControlGetOpenDoorRoute: {
            auto* e = static_cast<AccessControlGetOpenDoorRouteEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->GetOpenDoorRoute(e->m_i64DeviceID, e->m_iChannel);
            });
        }
        case EventCode::AccessControlSetOpenDoorRoute: {
            auto* e = static_cast<AccessControlSetOpenDoorRouteEvent*>(pEvent);
            Tarsdk::SdkRouteGroups vecGroups;
            if (e->m_pRouteGroups != nullptr) {
                for (const auto& group : *e->m_pRouteGroups) {
                    vecGroups.emplace_back();
                    for (const ACRouteInfo& stRoute : group) vecGroups.back().push_back(SdkRouteOf(stRoute));
                }
            }
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->SetOpenDoorRoute(e->m_i64DeviceID, e->m_iChannel, &vecGroups);
            });
        }
        case EventCode::AccessControlSetHoliday: {
            auto* e = static_cast<AccessControlSetHolidayEvent*>(pEvent);
            std::vector<Tarsdk::SdkHolidayRecord> vecHolidays;
            if (e->m_pHolidays != nullptr) {
                for (const ACHolidayInfo& h : *e->m_pHolidays) {
                    Tarsdk::SdkHolidayRecord stSdk;
                    stSdk.iNo = h.No;
                    stSdk.bEnable = h.Enable;
                    stSdk.llBeginTime = h.BeginTime;
                    stSdk.llEndTime = h.EndTime;
                    stSdk.vecDoors = h.Doors;
                    vecHolidays.push_back(std::move(stSdk));
                }
            }
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->SetHoliday(e->m_i64DeviceID, &vecHolidays);
            });
        }
        case EventCode::AccessControlCaptureFingerprint: {
            auto* e = static_cast<AccessControlCaptureFingerprintEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->CaptureFingerprint(e->m_i64DeviceID, e->m_iChannel, e->m_strText.c_str());
            });
        }
        case EventCode::AccessControlStartQueryAccessCard: {
            auto* e = static_cast<AccessControlStartQueryAccessCardEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->StartQueryAccessCard(e->m_i64DeviceID);
            });
        }
        case EventCode::AccessControlStopQueryAccessCard: {
            auto* e = static_cast<AccessControlStopQueryAccessCardEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->StopQueryAccessCard(e->m_i64DeviceID);
            });
        }
        case EventCode::AccessControlStartQueryAccessCardRec: {
            auto* e = static_cast<AccessControlStartQueryAccessCardRecEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                const int iRequestID =
                    p->StartQueryAccessCardRec(e->m_i64DeviceID, e->m_i64StartTime, e->m_i64EndTime);
                m_cardRecQueries.Started(e->m_i64DeviceID, iRequestID);
                return iRequestID;
            });
        }
        case EventCode::AccessControlStopQueryAccessCardRec: {
            auto* e = static_cast<AccessControlStopQueryAccessCardRecEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->StopQueryAccessCardRec(e->m_i64DeviceID);
            });
        }
        case EventCode::AccessControlStartQueryAccessLog: {
            auto* e = static_cast<AccessControlStartQueryAccessLogEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->StartQueryAccessLog(e->m_i64DeviceID);
            });
        }
        case EventCode::AccessControlStopQueryAccessLog: {
            auto* e = static_cast<AccessControlStopQueryAccessLogEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->StopQueryAccessLog(e->m_i64DeviceID);
            });
        }
        default:
            return 0;
    }
}

int AccessControl::HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    if (pEvent->m_iCode == EventCode::InternalNotifyDeviceChanged) {
        auto* e = static_cast<InternalNotifyDeviceChangedEvent*>(pEvent);
        std::shared_ptr<AccessControlDBManager> pStore = Store();
        if (pStore && e->m_iChangeType == DEVICE_CHANGE_DELETED) {
            const int64_t id = e->m_i64DeviceID;
            pStore->WriteOrKeep("attendance points of device " + std::to_string(id),
                                [id](AccessControlDBManager& s) { return s.DelATNDPointsOfDevice(id); });
        }
        DropDevicesNotHeld();
        return 0;
    }
    return IsModuleCode(pEvent->m_iCode) ? FireNotify(pEvent) : 0;
}

// ---- SDK threads ----

int AccessControl::OnSdkResponse(const Tarsdk::SdkMsg* pMsg) {
    // Looks up the message parked by HandleRequest under the SDK's request ID, which is how an
    // answer finds its original event.
    ozl::DRef<KelvoLogicMsg> msg = TakePending(pMsg->iRequestID);
    if (!msg) return -1;  // another module's request on the same sub-interface
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    // Any nonzero SDK error becomes 1, so an error code of 37 reaches the host as 1. The payload
    // is then not read, and the event keeps the values it was posted with.
    pEvent->m_iResult = pMsg->iErrorCode != 0 ? 1 : 0;
    if (pEvent->m_iResult == 0) {
        // An answer is copied only into the request it answers.
        const int iCode = pEvent->m_iCode;
        // Both the message type and the event code are tested because the static casts check
        // nothing at run time; a mismatched pair would write through the wrong event type.
        // Requests such as OpenDoor match no branch and are answered with the result alone.
        if (pMsg->iType == Tarsdk::SDK_MSG_DOOR_STATUS && iCode == EventCode::AccessControlGetDoorStatus) {
            const int32_t iStatus = static_cast<const Tarsdk::SdkDoorStatusMsg*>(pMsg)->stPayload.iStatus;
            // Only 1 and 2 are passed on; a status such as 7 is reported as 0.
            static_cast<AccessControlGetDoorStatusEvent*>(pEvent)->m_iStatus =
                iStatus == 1 || iStatus == 2 ? iStatus : 0;
        } else if (pMsg->iType == Tarsdk::SDK_MSG_DOOR_STATE &&
                   iCode == EventCode::AccessControlQueryDoorStatus) {
            static_cast<AccessControlQueryDoorStatusEvent*>(pEvent)->m_bStatus =
                static_cast<const Tarsdk::SdkDoorStateMsg*>(pMsg)->stPayload.bState != 0;
        } else if (pMsg->iType == Tarsdk::SDK_MSG_REPEAT_ENTER_ALARM &&
                   iCode == EventCode::AccessControlGetRepeatEnterAlarm) {
            static_cast<AccessControlGetRepeatEnterAlarmEvent*>(pEvent)->m_bEnable =
                static_cast<const Tarsdk::SdkRepeatEnterAlarmMsg*>(pMsg)->stPayload.bEnable != 0;
        } else if (pMsg->iType == Tarsdk::SDK_MSG_OPEN_DOOR_ROUTE &&
                   iCode == EventCode::AccessControlGetOpenDoorRoute) {
            auto* e = static_cast<AccessControlGetOpenDoorRouteEvent*>(pEvent);
            const Tarsdk::SdkRouteGroups* pGroups =
                Tarsdk::RouteGroupsOf(static_cast<const Tarsdk::SdkOpenDoorRouteMsg*>(pMsg)->stPayload);
            // The groups are copied so that the event does not depend on the SDK's memory after
            // this call. If the SDK supplies none, the host gets an empty list and not a null
            // pointer.
            auto* pOwn = new ACRouteGroups;
            if (pGroups != nullptr) {
                for (const auto& group : *pGroups) {
                    pOwn->emplace_back();
                    for (const Tarsdk::SdkRouteEntry& stEntry : group)
                        pOwn->back().push_back(RouteOf(stEntry));
                }
            }
            // The event holds its groups by raw pointer, so a list set earlier is freed before it
            // is replaced. Deleting null does nothing, which covers the usual first answer.
            delete e->m_pRouteGroups;
            e->m_pRouteGroups = pOwn;
        }
    }
    // Reached on failure too, so the host also hears about requests the device turned down.
    PostResponse(msg);
    return 0;
}

int AccessControl::OnSdkNotify(const Tarsdk::SdkMsg* pMsg) {
    ozl::DRef<KelvoLogicMsg> msg;
    switch (pMsg->iType) {
        case Tarsdk::SDK_MSG_CARD_ROWS:
            msg = RowsNotifyMsg<AccessControlNotifyQueryAccessCardEvent, Tarsdk::SdkCardRowsMsg>(
                EventCode::AccessControlNotifyQueryAccessCard, pMsg, CardOf);
            break;
        case Tarsdk::SDK_MSG_CARD_REC_ROWS:
            // The intercom queries these rows too: only those of the access control's own query are its.
            {
                ozl::DMutexGuard guard(m_pPendingMutex);
                if (!m_cardRecQueries.Asked(pMsg)) return 0;
            }
            msg = RowsNotifyMsg<AccessControlNotifyQueryAccessCardRecEvent, Tarsdk::SdkCardRecRowsMsg>(
                EventCode::AccessControlNotifyQueryAccessCardRec, pMsg, CardRecOf);
            break;
        case Tarsdk::SDK_MSG_LOG_ROWS:
            msg = RowsNotifyMsg<AccessControlNotifyQueryAccessLogEvent, Tarsdk::SdkLogRowsMsg>(
                EventCode::AccessControlNotifyQueryAccessLog, pMsg, LogOf);
            break;
        default:
            return 0;
    }
    PostNotifyToSelf(msg);
    return 0;
}

}  // namespace KelvoLogic

// The access-control part of the host's scenario: a door controller is added and logged in through device
// management; a door is opened, closed and its status read; the controller's cards, card records and log
// are queried; an attendance set-up is made (once: a later run in the same directory finds it) and a month
// calculated; a door event of this run is stored and searched for.
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AccessControlEvents.h"
#include "HostSteps.h"
#include "IAccessControl.h"
#include "IDevice.h"
#include "IDeviceManager.h"
#include "KelvoEventCodes.h"
#include "tarsdk/SimProfiles.h"

namespace {

// Takes the array by reference, so its size N is deduced and a plain pointer will not compile. At
// most N - 1 characters are copied, so longer text is cut and the last byte stays zero.
template <size_t N>
void SetText(char (&szField)[N], const char* pszText) {
    std::memset(szField, 0, N);
    std::strncpy(szField, pszText, N - 1);
}

// The attendance set-up of the scenario: a day shift, an office week of it, person 1 on that week. What
// an earlier run stored is used again; only what is missing is added. True when all three are there.
bool SetUpAttendance(KelvoLogic::IAccessControl& access, HostSteps& steps) {
    using namespace KelvoLogic;
    std::vector<ATNDPeriodRecord> vecPeriods;
    access.GetATNDPeriods(vecPeriods);
    int64_t idPeriod = 0;
    for (const auto& period : vecPeriods) {
        if (period.Name == "day shift") idPeriod = period.ID;
    }
    std::vector<ATNDClassRecord> vecClasses;
    access.GetATNDClasses(vecClasses);
    int64_t idClass = 0;
    for (const auto& cls : vecClasses) {
        if (cls.Name == "office week") idClass = cls.ID;
    }
    std::vector<ATNDNormalSchedulingRecord> vecSchedules;
    access.GetATNDNormalScheduling(1, vecSchedules);
    bool bScheduled = false;
    for (const auto& schedule : vecSchedules)
        bScheduled = bScheduled || (idClass > 0 && schedule.ClassID == idClass);
    if (idPeriod > 0 && idClass > 0 && bScheduled) {
        steps.Progress("the attendance set-up of an earlier run is there");
        return true;
    }
    if (idPeriod <= 0) {
        ATNDPeriodRecord stPeriod;
        stPeriod.Name = "day shift";
        idPeriod = access.AddATNDPeriod(stPeriod);
    }
    if (idClass <= 0 && idPeriod > 0) {
        ATNDClassRecord stClass;
        stClass.Name = "office week";
        stClass.Type = ATND_CLASS_WEEK;
        stClass.PeriodIDs = {idPeriod, idPeriod, idPeriod, idPeriod, idPeriod, 0, 0};
        idClass = access.AddATNDClass(stClass);
    }
    if (!bScheduled && idClass > 0) {
        ATNDNormalSchedulingRecord stNormal;
        stNormal.PersonID = 1;
        stNormal.ClassID = idClass;
        stNormal.EndTime = 4102444800000LL;
        bScheduled = access.AddATNDNormalScheduling(stNormal) == 0;
    }
    return idPeriod > 0 && idClass > 0 && bScheduled;
}

// Now as the door-event store keeps its times: "yyyy-MM-dd HH:mm:ss", local time.
std::string EventTimeNow() {
    const std::time_t tNow = std::time(nullptr);
    std::tm stNow{};
    localtime_r(&tNow, &stNow);
    char szTime[32];
    std::strftime(szTime, sizeof(szTime), "%Y-%m-%d %H:%M:%S", &stNow);
    return szTime;
}

}  // namespace

void RunAccessControlSteps(HostSteps& steps) {
    namespace Profiles = Tarsdk::SimProfiles;
    using namespace KelvoLogic;
    auto* pDevices = dynamic_cast<IDeviceManager*>(steps.Module(LOGIC_MDL_DEVICE_MANAGER));
    auto* pAccess = dynamic_cast<IAccessControl*>(steps.Module(LOGIC_MDL_ACCESS_CONTROL));
    if (!steps.Check("access-control module", pDevices != nullptr && pAccess != nullptr)) return;
    pAccess->SetDeviceManager(pDevices);

    Tarsdk::SimDeviceProfile stProfile = Profiles::Bsc("192.168.3.41", 4);
    Tarsdk::SdkCardRecord stCard;
    SetText(stCard.szCardNumber, "10001");
    stCard.iFingerprintCount = 1;
    stCard.iFingerprintLength = 16;
    stProfile.vecCards = {stCard};
    Tarsdk::SdkCardRecRecord stRec;
    SetText(stRec.szText, "10001");
    stRec.llTime = 100;
    stProfile.vecCardRecs = {stRec};
    Tarsdk::SdkLogRecord stLog;
    stLog.llTime = 100;
    SetText(stLog.szText, "door 1 opened");
    stProfile.vecLogs = {stLog};
    const int64_t id = steps.AddDevice("the door controller", stProfile);
    if (id != -1) {
        steps.Expect("open door 1", pAccess->OpenDoor(id, 1));
        steps.Expect("read the state of door 1", pAccess->QueryDoorStatus(id, 1));
        steps.Expect("close door 1", pAccess->CloseDoor(id, 1));
        steps.Expect("read the status of door 2", pAccess->GetDoorStatus(id, 2));
        steps.ExpectRefused("open a door the controller lacks (refused on purpose)",
                            [&] { return pAccess->OpenDoor(id, 9); });
        steps.Expect("switch the repeat-enter alarm on", pAccess->SetRepeatEnterAlarm(id, 1, true));
        steps.Expect("set an open-door route",
                     pAccess->SetOpenDoorRoute(id, 1, ACRouteGroups{{ACRouteInfo()}}));
        steps.Expect("read the open-door route", pAccess->GetOpenDoorRoute(id, 1));
        // Each query's rows only come when it started.
        const struct {
            const char* pszWhat;
            std::function<int()> fnStart, fnStop;
            int iCode;
        } kQueries[] = {
            {"card", [&] { return pAccess->StartQueryAccessCard(id); },
             [&] { return pAccess->StopQueryAccessCard(id); }, EventCode::AccessControlNotifyQueryAccessCard},
            {"card-record", [&] { return pAccess->StartQueryAccessCardRec(id, 0, 1000); },
             [&] { return pAccess->StopQueryAccessCardRec(id); },
             EventCode::AccessControlNotifyQueryAccessCardRec},
            {"log", [&] { return pAccess->StartQueryAccessLog(id); },
             [&] { return pAccess->StopQueryAccessLog(id); }, EventCode::AccessControlNotifyQueryAccessLog},
        };
        for (const auto& query : kQueries) {
            const std::string strQuery = std::string("the ") + query.pszWhat + " query";
            if (!steps.Expect("start " + strQuery, query.fnStart())) {
                steps.NotRun(strQuery + "'s rows and its stop", "it did not start");
                continue;
            }
            steps.ExpectNotify(strQuery + "'s rows arrive", query.iCode);
            steps.Expect("stop " + strQuery, query.fnStop());
        }
    } else {
        steps.NotRun("the door and query steps", "the door controller is not online");
    }

    if (steps.Check("attendance set-up stored", SetUpAttendance(*pAccess, steps))) {
        std::vector<ATNDDayRecord> vecDays;
        const int iCalc = pAccess->CalcAttendance(1, 2024, 2, vecDays);
        steps.Check("attendance month calculated", iCalc == 0 && vecDays.size() == 29,
                    std::to_string(vecDays.size()) + " days");
    } else {
        steps.NotRun("attendance month calculated", "the set-up is not there");
    }

    // An event of this run (its time is now): found once only when this run's insert stored it.
    pAccess->OpenEventInfoDB(steps.ConfigDir().c_str());
    ACSEventItem stItem;
    stItem.ChnlUniqueID = 1;
    stItem.DeviceID = id;
    stItem.CardNumber = "10001";
    stItem.EventTime = EventTimeNow();
    stItem.LocalEventTime = stItem.EventTime;
    pAccess->InsertEventInfoTable(stItem, true);
    ACSEventInfo stFilter;
    stFilter.CardNumber = stItem.CardNumber;
    stFilter.EventTime = stItem.EventTime;
    stFilter.EndTime = stItem.EventTime;
    int32_t iTotal = 0;
    std::vector<ACSEventInfo> vecRows;
    pAccess->QueryEventInfoTable(stFilter, iTotal, 0, vecRows);
    const bool bFound = iTotal == 1 && vecRows.size() == 1 && vecRows[0].EventTime == stItem.EventTime &&
                        vecRows[0].CardNumber == stItem.CardNumber;
    steps.Check("door event of this run (" + stItem.EventTime + ") stored and found", bFound,
                std::to_string(iTotal) + " found");
}

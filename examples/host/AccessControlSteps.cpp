// The access-control part of the host's scenario: a door controller is added and logged in through device
// management; a door is opened, closed and its status read; the controller's cards, card records and log
// are queried; an attendance set-up is made and a month calculated; door events are stored and searched.
#include <chrono>
#include <cstring>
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

}  // namespace

// Runs in three parts: door control and queries on a simulated controller, then attendance, then
// stored events. Only the first needs the device, so the other two still run when adding it fails.
void RunAccessControlSteps(HostSteps& steps) {
    namespace Profiles = Tarsdk::SimProfiles;
    using namespace KelvoLogic;
    // dynamic_cast gives null for a missing module as well as for one of another type, so the
    // single check below covers both.
    auto* pDevices = dynamic_cast<IDeviceManager*>(steps.Module(LOGIC_MDL_DEVICE_MANAGER));
    auto* pAccess = dynamic_cast<IAccessControl*>(steps.Module(LOGIC_MDL_ACCESS_CONTROL));
    if (!steps.Check("access-control module", pDevices != nullptr && pAccess != nullptr)) return;
    // Done before the controller is added, so access control has its device manager by the time it
    // is given the device id.
    pAccess->SetDeviceManager(pDevices);

    Tarsdk::SimDeviceProfile stProfile = Profiles::Bsc("192.168.3.41", 4);
    Tarsdk::SdkCardRecord stCard;
    SetText(stCard.szCardNumber, "10001");
    stCard.iFingerprintCount = 1;
    stCard.iFingerprintLength = 16;
    // One card, one card record and one log row are planted so that each of the three queries
    // below has something to deliver.
    stProfile.vecCards = {stCard};
    Tarsdk::SdkCardRecRecord stRec;
    SetText(stRec.szText, "10001");
    // Must lie within the range 0 to 1000 that the card-record query asks for.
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
        // Here the refusal is the right outcome: the last argument expects result 1, which
        // ResultInWords prints as failed.
        steps.Expect("open a door the controller lacks (refused on purpose)", pAccess->OpenDoor(id, 9), 1);
        steps.Expect("switch the repeat-enter alarm on", pAccess->SetRepeatEnterAlarm(id, 1, true));
        steps.Expect("set an open-door route",
                     pAccess->SetOpenDoorRoute(id, 1, ACRouteGroups{{ACRouteInfo()}}));
        steps.Expect("read the open-door route", pAccess->GetOpenDoorRoute(id, 1));
        steps.Expect("start the card query", pAccess->StartQueryAccessCard(id));
        // The wait stands between start and stop so that the cards can arrive while the query is
        // still open. The record and log queries keep the same order.
        steps.ExpectNotify("cards arrive", EventCode::AccessControlNotifyQueryAccessCard);
        steps.Expect("stop the card query", pAccess->StopQueryAccessCard(id));
        steps.Expect("start the card-record query", pAccess->StartQueryAccessCardRec(id, 0, 1000));
        steps.ExpectNotify("card records arrive", EventCode::AccessControlNotifyQueryAccessCardRec);
        steps.Expect("stop the card-record query", pAccess->StopQueryAccessCardRec(id));
        steps.Expect("start the log query", pAccess->StartQueryAccessLog(id));
        steps.ExpectNotify("log rows arrive", EventCode::AccessControlNotifyQueryAccessLog);
        steps.Expect("stop the log query", pAccess->StopQueryAccessLog(id));
    }

    ATNDPeriodRecord stPeriod;
    stPeriod.Name = "day shift";
    // The returned id goes straight into the class below, and the class id into the scheduling, so
    // the three must be added in this order.
    const int64_t idPeriod = pAccess->AddATNDPeriod(stPeriod);
    ATNDClassRecord stClass;
    stClass.Name = "office week";
    stClass.Type = ATND_CLASS_WEEK;
    // Seven entries, one for each day of the week class: five use the same period and the last two
    // hold 0 instead of a period id.
    stClass.PeriodIDs = {idPeriod, idPeriod, idPeriod, idPeriod, idPeriod, 0, 0};
    const int64_t idClass = pAccess->AddATNDClass(stClass);
    ATNDNormalSchedulingRecord stNormal;
    stNormal.PersonID = 1;
    stNormal.ClassID = idClass;
    stNormal.EndTime = 4102444800000LL;
    // The scheduling is tried only when both ids are positive, so it never refers to a class that
    // was not stored.
    const bool bSetUp = idPeriod > 0 && idClass > 0 && pAccess->AddATNDNormalScheduling(stNormal) == 0;
    steps.Check("attendance set-up stored", bSetUp);
    std::vector<ATNDDayRecord> vecDays;
    const int iCalc = pAccess->CalcAttendance(1, 2024, 2, vecDays);
    // February 2024 falls in a leap year, so one record per day makes 29.
    steps.Check("attendance month calculated", iCalc == 0 && vecDays.size() == 29,
                std::to_string(vecDays.size()) + " days");

    // Opened before the insert and the query that use it.
    pAccess->OpenEventInfoDB(steps.ConfigDir().c_str());
    ACSEventItem stItem;
    stItem.ChnlUniqueID = 1;
    stItem.DeviceID = id;
    stItem.CardNumber = "10001";
    stItem.EventTime = "2024-02-01 08:00:00";
    pAccess->InsertEventInfoTable(stItem, true);
    ACSEventInfo stFilter;
    stFilter.CardNumber = "10001";
    int32_t iTotal = 0;
    std::vector<ACSEventInfo> vecRows;
    pAccess->QueryEventInfoTable(stFilter, iTotal, 0, vecRows);
    // Expects exactly one match on the card number alone, so it relies on no other event for card
    // 10001 being in the database.
    steps.Check("door event stored and found", iTotal == 1 && vecRows.size() == 1,
                std::to_string(iTotal) + " found");
}

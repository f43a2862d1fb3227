// The access-control module through the real bus, device management and the simulated door controller:
// every request with success, SDK error and refusal; answers copied (door status mapping, state flag,
// repeat-enter flag, route groups); pushed card, card-record and log rows with their exact fields and
// clamped fingerprints; duplicate and missing answers; the attendance points of a deleted device; the
// stores through the module, before and after UnInit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AccessControl.h"
#include "AccessControlSupport.h"
#include "IMonitor.h"
#include "LockedDeletion.h"
#include "TempDir.h"
#include "WaitUntil.h"

namespace {

using namespace KelvoLogic;
using actest::World;
namespace Profiles = Tarsdk::SimProfiles;

// The SDK can accept a request and answer with success, accept it and answer with an error code,
// or refuse the call itself. Callers of the module see the last two alike, as one response with
// result 1.
enum class Outcome { Success, SdkError, Refused };

// One row drives one request through the three outcomes. fnRequest returns the request's sequence
// number, by which the recorder finds the response. fnCheck may be empty where the response
// carries nothing beyond its result.
struct RequestCase {
    const char* pszName;
    const char* pszOperation;  // as the SDK's journal names it
    std::function<int(IAccessControl*, int64_t)> fnRequest;
    // Checks the response (and the device) after a success.
    std::function<void(World&, Tarsdk::SimSdk::DeviceId, int)> fnCheck;
};

// Returns a door from a snapshot of the simulated device. It does not follow later changes, so it
// has to be read again after each request.
Tarsdk::SimDoor DoorOf(World& w, Tarsdk::SimSdk::DeviceId idSim, int32_t iDoor) {
    Tarsdk::SimDeviceProfile stProfile;
    w.m_sim.GetDevice(idSim, &stProfile);
    return stProfile.mapDoors[iDoor];
}

// The last reserved word is derived from the door, so door 1 carries 100. This shows whether
// reserved words reach the device along with the named fields.
ACRouteInfo Route(int32_t iDoor, int32_t iDirection, int32_t iOrder) {
    ACRouteInfo r;
    r.Door = iDoor;
    r.Direction = iDirection;
    r.Order = iOrder;
    r.Reserved[3] = iDoor * 100;
    return r;
}

TEST(AccessControlTest, EveryRequestWithSuccessSdkErrorAndRefusal) {
    World w;
    Tarsdk::SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddOnline(Profiles::Bsc("10.6.0.1", 4), &idSim);
    ASSERT_NE(id, -1);
    w.m_sim.UpdateDevice(idSim, [](Tarsdk::SimDeviceProfile& p) {
        p.mapDoors[2].iStatus = 2;
        p.mapDoors[2].bRepeatEnter = true;
        p.mapDoors[2].vecRouteGroups = {{{1, 0, 1, {}}, {2, 1, 2, {}}, {3, 0, 3, {}}}, {}};
    });
    const std::vector<RequestCase> cases = {
        {"OpenDoor", "ControlDoor", [](IAccessControl* p, int64_t i) { return p->OpenDoor(i, 1); },
         [](World& w, Tarsdk::SimSdk::DeviceId idSim, int s) {
             auto e = w.m_recorder.Response<AccessControlOpenDoorEvent>(s);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->m_iChannel, 1);
             EXPECT_TRUE(DoorOf(w, idSim, 1).bState);
         }},
        {"CloseDoor", "ControlDoor", [](IAccessControl* p, int64_t i) { return p->CloseDoor(i, 1); },
         [](World& w, Tarsdk::SimSdk::DeviceId idSim, int) { EXPECT_FALSE(DoorOf(w, idSim, 1).bState); }},
        {"GetDoorStatus", "GetDoorStatus",
         [](IAccessControl* p, int64_t i) { return p->GetDoorStatus(i, 2); },
         [](World& w, Tarsdk::SimSdk::DeviceId, int s) {
             auto e = w.m_recorder.Response<AccessControlGetDoorStatusEvent>(s);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->m_iStatus, 2);
         }},
        {"SetDoorStatus", "SetDoorStatus",
         [](IAccessControl* p, int64_t i) { return p->SetDoorStatus(i, 3, 1); },
         [](World& w, Tarsdk::SimSdk::DeviceId idSim, int s) {
             auto e = w.m_recorder.Response<AccessControlSetDoorStatusEvent>(s);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->m_iStatus, 1);
             EXPECT_EQ(DoorOf(w, idSim, 3).iStatus, 1);
         }},
        {"QueryDoorStatus", "QueryDoorStatus",
         [](IAccessControl* p, int64_t i) {
             p->OpenDoor(i, 0);
             return p->QueryDoorStatus(i, 0);
         },
         [](World& w, Tarsdk::SimSdk::DeviceId, int s) {
             auto e = w.m_recorder.Response<AccessControlQueryDoorStatusEvent>(s);
             ASSERT_TRUE(e);
             EXPECT_TRUE(e->m_bStatus);
         }},
        {"GetRepeatEnterAlarm", "GetRepeatEnterAlarm",
         [](IAccessControl* p, int64_t i) { return p->GetRepeatEnterAlarm(i, 2); },
         [](World& w, Tarsdk::SimSdk::DeviceId, int s) {
             auto e = w.m_recorder.Response<AccessControlGetRepeatEnterAlarmEvent>(s);
             ASSERT_TRUE(e);
             EXPECT_TRUE(e->m_bEnable);
         }},
        {"SetRepeatEnterAlarm", "SetRepeatEnterAlarm",
         [](IAccessControl* p, int64_t i) { return p->SetRepeatEnterAlarm(i, 1, true); },
         [](World& w, Tarsdk::SimSdk::DeviceId idSim, int) {
             EXPECT_TRUE(DoorOf(w, idSim, 1).bRepeatEnter);
         }},
        {"GetOpenDoorRoute", "GetOpenDoorRoute",
         [](IAccessControl* p, int64_t i) { return p->GetOpenDoorRoute(i, 2); },
         [](World& w, Tarsdk::SimSdk::DeviceId, int s) {
             auto e = w.m_recorder.Response<AccessControlGetOpenDoorRouteEvent>(s);
             ASSERT_TRUE(e);
             ASSERT_NE(e->m_pRouteGroups, nullptr);
             ASSERT_EQ(e->m_pRouteGroups->size(), 2u);
             ASSERT_EQ((*e->m_pRouteGroups)[0].size(), 3u);
             EXPECT_EQ((*e->m_pRouteGroups)[0][1].Door, 2);
             EXPECT_EQ((*e->m_pRouteGroups)[0][1].Direction, 1);
             EXPECT_EQ((*e->m_pRouteGroups)[0][2].Order, 3);
             EXPECT_TRUE((*e->m_pRouteGroups)[1].empty());
         }},
        {"SetOpenDoorRoute", "SetOpenDoorRoute",
         [](IAccessControl* p, int64_t i) {
             ACRouteGroups groups = {{Route(3, 1, 1)}, {Route(0, 0, 1), Route(1, 1, 2)}};
             const int s = p->SetOpenDoorRoute(i, 3, groups);
             groups.clear();  // the request has its own copy
             return s;
         },
         [](World& w, Tarsdk::SimSdk::DeviceId idSim, int s) {
             auto e = w.m_recorder.Response<AccessControlSetOpenDoorRouteEvent>(s);
             ASSERT_TRUE(e);
             ASSERT_NE(e->m_pRouteGroups, nullptr);
             EXPECT_EQ(e->m_pRouteGroups->size(), 2u);
             const auto groups = DoorOf(w, idSim, 3).vecRouteGroups;
             ASSERT_EQ(groups.size(), 2u);
             ASSERT_EQ(groups[1].size(), 2u);
             EXPECT_EQ(groups[1][1].iDoor, 1);
             EXPECT_EQ(groups[1][1].aReserved[3], 100);
         }},
        {"SetHoliday", "SetHoliday",
         [](IAccessControl* p, int64_t i) {
             ACHolidayInfo h;
             h.No = 7;
             h.Enable = true;
             h.BeginTime = 1000;
             h.EndTime = 2000;
             h.Doors = {0, 2};
             return p->SetHoliday(i, {h, ACHolidayInfo()});
         },
         [](World& w, Tarsdk::SimSdk::DeviceId idSim, int) {
             Tarsdk::SimDeviceProfile stProfile;
             w.m_sim.GetDevice(idSim, &stProfile);
             ASSERT_EQ(stProfile.vecHolidays.size(), 2u);
             EXPECT_EQ(stProfile.vecHolidays[0].iNo, 7);
             EXPECT_TRUE(stProfile.vecHolidays[0].bEnable);
             EXPECT_EQ(stProfile.vecHolidays[0].llBeginTime, 1000);
             EXPECT_EQ(stProfile.vecHolidays[0].llEndTime, 2000);
             EXPECT_EQ(stProfile.vecHolidays[0].vecDoors, (std::vector<int32_t>{0, 2}));
         }},
        {"CaptureFingerprint", "CaptureFingerprint",
         [](IAccessControl* p, int64_t i) { return p->CaptureFingerprint(i, 1, "card 'A'"); },
         [](World& w, Tarsdk::SimSdk::DeviceId idSim, int s) {
             auto e = w.m_recorder.Response<AccessControlCaptureFingerprintEvent>(s);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->m_strText, "card 'A'");
             Tarsdk::SimDeviceProfile stProfile;
             w.m_sim.GetDevice(idSim, &stProfile);
             ASSERT_FALSE(stProfile.vecFingerprintTexts.empty());
             EXPECT_EQ(stProfile.vecFingerprintTexts.back(), "card 'A'");
         }},
        {"StartQueryAccessCard", "StartQueryAccessCard",
         [](IAccessControl* p, int64_t i) { return p->StartQueryAccessCard(i); }, nullptr},
        {"StopQueryAccessCard", "StopQueryAccessCard",
         [](IAccessControl* p, int64_t i) { return p->StopQueryAccessCard(i); }, nullptr},
        {"StartQueryAccessCardRec", "StartQueryAccessCardRec",
         [](IAccessControl* p, int64_t i) { return p->StartQueryAccessCardRec(i, 5, 9); },
         [](World& w, Tarsdk::SimSdk::DeviceId, int s) {
             auto e = w.m_recorder.Response<AccessControlStartQueryAccessCardRecEvent>(s);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->m_i64StartTime, 5);
             EXPECT_EQ(e->m_i64EndTime, 9);
         }},
        {"StopQueryAccessCardRec", "StopQueryAccessCardRec",
         [](IAccessControl* p, int64_t i) { return p->StopQueryAccessCardRec(i); }, nullptr},
        {"StartQueryAccessLog", "StartQueryAccessLog",
         [](IAccessControl* p, int64_t i) { return p->StartQueryAccessLog(i); }, nullptr},
        {"StopQueryAccessLog", "StopQueryAccessLog",
         [](IAccessControl* p, int64_t i) { return p->StopQueryAccessLog(i); }, nullptr},
    };
    for (const RequestCase& c : cases) {
        for (Outcome outcome : {Outcome::Success, Outcome::SdkError, Outcome::Refused}) {
            SCOPED_TRACE(std::string(c.pszName) + (outcome == Outcome::Success    ? " success"
                                                   : outcome == Outcome::SdkError ? " SDK error"
                                                                                  : " refused"));
            w.m_sim.ClearScripts();
            ASSERT_TRUE(w.m_sim.WaitAllDelivered());
            w.m_sim.ClearJournal();
            Tarsdk::SimScript stScript;
            if (outcome == Outcome::SdkError) stScript.iErrorCode = Tarsdk::SimSdk::kErrOffline;
            if (outcome == Outcome::Refused) stScript.bRefuse = true;
            if (outcome != Outcome::Success)
                w.m_sim.Script(c.pszOperation, Tarsdk::SimSdk::kAnyDevice, stScript);
            const int iSequence = c.fnRequest(w.m_pModule, id);
            ASSERT_GT(iSequence, 0);
            EXPECT_EQ(w.m_recorder.Result(iSequence), outcome == Outcome::Success ? 0 : 1);
            EXPECT_EQ(w.m_recorder.ResponsesTo(iSequence), 1u);
            if (outcome == Outcome::Success && c.fnCheck) c.fnCheck(w, idSim, iSequence);
            const auto journal = w.m_sim.Journal();
            ASSERT_FALSE(journal.empty());
            EXPECT_EQ(journal.back().strOperation, c.pszOperation);
            EXPECT_EQ(journal.back().llTarget, id);
        }
    }
    auto* pModule = dynamic_cast<AccessControl*>(w.m_pModule);
    ASSERT_NE(pModule, nullptr);
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    EXPECT_EQ(pModule->PendingRequests(), 0u);
}

// Door states 0, 1 and 2 pass through unchanged and any other number tried becomes 0. A failed
// answer leaves the event's own fields at their defaults.
TEST(AccessControlTest, DoorStatusKeepsOnlyTheDeviceStatesAndAnErrorCopiesNothing) {
    World w;
    Tarsdk::SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddOnline(Profiles::Bsc("10.6.0.2", 2), &idSim);
    ASSERT_NE(id, -1);
    // The rows cover the first number past the valid range, a negative one and the largest 32-bit
    // value, so the mapping has to be an explicit choice and not a mask or a narrowing cast.
    const struct {
        int32_t iDevice;
        int32_t iExpected;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 0}, {-1, 0}, {INT32_MAX, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iDevice);
        w.m_sim.UpdateDevice(idSim,
                             [&](Tarsdk::SimDeviceProfile& p) { p.mapDoors[0].iStatus = row.iDevice; });
        auto e = w.m_recorder.Response<AccessControlGetDoorStatusEvent>(w->GetDoorStatus(id, 0));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->m_iResult, 0);
        EXPECT_EQ(e->m_iStatus, row.iExpected);
    }
    // A door the device does not have, and a device error: failed, nothing copied.
    auto e = w.m_recorder.Response<AccessControlGetDoorStatusEvent>(w->GetDoorStatus(id, 9));
    ASSERT_TRUE(e);
    // Door 9 does not exist on a device with two doors. Status 0 is also a valid door state, so
    // only the result tells a failure from a real 0.
    EXPECT_EQ(e->m_iResult, 1);
    EXPECT_EQ(e->m_iStatus, 0);
    auto r = w.m_recorder.Response<AccessControlGetOpenDoorRouteEvent>(w->GetOpenDoorRoute(id, 9));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_iResult, 1);
    // The list stays null on failure, so receivers have to check the pointer or the result before
    // they use it.
    EXPECT_EQ(r->m_pRouteGroups, nullptr);
}

TEST(AccessControlTest, DuplicateAnswerGivesOneResponseAndAMissingOneStaysParked) {
    World w;
    const int64_t id = w.AddOnline(Profiles::Bsc("10.6.0.3", 2));
    ASSERT_NE(id, -1);
    auto* pModule = dynamic_cast<AccessControl*>(w.m_pModule);
    ASSERT_NE(pModule, nullptr);
    Tarsdk::SimScript stDuplicate;
    stDuplicate.bDuplicate = true;
    stDuplicate.iTimes = 1;
    w.m_sim.Script("ControlDoor", Tarsdk::SimSdk::kAnyDevice, stDuplicate);
    const int iSequence = w->OpenDoor(id, 0);
    EXPECT_EQ(w.m_recorder.Result(iSequence), 0);
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    const int iAfter = w->CloseDoor(id, 0);  // the bus has handled the second answer before this one
    EXPECT_EQ(w.m_recorder.Result(iAfter), 0);
    EXPECT_EQ(w.m_recorder.ResponsesTo(iSequence), 1u);

    Tarsdk::SimScript stSilent;
    stSilent.bNoAnswer = true;
    stSilent.iTimes = 1;
    w.m_sim.Script("GetDoorStatus", Tarsdk::SimSdk::kAnyDevice, stSilent);
    const int iSilent = w->GetDoorStatus(id, 0);
    ASSERT_GT(iSilent, 0);
    EXPECT_EQ(w.m_recorder.Result(w->GetDoorStatus(id, 1)), 0);
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    EXPECT_EQ(w.m_recorder.ResponsesTo(iSilent), 0u);
    EXPECT_EQ(pModule->PendingRequests(), 1u);
}

// Copies the text into the field (cut to the field, NUL-terminated when it fits).
template <size_t N>
void SetText(char (&szField)[N], const std::string& strText) {
    // Clearing first leaves NULs behind a short text. "O'Neil" uses 6 bytes and the rest stay
    // zero, while a text of N or more characters fills the field with no NUL at all.
    std::memset(szField, 0, N);
    std::memcpy(szField, strText.data(), std::min(strText.size(), N));
}

// A card row with the fingerprint area filled with a byte pattern.
Tarsdk::SdkCardRecord SdkCard(const char* pszNumber, int32_t iCount, int32_t iLength) {
    Tarsdk::SdkCardRecord r;
    SetText(r.szCardNumber, pszNumber);
    r.iType = 3;
    // The count and length are stored as given, even when they claim more than the arrays hold,
    // because the module is the one that has to limit them.
    r.iFingerprintCount = iCount;
    r.iFingerprintLength = iLength;
    for (int k = 0; k < Tarsdk::SDK_FINGERPRINT_PACKETS; ++k) {
        // Each packet has its own byte, 0x10, 0x11 and so on, and is filled to the end. Bytes
        // copied beyond the stated length therefore show up as non-zero.
        std::memset(r.abFingerprint[k], 0x10 + k, sizeof(r.abFingerprint[k]));
    }
    return r;
}

// Pushes one message with normal and out-of-range card rows and checks every fingerprint byte of
// the event that results. No query is started first, so pushed rows are delivered without one.
TEST(AccessControlTest, CardRowsCopyTheirFingerprintsWithinThePackets) {
    World w;
    const int64_t id = w.AddOnline(Profiles::Bsc("10.6.0.4", 2));
    ASSERT_NE(id, -1);
    // Count and length are limited separately: the count to 0..3 and the length to 0..1024. A row
    // with 5 packets of 100 bytes keeps 3 of 100, and a row with -1 and -5 keeps nothing.
    const struct {
        const char* pszName;
        int32_t iCount, iLength;
        int32_t iKeptCount, iKeptLength;
    } rows[] = {
        {"two of 500", 2, 500, 2, 500},          {"none", 0, 0, 0, 0},
        {"all full", 3, 1024, 3, 1024},          {"count above", 5, 100, 3, 100},
        {"length above", 1, 4096, 1, 1024},      {"negative", -1, -5, 0, 0},
        {"huge", INT32_MAX, INT32_MAX, 3, 1024},
    };
    auto pMsg = std::make_shared<Tarsdk::SdkCardRowsMsg>();
    pMsg->iType = Tarsdk::SDK_MSG_CARD_ROWS;
    // Rows are pushed with the device's id, which the notification has to carry on to the
    // receiver.
    pMsg->llDeviceID = id;
    for (const auto& row : rows)
        pMsg->stPayload.vecRecords.push_back(SdkCard(row.pszName, row.iCount, row.iLength));
    // A number filling its whole field, without a NUL: kept within the field.
    Tarsdk::SdkCardRecord stLong = SdkCard("", 0, 0);
    // Fills the field completely, so reading it as a C string would run on into the fields behind
    // it.
    std::memset(stLong.szCardNumber, '7', sizeof(stLong.szCardNumber));
    pMsg->stPayload.vecRecords.push_back(stLong);
    ASSERT_TRUE(w.m_sim.Push(pMsg));
    auto vec = w.m_recorder.Notifications<AccessControlNotifyQueryAccessCardEvent>(
        EventCode::AccessControlNotifyQueryAccessCard, 1);
    // One message gives one event with its rows in the order sent. The index loop below depends on
    // that order.
    ASSERT_EQ(vec.size(), 1u);
    const auto& e = *vec[0];
    EXPECT_EQ(e.m_iResult, 0);
    EXPECT_EQ(e.m_i64DeviceID, id);
    ASSERT_NE(e.m_pRecords, nullptr);
    ASSERT_EQ(e.m_pRecords->size(), std::size(rows) + 1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].pszName);
        const ACCardInfo& card = (*e.m_pRecords)[i];
        EXPECT_EQ(card.CardNumber, rows[i].pszName);
        EXPECT_EQ(card.Type, 3);
        EXPECT_EQ(card.FingerprintCount, rows[i].iKeptCount);
        EXPECT_EQ(card.FingerprintLength, rows[i].iKeptLength);
        for (int k = 0; k < AC_FINGERPRINT_PACKETS; ++k) {
            int iCopied = 0;
            int iWrong = 0;
            for (int b = 0; b < AC_FINGERPRINT_PACKET_BYTES; ++b) {
                // A byte should be copied only if both its packet and its position lie within the
                // kept limits. For "two of 500" that means bytes 0 to 499 of packets 0 and 1.
                // Everything else must be 0, although the source was filled throughout.
                const bool bCopied = k < rows[i].iKeptCount && b < rows[i].iKeptLength;
                if (bCopied) ++iCopied;
                // Mismatches are counted and reported once per packet, since a check on each byte
                // could print a thousand failures.
                if (card.Fingerprint[k][b] != (bCopied ? 0x10 + k : 0)) ++iWrong;
            }
            EXPECT_EQ(iWrong, 0) << "packet " << k << " (" << iCopied << " bytes copied)";
        }
    }
    // The number stops at the field's 56 bytes.
    EXPECT_EQ(e.m_pRecords->back().CardNumber, std::string(56, '7'));
}

// Runs the three queries one after another against rows seeded on the device, and checks how they
// are split into notifications, filtered by time and copied field by field.
TEST(AccessControlTest, QueriesDeliverTheirRowsBetweenStartAndStop) {
    World w;
    Tarsdk::SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddOnline(Profiles::Bsc("10.6.0.5", 2), &idSim);
    ASSERT_NE(id, -1);
    w.m_sim.UpdateDevice(idSim, [](Tarsdk::SimDeviceProfile& p) {
        // Three cards in batches of two have to arrive as two notifications, with two cards and
        // then one.
        p.iQueryBatch = 2;
        for (int i = 0; i < 3; ++i)
            p.vecCards.push_back(SdkCard(("card" + std::to_string(i)).c_str(), 2, 500));
        Tarsdk::SdkCardRecRecord rec;
        SetText(rec.szText, "O'Neil");
        SetText(rec.szText2, "room 101");
        rec.iValue1 = -4;
        rec.iValue2 = 8;
        rec.llTime = 7;
        rec.bFlag = true;
        // The values differ from each other, so a module that fills Value3 from the wrong SDK
        // field is noticed.
        rec.iValue4 = 99;
        rec.iValue3 = 12;
        p.vecCardRecs = {rec};
        rec.llTime = 50;  // outside the range asked for
        p.vecCardRecs.push_back(rec);
        Tarsdk::SdkLogRecord log;
        // The time is larger than 32 bits can hold, so a narrowing copy would change it.
        log.llTime = 123456789012LL;
        // The text fills its whole field, and the event has to keep exactly those 32 characters.
        std::memset(log.szText, 'x', sizeof(log.szText));  // no NUL
        p.vecLogs = {log};
    });
    EXPECT_EQ(w.m_recorder.Result(w->StartQueryAccessCard(id)), 0);
    auto cards = w.m_recorder.Notifications<AccessControlNotifyQueryAccessCardEvent>(
        EventCode::AccessControlNotifyQueryAccessCard, 2);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->m_pRecords->size(), 2u);
    ASSERT_EQ(cards[1]->m_pRecords->size(), 1u);
    EXPECT_EQ((*cards[1]->m_pRecords)[0].CardNumber, "card2");
    // Notifications belong to no single request, so each has a sequence number of its own and not
    // the one that started the query.
    EXPECT_NE(cards[0]->m_uSequence, cards[1]->m_uSequence);
    EXPECT_EQ(w.m_recorder.Result(w->StopQueryAccessCard(id)), 0);

    // The range 5 to 9 takes in the record at time 7 and leaves out the one at 50.
    EXPECT_EQ(w.m_recorder.Result(w->StartQueryAccessCardRec(id, 5, 9)), 0);
    auto recs = w.m_recorder.Notifications<AccessControlNotifyQueryAccessCardRecEvent>(
        EventCode::AccessControlNotifyQueryAccessCardRec, 1);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]->m_i64DeviceID, id);
    ASSERT_EQ(recs[0]->m_pRecords->size(), 1u);
    const ACCardRecInfo& rec = (*recs[0]->m_pRecords)[0];
    EXPECT_EQ(rec.Text, "O'Neil");
    EXPECT_EQ(rec.Value1, -4);
    EXPECT_EQ(rec.Value2, 8);
    EXPECT_EQ(rec.Time, 7);
    EXPECT_TRUE(rec.Flag);
    EXPECT_EQ(rec.Value3, 12);

    EXPECT_EQ(w.m_recorder.Result(w->StartQueryAccessLog(id)), 0);
    auto logs = w.m_recorder.Notifications<AccessControlNotifyQueryAccessLogEvent>(
        EventCode::AccessControlNotifyQueryAccessLog, 1);
    ASSERT_EQ(logs.size(), 1u);
    ASSERT_EQ(logs[0]->m_pRecords->size(), 1u);
    EXPECT_EQ((*logs[0]->m_pRecords)[0].Time, 123456789012LL);
    EXPECT_EQ((*logs[0]->m_pRecords)[0].Text, std::string(32, 'x'));

    // An empty delivery still comes, with an empty list and a sequence number of its own.
    auto pEmpty = std::make_shared<Tarsdk::SdkLogRowsMsg>();
    // Pushes a message with no rows directly, since the seeded device has a row to send.
    pEmpty->iType = Tarsdk::SDK_MSG_LOG_ROWS;
    pEmpty->llDeviceID = id;
    ASSERT_TRUE(w.m_sim.Push(pEmpty));
    logs = w.m_recorder.Notifications<AccessControlNotifyQueryAccessLogEvent>(
        EventCode::AccessControlNotifyQueryAccessLog, 2);
    ASSERT_EQ(logs.size(), 2u);
    ASSERT_NE(logs[1]->m_pRecords, nullptr);
    EXPECT_TRUE(logs[1]->m_pRecords->empty());
    EXPECT_EQ(logs[1]->m_iResult, 0);
    EXPECT_GT(logs[1]->m_uSequence, logs[0]->m_uSequence);

    // After the stop nothing more is pushed.
    EXPECT_EQ(w.m_recorder.Result(w->StopQueryAccessLog(id)), 0);
    Tarsdk::SimDeviceProfile stProfile;
    w.m_sim.GetDevice(idSim, &stProfile);
    // Reads the device's own query flag, which needs no waiting for rows that should not come.
    EXPECT_FALSE(stProfile.bLogQuery);
}

TEST(AccessControlTest, DeletedDeviceLosesItsAttendancePoints) {
    World w;
    const int64_t idGone = w.AddOnline(Profiles::Bsc("10.6.0.6", 2));
    const int64_t idKept = w.AddOnline(Profiles::Bsc("10.6.0.7", 2));
    ASSERT_NE(idGone, -1);
    ASSERT_NE(idKept, -1);
    for (int64_t id : {idGone, idKept}) {
        for (int32_t iChannel : {0, 1}) {
            ATNDPointRecord point;
            point.DeviceID = id;
            point.Channel = iChannel;
            point.Enable = true;
            ASSERT_EQ(w->SetATNDPoint(point), 0);
        }
    }
    const size_t nBefore = w.m_recorder.Count();
    const int iSequence = w.m_pDeviceManager->DelDevice(idGone);
    auto isAnswer = [&](const kelvotest::SeenEvent& e) {
        return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSequence);
    };
    ASSERT_TRUE(w.m_deviceEvents.WaitFor(1, isAnswer));
    std::vector<ATNDPointRecord> points;
    kelvotest::WaitUntil([&] {
        points.clear();
        EXPECT_EQ(w->GetATNDPoints(points), 0);
        return points.size() == 2;
    });
    ASSERT_EQ(points.size(), 2u);
    for (const ATNDPointRecord& p : points) EXPECT_EQ(p.DeviceID, idKept);
    EXPECT_EQ(w.m_recorder.Count(), nBefore);  // 1171 reaches no observer
}

// A device deleted while another process holds AccessControl.db: the bus thread gives up after its short
// wait and keeps the clean-up, which is made before the next write, or at the next start when the store
// was closed before that.
TEST(AccessControlTest, PointsOfADeviceDeletedWhileTheFileIsLockedGoLater) {
    for (bool bRestart : {false, true}) {
        SCOPED_TRACE(bRestart ? "after a restart" : "before the next write");
        kelvotest::SqliteLockHolder holder;  // forked before the library starts its threads
        World w;
        const int64_t idGone = w.AddOnline(Profiles::Bsc("10.6.0.6", 2));
        const int64_t idKept = w.AddOnline(Profiles::Bsc("10.6.0.7", 2));
        ASSERT_NE(idGone, -1);
        ASSERT_NE(idKept, -1);
        for (int64_t id : {idGone, idKept}) {
            ATNDPointRecord point;
            point.DeviceID = id;
            point.Channel = 0;
            point.Enable = true;
            ASSERT_EQ(w->SetATNDPoint(point), 0);
        }
        // The bus waits its 100 ms, not the host's 2 s.
        ASSERT_TRUE(kelvotest::DeleteWhileLocked(
            w, holder, w.m_dir.File(AccessControl::DB_FILE), idGone,
            "attendance points of device " + std::to_string(idGone) + " not written", 1500));
        if (bRestart) {
            ASSERT_EQ(w->UnInit(), 0);  // the kept clean-up goes with the store
            ASSERT_TRUE(holder.Release());
            ASSERT_EQ(w->Init(), 0);
        } else {
            ATNDPointRecord point;
            point.DeviceID = idKept;
            point.Channel = 1;
            // Still locked: a host's write waits its 2 s once (the kept clean-up is tried without a wait).
            const auto tWrite = std::chrono::steady_clock::now();
            EXPECT_EQ(w->SetATNDPoint(point), -1);
            EXPECT_LT(std::chrono::steady_clock::now() - tWrite,
                      std::chrono::milliseconds(SqliteDatabase::kHostWaitMs + 1000));
            ASSERT_TRUE(holder.Release());
            ASSERT_EQ(w->SetATNDPoint(point), 0);
        }
        std::vector<ATNDPointRecord> points;
        ASSERT_EQ(w->GetATNDPoints(points), 0);
        ASSERT_FALSE(points.empty());
        for (const ATNDPointRecord& p : points) EXPECT_EQ(p.DeviceID, idKept);
    }
}

// Builds the attendance data from the bottom up, because a class needs the id of its period and a
// schedule needs the id of its class. The second half stores door events through the same module
// and reads them back.
TEST(AccessControlTest, AttendanceAndDoorEventsThroughTheModule) {
    World w;
    ATNDPeriodRecord period;
    period.Name = "day";
    ATNDPeriodSectionRecord section;
    // Times of day are milliseconds since midnight, so 9:00 is 32,400,000 and 17:00 is 61,200,000.
    section.BeginTime = 9 * 3600 * 1000LL;
    section.EndTime = 17 * 3600 * 1000LL;
    period.Sections = {section};
    const int64_t idPeriod = w->AddATNDPeriod(period);
    ASSERT_GT(idPeriod, 0);
    ATNDClassRecord cls;
    cls.Name = "week";
    cls.Type = ATND_CLASS_WEEK;
    // There is one entry for each day of the week, and 0 means that the day has no period. Five
    // work days are followed by two free ones.
    cls.PeriodIDs = {idPeriod, idPeriod, idPeriod, idPeriod, idPeriod, 0, 0};
    const int64_t idClass = w->AddATNDClass(cls);
    ASSERT_GT(idClass, 0);
    EXPECT_TRUE(w->IsATNDPeriodUsed(idPeriod));
    ATNDNormalSchedulingRecord normal;
    normal.PersonID = 42;
    normal.ClassID = idClass;
    normal.BeginTime = 0;
    // The end lies at the start of the year 2100 in UTC milliseconds, so the schedule covers the
    // month calculated below.
    normal.EndTime = 4102444800000LL;
    ASSERT_EQ(w->AddATNDNormalScheduling(normal), 0);
    std::vector<ATNDDayRecord> days;
    ASSERT_EQ(w->CalcAttendance(42, 2024, 2, days), 0);
    ASSERT_EQ(days.size(), 29u);
    int iWork = 0;
    for (const ATNDDayRecord& d : days) iWork += d.Status == ATND_DAY_WORK ? 1 : 0;
    // February 2024 has 29 days: four full weeks with 5 work days each make 20, and the 29th, a
    // Thursday, is one more.
    EXPECT_EQ(iWork, 21);
    days.clear();
    // Month 13 does not exist and gives -1 instead of rolling over into the next year.
    EXPECT_EQ(w->CalcAttendance(42, 2024, 13, days), -1);

    // The event table is opened in the test's own directory before the first insert.
    w->OpenEventInfoDB(w.m_dir.Path().c_str());
    ACSEventItem item;
    item.ChnlUniqueID = 5;
    item.DeviceID = 6;
    // Pasted into an SQL condition, the quotes in this number would make it true for every row.
    // The number has to be stored and searched as plain text.
    item.CardNumber = "x' OR '1'='1";
    item.EventTime = "2024-02-01 08:00:00";
    w->InsertEventInfoTable(item, true);
    // The second event keeps the same channel and device, so only its card number and time tell it
    // from the first.
    item.CardNumber = "plain";
    item.EventTime = "2024-02-01 09:00:00";
    w->InsertEventInfoTable(item, true);
    ACSEventInfo filter;
    filter.CardNumber = "x' OR '1'='1";
    int32_t iTotal = 0;
    std::vector<ACSEventInfo> rows;
    w->QueryEventInfoTable(filter, iTotal, 0, rows);
    // A total of 1 out of two stored rows shows that the filter matched the literal text.
    EXPECT_EQ(iTotal, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].EventTime, "2024-02-01 08:00:00");
    std::vector<ACSEventInfo> cache;
    w->GetEventCache(cache);
    // Two inserts with the same ChnlUniqueID and DeviceID leave a single cache entry, although the
    // table has both rows.
    EXPECT_EQ(cache.size(), 1u);
}

// Requests to a device need a bus, while the attendance store needs only a directory. The module
// is therefore built without an owner: requests fail at once, yet the store works between Init and
// UnInit.
TEST(AccessControlTest, BadRequestsPostNothingAndTheStoresAfterUnInitAnswerFailure) {
    kelvotest::TempDir dir(true);
    // No owner, so no bus: nothing can be posted.
    AccessControl module(nullptr, nullptr, dir.Path().c_str());
    // With nowhere to post, the return value is the only sign of failure. No sequence number is
    // given out and no response will follow.
    EXPECT_EQ(module.OpenDoor(1, 1), -1);
    EXPECT_EQ(module.SetOpenDoorRoute(1, 1, {}), -1);
    EXPECT_EQ(module.StartQueryAccessCardRec(1, 0, 1), -1);
    EXPECT_EQ(module.Init(), 0);
    EXPECT_TRUE(module.HasAttendanceStore());
    ATNDPointRecord point;
    point.DeviceID = 3;
    // This point is what the second Init has to find again at the end of the test.
    EXPECT_EQ(module.SetATNDPoint(point), 0);
    EXPECT_EQ(module.UnInit(), 0);
    EXPECT_FALSE(module.HasAttendanceStore());
    std::vector<ATNDPointRecord> points;
    EXPECT_EQ(module.GetATNDPoints(points), -1);
    // A failed call must leave the output list empty, not partly filled.
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(module.SetATNDPoint(point), -1);
    EXPECT_EQ(module.AddATNDPeriod(ATNDPeriodRecord()), -1);
    // A yes-or-no query has no error value, so without a store it answers false, the same as for a
    // class that is not in use.
    EXPECT_FALSE(module.IsATNDClassUsed(1));
    std::vector<ATNDDayRecord> days;
    EXPECT_EQ(module.CalcAttendance(1, 2024, 1, days), -1);
    EXPECT_TRUE(days.empty());
    // Init again makes the store again, on the same file.
    EXPECT_EQ(module.Init(), 0);
    EXPECT_EQ(module.GetATNDPoints(points), 0);
    // The point set before UnInit is read back, so closing the store keeps its data on disk.
    EXPECT_EQ(points.size(), 1u);
    EXPECT_EQ(module.UnInit(), 0);
}

TEST(AccessControlTest, NullTextAndMissingSubInterface) {
    World w;
    const int64_t id = w.AddOnline(Profiles::Bsc("10.6.0.8", 2));
    ASSERT_NE(id, -1);
    // Emptied after the device came online, so that an empty journal below proves that no SDK call
    // was made for the null text.
    w.m_sim.ClearJournal();
    EXPECT_EQ(w->CaptureFingerprint(id, 0, nullptr), -1);
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    EXPECT_TRUE(w.m_sim.Journal().empty());

    // A module built without an entity, on the bus: each request fails at once.
    ozl::DRef<AccessControl> bare(new AccessControl(&w.m_impl, nullptr, w.m_dir.Path().c_str()));
    EXPECT_EQ(bare->OpenDoor(id, 0), -1);  // not on the bus yet: no handler id to post to
    // Joining the bus gives the module the handler id that its requests are posted to.
    w.m_impl.GetBus()->AddHandler(ozl::DRef<ozl::DMsgHandler>(bare.Get()));
    actest::Recorder recorder;
    bare->AddObserver(&recorder);
    // Compare this with the call before AddHandler. Without a bus the call itself returns -1, but
    // with a bus and no sub-interface it returns a sequence number and the failure arrives as a
    // response.
    EXPECT_EQ(recorder.Result(bare->OpenDoor(id, 0)), 1);
    EXPECT_EQ(recorder.Result(bare->StartQueryAccessLog(id)), 1);
    // A request that never reached the SDK must not wait for an answer that cannot come.
    EXPECT_EQ(bare->PendingRequests(), 0u);
    // The recorder is a local object, so it has to be detached before it goes out of scope. The
    // module then leaves the bus while the library is still running.
    bare->DelObserver(&recorder);
    w.m_impl.GetBus()->DelHandler(bare->GetID());
}

}  // namespace

namespace {

// The live view shares the configuration sub-interface: each module answers only its own requests.
TEST(AccessControlTest, AnswersOfAnotherModuleAreLeftToIt) {
    World w;
    const int64_t idCamera = w.AddOnline(Profiles::Ipc("10.6.0.9", 1));
    const int64_t idDoors = w.AddOnline(Profiles::Bsc("10.6.0.10", 2));
    ASSERT_NE(idCamera, -1);
    ASSERT_NE(idDoors, -1);
    auto* pMonitor = w.Module<IMonitor>(LOGIC_MDL_MONITOR);
    ASSERT_NE(pMonitor, nullptr);
    kelvotest::EventRecorder monitorEvents;
    pMonitor->AddObserver(&monitorEvents);
    const int iSnapshot = pMonitor->GetSnapshot(idCamera, 0);
    const int iOpen = w->OpenDoor(idDoors, 1);
    auto isAnswer = [&](const kelvotest::SeenEvent& e) {
        return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSnapshot);
    };
    ASSERT_TRUE(monitorEvents.WaitFor(1, isAnswer));
    EXPECT_EQ(w.m_recorder.Result(iOpen), 0);
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    EXPECT_EQ(w.m_recorder.ResponsesTo(iSnapshot), 0u);
    EXPECT_EQ(monitorEvents.Count(isAnswer), 1u);
    EXPECT_EQ(dynamic_cast<AccessControl*>(w.m_pModule)->PendingRequests(), 0u);
    pMonitor->DelObserver(&monitorEvents);
}

}  // namespace

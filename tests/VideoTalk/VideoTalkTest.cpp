/*
 * Drives the intercom module as its host would, inside a World that joins it to a simulated device
 * SDK (m_sim), a simulated call network (m_net) and an event recorder. A posted request returns a
 * sequence number at once, and its result comes later as a response event with that number;
 * notifications come on their own and are awaited by count. The tests act through the module,
 * script the SDK or play the far end of a call, then compare direct answers, recorded events and
 * logged SDK calls. Sync must run before a check that something did not happen, because it waits
 * until earlier posts are handled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IAccessControl.h"
#include "InternalEvents.h"
#include "LockedDeletion.h"
#include "VT/VTClient.h"
#include "VTNumbers.h"
#include "VideoTalkTestSupport.h"
#include "ozl/DPrintLog.h"

namespace {

using namespace vttest;
namespace Profiles = Tarsdk::SimProfiles;
using Tarsdk::SimSdk;

// A door station of that building and unit (own room 0) with indoor monitors at these positions.
Tarsdk::SimDeviceProfile Station(const std::string& strAddress, const std::vector<std::string>& vecRooms,
                                 const std::string& strBuilding = "1", const std::string& strUnit = "2",
                                 const std::string& strOwnRoom = "0", int32_t iExtensions = 0,
                                 bool bContinuous = false) {
    // The stock profile is made with 0 and its identity is then replaced as a whole. The rooms are
    // added in the order given, with the number as the only filled field.
    Tarsdk::SimDeviceProfile st = Profiles::Vto(strAddress, 0);
    st.stVtoInfo = {strBuilding, strUnit, strOwnRoom, iExtensions, bContinuous};
    for (const std::string& strRoom : vecRooms) st.vecVtoRooms.push_back({strRoom, "", ""});
    return st;
}

// Everything posted to the module before this call has been handled once its answer is back.
void Sync(World& w) { ASSERT_GE(w.m_recorder.Result(w->Unlock(-77)), 0); }

TEST(VideoTalkTest, StartsReadyAndRefusesNullArgumentsWithoutPosting) {
    World w;
    EXPECT_TRUE(WaitUntil([&] { return w->IsReady(); }));
    VTCardRecord stCard;
    std::vector<std::string> vecNumbers;
    VTNumberInfo stInfo;
    // Sequence numbers start at 0, so -1 can only mean a refusal. Calls that answer directly use
    // the same value, which lets one array cover both kinds. The device id is 64 bits wide and is
    // cast to fit the array; -1 survives that cast.
    const int aRefused[] = {
        w->Shout(nullptr),
        w->Call(nullptr),
        w->AcceptCall(nullptr),
        w->HangupCall(nullptr),
        w->SendAnnouncement(1, nullptr, "text", nullptr),
        w->SendAnnouncement(1, "title", nullptr, nullptr),
        w->AddCard(1, 1, "101", nullptr),
        w->ModifyCard(1, 1, "101", nullptr),
        w->GetOnlineUsers(nullptr),
        w->GetRoomNumberInfo(1, 101, nullptr),
        w->ParseNumber(nullptr, &stInfo),
        w->ParseNumber("330103011012010151", nullptr),
        w->SetTalking(nullptr, true),
        w->SetAddress(nullptr),
        w->GetSupervisors(nullptr),
        w->GetRoomsByUnit(1, 2, nullptr),
        w->GetRoomsByDevice(1, nullptr),
        w->SetContact(nullptr, "a", "b"),
        w->GetRightGroups(-1, nullptr),
        w->GetDepartments(-1, nullptr),
        w->GetPersonByCard(nullptr, nullptr),
        w->GetPersons(-1, nullptr),
        w->GetPersonsPaged(0, 10, nullptr),
        w->GetAbnormalRights(nullptr),
        w->GetAbnormalPersons(nullptr),
        w->GetVtoAlarms(1, 0, 1, nullptr),
        static_cast<int>(w->GetDeviceIdByNumber(1, nullptr)),
    };
    // The index is printed on failure and gives the position of the call in the list above.
    for (size_t i = 0; i < sizeof(aRefused) / sizeof(aRefused[0]); ++i) EXPECT_EQ(aRefused[i], -1) << i;
    EXPECT_FALSE(w->IsOnline(nullptr));
    EXPECT_FALSE(w->IsGroupOnline(nullptr));
    EXPECT_FALSE(w->IsIdle(nullptr));
    EXPECT_FALSE(w->IsTalking(nullptr));
    EXPECT_FALSE(w->IsCardNumberUsed(nullptr));
    Sync(w);
    // The one response belongs to the request that Sync posted. A second one would mean that a
    // refused call had been posted after all.
    EXPECT_EQ(
        w.m_recorder.Count([](const kelvotest::SeenEvent& e) { return e.iStage == EVENT_STAGE_RESPONSE; }),
        1u);
}

TEST(VideoTalkTest, SettingsAndNumbersAnswerDirectly) {
    World w;
    EXPECT_EQ(w->GetAddress(), "127.0.0.1");
    EXPECT_EQ(w->SetAddress("192.168.1.5"), 0);
    EXPECT_EQ(w->GetAddress(), "192.168.1.5");
    EXPECT_EQ(w->GetMaxRingTime(), 45);
    EXPECT_EQ(w->GetMaxTalkTime(), 300);
    EXPECT_EQ(w->GetCallSound(), "sound/VideoTalk/Call.wav");
    EXPECT_EQ(w->GetRingSound(), "sound/VideoTalk/Ring.wav");
    const int64_t idStation = w.AddDoorStation(Station("10.2.0.1", {"101", "102"}));
    const int64_t idRecorder = w.AddOnline(Profiles::Nvr("10.2.0.2", 1));
    // The four digits before the last two hold the room: 0000 for the station's own room 0, and
    // 0102 in the number of room 102 below. The last two are 52 for a door station and 51 for an
    // indoor monitor.
    EXPECT_EQ(w->GetDeviceNumber(idStation), "330103011012000052");
    EXPECT_EQ(w->GetDeviceNumber(idRecorder), "");
    VTNumberInfo stInfo;
    EXPECT_EQ(w->GetRoomNumberInfo(idStation, 102, &stInfo), 0);
    EXPECT_EQ(stInfo.Room, 102);
    // A recorder is no door station: it has no number, and a room cannot be numbered through it.
    EXPECT_EQ(w->GetRoomNumberInfo(idRecorder, 102, &stInfo), -1);
    EXPECT_EQ(w->ParseNumber("330103011012010251", &stInfo), 0);
    EXPECT_EQ(stInfo.Kind, VT_TERMINAL_ROOM);
    EXPECT_EQ(stInfo.Building, 1);
    EXPECT_EQ(stInfo.Unit, 2);
    // An indoor monitor has no device of its own here, so its number leads to the station that
    // lists room 102.
    EXPECT_EQ(w->GetDeviceIdByNumber(VT_TERMINAL_ROOM, "330103011012010251"), idStation);
    // The PC's own terminal is registered with its own server.
    std::vector<std::string> vecOnline;
    EXPECT_EQ(w->GetOnlineUsers(&vecOnline), 0);
    EXPECT_EQ(vecOnline, std::vector<std::string>{VTNumbers::kClientNumber});
}

TEST(VideoTalkTest, CallsThroughTheClientStackAnswerAtOnceInSequence) {
    World w;
    EXPECT_TRUE(WaitUntil([&] { return w->IsReady(); }));
    // Nobody registered under the number: the client refuses, the response says so.
    const int aSeq[] = {w->Shout("330103011012000052"), w->Call("330103011012010151"),
                        w->AcceptCall("330103011012010151"), w->HangupCall("330103011012010151")};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_GE(aSeq[i], 0);
        if (i > 0) {
            // Sequence numbers must rise, since a response is matched to its request by that
            // number alone.
            EXPECT_GT(aSeq[i], aSeq[i - 1]);
        }
        auto p = w.m_recorder.Response<KelvoLogicEvent>(aSeq[i]);
        ASSERT_NE(p, nullptr);
        // The refusal comes as a response with result 1. The call itself still returned a sequence
        // number, so a caller cannot learn the outcome from the return value.
        EXPECT_EQ(p->m_iResult, 1) << i;
        EXPECT_EQ(p->m_iCode, EventCode::VideoTalkShout + static_cast<int>(i));
    }
}

TEST(VideoTalkTest, AFullCallToADoorStationAnswersUnlocksAndHangsUp) {
    World w;
    SimSdk::DeviceId idSim = 0;
    // The station has two ids: the module's, which is returned, and the simulator's, which is
    // written to idSim. Calls on w-> take the first, while the simulated network and Profile take
    // the second.
    const int64_t idStation = w.AddDoorStation(Profiles::Vto("10.2.0.10"), &idSim);
    const std::string strNumber = w->GetDeviceNumber(idStation);
    ASSERT_EQ(strNumber, "330103011031000152");
    ASSERT_NE(w.m_net.RegisterDevice(&w.m_sim, idSim, strNumber), 0u);
    // The registration reaches the module through its own stack some time later, so it is polled
    // for. Calling before that would be refused, as for a number nobody registered.
    ASSERT_TRUE(WaitUntil([&] { return w->IsOnline(strNumber.c_str()); }));
    EXPECT_TRUE(w->IsIdle(strNumber.c_str()));

    // Result 0 says only that the call went out. Ringing and acceptance are separate
    // notifications, which the simulated station causes by Ring and Answer below.
    ASSERT_EQ(w.m_recorder.Result(w->Call(strNumber.c_str())), 0);
    // CallTo gives 0 when no call to the number is open. The same value is used further down to
    // see the call end.
    const int32_t iCall = w.m_net.CallTo(strNumber);
    ASSERT_NE(iCall, 0);
    ASSERT_TRUE(w.m_net.Ring(iCall));
    ASSERT_EQ(
        w.m_recorder.Notifications<VideoTalkNotifyCallRingingEvent>(EventCode::VideoTalkNotifyCallRinging, 1)
            .size(),
        1u);
    ASSERT_TRUE(w.m_net.Answer(iCall, "10.2.0.10", 30010));
    auto accepted =
        w.m_recorder.Notifications<VideoTalkNotifyCallAcceptEvent>(EventCode::VideoTalkNotifyCallAccept, 1);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0]->m_strNumber, strNumber);
    EXPECT_EQ(accepted[0]->m_iRemotePort, 30010);

    // Unlocking goes through the device SDK and not through the call, so it is counted in the
    // station's profile and logged as one ControlDoor call.
    auto unlock = w.m_recorder.Response<VideoTalkUnlockEvent>(w->Unlock(idStation));
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->m_iResult, 0);
    EXPECT_EQ(unlock->m_i64DeviceID, idStation);
    EXPECT_EQ(w.Profile(idSim).iUnlockCount, 1);
    auto calls = w.Calls("ControlDoor");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].vecArgs, (std::vector<std::string>{"-1", "1"}));

    ASSERT_EQ(w.m_recorder.Result(w->HangupCall(strNumber.c_str())), 0);
    // The hang-up is answered before the network has necessarily dropped the call, so the end of
    // the call is polled for.
    EXPECT_TRUE(WaitUntil([&] { return w.m_net.CallTo(strNumber) == 0; }));
    EXPECT_TRUE(w->IsIdle(strNumber.c_str()));
    // Each request has been answered, so none may remain in the table of those waiting for the
    // SDK.
    EXPECT_EQ(w.Talk().PendingRequests(), 0u);
}

TEST(VideoTalkTest, AShoutSpeaksOnceTheStationStartsAndAnIncomingCallIsAccepted) {
    World w;
    const std::string strDoor = "330103011031000152";
    // Only a number is registered here, with no device behind it: shouting and calling need no
    // more than that.
    w.m_net.Register(strDoor, "10.2.0.15");
    ASSERT_TRUE(WaitUntil([&] { return w->IsOnline(strDoor.c_str()); }));
    ASSERT_EQ(w.m_recorder.Result(w->Shout(strDoor.c_str())), 0);
    const std::vector<int32_t> vecMonitors = w.m_net.OpenMonitors();
    ASSERT_EQ(vecMonitors.size(), 1u);
    // The station starts: the module tells the client to speak (an internal event, never shown).
    ASSERT_TRUE(w.m_net.MonitorEvent(vecMonitors[0], 2));
    // The module handles the start by an event to itself, so the client's state changes a little
    // later. Waiting for state 8 keeps the next monitor event from arriving before the client has
    // begun to speak.
    ASSERT_TRUE(WaitUntil([&] { return VTClient::Instance()->GetUserState(strDoor) == 8; }));
    ASSERT_TRUE(w.m_net.MonitorEvent(vecMonitors[0], 6, "10.2.0.15", 31000));
    auto started =
        w.m_recorder.Notifications<VideoTalkNotifyStartShoutEvent>(EventCode::VideoTalkNotifyStartShout, 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->m_iRemotePort, 31000);
    EXPECT_EQ(w.m_recorder.Result(w->HangupCall(strDoor.c_str())), 0);
    // Hanging up a second time, when nothing is open any more, is answered with success as well.
    EXPECT_EQ(w.m_recorder.Result(w->HangupCall(strDoor.c_str())), 0);
    EXPECT_TRUE(WaitUntil([&] { return w.m_net.OpenMonitors().empty(); }));
    // Codes from InternalNotifyDeviceChanged upwards count as internal here. The event that made
    // the client speak has been handled by now, so it would have been recorded if observers were
    // shown it.
    EXPECT_EQ(w.m_recorder.Count([](const kelvotest::SeenEvent& e) {
        return e.iCode >= EventCode::InternalNotifyDeviceChanged;
    }),
              0u);

    // The station calls the management centre; this PC, its one supervisor, takes the call.
    ASSERT_NE(w.m_net.Call(strDoor, 54, "0", "10.2.0.15", 22000), 0);
    auto coming =
        w.m_recorder.Notifications<VideoTalkNotifyCallComingEvent>(EventCode::VideoTalkNotifyCallComing, 1);
    ASSERT_EQ(coming.size(), 1u);
    EXPECT_EQ(coming[0]->m_strNumber, strDoor);
    EXPECT_EQ(coming[0]->m_iStatus, 0);
    EXPECT_EQ(w.m_recorder.Result(w->AcceptCall(strDoor.c_str())), 0);
    // Read without a wait: the state is already set when the response to AcceptCall is there.
    EXPECT_EQ(VTClient::Instance()->GetUserState(strDoor), 6);  // in the call
    EXPECT_EQ(w.m_recorder.Result(w->HangupCall(strDoor.c_str())), 0);
    EXPECT_TRUE(w->IsIdle(strDoor.c_str()));
}

// Two monitors of a called room accept at once, however the bus falls between them: the host hears of
// the first acceptance only and the late monitor is hung up; once that call ends the client shouts, calls
// and takes calls again.
TEST(VideoTalkTest, ARoomAnsweredTwiceAtOnceKeepsOneCallAndFreesTheClientAfterIt) {
    World w;
    const std::vector<std::string> vecRoom = {"330103011012010151", "330103011012010251",
                                              "330103011012010351"};
    const std::string strDoor = "330103011031000152";
    VTClient* pClient = VTClient::Instance();
    for (const std::string& strNumber : vecRoom) {
        w.m_net.Register(strNumber, "10.2.0.70");
        ASSERT_TRUE(WaitUntil([&] { return w->IsOnline(strNumber.c_str()); }));
        // The client is a singleton, so whatever group the number had is cleared first. Each
        // number then gets the other two as members and never itself, so a call to any of the
        // three reaches the whole room.
        pClient->ClearGroup(strNumber);
        for (const std::string& strOther : vecRoom)
            if (strOther != strNumber) pClient->AddGroupMember(strNumber, strOther);
    }
    w.m_net.Register(strDoor, "10.2.0.15");
    ASSERT_TRUE(WaitUntil([&] { return w->IsOnline(strDoor.c_str()); }));
    // How the two acceptances fall between the module's own steps differs from run to run, so
    // several rounds are made. They also show that one round leaves nothing behind that would
    // block the next.
    for (int iRound = 0; iRound < 5; ++iRound) {
        // The recorder keeps events from earlier rounds, so the check below compares against this
        // count plus one.
        const size_t uAccepts = w.m_recorder.NotifyCount(EventCode::VideoTalkNotifyCallAccept);
        ASSERT_EQ(w.m_recorder.Result(w->Call(vecRoom[0].c_str())), 0) << iRound;
        // Only the first number was called, yet the other two have calls of their own, because the
        // client rings the group.
        const int32_t iSecond = w.m_net.CallTo(vecRoom[1]);
        const int32_t iThird = w.m_net.CallTo(vecRoom[2]);
        ASSERT_TRUE(w.m_net.Answer(iSecond)) << iRound;
        w.m_net.Answer(iThird);  // false when the group hang-up already cancelled it
        // Both the calls and the client's view of the late monitor must settle. Looking at the
        // network alone could let the next round start while the client still takes the third
        // monitor for engaged.
        ASSERT_TRUE(WaitUntil([&] {
            return w.m_net.CallTo(vecRoom[0]) == 0 && w.m_net.CallTo(vecRoom[2]) == 0 &&
                   pClient->GetUserState(vecRoom[2]) == 0;
        })) << iRound;
        // A second acceptance, if one had been posted, is recorded after this. Without it the
        // count below could be read too early and pass by chance.
        Sync(w);
        auto accepts = w.m_recorder.Notifications<VideoTalkNotifyCallAcceptEvent>(
            EventCode::VideoTalkNotifyCallAccept, 0);
        ASSERT_EQ(accepts.size(), uAccepts + 1) << iRound;
        EXPECT_EQ(accepts.back()->m_strNumber, vecRoom[1]) << iRound;
        EXPECT_EQ(pClient->GetUserState(vecRoom[1]), 6) << iRound;
        EXPECT_TRUE(pClient->IsBusy()) << iRound;
        ASSERT_EQ(w.m_recorder.Result(w->HangupCall(vecRoom[1].c_str())), 0) << iRound;
        // The client must be free as soon as the hang-up is answered, because the next round calls
        // at once.
        EXPECT_FALSE(pClient->IsBusy()) << iRound;
    }
    // After the rounds, each way of using the client is tried once: a shout, an outgoing call and
    // an incoming one. A call left over from the double answer would make one of them fail.
    ASSERT_EQ(w.m_recorder.Result(w->Shout(strDoor.c_str())), 0);
    ASSERT_EQ(w.m_recorder.Result(w->HangupCall(strDoor.c_str())), 0);
    ASSERT_EQ(w.m_recorder.Result(w->Call(strDoor.c_str())), 0);
    ASSERT_EQ(w.m_recorder.Result(w->HangupCall(strDoor.c_str())), 0);
    ASSERT_NE(w.m_net.Call(strDoor, 54, "0", "10.2.0.15", 22000), 0);
    auto coming =
        w.m_recorder.Notifications<VideoTalkNotifyCallComingEvent>(EventCode::VideoTalkNotifyCallComing, 1);
    ASSERT_EQ(coming.size(), 1u);
    EXPECT_EQ(coming[0]->m_iStatus, 0);
}

TEST(VideoTalkTest, EveryDeviceRequestAnswersSuccessErrorAndRefusal) {
    World w;
    SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddDoorStation(Profiles::Vto("10.2.0.20"), &idSim);
    const std::vector<int32_t> vecTargets{101};
    // Each row pairs the name under which the simulator knows an operation with the module call
    // that leads to it. The names can differ: StartQueryUnlockLog runs StartQueryAccessCardRec.
    const struct {
        const char* pszOperation;
        std::function<int()> fnPost;
    } rows[] = {
        {"ControlDoor", [&] { return w->Unlock(id); }},
        {"SendAnnouncement", [&] { return w->SendAnnouncement(id, "t", "c", &vecTargets); }},
        {"StartQueryTalkLog", [&] { return w->StartQueryTalkLog(id, 0, 10); }},
        {"StopQueryTalkLog", [&] { return w->StopQueryTalkLog(id); }},
        {"StartQueryAlarmRecord", [&] { return w->StartQueryAlarmRecord(id, 0, 10); }},
        {"StopQueryAlarmRecord", [&] { return w->StopQueryAlarmRecord(id); }},
        {"StartQueryAccessCardRec", [&] { return w->StartQueryUnlockLog(id, 0, 10); }},
        {"StopQueryAccessCardRec", [&] { return w->StopQueryUnlockLog(id); }},
    };
    for (const auto& row : rows) {
        // Three outcomes are tried in turn: a plain success, an answer that carries an error, and
        // a request the SDK refuses to take. The last two look the same to the host, result 1.
        // Each script applies once, so it is used up by the next call and cannot spoil the
        // following row.
        EXPECT_EQ(w.m_recorder.Result(row.fnPost()), 0) << row.pszOperation;
        Tarsdk::SimScript stError;
        stError.iErrorCode = SimSdk::kErrOffline;
        stError.iTimes = 1;
        w.m_sim.Script(row.pszOperation, SimSdk::kAnyDevice, stError);
        EXPECT_EQ(w.m_recorder.Result(row.fnPost()), 1) << row.pszOperation;
        Tarsdk::SimScript stRefuse;
        stRefuse.bRefuse = true;
        stRefuse.iTimes = 1;
        w.m_sim.Script(row.pszOperation, SimSdk::kAnyDevice, stRefuse);
        EXPECT_EQ(w.m_recorder.Result(row.fnPost()), 1) << row.pszOperation;
        // An unknown device and a device that is no door station are errors of the device.
        EXPECT_EQ(w.m_recorder.Result(w->Unlock(id + 1000)), 1) << row.pszOperation;
    }
    // Pending requests are counted only after the SDK has delivered everything, since an answer
    // still on its way could change the count.
    w.m_sim.WaitAllDelivered();
    EXPECT_EQ(w.Talk().PendingRequests(), 0u);
    // An access controller is online and known, but it is no door station, so the module answers
    // with an error.
    const int64_t idController = w.AddOnline(Profiles::Bsc("10.2.0.21", 2));
    EXPECT_EQ(w.m_recorder.Result(w->Unlock(idController)), 1);
    EXPECT_EQ(w.m_recorder.Result(w->StartQueryTalkLog(idController, 0, 1)), 1);
}

TEST(VideoTalkTest, AnUnansweredRequestStaysParkedUntilTheModuleGoes) {
    World w;
    const int64_t id = w.AddDoorStation(Profiles::Vto("10.2.0.25"));
    Tarsdk::SimScript stSilent;
    // The SDK takes the request and then stays silent, which differs from a refusal: the module
    // has to keep the request, because an answer might still come.
    stSilent.bNoAnswer = true;
    stSilent.iTimes = 1;
    w.m_sim.Script("ControlDoor", SimSdk::kAnyDevice, stSilent);
    const int iSeq = w->Unlock(id);
    ASSERT_GE(iSeq, 0);
    // Delivery is finished first and the module's queue is emptied next. In the other order an
    // answer could still arrive after the Sync.
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    Sync(w);  // answered: the parked request is not
    EXPECT_EQ(w.m_recorder.ResponsesTo(iSeq), 0u);
    // The request is still parked when the World is destroyed, so the shutdown is exercised with
    // an open request.
    EXPECT_EQ(w.Talk().PendingRequests(), 1u);
}

TEST(VideoTalkTest, AnnouncementsAreAnsweredOnceWithTheAcknowledgementsSoFar) {
    World w;
    SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddDoorStation(Profiles::Vto("10.2.0.30"), &idSim);
    // The acknowledgement count comes from the device, while the target list comes from the
    // request. With three targets and one acknowledgement the response therefore shows a count of
    // 1 and a list of 3.
    const std::vector<int32_t> vecThree{101, 102, 201};
    const struct {
        const char* pszName;
        const std::vector<int32_t>* pTargets;
        int32_t iAcks;    // what the device acknowledges (-1: all)
        bool bDuplicate;  // the answer comes twice
        int32_t iExpected;
        size_t uTargets;
    } rows[] = {
        {"all three", &vecThree, -1, false, 3, 3},
        {"one of three", &vecThree, 1, false, 1, 3},
        {"answered twice", &vecThree, -1, true, 3, 3},
        {"empty list", nullptr, -1, false, 0, 0},
    };
    for (const auto& row : rows) {
        // The same station is used for all rows; only the number of acknowledgements in its
        // profile is changed before each one.
        w.Change(idSim, [&](Tarsdk::SimDeviceProfile& st) { st.iAnnouncementAcks = row.iAcks; });
        if (row.bDuplicate) {
            Tarsdk::SimScript st;
            st.bDuplicate = true;
            st.iTimes = 1;
            w.m_sim.Script("SendAnnouncement", SimSdk::kAnyDevice, st);
        }
        const int iSeq = w->SendAnnouncement(id, "Notice", "Water off at noon", row.pTargets);
        auto p = w.m_recorder.Response<VideoTalkSendAnnouncementEvent>(iSeq);
        ASSERT_NE(p, nullptr) << row.pszName;
        EXPECT_EQ(p->m_iResult, 0) << row.pszName;
        EXPECT_EQ(p->m_iAckCount, row.iExpected) << row.pszName;
        // A null target list is allowed and is turned into an empty one, so a receiver of a
        // successful response finds a list in each of these cases.
        ASSERT_NE(p->m_pTargets, nullptr) << row.pszName;
        EXPECT_EQ(p->m_pTargets->size(), row.uTargets) << row.pszName;
        // The second of two equal answers comes after the response already seen. It must have been
        // delivered and handled before the count of one means anything.
        ASSERT_TRUE(w.m_sim.WaitAllDelivered());
        Sync(w);
        EXPECT_EQ(w.m_recorder.ResponsesTo(iSeq), 1u) << row.pszName;
    }
    // Four rows gave four announcements: the doubled answer did not make a second one on the
    // device.
    const auto announcements = w.Profile(idSim).vecAnnouncements;
    ASSERT_EQ(announcements.size(), 4u);
    EXPECT_EQ(announcements[0].strTitle, "Notice");
    EXPECT_EQ(announcements[0].vecTargets, (std::vector<std::string>{"101", "102", "201"}));
    EXPECT_TRUE(announcements[3].vecTargets.empty());
    EXPECT_EQ(w.Talk().PendingRequests(), 0u);
}

// ---- Query rows ----

Tarsdk::SdkTalkLogRecord TalkLog(const char* pszRoom, int64_t llTime, int32_t iValue = 0) {
    Tarsdk::SdkTalkLogRecord r;
    // At most one byte less than the field is copied, so a long room text cannot overwrite the
    // last byte.
    std::strncpy(r.szRoom, pszRoom, sizeof(r.szRoom) - 1);
    r.llTime = llTime;
    r.iValue = iValue;
    r.bFlagA = true;
    return r;
}

TEST(VideoTalkTest, TalkLogBatchesComeBetweenStartAndStopWithRoomsAsTheStationNumbersThem) {
    World w;
    SimSdk::DeviceId idSim = 0;
    // One extension per room: position 199 is room 101's extension.
    const int64_t id = w.AddDoorStation(Station("10.2.0.40", {"101", "199"}, "1", "2", "0", 1), &idSim);
    w.Change(idSim, [](Tarsdk::SimDeviceProfile& st) {
        // The query covers times 0 to 10, so the row at 99 stays out and three remain. With two
        // rows to a batch that makes two notifications, of two rows and one. The rooms become
        // "8000" unchanged, "101" from "0101" by dropping the zero, and "101" from "199", its
        // extension.
        st.vecTalkLogs = {TalkLog("8000", 5, 7), TalkLog("0101", 6), TalkLog("199", 7), TalkLog("101", 99)};
        st.iQueryBatch = 2;
    });
    ASSERT_EQ(w.m_recorder.Result(w->StartQueryTalkLog(id, 0, 10)), 0);
    auto batches = w.m_recorder.Notifications<VideoTalkNotifyQueryTalkLogEvent>(
        EventCode::VideoTalkNotifyQueryTalkLog, 2);
    ASSERT_EQ(batches.size(), 2u);
    std::vector<std::string> vecRooms;
    for (const auto& p : batches) {
        EXPECT_EQ(p->m_i64DeviceID, id);
        ASSERT_NE(p->m_pRecords, nullptr);
        for (const VTTalkLogRecord& r : *p->m_pRecords) vecRooms.push_back(r.Room);
    }
    // The rows are joined across the batches, so this also checks that their order is kept.
    EXPECT_EQ(vecRooms, (std::vector<std::string>{"8000", "101", "101"}));
    EXPECT_EQ((*batches[0]->m_pRecords)[0].Value, 7);
    EXPECT_TRUE((*batches[0]->m_pRecords)[0].FlagA);
    ASSERT_EQ(w.m_recorder.Result(w->StopQueryTalkLog(id)), 0);
    // A query without rows in its range still sends one empty batch.
    ASSERT_EQ(w.m_recorder.Result(w->StartQueryTalkLog(id, 1000, 2000)), 0);
    // The recorder still holds the two batches of the first query, so the empty one is the third.
    batches = w.m_recorder.Notifications<VideoTalkNotifyQueryTalkLogEvent>(
        EventCode::VideoTalkNotifyQueryTalkLog, 3);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_TRUE(batches[2]->m_pRecords->empty());
}

TEST(VideoTalkTest, AlarmRecordTypesAreMappedAndUnknownOnesKept) {
    World w;
    SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddDoorStation(Profiles::Vto("10.2.0.41"), &idSim);
    const struct {
        // The first number is what the SDK reports and the second what the host gets. Several SDK
        // types fall together: 1, 5 and 36 all become 4. Types without a mapping, 24, -1 and 4,
        // become -1.
        int32_t iSdk;
        int32_t iType;
    } rows[] = {{0, 3},  {1, 4},  {5, 4},  {36, 4},  {2, 5},   {3, 6},
                {21, 7}, {22, 8}, {23, 9}, {24, -1}, {-1, -1}, {4, -1}};
    w.Change(idSim, [&](Tarsdk::SimDeviceProfile& st) {
        // A batch size above the twelve rows brings them in one notification, so the index of a
        // record matches the index of its row.
        st.iQueryBatch = 100;
        for (const auto& row : rows) {
            Tarsdk::SdkAlarmRecordRecord r;
            std::strcpy(r.szRoom, "0202");
            r.iAlarmType = row.iSdk;
            r.llTime = 50;
            st.vecAlarmRecords.push_back(r);
        }
    });
    ASSERT_EQ(w.m_recorder.Result(w->StartQueryAlarmRecord(id, 0, 100)), 0);
    auto batches = w.m_recorder.Notifications<VideoTalkNotifyQueryAlarmLogEvent>(
        EventCode::VideoTalkNotifyQueryAlarmLog, 1);
    ASSERT_EQ(batches.size(), 1u);
    // The sizes must be equal: a record of an unknown type is passed on with -1 and not dropped.
    ASSERT_EQ(batches[0]->m_pRecords->size(), sizeof(rows) / sizeof(rows[0]));
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        const VTAlarmRecord& r = (*batches[0]->m_pRecords)[i];
        EXPECT_EQ(r.AlarmType, rows[i].iType) << rows[i].iSdk;
        EXPECT_EQ(r.Room, "202");
        EXPECT_EQ(r.AlarmTime, 50);
    }
}

TEST(VideoTalkTest, UnlockLogCodesAreMapped) {
    World w;
    SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddDoorStation(Profiles::Vto("10.2.0.42"), &idSim);
    // The codes do not map one to one: 1, 2 and 3 stay, 5 becomes 4, and 4 as well as -7 become 0.
    // A room that is "0" or not a number comes out as an empty text.
    const struct {
        const char* pszRoom;
        int32_t iCode;
        const char* pszExpectedRoom;
        int32_t iType;
    } rows[] = {{"101", 1, "101", 1}, {"0", 2, "", 2}, {"102", 3, "102", 3},
                {"201", 5, "201", 4}, {"x", 4, "", 0}, {"202", -7, "202", 0}};
    w.Change(idSim, [&](Tarsdk::SimDeviceProfile& st) {
        st.iQueryBatch = 100;
        for (const auto& row : rows) {
            Tarsdk::SdkCardRecRecord r;
            std::strcpy(r.szText, "card 42");
            // For card records the room travels in the second text field and the unlock code in
            // iValue4.
            std::strcpy(r.szText2, row.pszRoom);
            r.llTime = 3;
            r.bFlag = true;
            r.iValue4 = row.iCode;
            st.vecCardRecs.push_back(r);
        }
    });
    ASSERT_EQ(w.m_recorder.Result(w->StartQueryUnlockLog(id, 0, 10)), 0);
    auto batches = w.m_recorder.Notifications<VideoTalkNotifyQueryUnlockLogEvent>(
        EventCode::VideoTalkNotifyQueryUnlockLog, 1);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0]->m_pRecords->size(), sizeof(rows) / sizeof(rows[0]));
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        const VTUnlockLogRecord& r = (*batches[0]->m_pRecords)[i];
        EXPECT_EQ(r.Room, rows[i].pszExpectedRoom) << i;
        EXPECT_EQ(r.Type, rows[i].iType) << i;
        EXPECT_EQ(r.Text, "card 42");
        EXPECT_EQ(r.Time, 3);
        EXPECT_TRUE(r.Flag);
    }
}

// Both modules receive every pushed card-record list; each turns only the rows of its own query into its
// notification, whichever asked.
TEST(VideoTalkTest, CardRecordRowsReachOnlyTheModuleThatAsked) {
    World w;
    kelvotest::EventRecorder access;
    auto* pAccess = w.Module<IAccessControl>(LOGIC_MDL_ACCESS_CONTROL);
    // The second module gets a recorder of its own, so an event can be told by the module that
    // sent it.
    pAccess->AddObserver(&access);
    SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddDoorStation(Profiles::Vto("10.2.0.43"), &idSim);
    w.Change(idSim, [&](Tarsdk::SimDeviceProfile& st) {
        Tarsdk::SdkCardRecRecord r;
        std::strcpy(r.szText, "card 43");
        r.llTime = 3;
        st.vecCardRecs.push_back(r);
    });
    // Builds the filter for the notifications of one code. Responses are left out, since the
    // requests' own answers must not be counted.
    auto notifyOf = [](int iCode) {
        return [iCode](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_NOTIFY && e.iCode == iCode;
        };
    };
    // The askers alternate, so a module that had only remembered having asked once would take the
    // rows of the other in a later round.
    const struct {
        const char* pszAsker;
        bool bIntercom;
    } rows[] = {{"intercom", true}, {"access control", false}, {"intercom again", true}};
    size_t uTalk = 0;
    size_t uAccess = 0;
    for (const auto& row : rows) {
        if (row.bIntercom) {
            ASSERT_EQ(w.m_recorder.Result(w->StartQueryUnlockLog(id, 0, 10)), 0) << row.pszAsker;
            ++uTalk;
        } else {
            const int iSeq = pAccess->StartQueryAccessCardRec(id, 0, 10);
            // The other module's recorder is searched by hand for the response that has this
            // sequence number and result 0.
            ASSERT_TRUE(access.WaitFor(1, [iSeq](const kelvotest::SeenEvent& e) {
                return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSeq) &&
                       e.iResult == 0;
            })) << row.pszAsker;
            ++uAccess;
        }
        // The waits see that enough notifications came. The exact counts after the delivery and
        // the Sync see that no more did, so both steps are needed.
        ASSERT_TRUE(w.m_recorder.WaitFor(uTalk, notifyOf(EventCode::VideoTalkNotifyQueryUnlockLog)));
        ASSERT_TRUE(access.WaitFor(uAccess, notifyOf(EventCode::AccessControlNotifyQueryAccessCardRec)));
        // Whatever the other module would have posted is on the bus once the SDK delivered everything.
        ASSERT_TRUE(w.m_sim.WaitAllDelivered());
        Sync(w);
        EXPECT_EQ(w.m_recorder.Count(notifyOf(EventCode::VideoTalkNotifyQueryUnlockLog)), uTalk)
            << row.pszAsker;
        EXPECT_EQ(access.Count(notifyOf(EventCode::AccessControlNotifyQueryAccessCardRec)), uAccess)
            << row.pszAsker;
    }
    // Rows no query of either module asked for are nobody's.
    auto pRows = std::make_shared<Tarsdk::SdkCardRecRowsMsg>();
    pRows->iType = Tarsdk::SDK_MSG_CARD_REC_ROWS;
    pRows->iKind = Tarsdk::SDK_MSG_NOTIFY;
    pRows->llDeviceID = id;
    pRows->stPayload.vecRecords.resize(1);
    ASSERT_TRUE(w.m_sim.Push(pRows));
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    Sync(w);
    EXPECT_EQ(w.m_recorder.Count(notifyOf(EventCode::VideoTalkNotifyQueryUnlockLog)), uTalk);
    EXPECT_EQ(access.Count(notifyOf(EventCode::AccessControlNotifyQueryAccessCardRec)), uAccess);
    // access was declared after w and is destroyed before it, so the module must let go of the
    // pointer here.
    pAccess->DelObserver(&access);
}

TEST(VideoTalkTest, RowsOfADeviceThatIsNoDoorStationKeepTheirPositionsAsRooms) {
    World w;
    SimSdk::DeviceId idSim = 0;
    const int64_t idStation = w.AddDoorStation(Station("10.2.0.43", {"101"}, "1", "2", "0", 1), &idSim);
    const int64_t idController = w.AddOnline(Profiles::Bsc("10.2.0.44", 1));
    const int64_t idUnknown = 987654;
    // The same row, room "199", is pushed for three devices. Only for the station with one
    // extension per room does it mean room 101; for the controller and an id nobody has there is
    // nothing to convert by, so the text stays.
    for (int64_t id : {idStation, idController, idUnknown}) {
        auto pMsg = std::make_shared<Tarsdk::SdkTalkLogRowsMsg>();
        pMsg->iType = Tarsdk::SDK_MSG_TALK_LOG_ROWS;
        pMsg->llDeviceID = id;
        pMsg->stPayload.vecRecords = {TalkLog("199", 1)};
        ASSERT_TRUE(w.m_sim.Push(pMsg));
    }
    // The batches come in the order in which they were pushed, so index 0 is the station, 1 the
    // controller and 2 the unknown device.
    auto batches = w.m_recorder.Notifications<VideoTalkNotifyQueryTalkLogEvent>(
        EventCode::VideoTalkNotifyQueryTalkLog, 3);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ((*batches[0]->m_pRecords)[0].Room, "101");  // the station's extension of room 101
    EXPECT_EQ((*batches[1]->m_pRecords)[0].Room, "199");
    EXPECT_EQ((*batches[2]->m_pRecords)[0].Room, "199");
    EXPECT_EQ(batches[2]->m_i64DeviceID, idUnknown);
}

// ---- Cards ----

TEST(VideoTalkTest, CardWritesKeepRecordNumbersAndMarkWhatFailed) {
    World w;
    SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddDoorStation(Profiles::Vto("10.2.0.50"), &idSim);
    // The next record number is fixed, so the number found later in the response and in the
    // modification can be traced to this card.
    w.Change(idSim, [](Tarsdk::SimDeviceProfile& st) { st.iNextCardRecord = 17; });
    VTDepartmentRecord stDepartment;
    stDepartment.Name = "Staff";
    VTPersonRecord stPerson;
    stPerson.Name = "Ada";
    // The department is added first because the person needs its id.
    stPerson.DepartmentID = w->AddDepartment(stDepartment);
    const int64_t idPerson = w->AddPerson(stPerson);
    ASSERT_GT(idPerson, 0);
    VTCardRecord stCard;
    stCard.CardNumber = "C-1";
    stCard.Type = 1;
    stCard.Status = 2;
    // Gives the operation of the first marked row, or 0 when there is none. In the steps below 1
    // stands for a failed add, 2 for a failed delete and 3 for a failed modify.
    auto abnormal = [&] {
        std::vector<VTAbnormalRightRecord> vec;
        EXPECT_EQ(w->GetAbnormalRights(&vec), 0);
        return vec.empty() ? 0 : vec[0].Operation;
    };

    // Without a record on the device, delete and modify are answered 3 at once and marked.
    EXPECT_EQ(w.m_recorder.Result(w->DelCard(id, idPerson)), 3);
    EXPECT_EQ(abnormal(), 2);
    EXPECT_EQ(w.m_recorder.Result(w->ModifyCard(id, idPerson, "101", &stCard)), 3);
    EXPECT_EQ(abnormal(), 3);
    EXPECT_TRUE(w.Calls("DelCard").empty());
    EXPECT_TRUE(w.Calls("ModifyCard").empty());

    Tarsdk::SimScript stError;
    stError.iErrorCode = SimSdk::kErrOffline;
    stError.iTimes = 1;
    w.m_sim.Script("AddCard", SimSdk::kAnyDevice, stError);
    // A failed add leaves a mark and no record number. The successful one after it must remove the
    // mark again.
    EXPECT_EQ(w.m_recorder.Result(w->AddCard(id, idPerson, "0101", &stCard)), 1);
    EXPECT_EQ(abnormal(), 1);

    auto added =
        w.m_recorder.Response<InheritVideoTalkAddCardEvent>(w->AddCard(id, idPerson, "0101", &stCard));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_iResult, 0);
    EXPECT_EQ(added->m_iRecordID, 17);
    EXPECT_EQ(added->m_pCard->CardNumber, "C-1");
    EXPECT_EQ(abnormal(), 0);
    EXPECT_EQ(w.Profile(idSim).mapVtoCards.count(17), 1u);
    auto calls = w.Calls("AddCard");
    // The failed attempt was sent too, so the successful one is the second call. Its room went out
    // as "101", without the leading zero.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].vecArgs, (std::vector<std::string>{"C-1", "101", "1", "2"}));

    // The record number found its way into the directory: the modification names it.
    EXPECT_EQ(w.m_recorder.Result(w->ModifyCard(id, idPerson, "102", &stCard)), 0);
    calls = w.Calls("ModifyCard");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].vecArgs[0], "17");
    // The script is the one used for the add and applies once more: the first delete fails and
    // leaves mark 2, the second goes through and clears it. The card's relation must outlive the
    // failure, or the second try would be answered 3.
    w.m_sim.Script("DelCard", SimSdk::kAnyDevice, stError);
    EXPECT_EQ(w.m_recorder.Result(w->DelCard(id, idPerson)), 1);
    EXPECT_EQ(abnormal(), 2);
    EXPECT_EQ(w.m_recorder.Result(w->DelCard(id, idPerson)), 0);
    EXPECT_EQ(abnormal(), 0);
    EXPECT_TRUE(w.Profile(idSim).mapVtoCards.empty());
    // The relation is gone with the card.
    EXPECT_EQ(w.m_recorder.Result(w->DelCard(id, idPerson)), 3);
}

TEST(VideoTalkTest, CardRoomsGoToTheDeviceAsItNumbersThem) {
    World w;
    const int64_t idPlain = w.AddDoorStation(Profiles::Vto("10.2.0.51"));
    // One extension per room, numbered on across floors: 49 rooms a floor, room 50 is the first of floor 1.
    const int64_t idContinuous = w.AddDoorStation(Station("10.2.0.52", {"101"}, "1", "2", "0", 1, true));
    VTCardRecord stCard;
    stCard.CardNumber = "C-2";
    // A known station gets the room in its own numbering. For a device id that is unknown the text
    // is sent as it was given, so "0101" keeps its zero. A null room becomes "0" for a known
    // station and an empty text for an unknown device.
    const struct {
        const char* pszName;
        int64_t id;
        const char* pszRoom;
        const char* pszSent;
    } rows[] = {
        {"plain station", idPlain, "0101", "101"},          {"continuous station", idContinuous, "50", "101"},
        {"unknown device", 424242, "0101", "0101"},         {"null room", idPlain, nullptr, "0"},
        {"null room, unknown device", 424242, nullptr, ""},
    };
    for (const auto& row : rows) {
        // Only an answer is required and not a success: what matters is the room that was sent.
        // The request is finished by then, so the last logged call is the one of this row.
        ASSERT_GE(w.m_recorder.Result(w->AddCard(row.id, 5, row.pszRoom, &stCard)), 0) << row.pszName;
        auto calls = w.Calls("AddCard");
        ASSERT_FALSE(calls.empty());
        ASSERT_GE(calls.back().vecArgs.size(), 2u) << row.pszName;
        EXPECT_EQ(calls.back().vecArgs[1], row.pszSent) << row.pszName;
    }
}

// ---- Notifications and upkeep ----

TEST(VideoTalkTest, AStationsRoomsAndCallGroupsFollowItsUpdate) {
    World w;
    // The station's own room is 0, so it gets no entry itself and only the two monitors are
    // listed.
    const int64_t id = w.AddDoorStation(Station("10.2.0.60", {"101", "102"}));
    std::vector<VTRoomRecord> vecRooms;
    ASSERT_EQ(w->GetRoomsByDevice(id, &vecRooms), 0);
    ASSERT_EQ(vecRooms.size(), 2u);
    EXPECT_EQ(vecRooms[0].Number, "330103011012010151");
    EXPECT_EQ(vecRooms[1].Number, "330103011012010251");
    for (const VTRoomRecord& r : vecRooms) {
        // Type 3 marks an indoor monitor; a door station listed under its own room has type 2.
        EXPECT_EQ(r.Type, 3);
        EXPECT_EQ(r.Building, 1);
        EXPECT_EQ(r.Unit, 2);
        EXPECT_EQ(r.Extension, 0);
        // The sentinel shows that GetGroupMembers replaces the content of the vector: an untouched
        // vector would not be empty below. Rooms without extensions have nobody else in their
        // group.
        std::vector<std::string> vecMembers{"sentinel"};
        VTClient::Instance()->GetGroupMembers(r.Number, vecMembers);
        EXPECT_TRUE(vecMembers.empty()) << r.Number;
    }
    EXPECT_EQ(vecRooms[0].Room, 101);
    auto contacts = w.m_recorder.Notifications<VideoTalkNotifyUpdateContactsEvent>(
        EventCode::VideoTalkNotifyUpdateContacts, 1);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0]->m_i64DeviceID, id);

    // Deleted: its rooms go.
    const int iSeq = w.m_pDeviceManager->DelDevice(id);
    ASSERT_TRUE(w.m_deviceEvents.WaitFor(1, [&](const kelvotest::SeenEvent& e) {
        return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSeq);
    }));
    Sync(w);
    vecRooms.clear();
    EXPECT_EQ(w->GetRoomsByDevice(id, &vecRooms), 0);
    EXPECT_TRUE(vecRooms.empty());
}

TEST(VideoTalkTest, ExtensionsOfOneRoomFormOneCallGroup) {
    World w;
    // Own room 7 adds an entry for the station, so two monitors give three entries. With one
    // extension per room, 199 belongs to room 101 and is no room of its own.
    const int64_t id = w.AddDoorStation(Station("10.2.0.61", {"101", "199"}, "1", "2", "7", 1));
    std::vector<VTRoomRecord> vecRooms;
    ASSERT_EQ(w->GetRoomsByDevice(id, &vecRooms), 0);
    ASSERT_EQ(vecRooms.size(), 3u);
    // Keyed by number, so the checks do not depend on the order in which the store returns the
    // rooms.
    std::map<std::string, VTRoomRecord> mapRooms;
    for (const VTRoomRecord& r : vecRooms) mapRooms[r.Number] = r;
    const std::string strMain = "330103011012010151";
    const std::string strExtension = "330103011012019951";
    const std::string strOwn = "330103011012000752";
    // The count is asserted first, because operator[] would quietly insert an empty record for a
    // missing number.
    ASSERT_EQ(mapRooms.count(strOwn), 1u);
    EXPECT_EQ(mapRooms[strOwn].Type, 2);
    EXPECT_EQ(mapRooms[strOwn].Room, 7);
    EXPECT_EQ(mapRooms[strMain].Room, 101);
    EXPECT_EQ(mapRooms[strMain].Extension, 0);
    EXPECT_EQ(mapRooms[strExtension].Room, 101);
    EXPECT_EQ(mapRooms[strExtension].Extension, 1);
    std::vector<std::string> vecMembers;
    VTClient::Instance()->GetGroupMembers(strMain, vecMembers);
    // A group lists the other monitors of the room and not the number it is asked for.
    EXPECT_EQ(vecMembers, std::vector<std::string>{strExtension});
    // The room is reachable while any of its monitors is.
    EXPECT_FALSE(w->IsGroupOnline(strMain.c_str()));
    // Only the extension registers. The main monitor stays offline while its group is reachable,
    // which keeps the two questions apart.
    w.m_net.Register(strExtension, "10.2.0.99");
    ASSERT_TRUE(WaitUntil([&] { return w->IsOnline(strExtension.c_str()); }));
    EXPECT_FALSE(w->IsOnline(strMain.c_str()));
    EXPECT_TRUE(w->IsGroupOnline(strMain.c_str()));
}

TEST(VideoTalkTest, AStationOfBuildingZeroWritesOnlyItself) {
    World w;
    const int64_t id = w.AddDoorStation(Station("10.2.0.62", {"101", "102"}, "0", "2", "5"));
    std::vector<VTRoomRecord> vecRooms;
    ASSERT_EQ(w->GetRoomsByDevice(id, &vecRooms), 0);
    // The two monitors are left out although the station has them. The one entry is the station
    // under its own room 5, of type 2.
    ASSERT_EQ(vecRooms.size(), 1u);
    EXPECT_EQ(vecRooms[0].Number, "330103011002000552");
    EXPECT_EQ(vecRooms[0].Type, 2);
}

TEST(VideoTalkTest, SupervisorsFollowRegistrationsDevicesAndPriority) {
    World w;
    const std::string strA = "330103018000000154";
    const std::string strB = "330103018000000254";
    // The update that follows this PC's own registration is counted before, not among the two below.
    Sync(w);
    const size_t nBefore = w.m_recorder.NotifyCount(EventCode::VideoTalkNotifyUpdateSupervisor);
    w.m_net.Register(strA, "10.2.0.71");
    w.m_net.Register(strB, "10.2.0.72");
    w.m_recorder.Notifications<VideoTalkNotifyUpdateSupervisorEvent>(
        EventCode::VideoTalkNotifyUpdateSupervisor, nBefore + 2);
    ASSERT_TRUE(w.m_net.WaitIdle());
    Sync(w);
    // Only this PC's own client, the master, counts as a supervisor with a device so far.
    std::vector<VTSupervisorRecord> vec;
    // A and B are registered but have no device yet, so they are left out of the list.
    ASSERT_EQ(w->GetSupervisors(&vec), 0);
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_EQ(vec[0].Number, VTNumbers::kClientNumber);
    EXPECT_TRUE(vec[0].Master);

    // Each management server's update gives its supervisor the device, then tells the host once. The
    // count is read only after both of those: an update seen in the store may not have been told yet.
    const size_t nAdded = w.m_recorder.NotifyCount(EventCode::VideoTalkNotifyUpdateSupervisor);
    const int64_t idA = w.AddOnline(Profiles::Vts("10.2.0.71"));
    const int64_t idB = w.AddOnline(Profiles::Vts("10.2.0.72"));
    w.m_recorder.Notifications<VideoTalkNotifyUpdateSupervisorEvent>(
        EventCode::VideoTalkNotifyUpdateSupervisor, nAdded + 2);
    ASSERT_TRUE(WaitUntil([&] {
        // The vector is emptied before each try, so its size counts the rows of one answer only.
        vec.clear();
        return w->GetSupervisors(&vec) == 0 && vec.size() == 3;
    }));
    const size_t nNow = w.m_recorder.NotifyCount(EventCode::VideoTalkNotifyUpdateSupervisor);
    ASSERT_EQ(nNow, nAdded + 2);
    // The order is the reverse of the one in which A and B appeared, so the list below can only
    // follow it if the priority was stored. The change is told to the host once.
    ASSERT_EQ(w->SetSupervisorPriority({strB, strA, VTNumbers::kClientNumber}), 0);
    EXPECT_EQ(w.m_recorder
                  .Notifications<VideoTalkNotifyUpdateSupervisorEvent>(
                      EventCode::VideoTalkNotifyUpdateSupervisor, nNow + 1)
                  .size(),
              nNow + 1);
    vec.clear();
    ASSERT_EQ(w->GetSupervisors(&vec), 0);
    ASSERT_EQ(vec.size(), 3u);
    EXPECT_EQ(vec[0].Number, strB);
    EXPECT_EQ(vec[0].DeviceID, idB);
    EXPECT_EQ(vec[0].Domain, "10.2.0.72");
    EXPECT_FALSE(vec[0].Master);
    EXPECT_EQ(vec[1].Number, strA);
    EXPECT_EQ(vec[1].DeviceID, idA);
    EXPECT_EQ(vec[2].Number, VTNumbers::kClientNumber);

    // The device goes: its supervisor no longer has one.
    const int iSeq = w.m_pDeviceManager->DelDevice(idA);
    ASSERT_TRUE(w.m_deviceEvents.WaitFor(1, [&](const kelvotest::SeenEvent& e) {
        return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(iSeq);
    }));
    Sync(w);
    vec.clear();
    ASSERT_EQ(w->GetSupervisors(&vec), 0);
    // A's number was never taken off the network, yet it leaves the list: having a device is what
    // counts. The order of the others stays.
    ASSERT_EQ(vec.size(), 2u);
    EXPECT_EQ(vec[0].Number, strB);
    EXPECT_EQ(vec[1].Number, VTNumbers::kClientNumber);
}

TEST(VideoTalkTest, ADeviceReportedWithTypeZeroLosesRoomsAndSupervisor) {
    World w;
    const int64_t id = w.AddDoorStation(Station("10.2.0.80", {"101"}));
    // The event is built by hand, because here the change must arrive with type 0. Without a
    // usable type the module cannot tell whether it was a station or a management server, so it
    // has to clean up for both.
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::InternalNotifyDeviceChanged));
    auto* e = msg->EventAs<InternalNotifyDeviceChangedEvent>();
    e->m_i64DeviceID = id;
    e->m_iDeviceType = 0;
    e->m_iChangeType = DEVICE_CHANGE_DELETED;
    e->m_iStage = EVENT_STAGE_NOTIFY;
    // Addressed to the intercom module alone, so the device manager still knows the station and
    // only this module's handling is seen.
    msg->SetDstID(w.m_impl.GetHandlerID(LOGIC_MDL_VIDEO_TALK));
    // Taken before the push, since the update may be told at any moment after it.
    const size_t n = w.m_recorder.NotifyCount(EventCode::VideoTalkNotifyUpdateSupervisor);
    w.m_impl.GetBus()->PushMsg(msg, 0);
    Sync(w);
    std::vector<VTRoomRecord> vecRooms;
    ASSERT_EQ(w->GetRoomsByDevice(id, &vecRooms), 0);
    EXPECT_TRUE(vecRooms.empty());
    EXPECT_EQ(w.m_recorder.NotifyCount(EventCode::VideoTalkNotifyUpdateSupervisor), n + 1);
    // Internal events reach no observer.
    EXPECT_EQ(w.m_recorder.Count([](const kelvotest::SeenEvent& e2) {
        return e2.iCode == EventCode::InternalNotifyDeviceChanged;
    }),
              0u);
}

// A door station deleted while another process holds VideoTalk.db: the bus thread gives up after its
// short wait and keeps the clean-up of the station's rooms, made before the next write, or at the next
// start when the store was closed before that.
TEST(VideoTalkTest, RoomsOfAStationDeletedWhileTheFileIsLockedGoLater) {
    for (bool bRestart : {false, true}) {
        SCOPED_TRACE(bRestart ? "after a restart" : "before the next write");
        kelvotest::SqliteLockHolder holder;  // forked before the library starts its threads
        World w;
        const int64_t idGone = w.AddDoorStation(Station("10.2.0.81", {"101"}));
        const int64_t idKept = w.AddDoorStation(Station("10.2.0.82", {"102"}));
        std::vector<VTRoomRecord> vecRooms;
        ASSERT_EQ(w->GetRoomsByDevice(idGone, &vecRooms), 0);
        ASSERT_FALSE(vecRooms.empty());
        // The lock is held by another process, so the write of the clean-up fails while the
        // station is already gone. The text is the log line that is expected to report it.
        ASSERT_TRUE(kelvotest::DeleteWhileLocked(w, holder, w.m_dir.File("VideoTalk.db"), idGone,
                                                 "rooms of device " + std::to_string(idGone) + " not written",
                                                 1500));
        if (bRestart) {
            // The module is stopped while the lock is still held. If the lock were released first,
            // the kept clean-up might be written before the stop, and the start would have nothing
            // left to do.
            ASSERT_EQ(w->UnInit(), 0);  // the kept clean-up goes with the store
            ASSERT_TRUE(holder.Release());
            ASSERT_EQ(w->Init(), 0);
        } else {
            ASSERT_TRUE(holder.Release());
            // This contact has nothing to do with the station. Any write will do, as the kept
            // clean-up is made before it.
            ASSERT_EQ(w->SetContact("9901", "someone", "phone"), 0);
        }
        vecRooms.clear();
        ASSERT_EQ(w->GetRoomsByDevice(idGone, &vecRooms), 0);
        EXPECT_TRUE(vecRooms.empty());
        vecRooms.clear();
        // The other station's rooms must survive, so the late clean-up is shown to be limited to
        // the deleted device.
        ASSERT_EQ(w->GetRoomsByDevice(idKept, &vecRooms), 0);
        EXPECT_FALSE(vecRooms.empty());
    }
}

TEST(VideoTalkTest, DoorStationAlarmsFromTheAlarmModuleAreStored) {
    World w;
    auto* pAlarms = w.Module<IAlarmManager>(LOGIC_MDL_ALARM_MANAGER);
    kelvotest::EventRecorder alarms;
    pAlarms->AddObserver(&alarms);
    pAlarms->EnableAlarmNotify(1);
    SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddDoorStation(Profiles::Vto("10.2.0.90"), &idSim);
    // Only number "0" together with a value of 24 or 0 is stored, as type 1 and type 0. A value of
    // 1, or any other number such as "12", leaves the table as it was.
    const struct {
        const char* pszName;
        int32_t iSubType;
        const char* pszNumber;
        bool bStored;
        int32_t iType;
    } rows[] = {
        {"kind 1, number 0", 24, "0", true, 1},
        {"kind 0, number 0", 0, "0", true, 0},
        {"kind 2", 1, "0", false, 0},
        {"a number", 24, "12", false, 0},
    };
    size_t nStored = 0;
    int32_t iMinute = 0;
    for (const auto& row : rows) {
        Tarsdk::SimAlarm stAlarm;
        stAlarm.aTime[4] = ++iMinute;  // newest first: the row just stored leads
        stAlarm.iValue = row.iSubType;
        stAlarm.strNumber = row.pszNumber;
        // The alarm module reports each alarm, stored or not, so one more event is the sign that
        // this one went through. The Sync then lets the intercom module handle it too.
        const size_t n = alarms.Count() + 1;
        ASSERT_TRUE(w.m_sim.RaiseAlarm(idSim, stAlarm)) << row.pszName;
        ASSERT_TRUE(alarms.WaitFor(n)) << row.pszName;
        Sync(w);
        std::vector<VTAlarmRecord> vec;
        ASSERT_EQ(w->GetVtoAlarms(id, 0, INT64_MAX, &vec), 0);
        if (row.bStored) ++nStored;
        // nStored grows only for stored rows, so the expected sizes are 1, 2, 2 and 2.
        ASSERT_EQ(vec.size(), nStored) << row.pszName;
        if (row.bStored) {
            EXPECT_EQ(vec[0].AlarmType, row.iType) << row.pszName;
            EXPECT_GT(vec[0].AlarmTime, 0) << row.pszName;
        }
    }
    // The module takes alarms in for its own use and does not hand them on to its observers.
    EXPECT_EQ(w.m_recorder.Count([](const kelvotest::SeenEvent& e) {
        return e.iCode == EventCode::AlarmManagerNotifyAlarmComing;
    }),
              0u);
    // The recorder is destroyed before the World, so the alarm module must drop it first.
    pAlarms->DelObserver(&alarms);
}

TEST(VideoTalkTest, VtsStateUpdatesSetTheTerminalsBusyOrFree) {
    World w;
    auto* pAlarms = w.Module<IAlarmManager>(LOGIC_MDL_ALARM_MANAGER);
    kelvotest::EventRecorder alarms;
    pAlarms->AddObserver(&alarms);
    pAlarms->EnableAlarmNotify(1);
    SimSdk::DeviceId idSim = 0;
    w.AddOnline(Profiles::Vts("10.2.0.95"), &idSim);
    const std::string strRoom = "330103011012010151";
    w.m_net.Register(strRoom, "10.2.0.96");
    ASSERT_TRUE(WaitUntil([&] { return w->IsOnline(strRoom.c_str()); }));
    // A management server reports a terminal's state as an alarm: the value is 2 for online and 0
    // for not, and the number names the terminal. Returning after the Sync means that the client's
    // state can be read at once.
    auto raise = [&](const std::string& strNumber, bool bOnline) {
        Tarsdk::SimAlarm stAlarm;
        stAlarm.iValue = bOnline ? 2 : 0;
        stAlarm.strNumber = strNumber;
        const size_t n = alarms.Count() + 1;
        ASSERT_TRUE(w.m_sim.RaiseAlarm(idSim, stAlarm));
        ASSERT_TRUE(alarms.WaitFor(n));
        Sync(w);
    };
    EXPECT_TRUE(w->IsIdle(strRoom.c_str()));
    raise(strRoom, false);  // idle and reported not online: busy
    EXPECT_EQ(VTClient::Instance()->GetUserState(strRoom), 1);
    raise(strRoom, true);  // busy and reported online: free
    EXPECT_TRUE(w->IsIdle(strRoom.c_str()));
    // From here the terminal counts as talking, and reports from the server may no longer change
    // its state in either direction. Only SetTalking with false ends that.
    EXPECT_EQ(w->SetTalking(strRoom.c_str(), true), 0);
    EXPECT_TRUE(w->IsTalking(strRoom.c_str()));
    raise(strRoom, true);  // talking: left alone
    raise(strRoom, false);
    EXPECT_TRUE(w->IsTalking(strRoom.c_str()));
    EXPECT_EQ(w->SetTalking(strRoom.c_str(), false), 0);
    EXPECT_TRUE(w->IsIdle(strRoom.c_str()));
    raise("330103011012010251", false);                                      // not online: nothing
    EXPECT_EQ(VTClient::Instance()->GetUserState("330103011012010251"), 1);  // unknown numbers read busy
    pAlarms->DelObserver(&alarms);
}

// The library stops the bus before the modules; the stacks still report while they shut down (this PC's
// client unregisters, terminals drop), and none of it is pushed to the stopped bus.
TEST(VideoTalkTest, ShutDownPostsNothingToTheStoppedBus) {
    // Log lines can come from several threads during a shutdown, so the list they are added to
    // needs a lock.
    std::mutex mutex;
    std::vector<std::string> vecStopped;
    ozl::DPrintLog::instance()->SetSink([&](const ozl::DLogLine& line) {
        if (line.strText.find("pushed while the bus is stopped") == std::string::npos) return;
        std::lock_guard<std::mutex> lock(mutex);
        vecStopped.push_back(line.strText);
    });
    {
        World w;
        for (int iRound = 0; iRound < 5; ++iRound) {
            EXPECT_TRUE(WaitUntil([&] { return w->IsReady() && w.m_net.ClientRegistered(); })) << iRound;
            // The round is added to 10, so the part stays two digits long and the number keeps its
            // 18: round 0 gives 330103011012011051. A new number each time makes a fresh
            // registration that the shutdown has to drop.
            const std::string strNumber = "33010301101201" + std::to_string(10 + iRound) + "51";
            w.m_net.Register(strNumber, "10.2.0.71");
            ASSERT_TRUE(WaitUntil([&] { return w->IsOnline(strNumber.c_str()); })) << iRound;
            // What the start and the registration posted is handled before the stop, so what is counted
            // below comes from the shut-down alone.
            ASSERT_TRUE(w.m_net.WaitIdle());
            Sync(w);
            w.Restart();
        }
        // The last restart's own start is handled too before the world stops for good.
        EXPECT_TRUE(WaitUntil([&] { return w->IsReady() && w.m_net.ClientRegistered(); }));
        ASSERT_TRUE(w.m_net.WaitIdle());
        Sync(w);
    }
    // The sink refers to local variables, so it is replaced once the World is gone and before they
    // are.
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
    std::lock_guard<std::mutex> lock(mutex);
    // front() is evaluated only when the check fails, which is when the list has an entry.
    EXPECT_TRUE(vecStopped.empty()) << vecStopped.front();
}

TEST(VideoTalkTest, ASecondStartAfterTheLibraryStoppedWorks) {
    World w;
    const int64_t id = w.AddDoorStation(Station("10.2.0.100", {"101"}));
    EXPECT_TRUE(WaitUntil([&] { return w->IsReady(); }));
    // Stops and starts the library on the same World, so the module must build its server and
    // client again and register once more.
    w.Restart();
    EXPECT_TRUE(WaitUntil([&] { return w->IsReady() && w.m_net.ClientRegistered(); }));
    // The directory was kept on disk.
    std::vector<VTRoomRecord> vecRooms;
    EXPECT_EQ(w->GetRoomsByDevice(id, &vecRooms), 0);
    EXPECT_EQ(vecRooms.size(), 1u);
}

}  // namespace

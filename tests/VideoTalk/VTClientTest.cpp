/*
 * Drives the video talk client against a simulated stack and checks three things after each step:
 * the blocks handed to the stack, the events posted for the host, and the state kept for each
 * number together with the client's busy flag. Stack reports enter through the simulator, which
 * calls the client back. Internal events are only recorded, so the tests themselves make the
 * follow-up calls the module would make on the bus thread, such as StartShout or HangupCalls. In
 * these tests state 0 is idle, 3 an incoming call, 4 and 5 an outgoing call before and after it
 * rings, 6 a conversation, and 7 and 8 a shout without and with audio.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "VTStackTestSupport.h"

using namespace KelvoLogic;
using namespace kelvotest;
using VTStackSim::SimCall;

namespace {

class VTClientTest : public VTStackTest {
protected:
    // Calls are read back after they closed.
    VTClientTest() { m_sim.KeepHistory(); }
    // Waits until the simulator is idle first, because the client's answer to a call is filled in
    // by the stack's thread. The call is returned as a copy.
    SimCall CallOf(int32_t iCallID) {
        EXPECT_TRUE(m_sim.WaitIdle());
        for (const SimCall& c : m_sim.Calls())
            if (c.iCallID == iCallID) return c;
        // Records the failure and goes on with an empty call, since an ASSERT cannot be used in a
        // function that returns a value.
        ADD_FAILURE() << "no call " << iCallID;
        return SimCall();
    }
    // The monitor id of the one shout in progress.
    int32_t Monitor() {
        std::vector<int32_t> vec = m_sim.OpenMonitors();
        // With no monitor open the caller gets 0 and the test is already marked as failed.
        EXPECT_EQ(vec.size(), 1u);
        return vec.empty() ? 0 : vec[0];
    }
    // A room of three indoor monitors, each one's group the other two, all registered.
    void RegisterRoom() {
        const char* room[] = {kRoom1, kRoom2, kRoom3};
        for (const char* pszNumber : room) {
            Register(pszNumber);
            Client()->ClearGroup(pszNumber);
            // Comparing the pointers is enough to skip the monitor itself, as both loops walk the
            // same array.
            for (const char* pszOther : room)
                if (pszOther != pszNumber) Client()->AddGroupMember(pszNumber, pszOther);
        }
    }
    // Makes the client's own number the one supervisor, so the simulated call is routed to this
    // client. By the time it returns, the client has answered; whether it took the call is read
    // with CallOf.
    int32_t IncomingFrom(const std::string& strCaller) {
        Server()->SetSupervisors({VTNumbers::kClientNumber});
        int32_t iCallID = m_sim.Call(strCaller, 54, "0", "192.168.1.77", 22000);
        EXPECT_NE(iCallID, 0);
        EXPECT_TRUE(m_sim.WaitIdle());
        return iCallID;
    }
    // Runs HangupCalls for each group hang-up posted since the last run, in order, as the module does.
    void RunGroupHangups() {
        // Events returns the whole log, so m_uGroupsRun marks where the last run stopped. The list
        // is fetched once: hang-ups that HangupCalls posts in turn wait for the next run.
        auto group = Events<InternalNotifyHangupCallGroupEvent>(EventCode::InternalNotifyHangupCallGroup);
        for (; m_uGroupsRun < group.size(); ++m_uGroupsRun)
            Client()->HangupCalls(group[m_uGroupsRun].m_vecMembers);
    }
    // After every call ended: a call is placed again, and an incoming call is taken in.
    void ExpectIdleAndUsable() {
        EXPECT_FALSE(Client()->IsBusy());
        Register(kDoor);
        ASSERT_EQ(Client()->Call(kDoor), 0);
        ASSERT_EQ(Client()->HangupCall(kDoor), 0);
        EXPECT_FALSE(Client()->IsBusy());
        int32_t iCall = IncomingFrom(kDoor);
        // 0 means the call was taken in; a client still busy would answer -8.
        EXPECT_EQ(CallOf(iCall).iAnswer, 0);
        EXPECT_EQ(Client()->GetUserState(kDoor), 3);
        ASSERT_EQ(Client()->HangupCall(kDoor), 0);
        EXPECT_FALSE(Client()->IsBusy());
    }
    // Lives as long as the test, so events handled in an earlier table row are not run again.
    size_t m_uGroupsRun = 0;
    // Sends a call report straight to the client under the given call id. It needs no matching
    // call in the simulator, so it can also deliver late reports or ones about unknown calls.
    // iValue travels in the reason field: it is the reason for event 4, while event 5 reports an
    // acceptance.
    void Answer(int32_t iCallID, int32_t iEvent, int32_t iValue) {
        VTStack::VTCallbackMsg stMsg = Message(6);
        auto* p = VTStack::PayloadAs<VTStack::VTPayloadCall>(&stMsg);
        p->iEvent = iEvent;
        p->iReason = iValue;
        m_sim.ClientMessage(iCallID, stMsg);
    }
};

TEST_F(VTClientTest, RegistersWithTheBlocksItGivesTheStack) {
    auto reg = m_sim.Blocks("VTC_Register");
    ASSERT_EQ(reg.size(), 1u);
    VTStack::VTRegisterBlock stBlock;
    // The sizes must match before the bytes are copied into the struct; a shorter block would be
    // read past its end.
    ASSERT_EQ(reg[0].vecBytes.size(), sizeof stBlock);
    memcpy(&stBlock, reg[0].vecBytes.data(), sizeof stBlock);
    EXPECT_EQ(stBlock.iType, 54);
    EXPECT_EQ(VTStack::FieldText(stBlock.szNumber), VTNumbers::kClientNumber);
    EXPECT_EQ(VTStack::FieldText(stBlock.szAddress), "0.0.0.0");
    EXPECT_EQ(stBlock.iServerType, 53);
    EXPECT_EQ(VTStack::FieldText(stBlock.szServerAddress), "127.0.0.1");
    EXPECT_EQ(VTStack::FieldText(stBlock.szServerNumber), VTNumbers::kServerNumber);
    // The client registers with the server on the same machine, at the port taken from the
    // settings.
    EXPECT_EQ(stBlock.uServerPort, Settings()->GetPort());
    auto keep = m_sim.Blocks("VTC_SetKeepAliveInfo");
    ASSERT_EQ(keep.size(), 1u);
    VTStack::VTKeepAliveInfo stKeep;
    memcpy(&stKeep, keep[0].vecBytes.data(), sizeof stKeep);
    EXPECT_EQ(stKeep.iInterval, 5000);
    EXPECT_EQ(stKeep.iCount, 3);
    EXPECT_EQ(stKeep.iTimeout, 5000);
}

TEST_F(VTClientTest, UserStatesAndTheOwnBusyFlag) {
    EXPECT_EQ(Client()->GetUserState("330103010009999951"), 1);  // never registered: not idle
    EXPECT_FALSE(Client()->IsIdle("330103010009999951"));
    Register(kDoor);
    EXPECT_TRUE(Client()->IsIdle(kDoor));
    // Another number's state leaves the busy flag alone; the flag follows the state stored under
    // the client's own number, as the next lines show.
    Client()->SetUserState(kDoor, 2);
    EXPECT_TRUE(Client()->IsTalking(kDoor));
    EXPECT_FALSE(Client()->IsBusy());
    Client()->SetUserState(VTNumbers::kClientNumber, 2);
    EXPECT_TRUE(Client()->IsBusy());
    Client()->SetUserState(VTNumbers::kClientNumber, 0);
    EXPECT_FALSE(Client()->IsBusy());
}

TEST_F(VTClientTest, ShoutStartsSpeaksAndStopsInTwoHangups) {
    Register(kDoor);
    // The shout opens a monitor first and carries no audio yet: state 7. It reaches 8 only after
    // the stack's event 2 and the StartShout that follows from it.
    ASSERT_EQ(Client()->Shout(kDoor), 0);
    EXPECT_EQ(Client()->GetUserState(kDoor), 7);
    EXPECT_TRUE(Client()->IsBusy());
    auto start = m_sim.Blocks("VTC_StartMonitor");
    ASSERT_EQ(start.size(), 1u);
    VTStack::VTVideoDesc stVideo;
    VTStack::VTPartyDesc stParty;
    // The recorded block holds two structs one after the other, the video description and then the
    // party, so the second copy starts at sizeof stVideo.
    ASSERT_EQ(start[0].vecBytes.size(), sizeof stVideo + sizeof stParty);
    memcpy(&stVideo, start[0].vecBytes.data(), sizeof stVideo);
    memcpy(&stParty, start[0].vecBytes.data() + sizeof stVideo, sizeof stParty);
    EXPECT_EQ(stVideo.iPayloadType, 96);
    EXPECT_EQ(stVideo.aValues[0], 800);
    EXPECT_EQ(stVideo.aValues[3], 2);
    EXPECT_EQ(VTStack::FieldText(stVideo.szAddress), Settings()->GetAddress());
    EXPECT_EQ(stVideo.uPort, Settings()->GetVideoPort());
    EXPECT_EQ(stParty.uType, 52);
    EXPECT_EQ(VTStack::FieldText(stParty.szNumber), kDoor);

    // While shouting, the client refuses another shout or call.
    EXPECT_EQ(Client()->Shout(kDoor), -1);
    EXPECT_EQ(Client()->Call(kDoor), -1);

    int32_t iMonitor = Monitor();
    // The stack's event 2 does not start the audio itself. The client posts an internal event with
    // the monitor id, and StartShout is called from there.
    ASSERT_TRUE(m_sim.MonitorEvent(iMonitor, 2));
    auto started = Events<InternalNotifyStartShoutEvent>(EventCode::InternalNotifyStartShout);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].m_iCallID, iMonitor);
    Client()->StartShout(iMonitor);  // as the module does on the bus thread
    EXPECT_EQ(Client()->GetUserState(kDoor), 8);
    // Event 6 brings the far end's audio address. The host gets it together with the local audio
    // port from the settings.
    ASSERT_TRUE(m_sim.MonitorEvent(iMonitor, 6, "192.168.1.20", 31000));
    auto accepted = Events<VideoTalkNotifyStartShoutEvent>(EventCode::VideoTalkNotifyStartShout);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].m_iLocalPort, Settings()->GetAudioPort());
    EXPECT_EQ(accepted[0].m_strRemoteAddress, "192.168.1.20");
    EXPECT_EQ(accepted[0].m_iRemotePort, 31000);

    ASSERT_EQ(Client()->HangupCall(kDoor), 0);  // the audio stops, the monitoring goes on
    EXPECT_EQ(Client()->GetUserState(kDoor), 7);
    EXPECT_TRUE(Client()->IsBusy());
    EXPECT_EQ(m_sim.Blocks("VTC_StopShout").size(), 1u);
    // The second hang-up closes the monitor and frees the client. One call alone would leave it at
    // state 7 and busy.
    ASSERT_EQ(Client()->HangupCall(kDoor), 0);
    EXPECT_EQ(Client()->GetUserState(kDoor), 0);
    EXPECT_FALSE(Client()->IsBusy());
    EXPECT_TRUE(m_sim.OpenMonitors().empty());
}

TEST_F(VTClientTest, MonitoringEvents) {
    Register(kDoor);
    struct Row {
        int32_t iEvent;
        int iCode1;
        int iCode2;
    };
    // The event sent by the stack and the codes the client must post for it, in order; 0 stands
    // for none. Event 3 posts an internal and a public one, event 7 posts nothing.
    const Row rows[] = {
        {3, EventCode::InternalNotifyInterruptShout, EventCode::VideoTalkNotifyStopShout},
        {4, EventCode::VideoTalkNotifyStopShout, 0},
        {9, EventCode::InternalNotifyStopShout, 0},
        {10, EventCode::InternalNotifyStopShout, 0},
        {7, 0, 0},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(Client()->Shout(kDoor), 0) << row.iEvent;
        int32_t iMonitor = Monitor();
        // The probe keeps the messages of all rows, so just those from this index on belong to the
        // current one.
        size_t uBefore = m_probe->Messages().size();
        ASSERT_TRUE(m_sim.MonitorEvent(iMonitor, row.iEvent));
        Settle();
        std::vector<int> vecCodes;
        auto msgs = m_probe->Messages();
        // The scheme tour event is left out, so that the exact comparison below covers the shout's
        // own events.
        for (size_t i = uBefore; i < msgs.size(); ++i)
            if (msgs[i]->m_pEvent->m_iCode != EventCode::InternalNotifySchemeTour)
                vecCodes.push_back(msgs[i]->m_pEvent->m_iCode);
        std::vector<int> vecExpected;
        if (row.iCode1) vecExpected.push_back(row.iCode1);
        if (row.iCode2) vecExpected.push_back(row.iCode2);
        EXPECT_EQ(vecCodes, vecExpected) << row.iEvent;
        // The module's answer: interrupted (no stack call) or stopped; the others are hung up.
        if (row.iEvent == 3)
            Client()->InterruptShout(iMonitor);
        else if (row.iEvent == 9 || row.iEvent == 10)
            Client()->StopShout(iMonitor);
        else
            ASSERT_EQ(Client()->HangupCall(kDoor), 0);
        // Whichever way the shout ended, the client has to be idle again. The next row could not
        // start its shout otherwise.
        EXPECT_EQ(Client()->GetUserState(kDoor), 0) << row.iEvent;
        EXPECT_FALSE(Client()->IsBusy()) << row.iEvent;
        EXPECT_TRUE(m_sim.OpenMonitors().empty()) << row.iEvent;
    }
}

TEST_F(VTClientTest, AFailingStartOfTheAudioStopsTheMonitoring) {
    Register(kDoor);
    ASSERT_EQ(Client()->Shout(kDoor), 0);
    // The monitor is already open when the audio fails to start. StartShout must then close it as
    // well: the state goes to 0, not back to 7.
    m_sim.FailNext("VTC_StartShout");
    Client()->StartShout(Monitor());
    EXPECT_EQ(Client()->GetUserState(kDoor), 0);
    EXPECT_FALSE(Client()->IsBusy());
    EXPECT_TRUE(m_sim.OpenMonitors().empty());
}

TEST_F(VTClientTest, CallingARoomRingsItsMonitorsAndOneAnswerReleasesTheRest) {
    RegisterRoom();
    ASSERT_EQ(Client()->Call(kRoom1), 0);
    // One call for the number itself and one for each of the two other members of its group.
    EXPECT_EQ(m_sim.Blocks("VTC_Call").size(), 3u);
    // CallTo gives 0 when no call to the number is open, so the ids are checked before they are
    // used.
    int32_t aCall[3] = {m_sim.CallTo(kRoom1), m_sim.CallTo(kRoom2), m_sim.CallTo(kRoom3)};
    for (int32_t iCall : aCall) ASSERT_NE(iCall, 0);
    for (const char* pszNumber : {kRoom1, kRoom2, kRoom3}) EXPECT_EQ(Client()->GetUserState(pszNumber), 4);
    VTStack::VTCallMedia stMedia;
    memcpy(&stMedia, m_sim.Blocks("VTC_Call")[0].vecBytes.data(), sizeof stMedia);
    EXPECT_EQ(stMedia.stCallingVideo.iPayloadType, 96);
    EXPECT_EQ(stMedia.stCallingAudio.iPayloadType, 97);
    EXPECT_EQ(stMedia.stCallingAudio.uPort, Settings()->GetAudioPort());

    // Ringing carries the limits the far end set, 40 for ringing and 200 for talking, and they are
    // passed on to the host unchanged. The state moves from 4 to 5.
    ASSERT_TRUE(m_sim.Ring(aCall[0], 40, 200));
    auto ringing = Events<VideoTalkNotifyCallRingingEvent>(EventCode::VideoTalkNotifyCallRinging);
    ASSERT_EQ(ringing.size(), 1u);
    EXPECT_EQ(ringing[0].m_strNumber, kRoom1);
    EXPECT_EQ(ringing[0].m_iMaxRingTime, 40);
    EXPECT_EQ(ringing[0].m_iMaxTalkTime, 200);
    EXPECT_EQ(Client()->GetUserState(kRoom1), 5);
    ASSERT_TRUE(m_sim.Ring(aCall[0]));
    EXPECT_EQ(LastAnswer("Callback"), -16);  // not in the calling state any more

    // The second monitor answers, so the group hang-up names the first and the third but not the
    // one that took the call.
    ASSERT_TRUE(m_sim.Answer(aCall[1], "192.168.1.42", 30042));
    auto group = Events<InternalNotifyHangupCallGroupEvent>(EventCode::InternalNotifyHangupCallGroup);
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0].m_vecMembers, (std::vector<std::string>{kRoom1, kRoom3}));
    auto accept = Events<VideoTalkNotifyCallAcceptEvent>(EventCode::VideoTalkNotifyCallAccept);
    ASSERT_EQ(accept.size(), 1u);
    EXPECT_EQ(accept[0].m_strNumber, kRoom2);
    EXPECT_EQ(accept[0].m_strRemoteAddress, "192.168.1.42");
    EXPECT_EQ(accept[0].m_iRemotePort, 30042);
    EXPECT_EQ(accept[0].m_iLocalPort, Settings()->GetAudioPort());
    Client()->HangupCalls(group[0].m_vecMembers);  // as the module does
    // Calls that were not accepted yet are cancelled; VTC_Hangup is for an accepted one, as the
    // end of this test shows.
    EXPECT_EQ(m_sim.Blocks("VTC_CancelCall").size(), 2u);
    EXPECT_EQ(Client()->GetUserState(kRoom1), 0);
    EXPECT_EQ(Client()->GetUserState(kRoom3), 0);
    EXPECT_EQ(Client()->GetUserState(kRoom2), 6);
    EXPECT_TRUE(Client()->IsBusy());

    ASSERT_EQ(Client()->HangupCall(kRoom2), 0);
    EXPECT_EQ(m_sim.Blocks("VTC_Hangup").size(), 1u);
    EXPECT_EQ(Client()->GetUserState(kRoom2), 0);
    EXPECT_FALSE(Client()->IsBusy());
}

// Two monitors of the ringing room accept before the bus handled the first group hang-up: the first keeps
// the conversation, the second is hung up and the host told, whichever way the group hang-ups fall.
TEST_F(VTClientTest, TwoMonitorsAcceptingInOneDispatchKeepTheFirst) {
    struct Row {
        const char* pszName;
        bool bHangupsBetween;  // the first group hang-up runs between the two acceptances
    };
    const Row rows[] = {{"both before the bus", false}, {"bus between", true}};
    RegisterRoom();
    for (const Row& row : rows) {
        // The logs run on over both rows, so each row compares with the counts taken at its start.
        size_t uAccepts = Count(EventCode::VideoTalkNotifyCallAccept);
        size_t uHangups = Count(EventCode::VideoTalkNotifyCallHangup);
        size_t uStackHangups = m_sim.Blocks("VTC_Hangup").size();
        ASSERT_EQ(Client()->Call(kRoom1), 0) << row.pszName;
        int32_t iSecond = m_sim.CallTo(kRoom2);
        int32_t iThird = m_sim.CallTo(kRoom3);
        ASSERT_TRUE(m_sim.Answer(iSecond));
        ASSERT_TRUE(m_sim.WaitIdle());
        // With the bus in between, the call to the third monitor is cancelled here and its
        // acceptance below finds no call. Without it that acceptance arrives while the call is
        // still open, so it has to be hung up and reported: one more hang-up event and one more
        // VTC_Hangup.
        if (row.bHangupsBetween) RunGroupHangups();
        // The stack of the late monitor may still report it accepted; when the group hang-up came first
        // the call is gone and the report changes nothing.
        Answer(iThird, 5, 0);
        RunGroupHangups();
        RunGroupHangups();  // what the hang-ups posted in turn

        auto accepts = Events<VideoTalkNotifyCallAcceptEvent>(EventCode::VideoTalkNotifyCallAccept);
        // An ASSERT, because back() on the next line needs at least one event.
        ASSERT_EQ(accepts.size(), uAccepts + 1) << row.pszName;
        EXPECT_EQ(accepts.back().m_strNumber, kRoom2) << row.pszName;
        auto hangups = Events<VideoTalkNotifyCallHangupEvent>(EventCode::VideoTalkNotifyCallHangup);
        // The late acceptance is hung up and reported; a monitor cancelled while ringing is not.
        ASSERT_EQ(hangups.size(), uHangups + (row.bHangupsBetween ? 0 : 1)) << row.pszName;
        if (!row.bHangupsBetween) {
            EXPECT_EQ(hangups.back().m_strNumber, kRoom3) << row.pszName;
        }
        EXPECT_EQ(m_sim.Blocks("VTC_Hangup").size(), uStackHangups + (row.bHangupsBetween ? 0 : 1));
        EXPECT_EQ(Client()->GetUserState(kRoom2), 6) << row.pszName;
        EXPECT_EQ(Client()->GetUserState(kRoom1), 0) << row.pszName;
        EXPECT_EQ(Client()->GetUserState(kRoom3), 0) << row.pszName;
        EXPECT_TRUE(Client()->IsBusy()) << row.pszName;
        // The conversation with the second monitor goes on, so a new call to the room is refused.
        EXPECT_EQ(Client()->Call(kRoom1), -1) << row.pszName;

        ASSERT_EQ(Client()->HangupCall(kRoom2), 0) << row.pszName;
        RunGroupHangups();
        EXPECT_FALSE(Client()->IsBusy()) << row.pszName;
        // No call to the room may remain open, as CallTo in the next row could then return an old
        // id.
        EXPECT_TRUE(m_sim.CallTo(kRoom1) == 0 && m_sim.CallTo(kRoom2) == 0 && m_sim.CallTo(kRoom3) == 0);
    }
    ExpectIdleAndUsable();
}

// A monitor that ends its call while the others still ring leaves the client busy with them; the room is
// then answered by another monitor, and once that ends the client is free.
TEST_F(VTClientTest, OneMonitorEndingWhileTheRoomRingsKeepsTheClientBusy) {
    RegisterRoom();
    ASSERT_EQ(Client()->Call(kRoom1), 0);
    // Only the first monitor's call ends. The host is told and its state returns to 0, but two
    // more calls still ring and keep the client busy.
    ASSERT_TRUE(m_sim.End(m_sim.CallTo(kRoom1), -1));
    auto hangups = Events<VideoTalkNotifyCallHangupEvent>(EventCode::VideoTalkNotifyCallHangup);
    ASSERT_EQ(hangups.size(), 1u);
    EXPECT_EQ(hangups[0].m_strNumber, kRoom1);
    EXPECT_EQ(Client()->GetUserState(kRoom1), 0);
    EXPECT_TRUE(Client()->IsBusy());
    Register(kDoor);
    EXPECT_EQ(Client()->Call(kDoor), -1);
    EXPECT_EQ(Client()->Shout(kDoor), -1);
    int32_t iIncoming = IncomingFrom(kDoor);
    // -8 is the busy answer: the ringing calls also keep out an incoming one.
    EXPECT_EQ(CallOf(iIncoming).iAnswer, -8);

    ASSERT_TRUE(m_sim.Answer(m_sim.CallTo(kRoom3)));
    // Cancels the call to the second monitor, which was still ringing when the third answered.
    RunGroupHangups();
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyCallAccept), 1u);
    EXPECT_EQ(Client()->GetUserState(kRoom2), 0);
    EXPECT_EQ(Client()->GetUserState(kRoom3), 6);
    EXPECT_TRUE(Client()->IsBusy());
    ASSERT_TRUE(m_sim.End(m_sim.CallTo(kRoom3), 0));
    // One hang-up for the first monitor and one for the third. The second was cancelled by the
    // group hang-up and is not reported.
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyCallHangup), 2u);
    ExpectIdleAndUsable();
}

TEST_F(VTClientTest, HangingUpARingingRoomCancelsItAndAsksForTheGroup) {
    RegisterRoom();
    ASSERT_EQ(Client()->Call(kRoom1), 0);
    ASSERT_EQ(Client()->HangupCall(kRoom1), 0);
    // Only the call to the named monitor is cancelled directly. The others are listed in the
    // posted event, which this test does not run, so the count stays at 1.
    EXPECT_EQ(m_sim.Blocks("VTC_CancelCall").size(), 1u);
    auto group = Events<InternalNotifyHangupCallGroupEvent>(EventCode::InternalNotifyHangupCallGroup);
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0].m_vecMembers, (std::vector<std::string>{kRoom2, kRoom3}));
}

TEST_F(VTClientTest, CallGivesMinusOneWhenNoCallWasPlaced) {
    RegisterRoom();
    EXPECT_EQ(Client()->Call("330103010009999951"), -1);  // unknown
    EXPECT_FALSE(Client()->IsBusy());
    // The room has three targets, so three failures use up all of them and the client must not
    // stay busy.
    m_sim.FailNext("VTC_Call", 3);
    EXPECT_EQ(Client()->Call(kRoom1), -1);  // every target failed
    EXPECT_FALSE(Client()->IsBusy());
    // The first two targets fail and the third is placed. One placed call is enough for success,
    // and the state of the third monitor shows which one it was.
    m_sim.FailNext("VTC_Call", 2);
    EXPECT_EQ(Client()->Call(kRoom1), 0);  // one of three placed
    EXPECT_EQ(Client()->GetUserState(kRoom3), 4);
    EXPECT_TRUE(Client()->IsBusy());
}

TEST_F(VTClientTest, AnIncomingCallIsAcceptedAndHungUp) {
    Register(kDoor);
    int32_t iCall = IncomingFrom(kDoor);
    auto coming = Events<VideoTalkNotifyCallComingEvent>(EventCode::VideoTalkNotifyCallComing);
    // The host learns of the call with the caller's address and port and with status 0, which
    // means it was taken in and can be accepted.
    ASSERT_EQ(coming.size(), 1u);
    EXPECT_EQ(coming[0].m_strNumber, kDoor);
    EXPECT_EQ(coming[0].m_iStatus, 0);
    EXPECT_EQ(coming[0].m_strRemoteAddress, "192.168.1.77");
    EXPECT_EQ(coming[0].m_iRemotePort, 22000);
    EXPECT_EQ(coming[0].m_iLocalPort, Settings()->GetAudioPort());
    // The answer also carries the media the client offers: its own address with the video and
    // audio ports from the settings.
    SimCall call = CallOf(iCall);
    EXPECT_EQ(call.iAnswer, 0);
    EXPECT_EQ(call.stAnswerMedia.stCalledVideo.iPayloadType, 96);
    EXPECT_EQ(call.stAnswerMedia.stCalledVideo.uPort, Settings()->GetVideoPort());
    EXPECT_EQ(call.stAnswerMedia.stCalledAudio.iPayloadType, 1);  // a door station
    EXPECT_EQ(VTStack::FieldText(call.stAnswerMedia.stCalledAudio.szAddress), Settings()->GetAddress());
    EXPECT_EQ(call.stAnswerMedia.stCalledAudio.uPort, Settings()->GetAudioPort());
    EXPECT_EQ(Client()->GetUserState(kDoor), 3);
    EXPECT_TRUE(Client()->IsBusy());

    // Accepting moves the caller from 3 to 6. From then on a hang-up uses VTC_Hangup, where a call
    // still ringing here is refused with VTC_RefuseCall.
    ASSERT_EQ(Client()->AccpetCall(kDoor), 0);
    EXPECT_EQ(Client()->GetUserState(kDoor), 6);
    ASSERT_EQ(Client()->HangupCall(kDoor), 0);
    EXPECT_EQ(m_sim.Blocks("VTC_Hangup").size(), 1u);
    EXPECT_EQ(Client()->GetUserState(kDoor), 0);
    EXPECT_FALSE(Client()->IsBusy());
}

TEST_F(VTClientTest, AnIncomingCallFromARoomGetsItsAudioTypeAndTheLimits) {
    Register(kRoom1);
    int32_t iCall = IncomingFrom(kRoom1);
    SimCall call = CallOf(iCall);
    // The audio type depends on the caller: 97 for a room monitor, while a door station gets 1.
    EXPECT_EQ(call.stAnswerMedia.stCalledAudio.iPayloadType, 97);
    VTStack::VTCallbackMsg stMsg;
    auto blocks = m_sim.Blocks("Callback");
    ASSERT_FALSE(blocks.empty());
    // The ring and talk limits are read out of the message of the latest callback, where they must
    // equal the settings.
    memcpy(&stMsg, blocks.back().vecBytes.data(), sizeof stMsg);
    auto* p = VTStack::PayloadAs<VTStack::VTPayloadCall>(&stMsg);
    EXPECT_EQ(p->iMaxRingTime, Settings()->GetMaxRingTime());
    EXPECT_EQ(p->iMaxTalkTime, Settings()->GetMaxTalkTime());
    // Refused while ringing here.
    ASSERT_EQ(Client()->HangupCall(kRoom1), 0);
    EXPECT_EQ(m_sim.Blocks("VTC_RefuseCall").size(), 1u);
    EXPECT_FALSE(Client()->IsBusy());
}

TEST_F(VTClientTest, AnIncomingCallWhileBusyIsAnsweredBusy) {
    Register(kDoor);
    Register(kRoom1);
    // The shout keeps the client busy. The incoming call is turned down with -8, yet the host is
    // still told of it with the same status, and the caller's state stays idle.
    ASSERT_EQ(Client()->Shout(kDoor), 0);
    int32_t iCall = IncomingFrom(kRoom1);
    EXPECT_EQ(CallOf(iCall).iAnswer, -8);
    auto coming = Events<VideoTalkNotifyCallComingEvent>(EventCode::VideoTalkNotifyCallComing);
    ASSERT_EQ(coming.size(), 1u);
    EXPECT_EQ(coming[0].m_iStatus, -8);
    EXPECT_EQ(coming[0].m_strNumber, kRoom1);
    EXPECT_EQ(Client()->GetUserState(kRoom1), 0);
}

TEST_F(VTClientTest, CallEndReasons) {
    Register(kDoor);
    struct Row {
        int32_t iReason;
        bool bEnds;
    };
    // The first three reasons leave the call running, so the rows up to reason 0 share one call.
    // After an ending row the state is 0 and the next row places a new one.
    const Row rows[] = {{-10001, false}, {-7, false}, {-4, false}, {0, true}, {-1, true}, {17, true}};
    size_t uHangups = 0;
    for (const Row& row : rows) {
        if (Client()->GetUserState(kDoor) == 0) {
            ASSERT_EQ(Client()->Call(kDoor), 0);
        }
        int32_t iCall = m_sim.CallTo(kDoor);
        Answer(iCall, 4, row.iReason);
        auto hangups = Events<VideoTalkNotifyCallHangupEvent>(EventCode::VideoTalkNotifyCallHangup);
        if (row.bEnds) ++uHangups;
        ASSERT_EQ(hangups.size(), uHangups) << row.iReason;
        EXPECT_EQ(Client()->GetUserState(kDoor), row.bEnds ? 0 : 4) << row.iReason;
        // Busy exactly as long as the call goes on: after -7 the state is still 4, after 17 it is
        // 0 and the client is free.
        EXPECT_EQ(Client()->IsBusy(), !row.bEnds) << row.iReason;
        if (row.bEnds) {
            EXPECT_EQ(hangups.back().m_strNumber, kDoor);
            EXPECT_EQ(hangups.back().m_iReason, row.iReason);
            ASSERT_EQ(Client()->HangupCall(kDoor), 0);  // nothing left to hang up: state 0
        }
    }
    // A release ends it too.
    ASSERT_EQ(Client()->Call(kDoor), 0);
    // The rows above ended three calls, so this release brings the count of hang-up events to
    // four.
    ASSERT_TRUE(m_sim.Release(m_sim.CallTo(kDoor)));
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyCallHangup), uHangups + 1);
    EXPECT_FALSE(Client()->IsBusy());
}

// Reports about a call this client does not have change nothing: the shout in progress stays busy.
TEST_F(VTClientTest, AnUnknownCallIdChangesNothing) {
    Register(kDoor);
    ASSERT_EQ(Client()->Shout(kDoor), 0);
    // For a known call event 4 with reason 0 would end it and event 5 would accept it. No call has
    // the id 999, so neither may touch the shout.
    const int32_t events[][2] = {{4, 0}, {11, 0}, {5, 0}};
    for (const auto& ev : events) Answer(999, ev[0], ev[1]);
    // Counting zero events proves something only after anything already posted has had time to
    // arrive.
    Settle();
    EXPECT_TRUE(Client()->IsBusy());
    EXPECT_EQ(Client()->GetUserState(kDoor), 7);
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyCallHangup), 0u);
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyCallAccept), 0u);
}

TEST_F(VTClientTest, StackCallbackAnswers) {
    Register(kDoor);
    // Builds a message of the given kind with one value in its payload. PayloadAs points into the
    // local message, which is then returned as a copy.
    auto withValue = [](int32_t iKind, int32_t iValue) {
        VTStack::VTCallbackMsg stMsg = Message(iKind);
        VTStack::PayloadAs<VTStack::VTPayloadValue>(&stMsg)->iValue = iValue;
        return stMsg;
    };
    VTStack::VTCallbackMsg stUnknownCaller = withValue(6, 1);
    VTStack::SetFieldText(stUnknownCaller.stFirst.szNumber, "330103010009999951");
    VTStack::VTCallbackMsg stNoNul = withValue(6, 1);
    // Fills the whole number field, so no NUL ends it. Reading it has to stop at the end of the
    // field, and the result is simply a caller nobody knows: -9.
    memset(stNoNul.stFirst.szNumber, '7', sizeof stNoNul.stFirst.szNumber);
    struct Row {
        const char* pszName;
        VTStack::VTCallbackMsg stMsg;
        int32_t iAnswer;
    };
    // The answers tell unknown parties from reports that need no action: -9 for a call or caller
    // the client cannot find, 0 for a kind or event it ignores. Kind 3 gives 1 for the value 5 and
    // 0 for the value 0.
    std::vector<Row> rows = {
        {"kind 3 with a value", withValue(3, 5), 1},
        {"kind 3 with zero", withValue(3, 0), 0},
        {"unknown kind", withValue(7, 0), 0},
        {"ringing of an unknown call", withValue(6, 2), -9},
        {"incoming call from an unknown caller", stUnknownCaller, -9},
        {"incoming call, number without its NUL", stNoNul, -9},
        {"call event 3", withValue(6, 3), 0},
        {"call event 8", withValue(6, 8), 0},
        {"monitoring event of an unknown id", withValue(5, 2), 0},
    };
    for (const Row& row : rows) {
        m_sim.ClientMessage(555, row.stMsg);
        EXPECT_EQ(LastAnswer("Callback"), row.iAnswer) << row.pszName;
    }
    VTStack::VTCallbackMsg stMsg = Message(6);
    // Calls the stack's entry point directly. A null message and a null client each give -1, and
    // the message in the second call is a real one, so the missing client is the sole reason
    // there.
    EXPECT_EQ(VTClient::OnStackCallback(0, 0, 1, nullptr, Client()), -1);
    EXPECT_EQ(VTClient::OnStackCallback(0, 0, 1, &stMsg, nullptr), -1);
    EXPECT_FALSE(Client()->IsBusy());
}

TEST_F(VTClientTest, FailingStackCallsReturnMinusOneAndChangeNothing) {
    Register(kDoor);
    // The failure comes before any state is set, so the client is still free to take the incoming
    // call below.
    m_sim.FailNext("VTC_StartMonitor");
    EXPECT_EQ(Client()->Shout(kDoor), -1);
    EXPECT_FALSE(Client()->IsBusy());
    EXPECT_EQ(Client()->Shout("330103011010009952"), -1);  // unknown
    int32_t iCall = IncomingFrom(kDoor);
    ASSERT_NE(iCall, 0);
    m_sim.FailNext("VTC_AcceptCall");
    EXPECT_EQ(Client()->AccpetCall(kDoor), -1);
    // The call is still ringing after the failed accept and stays so after the failed refusal, so
    // the host can try either again. The client remains busy with it meanwhile.
    EXPECT_EQ(Client()->GetUserState(kDoor), 3);
    m_sim.FailNext("VTC_RefuseCall");
    EXPECT_EQ(Client()->HangupCall(kDoor), -1);
    EXPECT_EQ(Client()->GetUserState(kDoor), 3);
    EXPECT_TRUE(Client()->IsBusy());
    EXPECT_EQ(Client()->AccpetCall("330103011010009952"), -1);
    EXPECT_EQ(Client()->HangupCall("330103011010009952"), -1);
    EXPECT_EQ(Client()->HangupCall(VTNumbers::kClientNumber), 0);  // idle: nothing to do
}

// Texts that do not fit a stack's fixed field are refused, never cut.
TEST_F(VTClientTest, AnAddressTooLongForItsFieldIsRefused) {
    Register(kDoor);
    Client()->AddGroupMember(kRoom1, kDoor);
    std::string strOld = Settings()->GetAddress();
    // 32 characters are too many for the stack's address field. A shortened address would name
    // another machine, so the request has to fail.
    Settings()->SetAddress(std::string(32, '1'));
    EXPECT_EQ(Client()->Shout(kDoor), -1);
    EXPECT_EQ(Client()->Call(kDoor), -1);
    int32_t iCall = IncomingFrom(kDoor);
    // -1 and not -8: the client was free but could not fill in its answer.
    EXPECT_EQ(CallOf(iCall).iAnswer, -1);
    Settings()->SetAddress(strOld);
    // The refusal comes before the stack is reached, so neither a monitor nor a call was started
    // there.
    EXPECT_TRUE(m_sim.Blocks("VTC_StartMonitor").empty());
    EXPECT_TRUE(m_sim.Blocks("VTC_Call").empty());
    EXPECT_FALSE(Client()->IsBusy());
    // With the old address back the shout works, which shows that the refused attempts left
    // nothing behind.
    EXPECT_EQ(Client()->Shout(kDoor), 0);
}

// Leaves starting the server and the client to the test bodies, so a test can make a start step
// fail or leave the server out.
class VTClientStartTest : public VTStackTest {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp.
    VTClientStartTest() { m_bStart = false; }
};

TEST_F(VTClientStartTest, AFailingStartStepLeavesTheClientUnregistered) {
    // The client registers with this server, so without it the last Init below could not succeed
    // either.
    Server()->Init(&m_impl);
    // Listed so that each step fails once in its own start attempt.
    const char* steps[] = {"VTC_InitStack", "VTC_CreateInstance", "VTC_SetLocalInfo", "VTC_SetKeepAliveInfo",
                           "VTC_Register"};
    for (const char* pszStep : steps) {
        m_sim.FailNext(pszStep, 1, 7);
        Client()->Init(&m_impl);
        EXPECT_FALSE(Client()->IsRegistered()) << pszStep;
        EXPECT_EQ(Client()->Shout(kDoor), -1) << pszStep;
        // Ends the failed start, so that the next Init begins anew and meets only its own failure.
        Client()->UnInit();
    }
    Client()->Init(&m_impl);
    // Five failed starts in a row must not keep a later one from registering.
    EXPECT_TRUE(Client()->IsRegistered());
}

TEST_F(VTClientStartTest, WithoutItsServerTheClientCannotRegister) {
    Client()->Init(&m_impl);
    EXPECT_FALSE(Client()->IsRegistered());
    // The registration was attempted and the stack refused it; the start did not stop at an
    // earlier step.
    EXPECT_EQ(m_sim.Blocks("VTC_Register").back().iResult, -1);
}

}  // namespace

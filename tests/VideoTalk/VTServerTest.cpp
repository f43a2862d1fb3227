/*
 * Drives the door-phone server through a simulated stack and checks what it answers, which
 * terminals it lists as online, which events it raises and where it routes calls. A terminal comes
 * online in two steps on one connection id: a request of kind 2 carrying number and address, then
 * a result of kind 3. Server and client are checked together because a registration on the server
 * also decides the user state the client reports. Most tests start with this machine's own client
 * already registered, so event counts and online lists include it; the start tests at the end call
 * Init themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "VTStackTestSupport.h"

using namespace KelvoLogic;
using namespace kelvotest;
using VTStackSim::SimCall;

namespace {

// Fixture for a running server. Its helpers either read server state or hand a raw message to the
// callback, which allows orders and contents that a well-behaved terminal would not produce.
class VTServerTest : public VTStackTest {
protected:
    // Calls are read back after they closed.
    VTServerTest() { m_sim.KeepHistory(); }
    std::vector<std::string> Online() {
        std::vector<std::string> vec;
        Server()->GetOnlineUsers(vec);
        return vec;
    }
    bool Listed(const std::string& strNumber) {
        std::vector<std::string> vec = Online();
        return std::find(vec.begin(), vec.end(), strNumber) != vec.end();
    }
    // Waits until the simulation is idle before searching, since routing may still be in progress
    // when Call returns its id. A missing id is reported as a failure and yields a default
    // SimCall, so the caller carries on with its own checks instead of crashing.
    SimCall CallOf(int32_t iCallID) {
        EXPECT_TRUE(m_sim.WaitIdle());
        for (const SimCall& c : m_sim.Calls())
            if (c.iCallID == iCallID) return c;
        ADD_FAILURE() << "no call " << iCallID;
        return SimCall();
    }
    // Builds only the first half of a registration. An answer of 0 to it does not yet mean the
    // number is listed; a Value message of kind 3 on the same connection has to follow.
    VTStack::VTCallbackMsg RegisterRequest(const std::string& strNumber, const std::string& strAddress) {
        VTStack::VTCallbackMsg stMsg = Message(2);
        auto* p = VTStack::PayloadAs<VTStack::VTPayloadRegister>(&stMsg);
        VTStack::SetFieldText(p->szNumber, strNumber);
        VTStack::SetFieldText(p->szAddress, strAddress);
        return stMsg;
    }
    // For the kinds whose payload is a single integer, here 1, 3 and 24. With kind 3 the value is
    // the registration result, where 0 is success.
    VTStack::VTCallbackMsg Value(int32_t iKind, int32_t iValue) {
        VTStack::VTCallbackMsg stMsg = Message(iKind);
        VTStack::PayloadAs<VTStack::VTPayloadValue>(&stMsg)->iValue = iValue;
        return stMsg;
    }
    // Returns the server's answer to this very message, provided nothing else is causing callbacks
    // at the same time, because it reads the latest one recorded.
    int32_t Send(uint32_t uConnection, const VTStack::VTCallbackMsg& stMsg) {
        m_sim.ServerMessage(uConnection, stMsg);
        return LastAnswer("ServerCallback");
    }
};

TEST_F(VTServerTest, TheOwnClientRegistersOverLoopbackAtStart) {
    EXPECT_TRUE(Server()->IsInit());
    EXPECT_TRUE(Server()->IsOnline(VTNumbers::kClientNumber));
    auto vec = Events<VideoTalkNotifyRegisterEvent>(EventCode::VideoTalkNotifyRegister);
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_EQ(vec[0].m_strNumber, VTNumbers::kClientNumber);
    EXPECT_EQ(vec[0].m_strAddress, "127.0.0.1");
    EXPECT_EQ(vec[0].m_iKind, VT_TERMINAL_CLIENT);
    EXPECT_EQ(vec[0].m_iStage, EVENT_STAGE_NOTIFY);
    EXPECT_EQ(vec[0].m_iResult, 0);
    EXPECT_NE(vec[0].m_uSequence, 0u);
    // The blocks the server stack was given.
    auto create = m_sim.Blocks("VTS_CreateInstance");
    ASSERT_EQ(create.size(), 1u);
    VTStack::VTSCreateParam stParam;
    // The size has to match before the copy below, which reads sizeof stParam bytes from the
    // recorded block.
    ASSERT_EQ(create[0].vecBytes.size(), sizeof stParam);
    memcpy(&stParam, create[0].vecBytes.data(), sizeof stParam);
    EXPECT_EQ(VTStack::FieldText(stParam.szAddress), "0.0.0.0");
    EXPECT_EQ(stParam.uPort, Settings()->GetPort());
    EXPECT_EQ(stParam.uSecondPort, 12810);
    auto local = m_sim.Blocks("VTS_SetLocalInfo");
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].strNumber, VTNumbers::kServerNumber);
    EXPECT_EQ(local[0].vecBytes[0], 53);
}

TEST_F(VTServerTest, ATerminalRegistersAndUnregisters) {
    uint32_t uConnection = Register(kDoor, "192.168.1.20");
    EXPECT_TRUE(Listed(kDoor));
    EXPECT_TRUE(Server()->IsOnline(kDoor));
    EXPECT_EQ(Client()->GetUserState(kDoor), 0);
    auto reg = Events<VideoTalkNotifyRegisterEvent>(EventCode::VideoTalkNotifyRegister);
    // Entry 0 is the own client from the start, so the door station is entry 1.
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(reg[1].m_strNumber, kDoor);
    EXPECT_EQ(reg[1].m_strAddress, "192.168.1.20");
    EXPECT_EQ(reg[1].m_iKind, VT_TERMINAL_DOOR_STATION);

    ASSERT_TRUE(m_sim.UnRegister(uConnection));
    ASSERT_TRUE(m_sim.WaitIdle());
    EXPECT_FALSE(Server()->IsOnline(kDoor));
    EXPECT_FALSE(Listed(kDoor));
    EXPECT_EQ(Client()->GetUserState(kDoor), 1);  // no longer known: not idle
    auto unreg = Events<VideoTalkNotifyUnRegisterEvent>(EventCode::VideoTalkNotifyUnRegister);
    ASSERT_EQ(unreg.size(), 1u);
    EXPECT_EQ(unreg[0].m_strNumber, kDoor);
}

// The refused request raises no event. The three events are the own client, the first registration
// and the one after unregistration, and the last carries the new address, so the reused entry does
// not keep the old one.
TEST_F(VTServerTest, AnIdRegistersAgainAfterUnregistrationReusingItsEntry) {
    uint32_t uConnection = Register(kRoom1);
    EXPECT_EQ(Send(uConnection, RegisterRequest(kRoom1, "192.168.1.20")), -14);  // already registered
    ASSERT_TRUE(m_sim.UnRegister(uConnection));
    ASSERT_TRUE(m_sim.WaitIdle());
    EXPECT_EQ(Send(uConnection, RegisterRequest(kRoom1, "192.168.1.21")), 0);
    EXPECT_EQ(Send(uConnection, Value(3, 0)), 0);
    EXPECT_TRUE(Server()->IsOnline(kRoom1));
    auto reg = Events<VideoTalkNotifyRegisterEvent>(EventCode::VideoTalkNotifyRegister);
    ASSERT_EQ(reg.size(), 3u);
    EXPECT_EQ(reg[2].m_strAddress, "192.168.1.21");
    EXPECT_EQ(Online().size(), 2u);  // the client and the one entry
}

// The rows run in order against one server, and the two on connection 778 belong together: the
// request with an unknown type code is answered 0 but creates no entry, so its result then gets
// -9. A failed result for an unknown id is 0, while a successful one is -9. The counts at the end
// show that no row registered or removed anything: two registrations, the own client and the door
// station.
TEST_F(VTServerTest, StackCallbackAnswers) {
    uint32_t uRegistered = Register(kDoor);
    struct Row {
        const char* pszName;
        uint32_t uConnection;
        VTStack::VTCallbackMsg stMsg;
        int32_t iAnswer;
    };
    std::vector<Row> rows = {
        {"second request of a registered id", uRegistered, RegisterRequest(kDoor, "192.168.1.20"), -14},
        {"result for an unknown id", 777, Value(3, 0), -9},
        {"failed result for an unknown id", 777, Value(3, 5), 0},
        {"unregistration of an unknown id", 777, Value(24, 0), -9},
        {"disconnection of an unknown id", 777, Value(1, 0), -9},
        {"unknown type code", 778, RegisterRequest("330103011010001055", "192.168.1.30"), 0},
        {"its later result", 778, Value(3, 0), -9},
        {"kind 5", 1, Message(5), 0},
        {"kind 6", 1, Message(6), 0},
        {"unknown kind", 1, Message(99), 0},
    };
    for (const Row& row : rows) EXPECT_EQ(Send(row.uConnection, row.stMsg), row.iAnswer) << row.pszName;
    VTStack::VTCallbackMsg stMsg = Message(2);
    // Called directly, since these two cases need a null message and a null user pointer, which
    // Send cannot pass. Both must be answered with -1 before either is used.
    EXPECT_EQ(VTServer::OnStackCallback(0, 1, 0, nullptr, Server()), -1);
    EXPECT_EQ(VTServer::OnStackCallback(0, 1, 0, &stMsg, nullptr), -1);
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyRegister), 2u);
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyUnRegister), 0u);
    EXPECT_EQ(Online().size(), 2u);
}

// Both text fields are filled to their last byte, so a read that looked for a terminator would run
// from the number into the address. The number ends in 52, the ending of a door station number, so
// that it is accepted and its text can be checked in the event.
TEST_F(VTServerTest, FieldsWithoutTheirNulAreReadBounded) {
    VTStack::VTCallbackMsg stMsg = Message(2);
    auto* p = VTStack::PayloadAs<VTStack::VTPayloadRegister>(&stMsg);
    std::string strNumber = std::string(18, '1') + "52";  // twenty digits, no NUL, run into the address
    memcpy(p->szNumber, strNumber.data(), sizeof p->szNumber);
    memset(p->szAddress, 'a', sizeof p->szAddress);
    EXPECT_EQ(Send(900, stMsg), 0);
    EXPECT_EQ(Send(900, Value(3, 0)), 0);
    auto reg = Events<VideoTalkNotifyRegisterEvent>(EventCode::VideoTalkNotifyRegister);
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(reg[1].m_strNumber, strNumber);
    EXPECT_EQ(reg[1].m_strAddress, std::string(32, 'a'));
}

// The PC's own number names this machine's client: registered from anywhere else it is refused.
TEST_F(VTServerTest, TheOwnClientNumberFromAnotherAddressIsRefused) {
    // The simulation hands out a connection id even though the server refuses the number, so the
    // refusal shows only in the last two recorded answers.
    uint32_t uConnection = m_sim.Register(VTNumbers::kClientNumber, "192.168.1.50");
    ASSERT_NE(uConnection, 0u);
    ASSERT_TRUE(m_sim.WaitIdle());
    auto answers = m_sim.Blocks("ServerCallback");
    ASSERT_GE(answers.size(), 2u);
    EXPECT_EQ(answers[answers.size() - 2].iResult, 0);   // the request: refused like an unknown type
    EXPECT_EQ(answers[answers.size() - 1].iResult, -9);  // the result finds no entry
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyRegister), 1u);
    EXPECT_EQ(Online(), std::vector<std::string>{VTNumbers::kClientNumber});
    // Its disconnection is unknown too and leaves the real client alone.
    ASSERT_TRUE(m_sim.LoseKeepAlive(uConnection));
    EXPECT_EQ(LastAnswer("ServerCallback"), -9);
    EXPECT_TRUE(Server()->IsOnline(VTNumbers::kClientNumber));
}

// State 1 is what keeps a newly registered client from being picked for calls, which is why the
// routing tests below first set theirs to 0.
TEST_F(VTServerTest, AnotherManagementClientStartsBusy) {
    Register(kOtherClient);
    EXPECT_EQ(Client()->GetUserState(kOtherClient), 1);
    EXPECT_EQ(Client()->GetUserState(VTNumbers::kClientNumber), 0);
}

// The same number is registered on two connections. Losing the older one must neither take the
// number offline nor raise an event; only losing the newer one does, so exactly one unregistration
// is counted.
TEST_F(VTServerTest, AReconnectUnderANewIdSurvivesTheLateDisconnectOfTheOldOne) {
    uint32_t uOld = Register(kDoor, "192.168.1.20");
    uint32_t uNew = Register(kDoor, "192.168.1.20");
    ASSERT_NE(uOld, uNew);
    ASSERT_TRUE(m_sim.LoseKeepAlive(uOld));
    ASSERT_TRUE(m_sim.WaitIdle());
    EXPECT_TRUE(Server()->IsOnline(kDoor));
    EXPECT_EQ(Client()->GetUserState(kDoor), 0);  // the client still knows it
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyUnRegister), 0u);
    ASSERT_TRUE(m_sim.LoseKeepAlive(uNew));
    ASSERT_TRUE(m_sim.WaitIdle());
    EXPECT_FALSE(Server()->IsOnline(kDoor));
    EXPECT_EQ(Client()->GetUserState(kDoor), 1);
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyUnRegister), 1u);
}

TEST_F(VTServerTest, ARoomCallToTheCentreGoesToAFreeSupervisorThenTheNext) {
    Register(kRoom1);
    Register(kOtherClient);
    Register(kSupervisorB);
    Client()->SetUserState(kOtherClient, 0);  // the module marks them idle
    Client()->SetUserState(kSupervisorB, 0);
    Server()->SetSupervisors({kOtherClient, kSupervisorB});
    EXPECT_EQ(CallOf(m_sim.Call(kRoom1, 54, "0")).strCallee, kOtherClient);
    EXPECT_EQ(Client()->GetUserState(kOtherClient), 1);  // reserved
    EXPECT_EQ(CallOf(m_sim.Call(kRoom1, 54, "0")).strCallee, kSupervisorB);
    // Nobody left: this PC's client takes it.
    SimCall third = CallOf(m_sim.Call(kRoom1, 53, "0"));
    EXPECT_EQ(third.strCallee, VTNumbers::kClientNumber);
    EXPECT_TRUE(third.bIncoming);
    EXPECT_EQ(third.iAnswer, 0);
    EXPECT_EQ(Count(EventCode::VideoTalkNotifyCallComing), 1u);
}

TEST_F(VTServerTest, ARoomCallToTheCentreWithoutSupervisorsIsNotPutThrough) {
    Register(kRoom1);
    SimCall call = CallOf(m_sim.Call(kRoom1, 54, "0"));
    EXPECT_FALSE(call.bOpen);
    EXPECT_EQ(call.strCallee, "");
    // The last callback was the routing query, so the empty callee is the server's answer and not
    // a query that was never made.
    EXPECT_EQ(m_sim.Blocks("ServerCallback").back().iKind, 21);
}

TEST_F(VTServerTest, ADoorStationCallToTheCentreConsidersOnlyThisClient) {
    Register(kDoor);
    Register(kOtherClient);
    Client()->SetUserState(kOtherClient, 0);
    Server()->SetSupervisors({kOtherClient});
    SimCall call = CallOf(m_sim.Call(kDoor, 54, "0"));
    EXPECT_EQ(call.strCallee, VTNumbers::kClientNumber);
    EXPECT_EQ(Client()->GetUserState(kOtherClient), 0);  // not reserved
}

// The digits are padded to eight places between a fixed prefix and the ending 51, so "10201"
// becomes "00010201". Nine digits cannot fit, and a sign or a letter makes the text invalid; such
// calls get an empty callee.
TEST_F(VTServerTest, ACallToARoomIsRoutedByItsRebuiltNumber) {
    Register(kDoor);
    struct Row {
        const char* pszDigits;
        bool bRegistered;
        const char* pszCallee;
    };
    const Row rows[] = {
        {"10201", false, ""},        // not registered yet
        {"10201", true, kRoom1},     // "33010301" "00010201" "51"
        {"00010201", true, kRoom1},  // leading zeros are the same value
        {"10201x", true, ""},        // not a number
        {"999999999", true, ""},     // too many digits for the number
        {"-1", true, ""},
    };
    for (const Row& row : rows) {
        // Registered only when a row first asks for it, so the first row sees the room offline. It
        // stays online afterwards, which means the later empty callees come from the digits alone.
        if (row.bRegistered && !Server()->IsOnline(kRoom1)) Register(kRoom1);
        SimCall call = CallOf(m_sim.Call(kDoor, 51, row.pszDigits));
        EXPECT_EQ(call.strCallee, row.pszCallee) << row.pszDigits;
    }
}

TEST_F(VTServerTest, AQueryThatIsNotAQueryFillsNothing) {
    Register(kDoor);
    VTStack::VTCallbackMsg stMsg = Message(21);
    auto* p = VTStack::PayloadAs<VTStack::VTPayloadRoute>(&stMsg);
    p->iQuery = 0;
    // A type that would be routed from a door station, so only iQuery being 0 can keep the flag
    // unset.
    p->uCalledType = 54;
    EXPECT_EQ(Send(1, stMsg), 0);
    auto block = m_sim.Blocks("ServerCallback").back();
    VTStack::VTCallbackMsg stAfter;
    memcpy(&stAfter, block.vecBytes.data(), sizeof stAfter);
    EXPECT_EQ(VTStack::PayloadAs<VTStack::VTPayloadRoute>(&stAfter)->iFlag, 0);
}

// The flag is cleared in the constructor because the test framework runs that before SetUp. Each
// test then prepares its failure or missing stack before calling Init.
class VTServerStartTest : public VTStackTest {
protected:
    VTServerStartTest() { m_bStart = false; }
};

// Each round makes one step fail while the others may succeed. UnInit after every round clears
// what the earlier steps set up, and the final Init without a failure shows that nothing left
// behind blocks a later start.
TEST_F(VTServerStartTest, AFailingStartStepLeavesTheServerUninitialised) {
    const char* steps[] = {"VTS_InitStack", "VTS_CreateInstance", "VTS_SetLocalInfo", "VTS_SetKeepAliveInfo"};
    for (const char* pszStep : steps) {
        m_sim.FailNext(pszStep, 1, 42);
        Server()->Init(&m_impl);
        EXPECT_FALSE(Server()->IsInit()) << pszStep;
        Server()->UnInit();
    }
    Server()->Init(&m_impl);
    EXPECT_TRUE(Server()->IsInit());
}

// The stack is taken away before either Init, and both calls must return normally with the server
// not initialised and the client not registered.
TEST_F(VTServerStartTest, WithoutAStackTheServerStaysDown) {
    VTStack::SetApi(nullptr);
    Server()->Init(&m_impl);
    EXPECT_FALSE(Server()->IsInit());
    Client()->Init(&m_impl);
    EXPECT_FALSE(Client()->IsRegistered());
}

}  // namespace

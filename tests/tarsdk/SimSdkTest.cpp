/*
 * Runs a simulated device SDK through its sub-interfaces and checks the messages it sends back. A
 * test adds device profiles to the simulator, makes requests that return a request id, waits until
 * everything is delivered, and then reads the recorder: answers by request id, notifications by
 * type. Commands of the config sub-interface name a device by library id, so the device must first
 * be logged in and attached; direct queries use the login handle instead. The recorder keeps
 * collecting until it is cleared, so a test that counts messages clears it between steps. Reading
 * before the wait would race with delivery.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "SdkRecorder.h"
#include "tarsdk/SimSdk.h"

using namespace Tarsdk;
using tarsdktest::Received;
using tarsdktest::SdkRecorder;

namespace {

// The fixture registers its recorder on these ids, so a message sent on a sub-interface not listed
// here would go unseen. The look-up test also walks this list and expects a distinct, non-null
// object for each entry.
const std::vector<int32_t> kAllModules = {SDK_MODULE_DEVICE, SDK_MODULE_CONFIG, SDK_MODULE_102,
                                          SDK_MODULE_TVWALL, SDK_MODULE_4,      SDK_MODULE_ALARM};

// Measures on a live object, because offsetof is only conditionally supported for types that are
// not standard-layout, such as a class with data in both base and derived. stField must be a
// member of stOuter itself; a copy would give a meaningless distance.
template <class Outer, class Field>
std::ptrdiff_t OffsetOf(const Outer& stOuter, const Field& stField) {
    return reinterpret_cast<const char*>(&stField) - reinterpret_cast<const char*>(&stOuter);
}

// The common device of these tests; just the address differs. Several tests depend on its values:
// inputs and alarm outputs exist for indexes 0 and 1, so 9 and 5 serve as bad ones, and the
// journal test searches for a part of this password. Change them together.
SimDeviceProfile Nvr(const std::string& strAddress) {
    SimDeviceProfile stDevice;
    stDevice.strAddress = strAddress;
    stDevice.iPort = 37777;
    stDevice.strUserName = "admin";
    stDevice.strPassword = "s3cret-pw";
    stDevice.iDeviceClass = SDK_DEVICE_CLASS_NVR;
    stDevice.iVideoInCount = 4;
    stDevice.iVideoOutCount = 1;
    stDevice.iAlarmInCount = 2;
    stDevice.iAlarmOutCount = 3;
    stDevice.strModel = "NVR-4208";
    stDevice.stInfo = {"info1", "info2", "info3", "info4"};
    // The first flag of an input reads back as bFlagB and the second as bFlagA, so "Door" has B
    // set and "Yard" has A set; the direct query test checks exactly this.
    stDevice.vecVideoInputs = {{0, "Door", true, false, "", 0}, {1, "Yard", false, true, "", 0}};
    stDevice.vecAlarmOutputs = {{0, false}, {1, true}};
    // Short, so that waiting for a device to come back costs little; the log-out test raises it
    // because it needs time before the return.
    stDevice.iRebootMs = 30;
    return stDevice;
}

// GoogleTest builds a new fixture object for each test, so simulator, recorder, devices, scripts
// and journal start fresh and tests cannot affect each other through them.
class SimSdkTest : public ::testing::Test {
protected:
    void SetUp() override { m_recorder.RegisterOn(m_sim, kAllModules); }
    // Members are destroyed in reverse order, the recorder before the simulator. Unregistering
    // here keeps the simulator from holding a callback into a recorder that is already gone.
    void TearDown() override { m_recorder.UnregisterFrom(m_sim, kAllModules); }

    // The cast is unchecked: the module id alone decides the concrete type, so id and class must
    // be kept in step.
    DeviceSubModule& Device() {
        return *static_cast<DeviceSubModule*>(m_sim.GetSubModule(SDK_MODULE_DEVICE));
    }
    ConfigSubModule& Config() {
        return *static_cast<ConfigSubModule*>(m_sim.GetSubModule(SDK_MODULE_CONFIG));
    }

    // Returns the request id, not the outcome. Whether the device accepted the log-in arrives
    // later as a device status message, which carries iConnect back unchanged.
    int Login(const SimDeviceProfile& stDevice, int32_t iConnect = 0) {
        return Device().LoginDevice(stDevice.strAddress.c_str(), stDevice.iPort, stDevice.strUserName.c_str(),
                                    stDevice.strPassword.c_str(), 0, iConnect);
    }
    // Logs the device in, waits for its status and attaches it under the library id; returns the handle.
    int64_t LoginAndAttach(const SimDeviceProfile& stDevice, int64_t llDeviceID) {
        EXPECT_GT(Login(stDevice), 0);
        EXPECT_TRUE(m_sim.WaitAllDelivered());
        const std::vector<Received> vecStatus = m_recorder.OfType(SDK_MSG_DEVICE_STATUS);
        EXPECT_FALSE(vecStatus.empty());
        // ASSERT macros cannot be used in a function that returns a value, and EXPECT carries on
        // after a failure. Without this return, back() would run on an empty vector.
        if (vecStatus.empty()) return 0;
        const int64_t llHandle = vecStatus.back().As<SdkDeviceStatusMsg>().llLoginHandle;
        // Ties the library id to the session's handle. From here on config commands can address
        // the device by llDeviceID.
        m_sim.AttachDevice(llDeviceID, 3, llHandle, stDevice.iVideoInCount, stDevice.strAddress.c_str(),
                           stDevice.iPort, stDevice.strUserName.c_str(), stDevice.strPassword.c_str(), 0, 0);
        // Drops the log-in's own answer and status, so that a test counting messages afterwards
        // sees just what it caused itself.
        m_recorder.Clear();
        return llHandle;
    }
    // The one answer to a request, after everything was delivered.
    Received OnlyAnswer(int iRequestID) {
        // The request was already made when the argument was evaluated, so this wait covers its
        // answer and any notification that follows. The recorder is not cleared, so a caller can
        // still look at those notifications.
        EXPECT_TRUE(m_sim.WaitAllDelivered());
        const std::vector<Received> vecAnswers = m_recorder.AnswersTo(iRequestID);
        EXPECT_EQ(vecAnswers.size(), 1u);
        // On failure the caller gets a plain message instead of a null pointer, so expressions
        // such as OnlyAnswer(...).pMsg->iErrorCode do not crash after the failed count.
        return vecAnswers.empty() ? Received{0, std::make_shared<SdkMsg>(), {}} : vecAnswers.front();
    }

    SimSdk m_sim;
    SdkRecorder m_recorder;
};

TEST(SdkMsgLayoutTest, HeaderWordsThenPayloadAtTheOffsetsReadersUse) {
    SdkChannelStatusMsg stStatus;
    // The four header fields below sit at 4, 8, 12 and 16. The last is four bytes wide, so the
    // header ends at 16 + 4 = 20 with no padding after it.
    EXPECT_EQ(sizeof(SdkMsg), 20u);
    EXPECT_EQ(OffsetOf(stStatus, stStatus.iType), 4);
    EXPECT_EQ(OffsetOf(stStatus, stStatus.iKind), 8);
    EXPECT_EQ(OffsetOf(stStatus, stStatus.iRequestID), 12);
    EXPECT_EQ(OffsetOf(stStatus, stStatus.iErrorCode), 16);
    // The header ends at 20, but a 64-bit number aligned to 8 has to start at 24. The channel then
    // follows at 24 + 8 = 32. Reordering or widening a field moves these offsets for every reader
    // that relies on them.
    EXPECT_EQ(OffsetOf(stStatus, stStatus.llDeviceID), 24);
    EXPECT_EQ(OffsetOf(stStatus, stStatus.iChannel), 32);

    SdkSearchStartedMsg stStarted;
    EXPECT_EQ(OffsetOf(stStarted, stStarted.llSearchHandle), 24);
    SdkDeviceStatusMsg stLogin;
    EXPECT_EQ(OffsetOf(stLogin, stLogin.llLoginHandle), 24);
    SdkSearchResultMsg stHit;  // no device word: the first text follows the error code at its own alignment
    EXPECT_EQ(OffsetOf(stHit, stHit.strText1),
              static_cast<std::ptrdiff_t>(alignof(std::string) > 4 ? 24 : 20));
}

TEST_F(SimSdkTest, SubInterfacesByIdAndNoneForOthers) {
    std::vector<ISubModule*> vecSeen;
    for (int32_t iId : kAllModules) {
        ISubModule* pModule = m_sim.GetSubModule(iId);
        ASSERT_NE(pModule, nullptr) << iId;
        // Counts the pointer among those already seen: two ids sharing one object would give 1
        // here.
        EXPECT_EQ(std::count(vecSeen.begin(), vecSeen.end(), pModule), 0);
        vecSeen.push_back(pModule);
    }
    for (int32_t iId : {0, 1, 5, 99, 104}) EXPECT_EQ(m_sim.GetSubModule(iId), nullptr) << iId;
}

// A log-in produces two messages in a fixed order: the answer, which says no more than that the
// request was taken, and then the status with the real outcome.
TEST_F(SimSdkTest, LoginIsAcceptedThenPushesItsStatus) {
    const SimDeviceProfile stDevice = Nvr("10.0.0.5");
    m_sim.AddDevice(stDevice);
    const int iRequest = Login(stDevice);
    ASSERT_GT(iRequest, 0);
    ASSERT_TRUE(m_sim.WaitAllDelivered());

    const std::vector<Received> vecAll = m_recorder.All();
    // Counts messages over all registered sub-interfaces, so a stray push anywhere would also fail
    // here.
    ASSERT_EQ(vecAll.size(), 2u);
    EXPECT_EQ(vecAll[0].iSubModule, SDK_MODULE_DEVICE);
    EXPECT_EQ(vecAll[0].pMsg->iKind, SDK_MSG_RESPONSE);
    EXPECT_EQ(vecAll[0].pMsg->iRequestID, iRequest);
    EXPECT_EQ(vecAll[0].pMsg->iErrorCode, 0);
    EXPECT_EQ(vecAll[1].iSubModule, SDK_MODULE_DEVICE);
    ASSERT_EQ(vecAll[1].pMsg->iType, SDK_MSG_DEVICE_STATUS);
    const SdkDeviceStatusMsg& stStatus = vecAll[1].As<SdkDeviceStatusMsg>();
    EXPECT_EQ(stStatus.iKind, SDK_MSG_NOTIFY);
    // Larger than 4294967295, so the handle does not fit in 32 bits. Code that narrows it to a
    // 32-bit integer loses part of it and shows up in tests.
    EXPECT_GT(stStatus.llLoginHandle, 0xFFFFFFFFLL);
    EXPECT_EQ(stStatus.strAddress, "10.0.0.5");
    EXPECT_EQ(stStatus.iPort, 37777);
    EXPECT_EQ(stStatus.iConnect, 0);
    EXPECT_EQ(stStatus.iDeviceClass, SDK_DEVICE_CLASS_NVR);
    EXPECT_TRUE(stStatus.bOnline);
    EXPECT_FALSE(stStatus.bKeep);
    EXPECT_FALSE(stStatus.bReconnect);
    EXPECT_EQ(stStatus.iVideoInCount, 4);
    EXPECT_EQ(stStatus.iVideoOutCount, 1);
    EXPECT_EQ(stStatus.iAlarmInCount, 2);
    EXPECT_EQ(stStatus.iAlarmOutCount, 3);
    EXPECT_EQ(stStatus.iStatus, SimSdk::kStatusOk);

    // Logging in again on the same session keeps the handle and says so.
    m_recorder.Clear();
    ASSERT_GT(Login(stDevice), 0);
    ASSERT_TRUE(m_sim.WaitAllDelivered());
    const std::vector<Received> vecAgain = m_recorder.OfType(SDK_MSG_DEVICE_STATUS);
    ASSERT_EQ(vecAgain.size(), 1u);
    EXPECT_EQ(vecAgain[0].As<SdkDeviceStatusMsg>().llLoginHandle, stStatus.llLoginHandle);
    EXPECT_TRUE(vecAgain[0].As<SdkDeviceStatusMsg>().bKeep);
}

// A log-in that cannot succeed is still answered with error code 0. The failure is told by the
// status message alone, so a client that looks just at the answer would take the device for
// connected.
TEST_F(SimSdkTest, FailedLoginIsAcceptedThenReportedOffline) {
    const SimDeviceProfile stDevice = Nvr("10.0.0.6");
    // Has the same port and credentials as the working device, so being unreachable is the one
    // thing that can make its case fail.
    const SimSdk::DeviceId idDown = m_sim.AddDevice(Nvr("10.0.0.7"));
    m_sim.AddDevice(stDevice);
    m_sim.SetReachable(idDown, false);
    struct Case {
        const char* pszName;
        std::string strAddress;
        int32_t iPort;
        std::string strUserName;
        std::string strPassword;
        int32_t iStatus;
    };
    // The two credential cases reach a device and fail on user or password. The other three find
    // no device that answers: a device is matched by address and port together, so the right
    // address with port 80 is as unknown as a wrong address.
    const Case kCases[] = {
        {"wrong password", "10.0.0.6", 37777, "admin", "guess", SimSdk::kStatusBadCredentials},
        {"wrong user", "10.0.0.6", 37777, "root", "s3cret-pw", SimSdk::kStatusBadCredentials},
        {"unknown address", "10.0.0.99", 37777, "admin", "s3cret-pw", SimSdk::kStatusUnreachable},
        {"unknown port", "10.0.0.6", 80, "admin", "s3cret-pw", SimSdk::kStatusUnreachable},
        {"unreachable device", "10.0.0.7", 37777, "admin", "s3cret-pw", SimSdk::kStatusUnreachable},
    };
    for (const Case& stCase : kCases) {
        SCOPED_TRACE(stCase.pszName);
        m_recorder.Clear();
        const int iRequest =
            Device().LoginDevice(stCase.strAddress.c_str(), stCase.iPort, stCase.strUserName.c_str(),
                                 stCase.strPassword.c_str(), 0, 0);
        ASSERT_GT(iRequest, 0);
        EXPECT_EQ(OnlyAnswer(iRequest).pMsg->iErrorCode, 0);
        const std::vector<Received> vecStatus = m_recorder.OfType(SDK_MSG_DEVICE_STATUS);
        ASSERT_EQ(vecStatus.size(), 1u);
        const SdkDeviceStatusMsg& stStatus = vecStatus[0].As<SdkDeviceStatusMsg>();
        EXPECT_FALSE(stStatus.bOnline);
        EXPECT_EQ(stStatus.iStatus, stCase.iStatus);
        // The status repeats the address and port that were asked for, even when no device has
        // them, so a client can match it to its own attempt.
        EXPECT_EQ(stStatus.strAddress, stCase.strAddress);
        EXPECT_EQ(stStatus.iPort, stCase.iPort);
    }
}

// The opposite of a failed log-in: a scripted error code comes in the answer itself, and no status
// follows.
TEST_F(SimSdkTest, ScriptedLoginErrorIsAnErrorAnswerWithoutStatus) {
    const SimDeviceProfile stDevice = Nvr("10.0.0.8");
    const SimSdk::DeviceId id = m_sim.AddDevice(stDevice);
    SimScript stScript;
    stScript.iErrorCode = 77;
    // Limits the rule to one use; the second log-in below finds it spent and goes through
    // normally.
    stScript.iTimes = 1;
    m_sim.Script("LoginDevice", id, stScript);
    EXPECT_EQ(OnlyAnswer(Login(stDevice)).pMsg->iErrorCode, 77);
    EXPECT_TRUE(m_recorder.OfType(SDK_MSG_DEVICE_STATUS).empty());
    // Used up: the next log-in works.
    EXPECT_EQ(OnlyAnswer(Login(stDevice)).pMsg->iErrorCode, 0);
    EXPECT_EQ(m_recorder.OfType(SDK_MSG_DEVICE_STATUS).size(), 1u);
}

// The reboot is answered on the config sub-interface, then the device sub-interface reports the
// device offline and online again. The handle stays the same, so the attachment under 501 remains
// valid without a new log-in.
TEST_F(SimSdkTest, RebootDropsTheDeviceAndBringsItBackReconnected) {
    const SimDeviceProfile stDevice = Nvr("10.0.0.9");
    m_sim.AddDevice(stDevice);
    const int64_t llHandle = LoginAndAttach(stDevice, 501);
    const int iRequest = Config().RebootDevice(501);
    ASSERT_GT(iRequest, 0);
    ASSERT_TRUE(m_sim.WaitAllDelivered());

    const std::vector<Received> vecAll = m_recorder.All();
    // The wait must also cover the return scheduled iRebootMs later, or there would be two
    // messages here instead of three.
    ASSERT_EQ(vecAll.size(), 3u);
    EXPECT_EQ(vecAll[0].iSubModule, SDK_MODULE_CONFIG);
    EXPECT_EQ(vecAll[0].pMsg->iRequestID, iRequest);
    EXPECT_EQ(vecAll[0].pMsg->iErrorCode, 0);
    EXPECT_EQ(vecAll[0].As<SdkDeviceMsg>().llDeviceID, 501);
    const SdkDeviceStatusMsg& stDown = vecAll[1].As<SdkDeviceStatusMsg>();
    const SdkDeviceStatusMsg& stBack = vecAll[2].As<SdkDeviceStatusMsg>();
    EXPECT_EQ(vecAll[1].iSubModule, SDK_MODULE_DEVICE);
    EXPECT_FALSE(stDown.bOnline);
    EXPECT_EQ(stDown.llLoginHandle, llHandle);
    EXPECT_TRUE(stBack.bOnline);
    EXPECT_TRUE(stBack.bKeep);
    EXPECT_TRUE(stBack.bReconnect);
    EXPECT_EQ(stBack.llLoginHandle, llHandle);
    EXPECT_EQ(stBack.iDeviceClass, SDK_DEVICE_CLASS_NVR);

    // Back online, it takes commands again.
    EXPECT_EQ(OnlyAnswer(Config().SetDeviceTimeZone(501, 8)).pMsg->iErrorCode, 0);
}

// Separates two failures: an id with no attachment gives kErrUnknownTarget, while an attached id
// whose session or device is down gives kErrOffline. In both the call is accepted with a positive
// request id and the error comes in the answer.
TEST_F(SimSdkTest, CommandsForUnknownOrOfflineIdsGetErrorAnswers) {
    const SimDeviceProfile stDevice = Nvr("10.0.0.10");
    const SimSdk::DeviceId id = m_sim.AddDevice(stDevice);
    struct Case {
        const char* pszName;
        std::function<void()> fnPrepare;
        int32_t iError;
    };
    // The first case has to stay first: the later ones attach 601, and "logged out" leaves it
    // attached, after which the id would be offline, not unknown. The lambdas refer to the locals
    // above and run inside the loop.
    const Case kCases[] = {
        {"never attached", [] {}, SimSdk::kErrUnknownTarget},
        {"detached", [&] { m_sim.DetachDevice(601); }, SimSdk::kErrUnknownTarget},
        {"logged out", [&] { Device().LogoutDevice(stDevice.strAddress.c_str(), stDevice.iPort); },
         SimSdk::kErrOffline},
        {"unreachable", [&] { m_sim.SetReachable(id, false); }, SimSdk::kErrOffline},
    };
    for (const Case& stCase : kCases) {
        SCOPED_TRACE(stCase.pszName);
        // Undoes what the "unreachable" case does, so cases that log in do not depend on where
        // they stand in the table.
        m_sim.SetReachable(id, true);
        if (std::string(stCase.pszName) != "never attached") LoginAndAttach(stDevice, 601);
        stCase.fnPrepare();
        // Lets a log-out finish before the command is sent; sent earlier, the command could still
        // meet a live session.
        ASSERT_TRUE(m_sim.WaitAllDelivered());
        const int iRequest = Config().SetDeviceTime(601, 1700000000000LL);
        ASSERT_GT(iRequest, 0);
        const Received stAnswer = OnlyAnswer(iRequest);
        EXPECT_EQ(stAnswer.pMsg->iErrorCode, stCase.iError);
        EXPECT_EQ(stAnswer.As<SdkDeviceMsg>().llDeviceID, 601);
        m_recorder.Clear();
    }
    SimDeviceProfile stNow;
    ASSERT_TRUE(m_sim.GetDevice(id, &stNow));
    // The time is still at its initial 0, so none of the four failed commands reached the device.
    EXPECT_EQ(stNow.llDeviceTime, 0);
}

// An alias is a second address and port for the same device, as when a local port is forwarded to
// it. Credentials and device class are those of the device behind it.
TEST_F(SimSdkTest, LoginThroughAnAliasReachesTheDeviceBehindIt) {
    const SimDeviceProfile stDevice = Nvr("SN-ABC123");
    const SimSdk::DeviceId id = m_sim.AddDevice(stDevice);
    ASSERT_TRUE(m_sim.AddAlias(id, "127.0.0.1", 50001));
    EXPECT_EQ(m_sim.FindDevice("127.0.0.1", 50001), id);
    ASSERT_GT(Device().LoginDevice("127.0.0.1", 50001, "admin", "s3cret-pw", 0, 19), 0);
    ASSERT_TRUE(m_sim.WaitAllDelivered());
    std::vector<Received> vecStatus = m_recorder.OfType(SDK_MSG_DEVICE_STATUS);
    ASSERT_EQ(vecStatus.size(), 1u);
    const SdkDeviceStatusMsg& stStatus = vecStatus[0].As<SdkDeviceStatusMsg>();
    EXPECT_TRUE(stStatus.bOnline);
    // The status names the address used for the log-in, not the device's own "SN-ABC123". A client
    // that dialled the alias could not match the status otherwise.
    EXPECT_EQ(stStatus.strAddress, "127.0.0.1");
    EXPECT_EQ(stStatus.iPort, 50001);
    EXPECT_EQ(stStatus.iConnect, 19);
    EXPECT_EQ(stStatus.iDeviceClass, SDK_DEVICE_CLASS_NVR);

    m_recorder.Clear();
    ASSERT_TRUE(m_sim.RemoveAlias("127.0.0.1", 50001));
    ASSERT_GT(Device().LoginDevice("127.0.0.1", 50002, "admin", "s3cret-pw", 0, 19), 0);
    ASSERT_TRUE(m_sim.WaitAllDelivered());
    vecStatus = m_recorder.OfType(SDK_MSG_DEVICE_STATUS);
    ASSERT_EQ(vecStatus.size(), 1u);
    EXPECT_FALSE(vecStatus[0].As<SdkDeviceStatusMsg>().bOnline);
}

TEST_F(SimSdkTest, SearchReportsEveryLanDeviceUntilStopped) {
    SimDeviceProfile stNamed = Nvr("10.0.1.1");
    // Gives this device its own search texts and numbers; the next one leaves them unset to show
    // the fallback.
    stNamed.stSearchHit = {"t1", "t2", "t3", 11, "t4", 22, "t5", "t6", "t7"};
    SimDeviceProfile stPlain = Nvr("10.0.1.2");
    SimDeviceProfile stRemote = Nvr("10.0.1.3");
    stRemote.bOnLan = false;
    m_sim.AddDevice(stNamed);
    m_sim.AddDevice(stPlain);
    m_sim.AddDevice(stRemote);

    const int iRequest = Device().StartSearchDevice();
    const Received stAnswer = OnlyAnswer(iRequest);
    ASSERT_EQ(stAnswer.pMsg->iType, SDK_MSG_SEARCH_STARTED);
    EXPECT_EQ(stAnswer.iSubModule, SDK_MODULE_DEVICE);
    const int64_t llSearch = stAnswer.As<SdkSearchStartedMsg>().llSearchHandle;
    EXPECT_GT(llSearch, 0xFFFFFFFFLL);
    std::vector<Received> vecHits = m_recorder.OfType(SDK_MSG_SEARCH_RESULT);
    // Three devices were added, but the one with bOnLan false does not answer a search.
    ASSERT_EQ(vecHits.size(), 2u);
    const SdkSearchResultMsg& stHit = vecHits[0].As<SdkSearchResultMsg>();
    EXPECT_EQ(vecHits[0].iSubModule, SDK_MODULE_DEVICE);
    EXPECT_EQ(stHit.iKind, SDK_MSG_NOTIFY);
    EXPECT_EQ(stHit.strText1, "t1");
    EXPECT_EQ(stHit.iValue1, 11);
    EXPECT_EQ(stHit.strText4, "t4");
    EXPECT_EQ(stHit.iValue2, 22);
    EXPECT_EQ(stHit.strText7, "t7");
    // With no search record of its own, a device is reported by its address as the first text and
    // its port as the first number.
    EXPECT_EQ(vecHits[1].As<SdkSearchResultMsg>().strText1, "10.0.1.2");
    EXPECT_EQ(vecHits[1].As<SdkSearchResultMsg>().iValue1, 37777);

    EXPECT_EQ(OnlyAnswer(Device().StopSearchDevice(llSearch)).pMsg->iErrorCode, 0);
    // The first stop ended the search, so the same handle is now unknown and a second stop is an
    // error, unlike a repeated log-out, which is answered 0.
    EXPECT_EQ(OnlyAnswer(Device().StopSearchDevice(llSearch)).pMsg->iErrorCode, SimSdk::kErrUnknownTarget);

    m_recorder.Clear();
    const std::vector<std::string> vecList = {"10.0.1.3", "10.0.1.2"};
    EXPECT_EQ(OnlyAnswer(Device().SearchDevice("10.0.9.9", &vecList)).pMsg->iErrorCode, 0);
    vecHits = m_recorder.OfType(SDK_MSG_SEARCH_RESULT);
    ASSERT_EQ(vecHits.size(), 1u);
    EXPECT_EQ(vecHits[0].As<SdkSearchResultMsg>().strText1, "10.0.1.2");
}

// Each case puts one rule on the same command and checks four things apart: whether the call
// itself is refused, how many answers come, their error code, and whether the device changed.
TEST_F(SimSdkTest, ScriptedAnswers) {
    const SimDeviceProfile stDevice = Nvr("10.0.0.11");
    const SimSdk::DeviceId id = m_sim.AddDevice(stDevice);
    LoginAndAttach(stDevice, 701);
    struct Case {
        const char* pszName;
        SimScript stScript;
        bool bRefused;
        size_t uAnswers;
        int32_t iError;
        bool bApplied;
    };
    auto Make = [](int32_t iError, bool bNoAnswer, bool bDuplicate, bool bRefuse, int32_t iDelayMs) {
        SimScript stScript;
        stScript.iErrorCode = iError;
        stScript.bNoAnswer = bNoAnswer;
        stScript.bDuplicate = bDuplicate;
        stScript.bRefuse = bRefuse;
        stScript.iDelayMs = iDelayMs;
        return stScript;
    };
    // Answer and effect are independent. "No answer" still sets the time, as when a reply is lost
    // on the way, and "duplicate" answers twice. An error code or a refusal leaves the device as
    // it was.
    const Case kCases[] = {
        {"error code", Make(42, false, false, false, 0), false, 1, 42, false},
        {"no answer", Make(0, true, false, false, 0), false, 0, 0, true},
        {"duplicate", Make(0, false, true, false, 0), false, 2, 0, true},
        {"refused", Make(0, false, false, true, 0), true, 0, 0, false},
        {"delayed", Make(0, false, false, false, 40), false, 1, 0, true},
    };
    int64_t llTime = 1000;
    for (const Case& stCase : kCases) {
        SCOPED_TRACE(stCase.pszName);
        // Removes the rule of the case before; left in place, it could decide this one too.
        m_sim.ClearScripts();
        m_sim.Script("SetDeviceTime", id, stCase.stScript);
        m_recorder.Clear();
        // A new value per case tells this case's effect from the last one's. "Duplicate" sets
        // 1003; "refused" then tries 1004 and the device still holds 1003, so the comparison below
        // is false as expected.
        ++llTime;
        // Taken before the request, so the measured time includes the whole delay. Just a lower
        // bound is checked, which a slow machine cannot break.
        const auto tStart = std::chrono::steady_clock::now();
        const int iRequest = Config().SetDeviceTime(701, llTime);
        // A refused call returns a negative number instead of a request id, and so no answer can
        // be found under it either.
        EXPECT_EQ(iRequest < 0, stCase.bRefused);
        ASSERT_TRUE(m_sim.WaitAllDelivered());
        if (stCase.stScript.iDelayMs > 0) {
            EXPECT_GE(std::chrono::steady_clock::now() - tStart,
                      std::chrono::milliseconds(stCase.stScript.iDelayMs));
        }
        const std::vector<Received> vecAnswers = m_recorder.AnswersTo(iRequest);
        ASSERT_EQ(vecAnswers.size(), stCase.uAnswers);
        for (const Received& stAnswer : vecAnswers) EXPECT_EQ(stAnswer.pMsg->iErrorCode, stCase.iError);
        SimDeviceProfile stNow;
        ASSERT_TRUE(m_sim.GetDevice(id, &stNow));
        EXPECT_EQ(stNow.llDeviceTime == llTime, stCase.bApplied);
    }

    // A rule for the device wins over one for any device, and a counted rule runs out.
    m_sim.ClearScripts();
    SimScript stAny = Make(5, false, false, false, 0);
    SimScript stOnce = Make(6, false, false, false, 0);
    // The first command uses up this rule and gets 6; the second finds it spent, falls back to the
    // rule for any device and gets 5.
    stOnce.iTimes = 1;
    m_sim.Script("SetDeviceTimeZone", SimSdk::kAnyDevice, stAny);
    m_sim.Script("SetDeviceTimeZone", id, stOnce);
    EXPECT_EQ(OnlyAnswer(Config().SetDeviceTimeZone(701, 1)).pMsg->iErrorCode, 6);
    EXPECT_EQ(OnlyAnswer(Config().SetDeviceTimeZone(701, 1)).pMsg->iErrorCode, 5);
}

// Direct queries work without messages: the call takes the login handle, fills the caller's record
// before it returns, and gives the error code as its result. Hence there is no wait for delivery
// between the calls and the checks.
TEST_F(SimSdkTest, DirectQueriesFillRecordsFromTheDevice) {
    SimDeviceProfile stDevice = Nvr("10.0.0.12");
    stDevice.mapIntPairs = {{1, 10}, {2, 20}};
    stDevice.mapValues = {{7, 70}};
    stDevice.stIpcInfo.iValue1 = 3;
    stDevice.stIpcInfo.bFlag5 = true;
    stDevice.stChannelInfo.bFlag = true;
    stDevice.stChannelInfo.iCount = 2;
    stDevice.stChannelInfo.iValue[1] = 99;
    stDevice.vecDecoderInputs = {{4, "In4", false, true, "rtsp", 9}};
    stDevice.vecVideoOutputs = {{0, 1, 2, "Out0"}};
    stDevice.vecDecoderOutputs = {{1, 3, 4, "Out1"}};
    stDevice.stVtoInfo = {"1", "2", "3", 1, true};
    stDevice.vecVtoRooms = {{"101", "a", "b"}, {"102", "", ""}};
    stDevice.stDoorInfo = {4, true};
    const SimSdk::DeviceId id = m_sim.AddDevice(stDevice);
    const int64_t llHandle = LoginAndAttach(stDevice, 801);
    DeviceSubModule& module = Device();

    std::string strModel;
    DeviceInfoRecord stInfo;
    std::map<int32_t, int32_t> mapPairs;
    IpcInfoRecord stIpc;
    ChannelInfoRecord stChannel;
    // The first number is the key to ask for, the second receives the value. Key 7 is in the
    // profile and becomes 70; key 8 is not, so that query returns kErrBadArgument.
    ValueQueryRecord stValue{7, 0};
    ValueQueryRecord stMissing{8, 0};
    std::vector<VideoInputRecord> vecInputs, vecDecoderInputs;
    std::vector<VideoOutputRecord> vecOutputs, vecDecoderOutputs;
    std::vector<AlarmOutputRecord> vecAlarmOutputs;
    VtoInfoRecord stVto;
    std::vector<VtoRoomRecord> vecRooms;
    DoorInfoRecord stDoor;
    EXPECT_EQ(module.GetDeviceModel(llHandle, &strModel), 0);
    EXPECT_EQ(module.GetDeviceInfo(llHandle, &stInfo), 0);
    EXPECT_EQ(module.GetIntPairs(llHandle, &mapPairs), 0);
    EXPECT_EQ(module.GetIpcInfo(llHandle, &stIpc), 0);
    EXPECT_EQ(module.GetChannelInfo(llHandle, &stChannel), 0);
    EXPECT_EQ(module.QueryValue(llHandle, &stValue), 0);
    EXPECT_EQ(module.QueryValue(llHandle, &stMissing), SimSdk::kErrBadArgument);
    EXPECT_EQ(module.GetVideoInputs(llHandle, 3, 4, &vecInputs), 0);
    EXPECT_EQ(module.GetVideoOutputs(llHandle, &vecOutputs), 0);
    EXPECT_EQ(module.GetDecoderInputs(llHandle, &vecDecoderInputs), 0);
    EXPECT_EQ(module.GetDecoderOutputs(llHandle, &vecDecoderOutputs), 0);
    EXPECT_EQ(module.GetAlarmOutputs(llHandle, &vecAlarmOutputs), 0);
    EXPECT_EQ(module.GetVtoInfo(llHandle, &stVto), 0);
    EXPECT_EQ(module.GetVtoRooms(llHandle, &vecRooms), 0);
    EXPECT_EQ(module.GetDoorInfo(llHandle, &stDoor), 0);
    EXPECT_EQ(module.FinishRefresh(llHandle), 0);

    EXPECT_EQ(strModel, "NVR-4208");
    EXPECT_EQ(stInfo.strInfo4, "info4");
    EXPECT_EQ(mapPairs, stDevice.mapIntPairs);
    EXPECT_EQ(stIpc.iValue1, 3);
    EXPECT_TRUE(stIpc.bFlag5);
    EXPECT_EQ(stChannel.iCount, 2);
    EXPECT_EQ(stChannel.iValue[1], 99);
    EXPECT_EQ(stValue.iValue, 70);
    ASSERT_EQ(vecInputs.size(), 2u);
    EXPECT_EQ(vecInputs[1].strName, "Yard");
    EXPECT_TRUE(vecInputs[0].bFlagB);
    EXPECT_TRUE(vecInputs[1].bFlagA);
    ASSERT_EQ(vecDecoderInputs.size(), 1u);
    EXPECT_EQ(vecDecoderInputs[0].strText, "rtsp");
    EXPECT_EQ(vecDecoderInputs[0].iValue, 9);
    ASSERT_EQ(vecOutputs.size(), 1u);
    EXPECT_EQ(vecOutputs[0].strName, "Out0");
    ASSERT_EQ(vecDecoderOutputs.size(), 1u);
    EXPECT_EQ(vecDecoderOutputs[0].iValueB, 4);
    ASSERT_EQ(vecAlarmOutputs.size(), 2u);
    EXPECT_TRUE(vecAlarmOutputs[1].bOn);
    EXPECT_EQ(stVto.strUnit, "2");
    EXPECT_TRUE(stVto.bRoomNumberContinuous);
    ASSERT_EQ(vecRooms.size(), 2u);
    EXPECT_EQ(vecRooms[1].strRoom, "102");
    EXPECT_EQ(stDoor.iDoorCount, 4);
    EXPECT_TRUE(stDoor.bFlag);

    // Scripted failure: the code comes back and the record is left alone.
    SimScript stFail;
    stFail.iErrorCode = 13;
    m_sim.Script("GetIpcInfo", id, stFail);
    IpcInfoRecord stUntouched;
    EXPECT_EQ(module.GetIpcInfo(llHandle, &stUntouched), 13);
    // The device holds 3 in this field, so 0 shows that the failed query wrote nothing into the
    // record.
    EXPECT_EQ(stUntouched.iValue1, 0);
    // An unknown handle and a missing record fail.
    EXPECT_EQ(module.GetDeviceInfo(llHandle + 1000, &stInfo), SimSdk::kErrUnknownTarget);
    EXPECT_EQ(module.GetDeviceInfo(llHandle, nullptr), SimSdk::kErrBadArgument);

    m_sim.SetQueryLatency(std::chrono::milliseconds(20));
    const auto tStart = std::chrono::steady_clock::now();
    // The latency is spent inside the call: a direct query blocks its caller, where a request
    // would return at once.
    EXPECT_EQ(module.FinishRefresh(llHandle), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(20));
}

// Sends each command and then reads the profile back, since an answer of 0 alone does not prove a
// change. Indexes the device does not have are answered with kErrBadArgument.
TEST_F(SimSdkTest, CommandsChangeTheDevice) {
    const SimDeviceProfile stDevice = Nvr("10.0.0.13");
    const SimSdk::DeviceId id = m_sim.AddDevice(stDevice);
    LoginAndAttach(stDevice, 901);
    EXPECT_EQ(OnlyAnswer(Config().SetChannelName(901, 1, "Back yard")).pMsg->iErrorCode, 0);
    EXPECT_EQ(OnlyAnswer(Config().SetChannelName(901, 9, "None")).pMsg->iErrorCode, SimSdk::kErrBadArgument);
    EXPECT_EQ(OnlyAnswer(Config().EnableAlarmOut(901, 0, true)).pMsg->iErrorCode, 0);
    EXPECT_EQ(OnlyAnswer(Config().EnableAlarmOut(901, 5, true)).pMsg->iErrorCode, SimSdk::kErrBadArgument);
    EXPECT_EQ(OnlyAnswer(Config().SetDeviceTime(901, 1234567)).pMsg->iErrorCode, 0);
    EXPECT_EQ(OnlyAnswer(Config().SetDeviceTimeZone(901, -5)).pMsg->iErrorCode, 0);
    SimDeviceProfile stNow;
    ASSERT_TRUE(m_sim.GetDevice(id, &stNow));
    // The neighbouring channel and the device texts must keep their old values, so a rename that
    // hits the wrong field is caught.
    EXPECT_EQ(stNow.vecVideoInputs[0].strName, "Door");
    EXPECT_EQ(stNow.vecVideoInputs[1].strName, "Back yard");
    EXPECT_EQ(stNow.stInfo.strInfo1, "info1");
    EXPECT_TRUE(stNow.vecAlarmOutputs[0].bOn);
    EXPECT_EQ(stNow.llDeviceTime, 1234567);
    EXPECT_EQ(stNow.iTimeZone, -5);

    SdkIpSettingsRecord stSettings;
    stSettings.strText1 = "10.0.0.113";
    stSettings.strText2 = "255.255.255.0";
    EXPECT_EQ(OnlyAnswer(Device().ModifyDeviceIp("10.0.0.13", 37777, "admin", "guess", &stSettings))
                  .pMsg->iErrorCode,
              SimSdk::kErrBadCredentials);
    EXPECT_EQ(OnlyAnswer(Device().ModifyDeviceIp("10.0.0.13", 37777, "admin", "s3cret-pw", nullptr))
                  .pMsg->iErrorCode,
              SimSdk::kErrBadArgument);
    EXPECT_EQ(OnlyAnswer(Device().ModifyDeviceIp("10.0.0.13", 37777, "admin", "s3cret-pw", &stSettings))
                  .pMsg->iErrorCode,
              0);
    EXPECT_EQ(m_sim.FindDevice("10.0.0.113", 37777), id);
    // 0 stands for no device. The old address must be given up as well, not just the new one
    // added.
    EXPECT_EQ(m_sim.FindDevice("10.0.0.13", 37777), 0);
    ASSERT_TRUE(m_sim.GetDevice(id, &stNow));
    EXPECT_EQ(stNow.stIpSettings.strText2, "255.255.255.0");
}

TEST_F(SimSdkTest, LogoutStopsTheDevicesPushes) {
    SimDeviceProfile stDevice = Nvr("10.0.0.14");
    // Long enough for the log-out below to be handled while the device is still down. With a short
    // reboot the device could be back first and send the online status this test forbids.
    stDevice.iRebootMs = 200;
    m_sim.AddDevice(stDevice);
    LoginAndAttach(stDevice, 1001);
    ASSERT_GT(Config().RebootDevice(1001), 0);
    // Sent without waiting for the reboot, because a wait would also sit through the device's
    // return.
    const int iLogout = Device().LogoutDevice(stDevice.strAddress.c_str(), stDevice.iPort);
    EXPECT_EQ(OnlyAnswer(iLogout).pMsg->iErrorCode, 0);
    // The reboot's offline status may be among these. An online one would mean that the pending
    // return still reported to a session already logged out.
    for (const Received& stStatus : m_recorder.OfType(SDK_MSG_DEVICE_STATUS)) {
        EXPECT_FALSE(stStatus.As<SdkDeviceStatusMsg>().bOnline);
    }
    // Logging out a device that is not logged in is answered 0 all the same.
    EXPECT_EQ(OnlyAnswer(Device().LogoutDevice("10.9.9.9", 1)).pMsg->iErrorCode, 0);
}

// A pushed message is routed by its type, which is why no sub-interface is passed. Device 1101 was
// never attached, and its channel status still goes out.
TEST_F(SimSdkTest, PushesGoOutOnTheirTypesSubInterfaceOnly) {
    ASSERT_TRUE(m_sim.PushChannelStatus(1101, SDK_MSG_STATE_B_ON, 3));
    auto pStatus = std::make_shared<SdkDeviceStatusMsg>();
    pStatus->iType = SDK_MSG_DEVICE_STATUS;
    pStatus->strAddress = "10.0.0.15";
    ASSERT_TRUE(m_sim.Push(pStatus));
    auto pUnknown = std::make_shared<SdkMsg>();
    pUnknown->iType = 99999;
    // A type that belongs to no sub-interface is refused, and so is a channel status push with the
    // type of a device status. Of the four pushes two arrive, as counted below.
    EXPECT_FALSE(m_sim.Push(pUnknown));
    EXPECT_FALSE(m_sim.PushChannelStatus(1101, SDK_MSG_DEVICE_STATUS, 3));
    ASSERT_TRUE(m_sim.WaitAllDelivered());

    const std::vector<Received> vecAll = m_recorder.All();
    ASSERT_EQ(vecAll.size(), 2u);
    for (const Received& stEntry : vecAll) {
        EXPECT_EQ(stEntry.iSubModule, SDK_MODULE_DEVICE);
        // The test does not set the kind on the message it pushes, yet a push has to arrive as a
        // notification.
        EXPECT_EQ(stEntry.pMsg->iKind, SDK_MSG_NOTIFY);
    }
    const SdkChannelStatusMsg& stChannel = vecAll[0].As<SdkChannelStatusMsg>();
    EXPECT_EQ(stChannel.iType, SDK_MSG_STATE_B_ON);
    EXPECT_EQ(stChannel.llDeviceID, 1101);
    EXPECT_EQ(stChannel.iChannel, 3);
    EXPECT_EQ(vecAll[1].As<SdkDeviceStatusMsg>().strAddress, "10.0.0.15");
}

// Expects five entries for five SDK calls; waiting for delivery leaves no trace in the journal.
// Messages are of no interest here, so nothing waits after the command.
TEST_F(SimSdkTest, JournalKeepsEveryCallInOrderWithoutPasswords) {
    const SimDeviceProfile stDevice = Nvr("10.0.0.16");
    m_sim.AddDevice(stDevice);
    const int64_t llHandle = LoginAndAttach(stDevice, 1201);
    DeviceInfoRecord stInfo;
    Device().GetDeviceInfo(llHandle, &stInfo);
    const int iRequest = Config().EnableAlarmOut(1201, 1, false);
    m_sim.DetachDevice(1201);

    const std::vector<SimCall> vecJournal = m_sim.Journal();
    ASSERT_EQ(vecJournal.size(), 5u);
    EXPECT_EQ(vecJournal[0].strOperation, "LoginDevice");
    EXPECT_EQ(vecJournal[0].iSubModule, SDK_MODULE_DEVICE);
    // The password's place is kept but masked, so the positions of the later arguments do not
    // shift.
    EXPECT_EQ(vecJournal[0].vecArgs,
              (std::vector<std::string>{"10.0.0.16", "37777", "admin", "***", "0", "0"}));
    EXPECT_GT(vecJournal[0].iRequestID, 0);
    EXPECT_EQ(vecJournal[1].strOperation, "AttachDevice");
    EXPECT_EQ(vecJournal[1].llTarget, 1201);
    // The library id is stored as the target and not repeated among the arguments, which puts the
    // handle at index 1.
    EXPECT_EQ(vecJournal[1].vecArgs[1], std::to_string(llHandle));
    EXPECT_EQ(vecJournal[2].strOperation, "GetDeviceInfo");
    // The target is whatever the call addressed the device by: the handle for a direct query, the
    // library id for a command. A direct query has no request id and is kept with 0.
    EXPECT_EQ(vecJournal[2].llTarget, llHandle);
    EXPECT_EQ(vecJournal[2].iRequestID, 0);
    EXPECT_EQ(vecJournal[3].strOperation, "EnableAlarmOut");
    EXPECT_EQ(vecJournal[3].iSubModule, SDK_MODULE_CONFIG);
    EXPECT_EQ(vecJournal[3].llTarget, 1201);
    EXPECT_EQ(vecJournal[3].vecArgs, (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(vecJournal[3].iRequestID, iRequest);
    EXPECT_EQ(vecJournal[4].strOperation, "DetachDevice");
    for (const SimCall& stCall : vecJournal) {
        // Looks for a part of the password in every argument, which also catches AttachDevice, the
        // other call that is given it.
        for (const std::string& strArg : stCall.vecArgs) EXPECT_EQ(strArg.find("s3cret"), std::string::npos);
    }
    m_sim.ClearJournal();
    EXPECT_TRUE(m_sim.Journal().empty());
}

// Two devices may share an address; the look-up then gives the one added first. The second half
// checks the same kind of bookkeeping for sessions.
TEST_F(SimSdkTest, AddressLookUpsFollowTheDevicesAndGiveTheFirstInIdOrder) {
    const SimSdk::DeviceId a = m_sim.AddDevice(Nvr("10.0.0.1"));
    const SimSdk::DeviceId b = m_sim.AddDevice(Nvr("10.0.0.1"));
    ASSERT_TRUE(m_sim.AddAlias(b, "10.0.0.2", 37777));
    // (step, address, device found there)
    struct Step {
        std::function<void()> fnDo;
        std::vector<std::pair<std::string, SimSdk::DeviceId>> found;
    };
    const std::vector<Step> steps = {
        {[] {}, {{"10.0.0.1", a}, {"10.0.0.2", b}, {"10.0.0.9", 0}}},
        {[&] { m_sim.UpdateDevice(a, [](SimDeviceProfile& p) { p.strAddress = "10.0.0.9"; }); },
         {{"10.0.0.1", b}, {"10.0.0.9", a}}},
        {[&] { m_sim.UpdateDevice(b, [](SimDeviceProfile& p) { p.strAddress = "10.0.0.9"; }); },
         {{"10.0.0.1", 0}, {"10.0.0.9", a}, {"10.0.0.2", b}}},
        {[&] { m_sim.RemoveDevice(a); }, {{"10.0.0.9", b}}},
        {[&] { m_sim.RemoveDevice(b); }, {{"10.0.0.9", 0}, {"10.0.0.2", 0}}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].fnDo();
        for (const auto& f : steps[i].found)
            EXPECT_EQ(m_sim.FindDevice(f.first, 37777), f.second) << i << f.first;
    }

    // Sessions by address: a second log-in keeps the handle, a log-out or the device's removal ends it.
    const SimDeviceProfile stDevice = Nvr("10.0.0.5");
    SimSdk::DeviceId id = m_sim.AddDevice(stDevice);
    // Logs in and returns the handle with the keep flag. Clearing first is needed, as the status
    // of the log-in before would otherwise be counted too.
    auto handle = [&] {
        m_recorder.Clear();
        EXPECT_GT(Login(stDevice), 0);
        EXPECT_TRUE(m_sim.WaitAllDelivered());
        std::vector<Received> vec = m_recorder.OfType(SDK_MSG_DEVICE_STATUS);
        EXPECT_EQ(vec.size(), 1u);
        return vec.empty() ? std::make_pair(int64_t{0}, false)
                           : std::make_pair(vec[0].As<SdkDeviceStatusMsg>().llLoginHandle,
                                            vec[0].As<SdkDeviceStatusMsg>().bKeep);
    };
    const auto first = handle();
    EXPECT_FALSE(first.second);
    // The session is still open, so the log-in joins it: same handle, keep flag set.
    EXPECT_EQ(handle(), std::make_pair(first.first, true));
    ASSERT_GT(Device().LogoutDevice(stDevice.strAddress.c_str(), stDevice.iPort), 0);
    ASSERT_TRUE(m_sim.WaitAllDelivered());
    const auto second = handle();
    EXPECT_NE(second.first, first.first);
    EXPECT_FALSE(second.second);
    ASSERT_TRUE(m_sim.RemoveDevice(id));
    // The profile is identical, but the removal ended the old session, so the next log-in must
    // open a new one with another handle.
    id = m_sim.AddDevice(stDevice);
    const auto third = handle();
    EXPECT_NE(third.first, second.first);
    EXPECT_FALSE(third.second);
}

TEST_F(SimSdkTest, TheJournalIsBoundedUnlessTheWholeHistoryIsAskedFor) {
    const size_t uCalls = 2 * SimSdk::kJournalLimit;
    // The bounded run comes first because a limit of 0, which keeps everything, stays set on the
    // simulator once given.
    for (size_t uLimit : {SimSdk::kJournalLimit, size_t{0}}) {
        SCOPED_TRACE(uLimit);
        if (uLimit == 0) m_sim.SetJournalLimit(0);
        m_sim.ClearJournal();
        // None of these ids is attached, but the calls are recorded all the same. The target
        // equals the call's number, which shows below exactly which calls were kept.
        for (size_t i = 0; i < uCalls; ++i) m_sim.DetachDevice(static_cast<int64_t>(i));
        const std::vector<SimCall> vecJournal = m_sim.Journal();
        if (uLimit == 0) {
            EXPECT_EQ(vecJournal.size(), uCalls);
        } else {
            EXPECT_GE(vecJournal.size(), uLimit);
            // The journal may run over its limit by half, so it need not drop an entry on each
            // call. With a limit of 1000, between 1000 and 1500 entries are allowed.
            EXPECT_LE(vecJournal.size(), uLimit + uLimit / 2);
        }
        ASSERT_FALSE(vecJournal.empty());
        EXPECT_EQ(vecJournal.back().llTarget, static_cast<int64_t>(uCalls) - 1);
        // The oldest entries go first and the rest stay without a gap: if 1200 of 2000 calls are
        // left, the first one kept is number 800. With no limit it is number 0.
        EXPECT_EQ(vecJournal.front().llTarget, static_cast<int64_t>(uCalls - vecJournal.size()));
    }
}

}  // namespace

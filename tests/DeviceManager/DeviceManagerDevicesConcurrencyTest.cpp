// Devices through the real bus, the simulated SDK and the update workers: the road of an added device,
// a refused log-in, offline and reconnect, channel status, delete, change, move, on-demand update and the
// device commands with the SDK's success and error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DeviceFactory.h"
#include "DeviceManagerTestSupport.h"
#include "KelvoEventCodes.h"

namespace {

using namespace KelvoLogic;
// Every device here is updated on the manual clock, which the waits move on.
using World = dmtest::ManualClockWorld;
namespace Profiles = Tarsdk::SimProfiles;

// Counts what the recorder holds so far, and only events at the notify stage. Tests read it as a
// baseline before an action and then wait for baseline plus one, so that notifications from
// earlier steps cannot satisfy the wait.
size_t Notified(World& w, int iCode) {
    return w.m_recorder.Count(
        [&](const kelvotest::SeenEvent& e) { return e.iStage == EVENT_STAGE_NOTIFY && e.iCode == iCode; });
}

bool WaitNotified(World& w, int iCode, size_t n) {
    return w.RunUntil([&] { return Notified(w, iCode) >= n; });
}

// Adds the device through the module and waits until its first update has been stored; its id.
int64_t AddOnline(World& w, const std::string& strAddress, int iConnect = 0) {
    std::vector<int64_t> vecBefore;
    w->GetAllDeviceIds(vecBefore);
    // Read before the add is sent. Read afterwards, it could already include this device's update,
    // and the wait below would then ask for one that never comes.
    const size_t nUpdates = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
    EXPECT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, strAddress.c_str(), strAddress.c_str(), Profiles::kPort,
                                    Profiles::kUserName, Profiles::kPassword, 1, iConnect, 0)),
              0);
    EXPECT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish, nUpdates + 1));
    std::vector<int64_t> vecAfter;
    w->GetAllDeviceIds(vecAfter);
    // Relies on the newest id standing last in the list. If the list went from one id to two, the
    // second is returned; if it did not grow, the result is -1, which callers must check before
    // using the id.
    return vecAfter.size() > vecBefore.size() ? vecAfter.back() : -1;
}

TEST(DeviceManagerDevicesConcurrencyTest, AnAddedDeviceIsLoggedInReplacedUpdatedAndAttached) {
    World w;
    w.m_sim.AddDevice(Profiles::Nvr("10.2.0.1", 4));
    const int64_t id = AddOnline(w, "10.2.0.1");
    ASSERT_NE(id, -1);
    EXPECT_GE(Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyConnectStatus), 1u);
    EXPECT_EQ(w->GetDeviceType(id), DEVICE_TYPE_NVR);
    EXPECT_TRUE(w->IsDeviceOnline(id));
    // The pointer obtained here is handed back with Release after the last read, so nothing may
    // use it past that call.
    IDevice* pDevice = w->GetDevice(id);
    ASSERT_NE(pDevice, nullptr);
    EXPECT_TRUE(pDevice->IsInfoLoaded());
    EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 4);
    EXPECT_STREQ(pDevice->GetName(), "10.2.0.1");
    pDevice->Release();
    std::vector<int64_t> vecChannels;
    w->GetDeviceChannelIds(id, vecChannels);
    // A lower bound only: the query takes no channel type, so the list is not limited to the four
    // video inputs.
    EXPECT_GE(vecChannels.size(), 4u);
    EXPECT_NE(w.m_sim.AttachedHandle(id), 0);
    // Exactly one log-in shows that the update after the add did not log in a second time.
    EXPECT_EQ(dmtest::CallsOf(w.m_sim, "LoginDevice").size(), 1u);
}

TEST(DeviceManagerDevicesConcurrencyTest, ARefusedLogInRemovesTheNodeAndTheObject) {
    World w;
    Tarsdk::SimScript stRefuse;
    stRefuse.iErrorCode = Tarsdk::SimSdk::kErrBadArgument;
    // The script has to cover any device, because the id is assigned during the add and is not
    // known yet.
    w.m_sim.Script("LoginDevice", Tarsdk::SimSdk::kAnyDevice, stRefuse);
    EXPECT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, "x", "10.2.0.9", 37777, "u", "p", 1, 0, 0)), 1);
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    EXPECT_TRUE(vecIds.empty());
    // A refused add leaves no id to ask for, so a range of low ids is probed for an object that
    // stayed behind without its node.
    for (int64_t id = 0; id < 64; ++id) EXPECT_EQ(w->GetDevice(id), nullptr) << id;
}

TEST(DeviceManagerDevicesConcurrencyTest, AnAddWithoutAutoLoginIsAnsweredWithoutTheSdk) {
    World w;
    // Must come before the add, which would otherwise try to log in.
    w->EnableAutoLogin(false);
    EXPECT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, "x", "10.2.0.8", 37777, "u", "p", 1, 0, 0)), 0);
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    ASSERT_EQ(vecIds.size(), 1u);
    // The kind stays unknown because no log-in has taken place to reveal it.
    EXPECT_EQ(w->GetDeviceType(vecIds[0]), DEVICE_TYPE_UNKNOWN);
    // Pending SDK work is finished before the journal is read, so that an empty result does not
    // merely mean the check came too early.
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    EXPECT_TRUE(dmtest::CallsOf(w.m_sim, "LoginDevice").empty());
}

TEST(DeviceManagerDevicesConcurrencyTest, ADeviceGoesOfflineAndComesBackUpdated) {
    World w;
    // This is the simulator's own id, used to switch reachability. The module's id for the same
    // device is the one AddOnline returns, and the two must not be mixed.
    const Tarsdk::SimSdk::DeviceId sim = w.m_sim.AddDevice(Profiles::Ipc("10.2.0.2"));
    const int64_t id = AddOnline(w, "10.2.0.2");
    ASSERT_NE(id, -1);
    // The log-in has already raised a connect status, so the loss of the device is recognised only
    // by a count above this one.
    const size_t nStatus = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyConnectStatus);
    w.m_sim.SetReachable(sim, false);
    ASSERT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyConnectStatus, nStatus + 1));
    w.Drain();
    EXPECT_FALSE(w->IsDeviceOnline(id));
    EXPECT_EQ(w->GetDeviceType(id), DEVICE_TYPE_IPC);  // the kind object stays
    EXPECT_FALSE(dmtest::CallsOf(w.m_sim, "DetachDevice").empty());
    // Taken while the device is offline, so the next finished update can only stem from the
    // reconnect.
    const size_t nUpdates = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
    w.m_sim.SetReachable(sim, true);
    ASSERT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish, nUpdates + 1));
    EXPECT_TRUE(w->IsDeviceOnline(id));
}

TEST(DeviceManagerDevicesConcurrencyTest, ChannelStatusPushesSetAndClearTheStates) {
    World w;
    w.m_sim.AddDevice(Profiles::Dvr("10.2.0.3", 4));
    const int64_t id = AddOnline(w, "10.2.0.3");
    ASSERT_NE(id, -1);
    struct Case {
        int32_t iType;
        bool bStateA;
        bool bStateB;
    };
    // The rows build on each other and must stay in this order. After A on, B on gives true/true;
    // A off then leaves false/true, which shows that clearing one state does not touch the other.
    const Case cases[] = {
        {Tarsdk::SDK_MSG_STATE_A_ON, true, false},
        {Tarsdk::SDK_MSG_STATE_B_ON, true, true},
        {Tarsdk::SDK_MSG_STATE_A_OFF, false, true},
        {Tarsdk::SDK_MSG_STATE_B_OFF, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iType);
        const size_t n = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyChannelStatus);
        ASSERT_TRUE(w.m_sim.PushChannelStatus(id, c.iType, 2));
        ASSERT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyChannelStatus, n + 1));
        // Channel 2 is the only one ever pushed, so the device-wide state has to equal that
        // channel's state after each step.
        EXPECT_EQ(w->GetDeviceStateA(id), c.bStateA);
        EXPECT_EQ(w->GetVideoInStateA(id, 2), c.bStateA);
        EXPECT_EQ(w->GetDeviceStateB(id), c.bStateB);
        EXPECT_EQ(w->GetVideoInStateB(id, 2), c.bStateB);
    }
    // A push for an id the map does not hold posts nothing.
    const size_t n = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyChannelStatus);
    ASSERT_TRUE(w.m_sim.PushChannelStatus(id + 1000, Tarsdk::SDK_MSG_STATE_A_ON, 0));
    // First the SDK side delivers, then the bus is drained. Only after both does an unchanged
    // count prove that the push was dropped rather than still on its way.
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    w.Drain();
    EXPECT_EQ(Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyChannelStatus), n);
}

TEST(DeviceManagerDevicesConcurrencyTest, DeletingRemovesTheDeviceOnlineOrOffline) {
    World w;
    w.m_sim.AddDevice(Profiles::Ipc("10.2.0.4"));
    const int64_t idOnline = AddOnline(w, "10.2.0.4");
    ASSERT_NE(idOnline, -1);
    // No simulated device answers at this address: it stays offline.
    ASSERT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, "gone", "10.2.0.99", 37777, "u", "p", 1, 0, 0)), 0);
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    ASSERT_EQ(vecIds.size(), 2u);
    // The unreachable device was added second, so its id is the last in the list.
    const int64_t idOffline = vecIds.back();
    for (int64_t id : {idOnline, idOffline}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(w.Result(w->DelDevice(id)), 0);
        DeviceNode node;
        // A non-zero return means that the node is no longer found. The object and the SDK
        // attachment are checked separately, as a delete has to clear all three.
        EXPECT_NE(w->GetDeviceNode(id, node), 0);
        EXPECT_EQ(w->GetDevice(id), nullptr);
        EXPECT_EQ(w.m_sim.AttachedHandle(id), 0);
    }
    // The id is already gone, so a repeated delete is answered with 1 instead of 0.
    EXPECT_EQ(w.Result(w->DelDevice(idOnline)), 1);
}

TEST(DeviceManagerDevicesConcurrencyTest, ChangesMovesAndOnDemandUpdates) {
    World w;
    w.m_sim.AddDevice(Profiles::Ipc("10.2.0.5"));
    w.m_sim.AddDevice(Profiles::Ipc("10.2.0.6"));
    const int64_t id = AddOnline(w, "10.2.0.5");
    ASSERT_NE(id, -1);
    // The name only: no new log-in.
    EXPECT_EQ(w.Result(w->ModifyDevice(id, "Renamed", "10.2.0.5", Profiles::kPort, Profiles::kUserName,
                                       Profiles::kPassword, 1, 0, -1)),
              0);
    DeviceNode node;
    ASSERT_EQ(w->GetDeviceNode(id, node), 0);
    EXPECT_EQ(node.name, "Renamed");
    // The journal still holds only the log-in made by the add.
    EXPECT_EQ(dmtest::CallsOf(w.m_sim, "LoginDevice").size(), 1u);
    // A new address: logged in there and updated again.
    const size_t nUpdates = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
    EXPECT_EQ(w.Result(w->ModifyDevice(id, "Moved", "10.2.0.6", Profiles::kPort, Profiles::kUserName,
                                       Profiles::kPassword, 1, 0, -1)),
              0);
    ASSERT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish, nUpdates + 1));
    ASSERT_EQ(w->GetDeviceNode(id, node), 0);
    EXPECT_EQ(node.domain, "10.2.0.6");
    EXPECT_TRUE(w->IsDeviceOnline(id));
    // The address is kept both in the organisation node and in the device object, so both are
    // compared after the change.
    IDevice* pDevice = w->GetDevice(id);
    ASSERT_NE(pDevice, nullptr);
    EXPECT_STREQ(pDevice->GetDomain(), "10.2.0.6");
    pDevice->Release();
    // Move.
    ASSERT_EQ(w.Result(w->AddGroup(ROOT_NODE_ID, "g")), 0);
    std::vector<int64_t> vecGroups;
    w->GetAllGroupIds(vecGroups);
    EXPECT_EQ(w.Result(w->MoveDevice(id, vecGroups.back())), 0);
    ASSERT_EQ(w->GetDeviceNode(id, node), 0);
    EXPECT_EQ(node.idGroup, vecGroups.back());
    // Update on demand: answered, then refreshed once more.
    const size_t nAfter = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
    // The answer and the finished update are separate events, hence the baseline above and the
    // second wait below.
    EXPECT_EQ(w.Result(w->UpdateDevice(id)), 0);
    EXPECT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish, nAfter + 1));
    EXPECT_EQ(w->GetDeviceType(id), DEVICE_TYPE_IPC);
}

TEST(DeviceManagerDevicesConcurrencyTest, CommandsAnswerWithTheSdksOutcome) {
    World w;
    w.m_sim.AddDevice(Profiles::Nvr("10.2.0.7", 2));
    w.m_sim.AddDevice(Profiles::Ipc("10.2.0.77"));
    const int64_t id = AddOnline(w, "10.2.0.7");
    ASSERT_NE(id, -1);
    IpSettingsRecord stSettings;
    stSettings.m_strText2 = "255.255.255.0";
    // pszOperation is the SDK operation's name, used both to script an error and to find the call
    // in the journal. It can differ from the module's method: ManualLoginDevice is matched with
    // "LoginDevice".
    struct Command {
        const char* pszOperation;
        std::function<int(DeviceManager*)> fnSend;
    };
    // The log-out stands last because it takes the device offline, which would spoil the commands
    // that need it online. The lambdas capture id and stSettings by reference, so both must
    // outlive this list.
    const std::vector<Command> commands = {
        {"StartSearchDevice", [](DeviceManager* p) { return p->StartSearchDevice(); }},
        {"SearchDevice", [](DeviceManager* p) { return p->SearchDevice("x", {"10.2.0.7"}); }},
        {"ModifyDeviceIp",
         [&](DeviceManager* p) {
             // The target was never added to the module; it is reached by address and credentials
             // instead of by a device id.
             return p->ModifyDeviceIp("10.2.0.77", Profiles::kPort, Profiles::kUserName, Profiles::kPassword,
                                      &stSettings);
         }},
        {"SetDeviceTime", [&](DeviceManager* p) { return p->SetDeviceTime(id, 1234567); }},
        {"SetDeviceTimeZone", [&](DeviceManager* p) { return p->SetDeviceTimeZone(id, 8); }},
        {"EnableAlarmOut", [&](DeviceManager* p) { return p->EnableAlarmOut(id, 0, true); }},
        {"RebootDevice", [&](DeviceManager* p) { return p->RebootDevice(id); }},
        {"LoginDevice", [&](DeviceManager* p) { return p->ManualLoginDevice(id); }},
        {"LogoutDevice", [&](DeviceManager* p) { return p->ManualLogoutDevice(id); }},
    };
    // Nine commands run twice: first with the SDK succeeding, then with each command's own
    // operation scripted to fail.
    for (int iError : {0, static_cast<int>(Tarsdk::SimSdk::kErrBadArgument)}) {
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(c.pszOperation) + " error " + std::to_string(iError));
            w.m_sim.ClearScripts();
            if (iError != 0) {
                Tarsdk::SimScript stScript;
                stScript.iErrorCode = iError;
                w.m_sim.Script(c.pszOperation, Tarsdk::SimSdk::kAnyDevice, stScript);
            }
            // Without this, calls from earlier steps would count too; the log-in made by
            // AddOnline, for instance, would satisfy the check for "LoginDevice".
            w.m_sim.ClearJournal();
            EXPECT_EQ(w.Result(c.fnSend(w.Module())), iError == 0 ? 0 : 1);
            // Checked in the error round as well: the answer 1 must come from the SDK's failure,
            // not from a refusal before the SDK was called.
            EXPECT_FALSE(dmtest::CallsOf(w.m_sim, c.pszOperation).empty());
        }
        // The error scripted for the last command would otherwise remain in force during the
        // log-in below.
        w.m_sim.ClearScripts();
        // Between the rounds the device is logged in again for the commands that need it online.
        ASSERT_TRUE(w.m_sim.WaitAllDelivered());
        const size_t n = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
        ASSERT_EQ(w.Result(w->ManualLoginDevice(id)), 0);
        ASSERT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish, n + 1));
        w.Drain();
    }
    // The manual log-out kept the device in the organisation.
    DeviceNode node;
    EXPECT_EQ(w->GetDeviceNode(id, node), 0);
}

TEST(DeviceManagerDevicesConcurrencyTest, ASearchReportsItsHitsAndKeepsItsHandle) {
    World w;
    w.m_sim.AddDevice(Profiles::Ipc("10.2.1.1"));
    w.m_sim.AddDevice(Profiles::Ipc("10.2.1.2"));
    const int iStart = w->StartSearchDevice();
    ASSERT_EQ(w.Result(iStart), 0);
    // The request number returned by the start is not the search handle; the handle is looked up
    // from the recorded answer to that request.
    const int64_t i64Handle = w.m_recorder.IdOf(iStart);
    EXPECT_NE(i64Handle, 0);
    // The world is fresh, so no baseline is needed: two simulated devices give two hits in total.
    EXPECT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifySearchDevice, 2));
    EXPECT_EQ(w.Result(w->StopSearchDevice(i64Handle)), 0);
    EXPECT_EQ(w.Result(w->StopSearchDevice(i64Handle + 99)), 1);
}

}  // namespace

namespace {

// A finished update as a worker would post it: a copy of the map's object, changed by fnChange.
uint32_t PushUpdate(World& w, int64_t id, const std::function<void(IDevice*)>& fnChange) {
    IDevice* pCopy = w->GetDevice(id);
    // An id missing from the map still needs an object to change and post, so a new one stands in.
    // The "device deleted" case takes this path.
    if (pCopy == nullptr) pCopy = DeviceFactory::Create(DEVICE_TYPE_IPC, nullptr);
    fnChange(pCopy);
    return w.Push(KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish, EVENT_STAGE_NOTIFY,
                  [&](KelvoLogicEvent* pEvent) {
                      // The cast is valid only for the event type belonging to the code passed to
                      // Push; change both together.
                      auto* e = static_cast<DeviceManagerNotifyUpdateFinishEvent*>(pEvent);
                      e->m_i64DeviceID = id;
                      e->m_pDevice = pCopy;
                  });
}

TEST(DeviceManagerDevicesConcurrencyTest, StaleOrFailedUpdatesKeepThePresentObject) {
    World w;
    w.m_sim.AddDevice(Profiles::Nvr("10.2.2.1", 4));
    const int64_t id = AddOnline(w, "10.2.2.1");
    ASSERT_NE(id, -1);
    std::vector<int64_t> vecChannels;
    w->GetDeviceChannelIds(id, vecChannels);
    struct Case {
        const char* pszWhat;
        std::function<void(IDevice*)> fnChange;
        int64_t i64ID;
    };
    // Each row departs from an acceptable update in one respect: handle, online flag, loaded flag
    // or id. A handle raised by one no longer matches the present log-in.
    const Case cases[] = {
        {"another login handle", [](IDevice* p) { p->SetLoginHandle(p->GetLoginHandle() + 1); }, id},
        {"offline since", [](IDevice* p) { p->SetOnline(false); }, id},
        {"refresh failed", [](IDevice* p) { p->SetInfoLoaded(false); }, id},
        {"device deleted", [](IDevice*) {}, id + 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const size_t n = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
        PushUpdate(w, c.i64ID, [&](IDevice* p) {
            c.fnChange(p);
            // Zero channels mark the pushed object. If the module wrongly took it over, the count
            // read below would be 0 instead of 4.
            p->SetChannelCount(CHANNEL_TYPE_VIDEO_IN, 0);
        });
        w.Drain();
        EXPECT_EQ(Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish),
                  n + 1);  // the observers hear of it all the same
        IDevice* pDevice = w->GetDevice(id);
        ASSERT_NE(pDevice, nullptr);
        EXPECT_EQ(pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 4);
        pDevice->Release();
        std::vector<int64_t> vecNow;
        w->GetDeviceChannelIds(id, vecNow);
        EXPECT_EQ(vecNow, vecChannels);
        // An update for an unknown id must not bring a device into being.
        EXPECT_EQ(w->GetDevice(id + 1000), nullptr);
    }
}

TEST(DeviceManagerDevicesConcurrencyTest, TheLimitsRefuseTheNinthVtsOnlyWhenSwitchedOn) {
    for (bool bOn : {false, true}) {
        SCOPED_TRACE(bOn);
        // A new world for each setting, so the counts at the end start from zero and need no
        // baseline.
        World w;
        w->EnableDeviceLimit(bOn);
        for (int i = 0; i < 9; ++i) {
            const std::string strAddress = "10.2.3." + std::to_string(i + 1);
            w.m_sim.AddDevice(Profiles::Vts(strAddress));
            // AddOnline waits for each device's update before the next is added, so the ninth is
            // the last to come online.
            ASSERT_NE(AddOnline(w, strAddress), -1);
        }
        // Drained on both sides of the SDK wait: handling an event can start an SDK call, and the
        // outcome of that call can put new events on the bus.
        w.Drain();
        ASSERT_TRUE(w.m_sim.WaitAllDelivered());
        w.Drain();
        // With the limit on, one notification and one log-out are expected for nine devices; with
        // it off, neither.
        EXPECT_EQ(Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyDeviceLimit), bOn ? 1u : 0u);
        EXPECT_EQ(dmtest::CallsOf(w.m_sim, "LogoutDevice").size(), bOn ? 1u : 0u);
    }
}

}  // namespace

namespace {

TEST(DeviceManagerDevicesConcurrencyTest, AChangeWithoutAutoLoginReportsTheDeviceOffline) {
    World w;
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, "x", "10.2.4.1", 37777, "u", "p", 1, 0, 0)), 0);
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    ASSERT_EQ(vecIds.size(), 1u);
    // Both address and port change, from 37777 to 37778, so the object can be checked for each of
    // them although no log-in takes place.
    const int iChange = w->ModifyDevice(vecIds[0], "y", "10.2.4.2", 37778, "u", "p", 1, 0, -1);
    ASSERT_EQ(w.Result(iChange), 0);
    w.Drain();
    // Posted by the change before it answers; the bus hands it over right after the answer.
    EXPECT_EQ(Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyConnectStatus), 1u);
    IDevice* pDevice = w->GetDevice(vecIds[0]);
    ASSERT_NE(pDevice, nullptr);
    EXPECT_STREQ(pDevice->GetDomain(), "10.2.4.2");
    EXPECT_EQ(pDevice->GetPort(), 37778);
    pDevice->Release();
}

TEST(DeviceManagerDevicesConcurrencyTest, AP2PDeviceTheRegistryDoesNotKnowIsNotAdded) {
    World w;
    // The serial stands where other tests pass an IP address, and PROTOCOL_P2P takes the place of
    // the connect type 0. The answer is 2, distinct from the 1 given for a log-in refused by the
    // SDK.
    EXPECT_EQ(
        w.Result(w->AddDevice(DEFAULT_NODE_ID, "far", "SN-UNKNOWN", 37777, "u", "p", 1, PROTOCOL_P2P, 0)), 2);
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    EXPECT_TRUE(vecIds.empty());
}

}  // namespace

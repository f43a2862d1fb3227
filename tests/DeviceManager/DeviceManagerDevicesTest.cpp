// Devices through the real bus and the simulated SDK: a failed on-demand refresh keeps the device's
// object and channel records, and deleting an offline device still asks the SDK to close its session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceManagerTestSupport.h"
#include "KelvoEventCodes.h"
#include "WaitUntil.h"

namespace {

using namespace KelvoLogic;
// Every device here is updated on the manual clock, which the waits move on.
using World = dmtest::ManualClockWorld;
namespace Profiles = Tarsdk::SimProfiles;

// The stage is tested as well as the code, so a request or response that carries the same code is
// not counted as a notification.
bool IsNotify(const kelvotest::SeenEvent& e, int iCode) {
    return e.iStage == EVENT_STAGE_NOTIFY && e.iCode == iCode;
}

size_t Notified(World& w, int iCode) {
    return w.m_recorder.Count([&](const kelvotest::SeenEvent& e) { return IsNotify(e, iCode); });
}

bool WaitNotified(World& w, int iCode, size_t n) {
    return w.RunUntil([&] { return Notified(w, iCode) >= n; });
}

// The address doubles as the device's name. The id returned is the last one listed, or -1 when the
// list is empty. The checks inside do not stop the calling test, so callers assert on -1
// themselves.
int64_t AddOnline(World& w, const std::string& strAddress) {
    // Counted before the request goes out; a notification that arrives before the wait begins is
    // then still seen as the new one.
    const size_t nUpdates = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
    const int iSeq = w->AddDevice(DEFAULT_NODE_ID, strAddress.c_str(), strAddress.c_str(), Profiles::kPort,
                                  Profiles::kUserName, Profiles::kPassword, 1, 0, 0);
    EXPECT_EQ(w.Result(iSeq), 0);
    EXPECT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish, nUpdates + 1));
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    return vecIds.empty() ? -1 : vecIds.back();
}

TEST(DeviceManagerDevices, AFailedOnDemandRefreshKeepsTheObjectAndTheChannelRecords) {
    World w;
    w.m_sim.AddDevice(Profiles::Nvr("10.3.0.1", 10));
    const int64_t id = AddOnline(w, "10.3.0.1");
    ASSERT_NE(id, -1);
    std::vector<int64_t> vecBefore;
    w->GetDeviceChannelIds(id, vecBefore);
    // Without this floor, two empty lists would compare equal further down and the test would
    // prove nothing.
    ASSERT_GE(vecBefore.size(), 10u);
    IDevice* pBefore = w->GetDevice(id);
    ASSERT_NE(pBefore, nullptr);
    // The count is stored now because the reference is released on the next line and the refreshes
    // run later.
    const int32_t iInputsBefore = pBefore->GetChannelCount(CHANNEL_TYPE_VIDEO_IN);
    pBefore->Release();
    struct Case {
        const char* pszName;
        std::vector<const char*> vecFailing;
    };
    // The refresh fails at its first query, or after the device listed no inputs.
    const std::vector<Case> cases = {
        {"info query fails", {"GetDeviceInfo"}},
        {"no inputs listed, then the refresh fails", {"GetVideoInputs", "FinishRefresh"}},
    };
    // Both cases run on the same device, so the second starts from whatever the first left behind.
    // Clearing the scripts keeps the first case's failing query out of the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        w.m_sim.ClearScripts();
        Tarsdk::SimScript stFail;
        stFail.iErrorCode = Tarsdk::SimSdk::kErrBadArgument;
        for (const char* pszOperation : c.vecFailing)
            w.m_sim.Script(pszOperation, Tarsdk::SimSdk::kAnyDevice, stFail);
        const size_t nUpdates = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
        // The request is answered with 0 although the refresh is scripted to fail. The update
        // notification arrives as well, so neither of them alone tells that a refresh worked.
        EXPECT_EQ(w.Result(w->UpdateDevice(id)), 0);
        ASSERT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish, nUpdates + 1));
        w.Drain();
        std::vector<int64_t> vecAfter;
        w->GetDeviceChannelIds(id, vecAfter);
        // Comparing whole lists checks ids and order too; records removed and created again under
        // new ids would fail here.
        EXPECT_EQ(vecAfter, vecBefore);
        IDevice* pAfter = w->GetDevice(id);
        ASSERT_NE(pAfter, nullptr);
        EXPECT_TRUE(pAfter->IsInfoLoaded());
        // In the second case the device lists no inputs, so a count taken from the failed refresh
        // would differ from the stored one.
        EXPECT_EQ(pAfter->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), iInputsBefore);
        pAfter->Release();
    }
    // A refresh that succeeds still replaces the object.
    w.m_sim.ClearScripts();
    const size_t nUpdates = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish);
    EXPECT_EQ(w.Result(w->UpdateDevice(id)), 0);
    ASSERT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish, nUpdates + 1));
    w.Drain();
    std::vector<int64_t> vecAfter;
    w->GetDeviceChannelIds(id, vecAfter);
    // The channel ids also survive a refresh that works.
    EXPECT_EQ(vecAfter, vecBefore);
}

TEST(DeviceManagerDevices, DeletingAnOfflineDeviceStillAsksForItsLogOut) {
    World w;
    // One device has two ids: simId is used with the simulated SDK, id with the device manager.
    const Tarsdk::SimSdk::DeviceId simId = w.m_sim.AddDevice(Profiles::Ipc("10.3.0.2"));
    const int64_t id = AddOnline(w, "10.3.0.2");
    ASSERT_NE(id, -1);
    // The device drops off (as while rebooting); the SDK keeps its session.
    const size_t nStatus = Notified(w, KelvoLogic::EventCode::DeviceManagerNotifyConnectStatus);
    ASSERT_TRUE(w.m_sim.SetReachable(simId, false));
    ASSERT_TRUE(WaitNotified(w, KelvoLogic::EventCode::DeviceManagerNotifyConnectStatus, nStatus + 1));
    w.Drain();
    ASSERT_FALSE(w->IsDeviceOnline(id));
    // Emptied just before the delete, so the single log-out expected below can only come from a
    // call made after this point.
    w.m_sim.ClearJournal();
    EXPECT_EQ(w.Result(w->DelDevice(id)), 0);
    // The answer to the delete may come before the log-out call, so the journal is read only after
    // this wait.
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    const std::vector<Tarsdk::SimCall> vecLogouts = dmtest::CallsOf(w.m_sim, "LogoutDevice");
    ASSERT_EQ(vecLogouts.size(), 1u);
    ASSERT_GE(vecLogouts[0].vecArgs.size(), 2u);
    EXPECT_EQ(vecLogouts[0].vecArgs[0], "10.3.0.2");
    EXPECT_EQ(vecLogouts[0].vecArgs[1], std::to_string(Profiles::kPort));
    // The delete did not wait for, nor depend on, the log-out.
    DeviceNode node;
    EXPECT_NE(w->GetDeviceNode(id, node), 0);
    // A null pointer carries no reference, so there is nothing to release.
    EXPECT_EQ(w->GetDevice(id), nullptr);
}

}  // namespace

namespace {

// A status push is matched to the first device in id order at its address and port, as devices are
// added, moved to another address and deleted.
TEST(DeviceManagerDevices, AStatusPushFindsTheFirstDeviceAtItsAddressAndPort) {
    dmtest::World w;
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 1);  // a fresh installation
    w->EnableAutoLogin(false);
    std::vector<int64_t> vecIds;
    auto add = [&](const char* pszAddress) {
        EXPECT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, "cam", pszAddress, 37777, "u", "p", 1, 0, 0)), 0);
        std::vector<int64_t> vecAll;
        w->GetAllDeviceIds(vecAll);
        return vecAll.empty() ? int64_t(-1) : vecAll.back();
    };
    for (const char* pszAddress : {"10.4.0.1", "10.4.0.1", "10.4.0.2"}) add(pszAddress);
    w->GetAllDeviceIds(vecIds);
    ASSERT_EQ(vecIds.size(), 3u);
    auto push = [&](const char* pszAddress, bool bOnline) {
        auto pMsg = std::make_shared<Tarsdk::SdkDeviceStatusMsg>();
        pMsg->iType = Tarsdk::SDK_MSG_DEVICE_STATUS;
        pMsg->strAddress = pszAddress;
        pMsg->iPort = 37777;
        pMsg->bOnline = bOnline;
        pMsg->bKeep = true;
        ASSERT_TRUE(w.m_sim.Push(pMsg));
    };
    auto online = [&] {
        std::vector<bool> vec;
        for (int64_t id : vecIds) vec.push_back(w->IsDeviceOnline(id));
        return vec;
    };
    // Each push is followed by one to the third device: once that one is seen, the first was handled.
    auto pushAndSettle = [&](const char* pszAddress) {
        push(pszAddress, true);
        push("10.4.0.2", false);
        push("10.4.0.2", true);
        EXPECT_TRUE(kelvotest::WaitUntil([&] { return w->IsDeviceOnline(vecIds[2]); }));
        push("10.4.0.2", false);
        EXPECT_TRUE(kelvotest::WaitUntil([&] { return !w->IsDeviceOnline(vecIds[2]); }));
    };
    pushAndSettle("10.4.0.1");
    EXPECT_EQ(online(), (std::vector<bool>{true, false, false}));
    // The first device moves away: the second is now the first at the address.
    ASSERT_EQ(w.Result(w->ModifyDevice(vecIds[0], "cam", "10.4.0.9", 37777, "u", "p", 1, 0, 0)), 0);
    pushAndSettle("10.4.0.1");
    EXPECT_EQ(online(), (std::vector<bool>{false, true, false}));
    pushAndSettle("10.4.0.9");
    EXPECT_EQ(online(), (std::vector<bool>{true, true, false}));
    // A deleted device is found no more; a device added at its address is.
    ASSERT_EQ(w.Result(w->DelDevice(vecIds[1])), 0);
    vecIds[1] = add("10.4.0.1");
    pushAndSettle("10.4.0.1");
    EXPECT_EQ(online(), (std::vector<bool>{true, true, false}));
}

}  // namespace

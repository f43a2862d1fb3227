// The update road as device management drives it: a device map and update queue under one mutex, the
// 1000 ms timer on the real timer manager (manual clock) handing queued devices to four started updaters,
// the simulated SDK answering their refreshes, and a module on the real bus receiving event 1037.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "DeviceTestSupport.h"
#include "DeviceUpdater.h"
#include "EventRecorder.h"
#include "KelvoEventCodes.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "TestModule.h"
#include "ozl/DTime.h"
#include "ozl/DTimer.h"

namespace {

using namespace KelvoLogic;
using devicetest::Indexes;
using devicetest::Owned;
using kelvotest::EventRecorder;
using kelvotest::SeenEvent;
using kelvotest::TestModule;
namespace Profiles = Tarsdk::SimProfiles;

constexpr int kWorkers = 4;

bool IsUpdate(const SeenEvent& e) {
    return e.iCode == KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish;
}

class DeviceUpdaterConcurrencyTest : public ::testing::Test {
protected:
    // What device management's update timer does on each tick.
    class Ticker : public ozl::DTimerHandler {
    public:
        explicit Ticker(DeviceUpdaterConcurrencyTest* pTest) : m_pTest(pTest) {}
        void OnTimer(uint32_t) override {
            ozl::DMutexGuard guard(m_pTest->m_deviceMutex);
            DeviceUpdater::HandOut(m_pTest->m_mapQueue, m_pTest->m_mapDevice, m_pTest->m_pWorkers, kWorkers);
        }

    private:
        DeviceUpdaterConcurrencyTest* m_pTest;
    };

    struct Update {
        int64_t i64DeviceID;
        bool bRefreshed;
        Owned<IDevice> pDevice;
    };

    void SetUp() override {
        ozl::DClock::UseManual(1000000);
        m_impl.Init(&m_sim, "");
        m_sink = ozl::DRef<TestModule>(new TestModule(&m_impl, nullptr, ""));
        m_impl.GetBus()->AddHandler(m_sink);
        m_uTarget = m_sink->GetID();
        m_rec.m_onEvent = [this](KelvoLogicEvent* pEvent) {
            if (pEvent->m_iCode != KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish) return;
            auto* pUpdate = static_cast<DeviceManagerNotifyUpdateFinishEvent*>(pEvent);
            if (pUpdate->m_i64DeviceID == m_i64Declined) return;  // left in the message, which releases it
            std::lock_guard<std::mutex> lock(m_updateMutex);
            m_vecUpdates.push_back({pUpdate->m_i64DeviceID, pUpdate->m_bRefreshed,
                                    Owned<IDevice>(std::exchange(pUpdate->m_pDevice, nullptr))});
        };
        m_sink->AddObserver(&m_rec);
        for (auto& pWorker : m_pWorkers) {
            pWorker = new DeviceUpdater(&m_impl, [this] { return m_uTarget.load(); });
            pWorker->Start();
        }
        m_ticker = ozl::DRef<Ticker>(new Ticker(this));
        m_uTimer = m_timerMgr.CreateTimer(m_ticker.Get());
        m_timerMgr.StartTimer(m_uTimer, 1000);
    }

    void TearDown() override {
        m_timerMgr.DestroyTimer(m_uTimer);
        for (auto& pWorker : m_pWorkers) delete std::exchange(pWorker, nullptr);
        m_impl.GetBus()->Stop();
        m_impl.GetBus()->DelHandler(m_sink->GetID());
        m_sink.Reset();
        for (auto& entry : m_mapDevice) entry.second->Release();
        m_mapDevice.clear();
        ozl::DClock::UseReal();
    }

    // A device of the profile logged in to the simulated SDK, stored and queued as device management does
    // on its first online report; its id is the next in line.
    int64_t ReportOnline(int32_t iType, const Tarsdk::SimDeviceProfile& stProfile) {
        m_mapSimID[m_i64NextID] = m_sim.AddDevice(stProfile);
        const int64_t llHandle = devicetest::LogIn(m_sim, stProfile);
        EXPECT_NE(llHandle, 0);
        IDevice* pDevice = nullptr;
        for (const auto& kind : devicetest::AllKinds()) {
            if (kind.iType == iType) pDevice = kind.fnMake(&m_sim);
        }
        pDevice->SetName(("device " + std::to_string(m_i64NextID)).c_str());
        pDevice->SetDomain(stProfile.strAddress.c_str());
        pDevice->SetPort(stProfile.iPort);
        pDevice->SetDevicePort(stProfile.iPort);
        pDevice->SetUserName(stProfile.strUserName.c_str());
        pDevice->SetPassword(stProfile.strPassword.c_str());
        pDevice->SetLoginHandle(llHandle);
        pDevice->SetChannelCount(CHANNEL_TYPE_VIDEO_IN, stProfile.iVideoInCount);
        pDevice->SetChannelCount(CHANNEL_TYPE_VIDEO_OUT, stProfile.iVideoOutCount);
        pDevice->SetChannelCount(CHANNEL_TYPE_ALARM_IN, stProfile.iAlarmInCount);
        pDevice->SetChannelCount(CHANNEL_TYPE_ALARM_OUT, stProfile.iAlarmOutCount);
        pDevice->SetOnline(true);
        ozl::DMutexGuard guard(m_deviceMutex);
        m_mapDevice[m_i64NextID] = pDevice;
        m_mapQueue[m_i64NextID] = true;
        return m_i64NextID++;
    }

    void Requeue(int64_t i64DeviceID, bool bPending) {
        ozl::DMutexGuard guard(m_deviceMutex);
        m_mapQueue[i64DeviceID] = bPending;
    }

    std::map<int64_t, bool> Queue() {
        ozl::DMutexGuard guard(m_deviceMutex);
        return m_mapQueue;
    }

    // The ids of the updates received so far, in arrival order.
    std::vector<int64_t> UpdateIds() {
        std::lock_guard<std::mutex> lock(m_updateMutex);
        std::vector<int64_t> vecIds;
        for (const Update& u : m_vecUpdates) vecIds.push_back(u.i64DeviceID);
        return vecIds;
    }

    // The device of the last update received for the id (owned by the test).
    IDevice* Updated(int64_t i64DeviceID) {
        std::lock_guard<std::mutex> lock(m_updateMutex);
        for (auto it = m_vecUpdates.rbegin(); it != m_vecUpdates.rend(); ++it) {
            if (it->i64DeviceID == i64DeviceID) return it->pDevice.get();
        }
        return nullptr;
    }

    bool WaitAllIdle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            bool bBusy = false;
            for (auto* pWorker : m_pWorkers) bBusy = bBusy || (pWorker != nullptr && pWorker->IsBusy());
            if (!bBusy) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static void Tick() { ozl::DClock::Advance(1000); }

    Tarsdk::SimSdk m_sim;
    KelvoLogicImpl m_impl{KelvoLogic::LibraryModules()};
    ozl::DRef<TestModule> m_sink;
    std::atomic<uint32_t> m_uTarget{ozl::NO_HANDLER_ID};
    EventRecorder m_rec;
    std::atomic<int64_t> m_i64Declined{-1};
    std::mutex m_updateMutex;
    std::vector<Update> m_vecUpdates;

    ozl::DMutex m_deviceMutex;
    std::map<int64_t, IDevice*> m_mapDevice;
    std::map<int64_t, bool> m_mapQueue;
    DeviceUpdater* m_pWorkers[kWorkers] = {};
    std::map<int64_t, Tarsdk::SimSdk::DeviceId> m_mapSimID;
    int64_t m_i64NextID = 1;

    ozl::DRef<Ticker> m_ticker;
    ozl::DTimerMgr m_timerMgr;
    uint32_t m_uTimer = 0;
};

TEST_F(DeviceUpdaterConcurrencyTest, SixDevicesAreUpdatedFourAtTheFirstTickAndTwoAtTheNext) {
    // A tick hands a device to each idle worker: the refreshes take long enough that no worker is idle
    // again before the tick has gone through the queue, however loaded the machine.
    Tarsdk::SimScript stSlow;
    stSlow.iDelayMs = 300;
    m_sim.Script("GetDeviceInfo", Tarsdk::SimSdk::kAnyDevice, stSlow);
    for (int i = 0; i < 6; ++i)
        ReportOnline(DEVICE_TYPE_DVR, Profiles::Dvr("10.0.1." + std::to_string(i + 1)));
    Tick();
    // The tick runs on the timer's thread: look at the queue once its updates have come.
    ASSERT_TRUE(m_rec.WaitFor(4, IsUpdate));
    ASSERT_TRUE(WaitAllIdle());
    EXPECT_EQ(Queue(), (std::map<int64_t, bool>{{5, true}, {6, true}}));
    std::vector<int64_t> vecFirst = UpdateIds();
    EXPECT_EQ(std::set<int64_t>(vecFirst.begin(), vecFirst.end()), (std::set<int64_t>{1, 2, 3, 4}));

    Tick();
    ASSERT_TRUE(m_rec.WaitFor(6, IsUpdate));
    ASSERT_TRUE(WaitAllIdle());
    EXPECT_TRUE(Queue().empty());
    std::vector<int64_t> vecAll = UpdateIds();
    EXPECT_EQ(std::multiset<int64_t>(vecAll.begin(), vecAll.end()),
              (std::multiset<int64_t>{1, 2, 3, 4, 5, 6}));
    for (const SeenEvent& e : m_rec.Events()) {
        EXPECT_EQ(e.iStage, EVENT_STAGE_NOTIFY);
        EXPECT_EQ(e.iResult, 0);
    }
}

TEST_F(DeviceUpdaterConcurrencyTest, TheUpdatePostsARefreshedCloneAndLeavesTheStoredObjectAlone) {
    const int64_t idNvr = ReportOnline(DEVICE_TYPE_NVR, Profiles::Nvr("10.0.2.1", 16));
    const int64_t idBsc = ReportOnline(DEVICE_TYPE_BSC, Profiles::Bsc("10.0.2.2", 4));
    Tick();
    ASSERT_TRUE(m_rec.WaitFor(2, IsUpdate));
    IDevice* pNvr = Updated(idNvr);
    IDevice* pBsc = Updated(idBsc);
    ASSERT_NE(pNvr, nullptr);
    ASSERT_NE(pBsc, nullptr);
    EXPECT_EQ(pNvr->GetType(), DEVICE_TYPE_NVR);
    EXPECT_TRUE(pNvr->IsInfoLoaded());
    EXPECT_TRUE(pNvr->IsOnline());
    EXPECT_EQ(Indexes(*pNvr, CHANNEL_TYPE_VIDEO_IN).size(), 16u);
    EXPECT_EQ(devicetest::ChannelName(*pNvr, CHANNEL_TYPE_VIDEO_IN, 15), "Camera 16");
    EXPECT_EQ(pBsc->GetType(), DEVICE_TYPE_BSC);
    EXPECT_TRUE(pBsc->IsInfoLoaded());
    EXPECT_EQ(Indexes(*pBsc, CHANNEL_TYPE_DOOR).size(), 4u);
    {
        std::lock_guard<std::mutex> lock(m_updateMutex);
        for (const Update& u : m_vecUpdates) EXPECT_TRUE(u.bRefreshed);
    }
    {
        ozl::DMutexGuard guard(m_deviceMutex);
        EXPECT_FALSE(m_mapDevice[idNvr]->IsInfoLoaded());
        EXPECT_TRUE(Indexes(*m_mapDevice[idNvr], CHANNEL_TYPE_VIDEO_IN).empty());
    }

    // The worker's next hand-over destroys its own copy; the clone posted earlier is untouched.
    ASSERT_TRUE(WaitAllIdle());
    Requeue(idNvr, true);
    Requeue(idBsc, true);
    Tick();
    ASSERT_TRUE(m_rec.WaitFor(4, IsUpdate));
    EXPECT_EQ(Indexes(*pNvr, CHANNEL_TYPE_VIDEO_IN).size(), 16u);
    EXPECT_EQ(devicetest::ChannelName(*pNvr, CHANNEL_TYPE_VIDEO_IN, 0), "Camera 1");
    EXPECT_NE(Updated(idNvr), pNvr);
}

// With the first query failing, the posted clone is the copy exactly as the hand-over made it.
TEST_F(DeviceUpdaterConcurrencyTest, AFailedRefreshIsPostedWithTheHandedOverCopy) {
    const int64_t id = ReportOnline(DEVICE_TYPE_NVR, Profiles::Nvr("10.0.3.1", 8));
    Tarsdk::SimScript stFail;
    stFail.iErrorCode = Tarsdk::SimSdk::kErrOffline;
    m_sim.Script("GetDeviceInfo", m_mapSimID[id], stFail);
    int64_t llHandle = 0;
    {
        // As the stored object looks after an earlier update: refreshed, with channels and states.
        ozl::DMutexGuard guard(m_deviceMutex);
        IDevice* pStored = m_mapDevice[id];
        pStored->SetInfoLoaded(true);
        pStored->SetShowBinding(false);
        pStored->SetStateA(true);
        pStored->SetDevicePort(37778);
        pStored->SetChannelCount(CHANNEL_TYPE_VTH, 2);
        pStored->SetChannelCount(CHANNEL_TYPE_DOOR, 3);
        llHandle = pStored->GetLoginHandle();
    }
    Tick();
    ASSERT_TRUE(m_rec.WaitFor(1, IsUpdate));
    IDevice* pCopy = Updated(id);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetType(), DEVICE_TYPE_NVR);
    EXPECT_FALSE(pCopy->IsInfoLoaded());
    EXPECT_STREQ(pCopy->GetName(), "device 1");
    EXPECT_STREQ(pCopy->GetDomain(), "10.0.3.1");
    EXPECT_EQ(pCopy->GetPort(), Profiles::kPort);
    EXPECT_EQ(pCopy->GetDevicePort(), 37778);
    EXPECT_STREQ(pCopy->GetUserName(), Profiles::kUserName);
    EXPECT_STREQ(pCopy->GetPassword(), Profiles::kPassword);
    EXPECT_EQ(pCopy->GetLoginHandle(), llHandle);
    EXPECT_TRUE(pCopy->IsOnline());
    EXPECT_TRUE(pCopy->IsShowBinding());
    EXPECT_FALSE(pCopy->GetStateA());
    const int32_t aExpected[] = {0, 8, 0, 4, 2, 2, 3};
    for (int32_t t = CHANNEL_TYPE_VIDEO_IN; t <= CHANNEL_TYPE_DOOR; ++t) {
        EXPECT_EQ(pCopy->GetChannelCount(t), aExpected[t]) << t;
        EXPECT_TRUE(Indexes(*pCopy, t).empty()) << t;
    }
}

TEST_F(DeviceUpdaterConcurrencyTest, AnOfflineReportAfterTheHandOverDoesNotStopTheUpdate) {
    m_sim.SetQueryLatency(std::chrono::milliseconds(20));
    const int64_t id = ReportOnline(DEVICE_TYPE_IPC, Profiles::Ipc("10.0.4.1"));
    Tick();
    {
        ozl::DMutexGuard guard(m_deviceMutex);
        m_mapDevice[id]->SetOnline(false);
        m_mapQueue[id] = false;
    }
    Tick();
    ASSERT_TRUE(m_rec.WaitFor(1, IsUpdate));
    ASSERT_TRUE(WaitAllIdle());
    EXPECT_EQ(UpdateIds(), std::vector<int64_t>{id});
    EXPECT_TRUE(Queue().empty());
}

TEST_F(DeviceUpdaterConcurrencyTest, WithoutAHandlerTheResultIsDroppedAndTheWorkerFreesUp) {
    m_uTarget = ozl::NO_HANDLER_ID;
    const int64_t id = ReportOnline(DEVICE_TYPE_DVR, Profiles::Dvr("10.0.5.1"));
    Tick();
    ASSERT_TRUE(WaitAllIdle());
    m_uTarget = m_sink->GetID();
    Requeue(id, true);
    Tick();
    ASSERT_TRUE(m_rec.WaitFor(1, IsUpdate));
    EXPECT_EQ(m_rec.Count(IsUpdate), 1u);
}

// What nobody takes goes with its message: a handler that declines the update, a bus that has stopped,
// and a worker deleted in the middle of a refresh (the sanitizers check that nothing leaks or dangles).
TEST_F(DeviceUpdaterConcurrencyTest, UpdatesThatAreNotTakenReleaseTheirDevice) {
    const int64_t idDeclined = ReportOnline(DEVICE_TYPE_NVR, Profiles::Nvr("10.0.6.1", 4));
    const int64_t idTaken = ReportOnline(DEVICE_TYPE_IPC, Profiles::Ipc("10.0.6.2"));
    m_i64Declined = idDeclined;
    Tick();
    ASSERT_TRUE(m_rec.WaitFor(2, IsUpdate));
    EXPECT_EQ(UpdateIds(), std::vector<int64_t>{idTaken});

    ASSERT_TRUE(WaitAllIdle());
    m_impl.GetBus()->Stop();
    Requeue(idDeclined, true);
    Requeue(idTaken, true);
    Tick();
    ASSERT_TRUE(WaitAllIdle());

    m_sim.SetQueryLatency(std::chrono::milliseconds(20));
    Requeue(idTaken, true);
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // most likely inside the refresh by now
    delete std::exchange(m_pWorkers[0], nullptr);
    EXPECT_EQ(m_rec.Count(IsUpdate), 2u);
}

}  // namespace

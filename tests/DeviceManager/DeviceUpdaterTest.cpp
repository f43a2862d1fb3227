// The device updater on the test's thread alone (its worker threads not started): the busy flag that
// guards a hand-over, and how a tick walks the update queue.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "DeviceTestSupport.h"
#include "DeviceUpdater.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"

namespace {

using namespace KelvoLogic;
using devicetest::Owned;

TEST(DeviceUpdaterTest, PrepareMakesTheWorkerBusyAndIsRefusedWhileItIs) {
    KelvoLogicImpl impl{KelvoLogic::LibraryModules()};
    DeviceUpdater updater(&impl);
    DeviceIPC source(nullptr);
    EXPECT_FALSE(updater.IsBusy());
    EXPECT_EQ(updater.Prepare(7, nullptr), -1);
    EXPECT_FALSE(updater.IsBusy());
    EXPECT_EQ(updater.Prepare(7, &source), 0);
    EXPECT_TRUE(updater.IsBusy());
    EXPECT_EQ(updater.Prepare(8, &source), -1);
    EXPECT_TRUE(updater.IsBusy());
    // Destroyed busy and never started: its copy goes with it (the sanitizers check nothing leaks).
}

// The queue and device map of device management, and four workers whose threads are not started, so a
// device handed over stays with its worker.
class HandOutTest : public ::testing::Test {
protected:
    HandOutTest() {
        for (auto& pWorker : m_pWorkers) pWorker = new DeviceUpdater(&m_impl);
    }
    ~HandOutTest() override {
        for (auto& pWorker : m_pWorkers) delete pWorker;
        for (auto& entry : m_mapDevice) entry.second->Release();
    }
    void AddDevices(int iCount) {
        for (int64_t i = 1; i <= iCount; ++i) m_mapDevice[i * 10] = new DeviceDVR(nullptr);
    }
    void Tick() { DeviceUpdater::HandOut(m_mapQueue, m_mapDevice, m_pWorkers, kWorkers); }
    int Busy() const {
        int n = 0;
        for (auto* pWorker : m_pWorkers) n += (pWorker != nullptr && pWorker->IsBusy()) ? 1 : 0;
        return n;
    }
    std::map<int64_t, bool> Queue() const { return m_mapQueue; }

    static constexpr int kWorkers = 4;
    KelvoLogicImpl m_impl{KelvoLogic::LibraryModules()};
    DeviceUpdater* m_pWorkers[kWorkers];
    std::map<int64_t, IDevice*> m_mapDevice;
    std::map<int64_t, bool> m_mapQueue;
};

TEST_F(HandOutTest, SixQueuedDevicesFillTheFourWorkersLowestIdsFirst) {
    AddDevices(6);
    for (int64_t i = 6; i >= 1; --i) m_mapQueue[i * 10] = true;
    Tick();
    EXPECT_EQ(Busy(), 4);
    EXPECT_EQ(Queue(), (std::map<int64_t, bool>{{50, true}, {60, true}}));
    Tick();  // every worker still busy: nothing moves, nothing is lost
    EXPECT_EQ(Queue(), (std::map<int64_t, bool>{{50, true}, {60, true}}));
}

TEST_F(HandOutTest, AnIdleWorkerTakesTheNextDeviceWhateverItsIndex) {
    AddDevices(6);
    DeviceDVR other(nullptr);
    ASSERT_EQ(m_pWorkers[1]->Prepare(99, &other), 0);
    for (int64_t i = 1; i <= 6; ++i) m_mapQueue[i * 10] = true;
    Tick();
    EXPECT_EQ(Busy(), 4);
    EXPECT_EQ(Queue(), (std::map<int64_t, bool>{{40, true}, {50, true}, {60, true}}));
}

TEST_F(HandOutTest, CancelledAndDeletedDevicesLeaveTheQueueWithoutAnUpdate) {
    AddDevices(3);
    m_mapQueue[10] = true;   // reported online twice: still one entry
    m_mapQueue[20] = false;  // online, then offline before the tick
    m_mapQueue[30] = true;
    m_mapQueue[40] = true;                         // deleted before the tick: not in the device map
    delete std::exchange(m_pWorkers[2], nullptr);  // a missing worker is skipped
    Tick();
    EXPECT_EQ(Busy(), 2);
    EXPECT_TRUE(Queue().empty());
}

}  // namespace

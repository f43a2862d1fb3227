// The device updater on the test's thread alone (its worker threads not started): the object built for
// each stored type, the busy flag that guards a hand-over, and how a tick walks the update queue.
#include <gtest/gtest.h>

#include <map>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "DeviceTestSupport.h"
#include "DeviceUpdater.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"

namespace {

using namespace KelvoLogic;
using devicetest::Owned;

TEST(DeviceUpdaterTest, CreateDeviceBuildsTheObjectOfEachStoredType) {
    struct Row {
        int32_t iStored;
        std::type_index kind;
        int32_t iReported;
    };
    const Row rows[] = {
        {0, typeid(DeviceUnknown), 0},  {1, typeid(DeviceIPC), 1},      {2, typeid(DeviceDVR), 2},
        {3, typeid(DeviceNVR), 3},      {4, typeid(DeviceEVS), 4},      {5, typeid(DeviceUnknown), 0},
        {6, typeid(DeviceNVS), 6},      {7, typeid(DeviceNVD), 7},      {8, typeid(DeviceMatrix), 8},
        {9, typeid(DeviceDscon), 9},    {10, typeid(DeviceVTO), 10},    {11, typeid(DeviceVTS), 11},
        {12, typeid(DeviceBSC), 12},    {13, typeid(DeviceATM), 13},    {14, typeid(DevicePCNVR), 14},
        {15, typeid(DeviceUnknown), 0}, {-1, typeid(DeviceUnknown), 0},
    };
    KelvoLogicImpl impl{KelvoLogic::LibraryModules()};
    DeviceUpdater updater(&impl);
    for (const Row& row : rows) {
        Owned<IDevice> pDevice(updater.CreateDevice(row.iStored));
        ASSERT_TRUE(pDevice) << row.iStored;
        EXPECT_EQ(std::type_index(typeid(*pDevice)), row.kind) << row.iStored;
        EXPECT_EQ(pDevice->GetType(), row.iReported) << row.iStored;
    }
}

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

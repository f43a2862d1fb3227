// The store's one mutex under threads: editors, readers and saves at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "OrganizationTestSupport.h"
#include "TempDir.h"

using namespace KelvoLogic;
using orgtest::Dump;
using orgtest::Store;

namespace {

// Four editors, one reader and one saver share a store. Afterwards the links and ids must add up
// exactly, and a saved copy must load back the same.
TEST(OrganizationManagerConcurrency, EditsReadsAndSavesInterleaveSafely) {
    kelvotest::TempDir dir;
    std::string strIndex = dir.File("Organization.xml");
    Store s;
    // The result is -1 because there is no file, but the load creates group 1 and region 1, which
    // the editors use as targets.
    ASSERT_EQ(-1, s->LoadOrganizationXml(strIndex.c_str()));
    const int kEditors = 4;
    const int kRounds = 150;
    std::atomic<bool> bStop{false};
    // Each editor appends only to its own vector, and the outer vector never grows, so this needs
    // no lock.
    std::vector<std::vector<int64_t>> deviceIds(kEditors);
    std::vector<std::thread> threads;
    for (int t = 0; t < kEditors; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                int64_t g = s->AddGroup(-1, "g");
                int64_t d = s->AddDevice(g, "d", "h", 1, "user", "pass", 0, 0, 0);
                s->AddChannel(d, 1, "c", 0, 1);
                s->AddChannel(d, 1, "c", 1, 1);
                s->AddEmap(-1, g, 1, "e", "", "");
                // Of 150 rounds, 50 delete their device and 100 keep it. Four editors thus leave
                // 400 devices with 800 channels.
                if (i % 3 == 0) {
                    EXPECT_EQ(0, s->DelDevice(d));
                } else {
                    EXPECT_EQ(0, s->MoveDevice(d, 1));
                    deviceIds[t].push_back(d);
                }
            }
        });
    }
    threads.emplace_back([&] {
        while (!bStop) {
            std::vector<DeviceNode> devices;
            s->GetAllDevices(devices);
            for (const DeviceNode& d : devices) EXPECT_EQ("pass", d.password);
            std::vector<int64_t> ids;
            s->GetRegionChannelIds(1, ids);
        }
    });
    // A save holds the mutex through its disk flushes; the pause lets the editors in between saves.
    threads.emplace_back([&] {
        while (!bStop) {
            EXPECT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int t = 0; t < kEditors; ++t) threads[t].join();
    // Set only after the editors are done, so reads and saves go on during all edits. Without it
    // the last two joins would never return.
    bStop = true;
    threads[kEditors].join();
    threads[kEditors + 1].join();

    std::set<int64_t> unique;
    size_t uKept = 0;
    for (const auto& vec : deviceIds) {
        unique.insert(vec.begin(), vec.end());
        uKept += vec.size();
    }
    EXPECT_EQ(uKept, unique.size()) << "no id was handed out twice";
    std::vector<int64_t> inGroup;
    s->GetGroupDeviceIds(1, inGroup);
    // Both sides are in ascending id order. Equality shows that each kept device reached group 1
    // and that no deleted one is still linked there.
    EXPECT_EQ(std::vector<int64_t>(unique.begin(), unique.end()), inGroup);
    std::vector<int64_t> channels;
    s->GetAllChannelIds(channels);
    EXPECT_EQ(2 * uKept, channels.size());

    ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    Store loaded;
    ASSERT_EQ(0, loaded->LoadOrganizationXml(strIndex.c_str()));
    EXPECT_EQ(Dump(s.store), Dump(loaded.store));
}

}  // namespace

// FileLock: a wait bounded on its thread ends as a failure once the bound has passed, takes the lock when
// the holder lets go within it, and the thread's waits are unbounded again after it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "FileLock.h"
#include "OrganizationTestSupport.h"
#include "TempDir.h"

using KelvoLogic::FileLock;

namespace {

TEST(FileLock, ABoundedWaitFailsAtItsBoundOrTakesTheLockLetGoWithinIt) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("set.lock");
    FileLock holder;
    ASSERT_EQ(0, holder.Lock(strPath));
    {
        orgtest::LogCapture log;
        FileLock::WaitBound bound(150);
        FileLock waiter;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(-1, waiter.Lock(strPath));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
        EXPECT_FALSE(waiter.Held());
        EXPECT_TRUE(log.Has(6, "cannot lock " + strPath + ": another writer has held it for 150 ms"));
        {
            // The bound made last counts; the one before comes back at its end.
            FileLock::WaitBound none(0);
            EXPECT_EQ(-1, waiter.Lock(strPath));
        }
        // Let go within the bound: taken.
        FileLock::WaitBound longer(10000);
        std::thread release([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            holder.Unlock();
        });
        EXPECT_EQ(0, waiter.Lock(strPath));
        release.join();
        EXPECT_TRUE(waiter.Held());
        waiter.Unlock();
    }
    // Unbounded again: this thread waits for a holder longer than any bound it had.
    std::promise<void> held;
    std::thread other([&] {
        FileLock lock;
        EXPECT_EQ(0, lock.Lock(strPath));
        held.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    held.get_future().wait();
    FileLock waiter;
    EXPECT_EQ(0, waiter.Lock(strPath));
    other.join();
}

}  // namespace

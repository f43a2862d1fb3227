// The stores of the video wall under several threads at once: the tour timer stepping while host and bus
// threads edit, load and save schemes and tours, and the wall store's readers beside its writers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VideoWallManager.h"
#include "VideoWallTestSupport.h"
#include "ozl/DTime.h"

namespace {

using namespace KelvoLogic;

// Three threads work on one tour engine. Apart from the count at the end, the pass condition is
// that they finish without a crash, deadlock or sanitizer report.
TEST(VideoWallTourConcurrencyTest, TimerTicksBesideEditsLoadsAndSaves) {
    // The manual clock is in place before the rig exists, and the inner braces destroy the rig
    // before UseReal, so no tour timer lives across a change of clock.
    ozl::DClock::UseManual(5000000);
    {
        vwtest::TourRig rig;
        rig.AttachDecoder();
        VideoWallTour& tour = *rig.m_tour;
        tour.Init(rig.TvWall(), rig.m_wall.Get());
        tour.SetSchemeTour(vwtest::TourRig::kDecoder, 0, 1, {"A", "B", "C"});
        ASSERT_EQ(tour.EnableSchemeTour(vwtest::TourRig::kDecoder, 0, true), 0);
        std::atomic<bool> bStop{false};
        std::vector<std::thread> threads;
        // Each Advance of 1000 ms completes the tour's interval of 1 second. The other two threads
        // loop until this one sets bStop.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) ozl::DClock::Advance(1000);
            bStop = true;
        });
        threads.emplace_back([&] {
            for (int i = 0; !bStop; ++i) {
                tour.SaveScheme(vwtest::TourRig::kDecoder, 0, i % 2 ? "A" : "B", {"S1", "S2"});
                tour.LoadScheme(vwtest::TourRig::kDecoder, 0, "A");
                tour.GetCurrentScheme(vwtest::TourRig::kDecoder, 0);
                tour.DelScheme(vwtest::TourRig::kDecoder, 0, "C");
            }
        });
        // Saving and loading stay on one thread, so a load cannot meet a file that is half
        // written. A load drops the stored tours, hence SetSchemeTour comes before the next
        // enable.
        threads.emplace_back([&] {
            const std::string strPath = rig.m_dir.File("scheme.xml");
            for (int i = 0; !bStop; ++i) {
                tour.SaveXml(strPath.c_str());
                if (i % 4 == 0) tour.LoadXml(strPath.c_str());
                tour.SetSchemeTour(vwtest::TourRig::kDecoder, 0, 1, {"A", "B", "C"});
                if (i % 8 == 0) tour.EnableSchemeTour(vwtest::TourRig::kDecoder, 0, true);
            }
        });
        for (std::thread& t : threads) t.join();
        // A lower bound, because enabling again posts a first name of its own.
        EXPECT_GE(rig.m_probe->Count(), 200u);
        // Disabling stops the running tour whatever ids are given.
        tour.EnableSchemeTour(0, 0, false);
    }
    ozl::DClock::UseReal();
}

TEST(VideoWallTourConcurrencyTest, WallStoreReadersBesideWriters) {
    VideoWallManager store;
    std::atomic<bool> bStop{false};
    std::vector<std::thread> threads;
    std::atomic<int64_t> lastId{0};
    threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) {
            lastId = store.AddMultipleWall(vwtest::Composed("w", i));
            store.AddSingleWall(i % 7, vwtest::Wall(i % 7, i % 3, "s"));
            if (i % 5 == 0) store.RemoveDevice(i % 7);
        }
        bStop = true;
    });
    threads.emplace_back([&] {
        while (!bStop) {
            std::vector<SingleWall> vecSingle;
            std::vector<MultipleWall> vecMultiple;
            store.GetAllSingleWall(vecSingle);
            store.GetAllMultipleWall(vecMultiple);
            SingleWall stWall;
            store.GetSingleWall(1, 1, stWall);
            // lastId may still be 0 or already stale here, so the result is ignored.
            store.EnableMultipleWall(lastId, true);
        }
    });
    for (std::thread& t : threads) t.join();
    // Ids count up by one from 1, so 2000 additions end at 2000 even with readers alongside.
    EXPECT_EQ(lastId.load(), 2000);
}

}  // namespace

// The stores of the video wall under several threads at once: the tour timer stepping while host and bus
// threads edit, load and save schemes and tours, a tour restarted while a tick of its earlier run falls
// due, and the wall store's readers beside its writers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VideoWallManager.h"
#include "VideoWallTestSupport.h"
#include "ozl/DTime.h"

namespace {

using namespace KelvoLogic;

TEST(VideoWallTourConcurrencyTest, TimerTicksBesideEditsLoadsAndSaves) {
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
        // Each restart starts the tour's interval afresh, so how many steps the storm gave depends on how
        // the threads ran. What must hold is that the tour came through it ticking: after one more
        // restart, each interval steps it once more.
        ASSERT_EQ(tour.EnableSchemeTour(vwtest::TourRig::kDecoder, 0, true), 0);
        auto isStep = [](const KelvoLogicEvent& e) {
            return e.m_iCode == EventCode::InternalNotifySchemeTour;
        };
        // A marker behind everything the storm posted: once the probe has it, the count is final.
        ozl::DRef<KelvoLogicMsg> marker(new KelvoLogicMsg(EventCode::VideoWallLoadAllWall));
        marker->SetDstID(rig.m_uProbe);
        rig.m_impl.GetBus()->PushMsg(marker, 0);
        ASSERT_TRUE(rig.m_probe->WaitFor(
            1, [](const KelvoLogicEvent& e) { return e.m_iCode == EventCode::VideoWallLoadAllWall; }));
        const size_t nSteps = rig.m_probe->Count(isStep);
        for (size_t i = 1; i <= 5; ++i) {
            ozl::DClock::Advance(1000);
            ASSERT_TRUE(rig.m_probe->WaitFor(nSteps + i, isStep)) << i;
        }
        tour.EnableSchemeTour(0, 0, false);
    }
    ozl::DClock::UseReal();
}

// A tour restarted while a tick of its earlier run falls due: whether that tick ran before the restart,
// never started, or was already under way and waiting, the new run shows its first scheme and is not
// advanced before its own interval has passed.
TEST(VideoWallTourConcurrencyTest, ARestartedTourIsNeverAdvancedByATickOfTheEarlierRun) {
    ozl::DClock::UseManual(5000000);
    {
        vwtest::TourRig rig;
        VideoWallTour& tour = *rig.m_tour;
        tour.Init(rig.TvWall(), rig.m_wall.Get());
        constexpr int64_t kDecoder = vwtest::TourRig::kDecoder;
        tour.SetSchemeTour(kDecoder, 1, 10, {"A", "B"});
        tour.SetSchemeTour(kDecoder, 2, 1000, {"X", "Y"});
        for (int iRound = 0; iRound < 1000; ++iRound) {
            SCOPED_TRACE(iRound);
            ASSERT_EQ(tour.EnableSchemeTour(kDecoder, 1, true), 0);
            std::atomic<int> iReady{0};
            std::thread ticker([&] {
                iReady.fetch_add(1);
                while (iReady.load() < 2) {
                }
                ozl::DClock::Advance(10000);  // the earlier run's tick falls due
            });
            iReady.fetch_add(1);
            while (iReady.load() < 2) {
            }
            const int iRestart = tour.EnableSchemeTour(kDecoder, 2, true);
            ticker.join();
            ASSERT_EQ(iRestart, 0);
            ASSERT_EQ(tour.GetCurrentScheme(kDecoder, 2), "X") << "advanced by the earlier run's tick";
        }
        ozl::DClock::Advance(1000000);
        EXPECT_EQ(tour.GetCurrentScheme(kDecoder, 2), "Y") << "and its own interval still steps it";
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

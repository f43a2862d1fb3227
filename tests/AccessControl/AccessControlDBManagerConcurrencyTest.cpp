// The attendance store and its calculation called from several threads at once: every operation runs
// whole under the store's mutex, so readers never see a period without all its sections or a list in part.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AttendanceCalculator.h"
#include "TempDir.h"

using namespace KelvoLogic;

namespace {

constexpr int kSections = 4;
constexpr int kSigns = 10;

TEST(AttendanceStoreConcurrency, ReadersSeeOnlyWholeWrites) {
    kelvotest::TempDir dir;
    AccessControlDBManager store(dir.File("AccessControl.db"));
    ASSERT_TRUE(store.IsOpen());
    ATNDClassRecord cls;
    cls.Type = ATND_CLASS_MONTH;
    cls.PeriodIDs.assign(31, 1);
    ASSERT_EQ(1, store.AddATNDClass(cls));
    ASSERT_EQ(0, store.AddATNDNormalScheduling({5, 1, 0, INT64_C(4102444800000)}));

    std::atomic<bool> bStop{false};
    std::atomic<int> iBad{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < 60; ++i) {
                ATNDPeriodRecord p;
                p.Name = "w" + std::to_string(w);
                p.Sections.resize(kSections);
                if (store.AddATNDPeriod(p) < 0) ++iBad;
                std::vector<ATNDDataRecord> signs;
                for (int j = 0; j < kSigns; ++j) signs.push_back({w * 1000 + i, 0, j, "x"});
                if (store.AddATNDData(signs) != 0) ++iBad;
            }
        });
    }
    // One reader also calculates: glibc's local-time calls lock inside libc, where ThreadSanitizer cannot
    // see it, so two threads converting times at once would be reported.
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&, r] {
            while (!bStop) {
                std::vector<ATNDPeriodRecord> periods;
                if (store.GetATNDPeriods(periods) != 0) ++iBad;
                for (const ATNDPeriodRecord& p : periods) {
                    if (p.Sections.size() != static_cast<size_t>(kSections)) ++iBad;
                }
                std::vector<ATNDDataRecord> signs;
                if (store.GetATNDData(0, kSigns, signs) != 0 || signs.size() % kSigns != 0) ++iBad;
                if (r != 0) continue;
                std::vector<ATNDDayRecord> days;
                if (AttendanceCalculator::CalcAttendance(store, 5, 2024, 2, days) != 0 || days.size() != 29)
                    ++iBad;
            }
        });
    }
    threads[0].join();
    threads[1].join();
    bStop = true;
    for (size_t i = 2; i < threads.size(); ++i) threads[i].join();
    EXPECT_EQ(0, iBad.load());
    std::vector<ATNDPeriodRecord> periods;
    ASSERT_EQ(0, store.GetATNDPeriods(periods));
    EXPECT_EQ(120u, periods.size());
}

}  // namespace

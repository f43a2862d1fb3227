// The door-event store used from several host threads at once: inserts (with the organisation look-ups),
// searches and cache reads interleave under the store's mutex and nothing is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DoorEventTestSupport.h"

using namespace KelvoLogic;

// Two threads insert lists, a third inserts single events with snaps, and a reader queries and
// pages through the cache until they finish. Row counts are compared only after all four have
// joined, so they don't depend on how the threads interleave.
TEST(DoorEventStoreConcurrency, InsertsAndSearchesFromSeveralThreads) {
    acstest::DoorWorld world;
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    DoorEventStore store(world.Manager());
    ASSERT_EQ(store.OpenEventInfoDB(world.w.Dir()), 0);
    constexpr int kLists = 20;
    constexpr int kListRows = 50;
    constexpr int kSingles = 100;
    const int64_t aiDoors[] = {world.idFront, world.idBack, world.idGate};
    // Tells the reader to stop. It is atomic because this thread writes it while the reader polls
    // it.
    std::atomic<bool> bStop{false};

    std::vector<std::thread> vecThreads;
    for (int t = 0; t < 2; ++t) {
        // t is captured by value because the loop changes it while the thread may still be
        // running. The other captures are references, valid because every thread is joined before
        // the test's locals go away.
        vecThreads.emplace_back([&, t] {
            for (int l = 0; l < kLists; ++l) {
                std::vector<ACSEventItem> vec;
                for (int i = 0; i < kListRows; ++i) {
                    // Both threads produce the same times, 0 to 999, so the t prefix with the
                    // thread number is what keeps card numbers distinct.
                    vec.push_back(acstest::Item(
                        aiDoors[i % 3],
                        "t" + std::to_string(t) + "-" + std::to_string(l) + "-" + std::to_string(i),
                        acstest::TimeText(l * kListRows + i)));
                }
                EXPECT_EQ(store.InsertEventInfoTable(vec), 0);
            }
        });
    }
    vecThreads.emplace_back([&] {
        for (int i = 0; i < kSingles; ++i) {
            EXPECT_EQ(
                store.InsertEventInfoTable(
                    acstest::Item(aiDoors[i % 3], "s" + std::to_string(i), acstest::TimeText(i)), i % 2 == 0),
                0);
            ACSSnapInfo snap;
            snap.UniqueID = aiDoors[i % 3];
            snap.EventTime = acstest::TimeText(i);
            snap.strPath = "p" + std::to_string(i);
            EXPECT_EQ(store.InsertSnapInfoTable(snap), 0);
        }
    });
    // Kept out of vecThreads: its loop ends only once bStop is set, so joining it with the writers
    // would wait forever.
    std::thread reader([&] {
        while (!bStop) {
            ACSEventInfo filter;
            int32_t iTotal = 0;
            std::vector<ACSEventInfo> vec;
            store.QueryEventInfoTable(filter, iTotal, 0, vec);
            // Totals change while writers run, so only upper bounds on the page sizes can be
            // checked here.
            EXPECT_LE(vec.size(), static_cast<size_t>(DoorEventStore::DB_PAGE_ROWS));
            for (int32_t p = 1; p <= 3; ++p) {
                std::vector<ACSEventInfo> vecPage;
                store.SetEventCache(300, p, filter, vecPage);
                EXPECT_LE(vecPage.size(), 300u);
            }
            std::vector<ACSEventInfo> vecCache;
            store.GetEventCache(vecCache);
            std::string strCamera;
            store.UpdateEventCache(world.idA, 0, acstest::TimeText(1), 21, strCamera);
        }
    });
    for (std::thread& t : vecThreads) t.join();
    bStop = true;
    reader.join();
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());

    acstest::RawDb raw(world.DbPath());
    // 2 * 20 * 50 list rows plus 100 singles make 2100.
    EXPECT_EQ(raw.Number("SELECT count(*) FROM ACS_EventInfoTable"), 2 * kLists * kListRows + kSingles);
    // Every list row at the gate and the singles there with the look-up (odd numbers) carry both names.
    const std::string strListRows = "SELECT count(*) FROM ACS_EventInfoTable WHERE ChnlUniqueID = " +
                                    std::to_string(static_cast<int32_t>(world.idGate)) +
                                    " AND CardNumber LIKE 't%'";
    // Singles at the gate have i % 3 == 2; the odd ones are 5, 11, up to 95, which is 16, or 100 /
    // 6 rounded down.
    EXPECT_EQ(raw.Number("SELECT count(*) FROM ACS_EventInfoTable WHERE DoorName = 'Gate' AND DeviceName = "
                         "'Controller B'"),
              raw.Number(strListRows.c_str()) + kSingles / 6);
    EXPECT_EQ(raw.Number("SELECT count(*) FROM ACS_SnapInfoTable"), kSingles);
}

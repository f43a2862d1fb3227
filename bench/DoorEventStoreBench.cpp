// Times the door-event store on 1,000,000 events: inserting them as lists of 1,000 beside bare SQLite
// running the same inserts (same schema and indexes, prepared, bound, one transaction per list), and
// fetching database pages 0, 100 and 400 while display pages of 100 rows are read in order under a
// time-range filter, beside the same pages read by skipping rows. Run by hand:
// DoorEventStoreBench [folder] (default: a fresh folder under the system temp folder).
#include <sqlite3.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "DoorEventStore.h"
#include "ozl/DPrintLog.h"

using namespace KelvoLogic;
namespace fs = boost::filesystem;

namespace {

// Generates a fixed series of events from their index, writes it once through DoorEventStore and
// once through plain SQLite, then times page reads on the store's file. Item and TimeText give the
// same row for the same index, so both writers get identical data and the filter's time range can
// be computed rather than looked up. main reads display pages in ascending order with one store
// object, since the claim under test is that each database page continues from the row before it.
// Fresh store objects then fetch chosen pages directly for comparison.
constexpr int kRows = 1000000;
constexpr int kListRows = 1000;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class F>
double Time(F f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return Seconds(std::chrono::steady_clock::now() - start);
}

// Uses months of 28 days (2419200 seconds), so every day number is valid in every month. For i =
// 1,000,000, s is 333333, which gives month 1, day 4, 20:35:33. The zero padding makes text order
// equal time order, which the time filter and the index on EventTime need.
std::string TimeText(int i) {
    char sz[32];
    int s = i / 3;  // three events a second
    std::snprintf(sz, sizeof(sz), "2026-%02d-%02d %02d:%02d:%02d", 1 + s / 2419200 % 12, 1 + s / 86400 % 28,
                  s / 3600 % 24, s / 60 % 60, s % 60);
    return sz;
}

// The card number contains i, so no two rows collide in the unique index over channel, card, event
// type and time. The other fields repeat: 64 channels and 5,000 users.
ACSEventItem Item(int i) {
    ACSEventItem item;
    item.ChnlUniqueID = 1 + i % 64;
    item.JobNumber = static_cast<uint32_t>(i % 5000);
    item.CardNumber = "card-" + std::to_string(i);
    item.CamerID = "cam-" + std::to_string(i % 64);
    item.EventType = 21;
    item.EventTime = TimeText(i);
    item.LocalEventTime = item.EventTime;
    item.UserName = "User " + std::to_string(i % 5000);
    item.OpenDoorType = 1 + i % 7;
    item.InOrOutState = 1 + i % 2;
    return item;
}

// The same inserts straight through SQLite into a file of the same schema.
double BareInserts(const std::string& strPath) {
    sqlite3* pDb = nullptr;
    if (sqlite3_open(strPath.c_str(), &pDb) != SQLITE_OK) return -1;
    sqlite3_exec(
        pDb,
        "CREATE TABLE ACS_EventInfoTable (ID integer primary key AUTOINCREMENT, ChnlUniqueID int NOT NULL, "
        "JobNumber int NOT NULL, CardNumber varchar(50) NOT NULL, EventType int NOT NULL, EventTime "
        "varchar(20) NOT NULL, UserName varchar(120) NOT NULL, DeviceName varchar(32) NOT NULL, DoorName "
        "varchar(32) NOT NULL, OpenDoorType int NOT NULL, InOrOutState int NOT NULL, bHaveRecord int NOT "
        "NULL, CamerID varchar(50) NOT NULL, CardType int NOT NULL, LocalEventTime varchar(20) NOT NULL);"
        "CREATE UNIQUE INDEX UN_EVENT ON ACS_EventInfoTable(ChnlUniqueID, CardNumber, EventType, "
        "EventTime);"
        "CREATE INDEX IX_EventTime_ID ON ACS_EventInfoTable(EventTime, ID);",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* pStmt = nullptr;
    sqlite3_prepare_v2(
        pDb,
        "INSERT INTO ACS_EventInfoTable (ChnlUniqueID, JobNumber, CardNumber, EventType, EventTime, "
        "UserName, DeviceName, DoorName, OpenDoorType, InOrOutState, bHaveRecord, CamerID, CardType, "
        "LocalEventTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &pStmt, nullptr);
    double d = 0;
    for (int iList = 0; iList < kRows / kListRows; ++iList) {
        std::vector<ACSEventItem> vec;
        // The list is built before the clock starts, as it is for the store, so making the strings
        // does not blur the comparison.
        for (int i = 0; i < kListRows; ++i) vec.push_back(Item(iList * kListRows + i));
        d += Time([&] {
            sqlite3_exec(pDb, "begin transaction", nullptr, nullptr, nullptr);
            for (const ACSEventItem& item : vec) {
                // Resets before binding, because a statement that has been stepped accepts no new
                // values. On the first row the statement is still unused and the reset does
                // nothing.
                sqlite3_reset(pStmt);
                sqlite3_bind_int(pStmt, 1, static_cast<int32_t>(item.ChnlUniqueID));
                // JobNumber is an unsigned 32-bit value and is bound as 64 bits, so values above
                // the signed 32-bit range keep their sign.
                sqlite3_bind_int64(pStmt, 2, item.JobNumber);
                sqlite3_bind_text(pStmt, 3, item.CardNumber.data(), static_cast<int>(item.CardNumber.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_int(pStmt, 4, item.EventType);
                sqlite3_bind_text(pStmt, 5, item.EventTime.data(), static_cast<int>(item.EventTime.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_text(pStmt, 6, item.UserName.data(), static_cast<int>(item.UserName.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_text(pStmt, 7, "", 0, SQLITE_TRANSIENT);
                sqlite3_bind_text(pStmt, 8, "", 0, SQLITE_TRANSIENT);
                sqlite3_bind_int(pStmt, 9, item.OpenDoorType);
                sqlite3_bind_int(pStmt, 10, item.InOrOutState);
                sqlite3_bind_int(pStmt, 11, item.bHaveRecord);
                sqlite3_bind_text(pStmt, 12, item.CamerID.data(), static_cast<int>(item.CamerID.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_int(pStmt, 13, item.CardType);
                sqlite3_bind_text(pStmt, 14, item.LocalEventTime.data(),
                                  static_cast<int>(item.LocalEventTime.size()), SQLITE_TRANSIENT);
                sqlite3_step(pStmt);
            }
            sqlite3_exec(pDb, "commit transaction", nullptr, nullptr, nullptr);
        });
    }
    sqlite3_finalize(pStmt);
    sqlite3_close(pDb);
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path root =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / fs::unique_path("doorbench-%%%%%%");
    // Creates the root as well as the store folder, so bare.db can be placed directly in the root.
    fs::create_directories(root / "store");
    const std::string strStore = (root / "store").string();
    const std::string strBare = (root / "bare.db").string();

    DoorEventStore store;  // no device manager: the look-ups fail at once
    if (store.OpenEventInfoDB(strStore) != 0) return 1;
    double dStore = 0;
    for (int iList = 0; iList < kRows / kListRows; ++iList) {
        std::vector<ACSEventItem> vec;
        for (int i = 0; i < kListRows; ++i) vec.push_back(Item(iList * kListRows + i));
        dStore += Time([&] { store.InsertEventInfoTable(vec); });
    }
    const double dBare = BareInserts(strBare);
    std::printf(
        "inserts of %d events in lists of %d: store %.2f s (%.0f rows/s), bare SQLite %.2f s (%.0f rows/s), "
        "ratio %.2f\n",
        kRows, kListRows, dStore, kRows / dStore, dBare, kRows / dBare, dStore / dBare);

    ACSEventInfo filter;
    filter.EventTime = TimeText(0);
    // Index 1,000,000 falls in the same second as the last event, 999,999, because three indexes
    // share each second. The range therefore runs from the first event's time to the last one's.
    filter.EndTime = TimeText(kRows);
    filter.SkipCount = 1;
    int32_t iTotal = 0;
    std::vector<ACSEventInfo> vec;
    // Serves as the base of the ratios for the pages read in order.
    const double dPage0 = Time([&] { store.QueryEventInfoTable(filter, iTotal, 0, vec); });
    double dKeyset100 = 0, dKeyset400 = 0, dAllPages = 0;
    bool bAnchored = true;
    // Covers database pages 0 to 400, which is 401 of them. With 2,000 rows each that is 8,020
    // display pages and 802,000 rows, well inside the million, so each display page should be
    // full.
    const int32_t iDisplayPages = 401 * DoorEventStore::DB_PAGE_ROWS / 100;
    for (int32_t p = 1; p <= iDisplayPages; ++p) {
        std::vector<ACSEventInfo> vecPage;
        double d = Time([&] { store.SetEventCache(100, p, filter, vecPage); });
        dAllPages += d;
        // Database pages count from 0 and display pages from 1. At 20 display pages to a database
        // page, display page 2001 is the first of database page 100 and 8001 the first of page
        // 400, so these calls are the ones that cross into a new database page. The factor 20 must
        // agree with DB_PAGE_ROWS / 100.
        if (p == 100 * 20 + 1) dKeyset100 = d;
        if (p == 400 * 20 + 1) dKeyset400 = d;
        // Asks only at the first display page of each later database page; the very first page has
        // no row before it to start from. Once one answer is false, the result stays false.
        if (p % 20 == 1 && p > 1) bAnchored = bAnchored && store.LastPageByAnchor();
        if (vecPage.size() != 100) std::printf("display page %d holds %zu rows\n", p, vecPage.size());
    }
    double dOffset[3] = {0, 0, 0};
    const int32_t aiPages[3] = {0, 100, 400};
    for (int k = 0; k < 3; ++k) {
        DoorEventStore fresh;  // has read nothing: skips rows
        // Opening the database is outside the clock, so only the query is timed.
        fresh.OpenEventInfoDB(strStore);
        std::vector<ACSEventInfo> vecSkipped;
        dOffset[k] = Time([&] { fresh.QueryEventInfoTable(filter, iTotal, aiPages[k], vecSkipped); });
    }
    std::printf("database pages read in order (display pages of 100, time-range filter, %s):\n",
                bAnchored ? "each after the row before" : "NOT all after the row before");
    std::printf("  page 0   %.2f ms\n  page 100 %.2f ms (%.2fx page 0)\n  page 400 %.2f ms (%.2fx page 0)\n",
                dPage0 * 1e3, dKeyset100 * 1e3, dKeyset100 / dPage0, dKeyset400 * 1e3, dKeyset400 / dPage0);
    std::printf("  all %d display pages %.2f s\n", iDisplayPages, dAllPages);
    std::printf(
        "the same pages read by skipping rows:\n  page 0   %.2f ms\n  page 100 %.2f ms (%.2fx page 0)\n"
        "  page 400 %.2f ms (%.2fx page 0)\n",
        dOffset[0] * 1e3, dOffset[1] * 1e3, dOffset[1] / dOffset[0], dOffset[2] * 1e3,
        dOffset[2] / dOffset[0]);
    // Only the temporary folder made by this run is removed; a folder named on the command line
    // keeps its files.
    if (argc <= 1) fs::remove_all(root);
    return 0;
}

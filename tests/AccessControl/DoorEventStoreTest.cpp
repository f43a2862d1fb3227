/*
 * Drives DoorEventStore against real SQLite files in temporary folders and checks the results
 * through its own queries or a second, raw connection. Events go in singly or as lists, take
 * device and door names from the device manager, and come back newest first in database pages of
 * 2000 rows. The last page read stays in the store as a cache from which display pages are cut, so
 * the order of queries, inserts and cache calls matters. One fixture offers an empty store with
 * doors, a derived one adds eight rows for the filters, and another holds 4,500 rows for paging.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "DoorEventStore.h"
#include "DoorEventTestSupport.h"
#include "LockedDeletion.h"

using namespace KelvoLogic;
using acstest::Cards;
using acstest::Item;
using acstest::RawDb;
using acstest::TimeText;

namespace {

// The log tests compare whole lines with this text, so it must equal the store's own statement
// character for character. It names 14 columns and has 14 placeholders; ID is left to SQLite.
const char kInsertSql[] =
    "INSERT INTO ACS_EventInfoTable (ChnlUniqueID, JobNumber, CardNumber, EventType, EventTime, UserName, "
    "DeviceName, DoorName, OpenDoorType, InOrOutState, bHaveRecord, CamerID, CardType, LocalEventTime) "
    "VALUES "
    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Filled by position from a braced list, so the order of these members and the order of the
// columns in StoredRows have to change together.
struct StoredRow {
    int64_t i64Channel;
    std::string strCard, strUser, strDevice, strDoor, strCamera, strLocal;
    int64_t i64Job, i64CardType;
};

// Reads the event table through a connection of its own, so the result shows what is in the file
// and not what the store remembers. Ordering by ID gives the rows in the order they were inserted.
std::vector<StoredRow> StoredRows(const std::string& strPath) {
    RawDb raw(strPath);
    std::vector<StoredRow> vec;
    auto stmt = raw->Prepare(
        "SELECT ChnlUniqueID, CardNumber, UserName, DeviceName, DoorName, CamerID, LocalEventTime, "
        "JobNumber, "
        "CardType FROM ACS_EventInfoTable ORDER BY ID");
    EXPECT_TRUE(stmt);
    // stmt is tested again because EXPECT_TRUE does not stop the function. A statement that could
    // not be prepared yields an empty list.
    while (stmt && stmt->Step() == 1) {
        vec.push_back({stmt->ColumnInt64(0), stmt->ColumnText(1), stmt->ColumnText(2), stmt->ColumnText(3),
                       stmt->ColumnText(4), stmt->ColumnText(5), stmt->ColumnText(6), stmt->ColumnInt64(7),
                       stmt->ColumnInt64(8)});
    }
    return vec;
}

// The schema as SQLite keeps it plus the columns of the event table, to compare two openings.
std::vector<std::string> Schema(const std::string& strPath) {
    // SQLite keeps no SQL text for the indexes it makes by itself. Without ifnull the whole joined
    // string would be NULL for those rows.
    RawDb raw(strPath);
    std::vector<std::string> vec = raw.Texts(
        "SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_master "
        "ORDER BY name");
    // notnull stands in double quotes because NOTNULL is also an operator in SQLite; quoted, it is
    // read as the column of that name.
    for (const std::string& str : raw.Texts("SELECT name || ' ' || type || ' ' || \"notnull\" FROM "
                                            "pragma_table_info('ACS_EventInfoTable')")) {
        vec.push_back("column " + str);
    }
    return vec;
}

// A store opened on a new database, with a device manager that knows the doors of DoorWorld. The
// filter fixture builds on it.
class DoorEventStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.SetDeviceManager(world.Manager());
        ASSERT_EQ(store.OpenEventInfoDB(world.w.Dir()), 0);
    }
    // Runs a search into an empty list. The store appends to the list it is given, so a new one
    // per call keeps the results of two searches apart. The total is handed out only if the caller
    // asks for it.
    std::vector<ACSEventInfo> Query(const ACSEventInfo& filter, int32_t iPage = 0,
                                    int32_t* pTotal = nullptr) {
        std::vector<ACSEventInfo> vec;
        int32_t iTotal = 0;
        store.QueryEventInfoTable(filter, iTotal, iPage, vec);
        if (pTotal) *pTotal = iTotal;
        return vec;
    }

    // Declared before the store, so it is destroyed after it: the store holds the device manager
    // of this world, and its database lies in this world's folder.
    acstest::DoorWorld world;
    DoorEventStore store;
};

TEST_F(DoorEventStoreTest, InsertsLookUpNamesAndStoreEveryTextUnchanged) {
    acstest::StoreLog log;
    // Far longer than the varchar lengths in the schema. SQLite does not enforce those, so the
    // text must come back with all 5000 characters.
    const std::string strLong(5000, 'x');
    struct Case {
        const char* pszName;
        ACSEventItem item;
        bool bSkipLookup;
        const char* pszDevice;
        const char* pszDoor;
    };
    // Quotes, a percent sign, an underscore and a piece of SQL travel through bound parameters
    // here. They have to arrive as plain text, and the table must still be there afterwards.
    ACSEventItem quoted = Item(world.idFront, "card'1", TimeText(1));
    quoted.UserName = "O'Brien \"Jr\" 100%_sure";
    quoted.CamerID = "cam'); DROP TABLE ACS_EventInfoTable; --";
    // Above INT32_MAX (2147483647). Anything that passes it through a signed 32-bit value would
    // turn it into -294967296, which the stored row and the search below would both show.
    quoted.JobNumber = 4000000000u;
    quoted.CardType = 3;
    ACSEventItem longText = Item(world.idGate, strLong, TimeText(2));
    longText.UserName = strLong;
    std::vector<Case> cases = {
        {"door", Item(world.idBack, "c-door", TimeText(3)), false, "Controller A", "Back door"},
        {"device event", Item(world.idB, "c-device", TimeText(4), ACS_EVENT_TYPE_DEVICE), false,
         "Controller B", ""},
        {"unknown channel", Item(99999, "c-unknown", TimeText(5)), false, "", ""},
        {"skip flag", Item(world.idFront, "c-skip", TimeText(6)), true, "", ""},
        {"quotes", quoted, false, "Controller A", "Front door"},
        {"long texts", longText, false, "Controller B", "Gate"},
    };
    for (const Case& c : cases) EXPECT_EQ(store.InsertEventInfoTable(c.item, c.bSkipLookup), 0) << c.pszName;
    std::vector<StoredRow> rows = StoredRows(world.DbPath());
    ASSERT_EQ(rows.size(), cases.size());
    // Row i belongs to case i because the single inserts ran in the order of the table and the
    // rows are read by ID.
    for (size_t i = 0; i < cases.size(); ++i) {
        const ACSEventItem& item = cases[i].item;
        // The channel is compared as a 32-bit value, the width in which the store keeps it.
        EXPECT_EQ(rows[i].i64Channel, static_cast<int32_t>(item.ChnlUniqueID)) << cases[i].pszName;
        EXPECT_EQ(rows[i].strCard, item.CardNumber) << cases[i].pszName;
        EXPECT_EQ(rows[i].strUser, item.UserName) << cases[i].pszName;
        EXPECT_EQ(rows[i].strCamera, item.CamerID) << cases[i].pszName;
        EXPECT_EQ(rows[i].strLocal, item.LocalEventTime) << cases[i].pszName;
        EXPECT_EQ(rows[i].i64Job, static_cast<int64_t>(item.JobNumber)) << cases[i].pszName;
        EXPECT_EQ(rows[i].i64CardType, item.CardType) << cases[i].pszName;
        EXPECT_EQ(rows[i].strDevice, cases[i].pszDevice) << cases[i].pszName;
        EXPECT_EQ(rows[i].strDoor, cases[i].pszDoor) << cases[i].pszName;
    }
    // Texts and the full unsigned job number come back through the search, which also finds them.
    ACSEventInfo byJob;
    byJob.JobNumber = 4000000000u;
    // The percent sign and underscore have to match themselves here, although the user name is
    // searched as a part of the text with LIKE.
    byJob.UserName = "O'Brien \"Jr\" 100%_sure";
    std::vector<ACSEventInfo> vecFound = Query(byJob);
    ASSERT_EQ(vecFound.size(), 1u);
    EXPECT_EQ(vecFound[0].JobNumber, 4000000000u);
    EXPECT_EQ(vecFound[0].CardNumber, quoted.CardNumber);
    EXPECT_EQ(vecFound[0].CamerID, quoted.CamerID);
    ACSEventInfo byCard;
    byCard.CardNumber = strLong;
    EXPECT_EQ(Query(byCard).size(), 1u);

    // The same through the list insert.
    std::vector<ACSEventItem> vecList;
    for (const Case& c : cases) {
        ACSEventItem item = c.item;
        // The event time is part of the unique key. Without the changed time every row of the list
        // would be refused as a repeat of the single inserts.
        item.EventTime += " list";
        // The list insert is called without a skip flag and looks names up, so the case that
        // expects empty names because of that flag has no place in it.
        if (!c.bSkipLookup) vecList.push_back(item);
    }
    EXPECT_EQ(store.InsertEventInfoTable(vecList), 0);
    rows = StoredRows(world.DbPath());
    ASSERT_EQ(rows.size(), cases.size() + vecList.size());
    // i walks the cases and j the rows of the list, which start behind the six single ones. The
    // skipped case advances i alone, giving 6 + 5 = 11 rows in all.
    for (size_t i = 0, j = cases.size(); i < cases.size(); ++i) {
        if (cases[i].bSkipLookup) continue;
        EXPECT_EQ(rows[j].strUser, cases[i].item.UserName) << cases[i].pszName;
        EXPECT_EQ(rows[j].strDevice, cases[i].pszDevice) << cases[i].pszName;
        EXPECT_EQ(rows[j].strDoor, cases[i].pszDoor) << cases[i].pszName;
        ++j;
    }
    // The log shows the statement with its placeholders, never a card number or a name.
    std::vector<ozl::DLogLine> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    // Every line must be exactly this text. That also proves that a successful insert writes no
    // separate line about its commit, which later tests rely on when they count such lines.
    for (const ozl::DLogLine& line : lines) {
        EXPECT_EQ(line.strText, std::string("InsertEventInfoTable SUCCESS szSql = ") + kInsertSql);
        EXPECT_EQ(line.strFunction, "KelvoLogic::AccessControl::InsertEventInfoTable");
        EXPECT_EQ(line.strTag, "");
    }
}

TEST_F(DoorEventStoreTest, DuplicateEventsStoreOneRowAndTheRestOfTheListGoesIn) {
    acstest::StoreLog log;
    ACSEventItem a = Item(world.idFront, "A", TimeText(10));
    ACSEventItem b = Item(world.idFront, "B", TimeText(11));
    ACSEventItem aAgain = a;
    aAgain.UserName = "someone else";  // not part of the key
    ACSEventItem aOtherType = Item(world.idFront, "A", TimeText(10), 22);
    // The key is channel, card, event type and event time. Of the five items, aAgain and the
    // second b repeat a key and are refused; aOtherType differs in its type and is stored. The
    // call still returns 0.
    EXPECT_EQ(store.InsertEventInfoTable({a, aAgain, b, aOtherType, b}), 0);
    // Newest first: B has the later time. The two A rows share one time and are ordered by row ID,
    // which their card numbers do not show.
    EXPECT_EQ(Cards(Query(ACSEventInfo())), (std::vector<std::string>{"B", "A", "A"}));
    EXPECT_EQ(log.CountText(std::string("InsertEventInfoTable ERROR szSql = ") + kInsertSql), 2u);

    // A refused single insert is rolled back and never committed.
    log.Clear();
    // A refused row fails a single insert, while the same row inside a list is skipped and the
    // list succeeds.
    EXPECT_EQ(store.InsertEventInfoTable(b, false), -1);
    EXPECT_EQ(log.CountText(std::string("InsertEventInfoTable ERROR szSql = ") + kInsertSql), 1u);
    // Successful inserts do not write this line; it reports a COMMIT that failed. None may appear,
    // as a COMMIT after the rollback would find no transaction and fail.
    EXPECT_EQ(log.CountText("--------commit transaction----------  iChnlUniqueID = " +
                            std::to_string(world.idFront)),
              0u);
    EXPECT_EQ(log.CountText("cannot commit - no transaction is active"), 0u);
    EXPECT_EQ(Query(ACSEventInfo()).size(), 3u);
    // Nothing was left open: the next insert commits.
    EXPECT_EQ(store.InsertEventInfoTable(Item(world.idBack, "C", TimeText(12)), false), 0);
    EXPECT_EQ(Query(ACSEventInfo()).size(), 4u);
    // Ties the level to the text in both directions: lines with SUCCESS are below level 6, and
    // lines without it are at 6 or above.
    for (const ozl::DLogLine& line : log.Lines())
        EXPECT_EQ(line.iLevel >= 6, line.strText.find("SUCCESS") == std::string::npos);
}

// Uses a bare store, not the fixture, because the fixture hands over a device manager. A lookup
// that finds nothing is no reason to refuse an event: the row goes in with empty names.
TEST(DoorEventStore, NoDeviceManagerIsAFailedLookUp) {
    kelvotest::TempDir dir;
    DoorEventStore store;
    ASSERT_EQ(store.OpenEventInfoDB(dir.Path()), 0);
    // The flag is false, so the lookup is really attempted without a manager. The list below takes
    // the same way for a door event and a device event.
    EXPECT_EQ(store.InsertEventInfoTable(Item(1, "A", TimeText(1)), false), 0);
    EXPECT_EQ(store.InsertEventInfoTable(
                  {Item(1, "B", TimeText(2)), Item(1, "C", TimeText(3), ACS_EVENT_TYPE_DEVICE)}),
              0);
    for (const StoredRow& row : StoredRows(dir.File(DoorEventStore::DB_FILE))) {
        EXPECT_EQ(row.strDevice, "");
        EXPECT_EQ(row.strDoor, "");
    }
    std::vector<ACSEventInfo> vec;
    int32_t iTotal = 0;
    store.QueryEventInfoTable(ACSEventInfo(), iTotal, 0, vec);
    // The names are missing in the file, and the device ID and channel number, which are found
    // while reading, stay 0 as well.
    ASSERT_EQ(vec.size(), 3u);
    EXPECT_EQ(vec[0].DeviceID, 0);
    EXPECT_EQ(vec[0].ChannelNo, 0);
}

TEST(DoorEventStore, OpeningCreatesTheTablesAndMigratesAnOldFileOnce) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File(DoorEventStore::DB_FILE);
    {
        RawDb raw(strPath);
        // The old table has 13 columns, numbered 0 to 12 by SQLite; CardType and LocalEventTime
        // are absent and there is no unique index. The one row in it shows what the migration does
        // to existing data.
        ASSERT_EQ(raw->Execute(
                      "CREATE TABLE ACS_EventInfoTable (ID integer primary key AUTOINCREMENT, ChnlUniqueID "
                      "int NOT NULL, JobNumber int NOT NULL, CardNumber varchar(50) NOT NULL, EventType int "
                      "NOT NULL, EventTime varchar(20) NOT NULL, UserName varchar(120) NOT NULL, DeviceName "
                      "varchar(32) NOT NULL, DoorName varchar(32) NOT NULL, OpenDoorType int NOT NULL, "
                      "InOrOutState int NOT NULL, bHaveRecord int NOT NULL, CamerID varchar(50) NOT NULL);"
                      "INSERT INTO ACS_EventInfoTable (ChnlUniqueID, JobNumber, CardNumber, EventType, "
                      "EventTime, UserName, DeviceName, DoorName, OpenDoorType, InOrOutState, bHaveRecord, "
                      "CamerID) VALUES (5, 7, 'old', 21, '2020-01-01 00:00:00', 'u', 'd', 'r', 1, 1, 1, "
                      "'c');"),
                  0);
    }
    {
        DoorEventStore store;
        ASSERT_EQ(store.OpenEventInfoDB(dir.Path() + "/"), 0);  // a trailing slash is not doubled
        // This insert names all 14 columns, so it succeeds only if the opening has added the two
        // that were absent.
        EXPECT_EQ(store.InsertEventInfoTable(Item(6, "new", TimeText(1)), true), 0);
        std::vector<ACSEventInfo> vec;
        int32_t iTotal = 0;
        store.QueryEventInfoTable(ACSEventInfo(), iTotal, 0, vec);
        EXPECT_EQ(Cards(vec), (std::vector<std::string>{"new", "old"}));
        EXPECT_EQ(iTotal, 2);
        // The old row has NULL in the new column; reading it gives an empty text.
        EXPECT_EQ(vec[1].LocalEventTime, "");
    }
    RawDb raw(strPath);
    // Columns from number 13 on are those added by the migration. They allow NULL, unlike in a new
    // file, because SQLite adds a NOT NULL column only with a default that is not NULL.
    EXPECT_EQ(
        raw.Texts(
            "SELECT name || ' ' || type || ' ' || \"notnull\" FROM pragma_table_info('ACS_EventInfoTable') "
            "WHERE cid >= 13"),
        (std::vector<std::string>{"CardType INTEGER 0", "LocalEventTime varchar(20) 0"}));
    EXPECT_EQ(raw.Number(
                  "SELECT count(*) FROM ACS_EventInfoTable WHERE CardNumber = 'old' AND CardType IS NULL AND "
                  "LocalEventTime IS NULL"),
              1);
    // The index that refuses repeated events is also made on an old file. Its four columns define
    // when two events count as the same.
    EXPECT_EQ(raw.Texts("SELECT sql FROM sqlite_master WHERE name = 'UN_EVENT'"),
              (std::vector<std::string>{
                  "CREATE UNIQUE INDEX UN_EVENT ON ACS_EventInfoTable(ChnlUniqueID, CardNumber, "
                  "EventType, EventTime)"}));
    // Taken after the first opening so that a second one can be compared with it. Opening a
    // migrated file again must add neither a column nor an index.
    std::vector<std::string> vecBefore = Schema(strPath);
    {
        DoorEventStore again;
        ASSERT_EQ(again.OpenEventInfoDB(dir.Path()), 0);
    }
    EXPECT_EQ(Schema(strPath), vecBefore);

    // A new file gets the fifteen columns as declared (SQLite reports the type names in capitals), NOT NULL
    // throughout.
    kelvotest::TempDir fresh;
    DoorEventStore store;
    ASSERT_EQ(store.OpenEventInfoDB(fresh.Path()), 0);
    RawDb rawFresh(fresh.File(DoorEventStore::DB_FILE));
    // ID shows 0 for NOT NULL because it is declared as the primary key without those words; the
    // other fourteen columns show 1.
    EXPECT_EQ(
        rawFresh.Texts("SELECT name || ' ' || type || ' ' || \"notnull\" FROM "
                       "pragma_table_info('ACS_EventInfoTable')"),
        (std::vector<std::string>{
            "ID INTEGER 0", "ChnlUniqueID INT 1", "JobNumber INT 1", "CardNumber varchar(50) 1",
            "EventType INT 1", "EventTime varchar(20) 1", "UserName varchar(120) 1",
            "DeviceName varchar(32) 1", "DoorName varchar(32) 1", "OpenDoorType INT 1", "InOrOutState INT 1",
            "bHaveRecord INT 1", "CamerID varchar(50) 1", "CardType INT 1", "LocalEventTime varchar(20) 1"}));
    EXPECT_EQ(rawFresh.Texts(
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'ACS%' ORDER BY name"),
              (std::vector<std::string>{"ACS_EventInfoTable", "ACS_MonitorInfoTable", "ACS_SnapInfoTable"}));
}

TEST(DoorEventStore, AKeyThatCannotBeMadeIsLoggedAndTheFileStillUsed) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File(DoorEventStore::DB_FILE);
    {
        DoorEventStore store;
        ASSERT_EQ(store.OpenEventInfoDB(dir.Path()), 0);
        ASSERT_EQ(store.InsertEventInfoTable(Item(1, "A", TimeText(1)), true), 0);
    }
    {
        // A file of a version without the key, holding the same event twice.
        RawDb raw(strPath);
        // The index has to go first, or the copy below would be refused. The copy leaves ID out,
        // so the second row gets a number of its own and equals the first in everything else.
        ASSERT_EQ(raw->Execute("DROP INDEX UN_EVENT"), 0);
        ASSERT_EQ(
            raw->Execute("INSERT INTO ACS_EventInfoTable (ChnlUniqueID, JobNumber, CardNumber, EventType, "
                         "EventTime, UserName, DeviceName, DoorName, OpenDoorType, InOrOutState, "
                         "bHaveRecord, CamerID, CardType, LocalEventTime) SELECT ChnlUniqueID, JobNumber, "
                         "CardNumber, EventType, EventTime, UserName, DeviceName, DoorName, OpenDoorType, "
                         "InOrOutState, bHaveRecord, CamerID, CardType, LocalEventTime FROM "
                         "ACS_EventInfoTable"),
            0);
    }
    // Starts before the store opens, since the message is written during the opening. The
    // duplicate rows make CREATE UNIQUE INDEX fail, which is reported once and does not fail the
    // opening.
    kelvotest::LogWatch log("index not made");
    DoorEventStore store;
    EXPECT_EQ(store.OpenEventInfoDB(dir.Path()), 0);
    EXPECT_EQ(log.Count(), 1u);
    std::vector<ACSEventInfo> vec;
    int32_t iTotal = 0;
    store.QueryEventInfoTable(ACSEventInfo(), iTotal, 0, vec);
    EXPECT_EQ(iTotal, 2);
    // Inserting does not depend on the index. The two equal rows stay, and the new one makes
    // three.
    EXPECT_EQ(store.InsertEventInfoTable({Item(1, "B", TimeText(2))}), 0);
    EXPECT_EQ(RawDb(strPath).Number("SELECT count(*) FROM ACS_EventInfoTable"), 3);
}

TEST(DoorEventStore, AFailedOpenLeavesNoHandleAndAClosedStoreChangesNothing) {
    kelvotest::TempDir dir;
    DoorEventStore store;
    // Two different failures: a path longer than the database class accepts, and a folder that
    // does not exist and is not created by the store.
    EXPECT_EQ(store.OpenEventInfoDB(dir.Path() + "/" + std::string(SqliteDatabase::kMaxPath, 'd')), -1);
    EXPECT_EQ(store.OpenEventInfoDB(dir.Path() + "/missing-folder"), -1);
    EXPECT_FALSE(store.IsOpen());

    // Closed: every operation fails or finds nothing, and the caller's lists and the cache stay.
    EXPECT_EQ(store.InsertEventInfoTable(Item(1, "A", TimeText(1)), true), -1);
    EXPECT_EQ(store.InsertEventInfoTable({Item(1, "A", TimeText(1))}), -1);
    EXPECT_EQ(store.InsertSnapInfoTable(ACSSnapInfo()), -1);
    EXPECT_EQ(store.InsertMonitorInfoTable(1), -1);
    EXPECT_EQ(store.DeleteMonitorInfoTable(1), -1);
    int32_t iRows = 7, iColumns = 7;
    EXPECT_EQ(store.QueryMonitorInfoTable(iRows, iColumns), nullptr);
    // Two entries and a total of 5 are put in beforehand, so that a closed store which cleared or
    // overwrote the caller's values would be noticed.
    std::vector<ACSEventInfo> vec(2);
    vec[0].CardNumber = "kept";
    int32_t iTotal = 5;
    store.QueryEventInfoTable(ACSEventInfo(), iTotal, 0, vec);
    EXPECT_EQ(vec.size(), 2u);
    EXPECT_EQ(iTotal, 5);
    store.SetEventCache(100, 1, ACSEventInfo(), vec);
    EXPECT_EQ(vec.size(), 2u);

    // The failed openings left nothing behind: the store opens now and works.
    ASSERT_EQ(store.OpenEventInfoDB(dir.Path()), 0);
    EXPECT_EQ(store.InsertEventInfoTable(Item(1, "A", TimeText(1)), true), 0);
    store.QueryEventInfoTable(ACSEventInfo(), iTotal, 0, vec);
    // The list still holds its two entries from before, and the stored event comes behind them.
    // The total counts rows in the database, so it is 1 while the list has 3 entries.
    EXPECT_EQ(Cards(vec), (std::vector<std::string>{"kept", "", "A"}));  // appended, not cleared
    EXPECT_EQ(iTotal, 1);
    std::vector<ACSEventInfo> vecCache;
    store.GetEventCache(vecCache);
    EXPECT_EQ(Cards(vecCache), Cards(vec));  // the cache is a copy of the caller's whole list
}

TEST_F(DoorEventStoreTest, ASearchSqliteRefusesIsLoggedAndLeavesTheCache) {
    ASSERT_EQ(store.InsertEventInfoTable(
                  {Item(world.idFront, "A", TimeText(1)), Item(world.idBack, "B", TimeText(2))}),
              0);
    // Fills the cache with page 0. The rest of the test compares the cache with this state.
    ASSERT_EQ(Query(ACSEventInfo()).size(), 2u);
    std::vector<ACSEventInfo> vecCache;
    store.GetEventCache(vecCache);
    acstest::StoreLog log;
    struct Case {
        const char* pszName;
        int iSkipCount;
    };
    for (Case c : {Case{"with the count", 0}, Case{"without the count", 1}}) {
        SCOPED_TRACE(c.pszName);
        log.Clear();
        ACSEventInfo filter;
        // SQLite's default limit for a LIKE pattern is 50000 bytes. The statement itself is valid
        // and the error comes when it runs, which tests the path behind a successful prepare.
        filter.UserName = std::string(60000, 'u');  // a LIKE pattern over SQLite's limit
        filter.SkipCount = c.iSkipCount;
        std::vector<ACSEventInfo> vec(1);
        int32_t iTotal = 0;
        store.QueryEventInfoTable(filter, iTotal, 0, vec);
        EXPECT_EQ(vec.size(), 1u);
        EXPECT_EQ(iTotal, 0);
        // One line in both cases: when the count already fails, the page is not read as well,
        // which would report the same error twice.
        EXPECT_EQ(log.CountText("QueryEventInfoTable ERROR error msg = LIKE or GLOB pattern too complex"),
                  1u);
        std::vector<ACSEventInfo> vecAfter;
        store.GetEventCache(vecAfter);
        EXPECT_EQ(Cards(vecAfter), Cards(vecCache));
        EXPECT_EQ(store.CachedPage(), 0);
        std::vector<ACSEventInfo> vecPage;
        // Display page 1 of size 10 lies on database page 0, which is cached, so no query runs.
        // The filter given here would fail again if one did.
        store.SetEventCache(10, 1, filter, vecPage);
        EXPECT_EQ(Cards(vecPage), Cards(vecCache));  // the cached page still answers
    }
}

TEST_F(DoorEventStoreTest, SnapshotsAndMonitoredDoors) {
    // 2^32 plus the door's ID. Its low 32 bits are the ID itself, so a row stored under the wide
    // number is found under the plain one and the other way round.
    const int64_t i64Wide = (INT64_C(1) << 32) + world.idFront;  // stored as its low 32 bits
    const std::string strLongPath = "/snap/" + std::string(600, 'p') + "/it's.jpg";
    ACSSnapInfo snap;
    snap.UniqueID = world.idFront;
    snap.iNo = 2;
    snap.iWinIndex = 7;
    snap.EventTime = TimeText(5);
    snap.strPath = strLongPath;
    EXPECT_EQ(store.InsertSnapInfoTable(snap), 0);
    snap.iWinIndex = 8;
    snap.strPath = "second.jpg";
    snap.UniqueID = i64Wide;
    EXPECT_EQ(store.InsertSnapInfoTable(snap), 0);

    struct Case {
        const char* pszName;
        int64_t i64Id;
        int32_t iNo;
        std::string strTime;
        std::vector<int32_t> vecIndexes;
        std::vector<std::string> vecPaths;
    };
    const std::vector<Case> cases = {
        {"both", world.idFront, 2, TimeText(5), {0, 7, 8}, {"before", strLongPath, "second.jpg"}},
        {"wide id", i64Wide, 2, TimeText(5), {0, 7, 8}, {"before", strLongPath, "second.jpg"}},
        {"other number", world.idFront, 3, TimeText(5), {0}, {"before"}},
        {"other time", world.idFront, 2, TimeText(6), {0}, {"before"}},
        {"other door", world.idBack, 2, TimeText(5), {0}, {"before"}},
    };
    for (const Case& c : cases) {
        // The lists start with one entry to show that the rows found are appended. The cases
        // without a match must leave exactly that entry.
        std::vector<int32_t> vecIndexes{0};
        std::vector<std::string> vecPaths{"before"};
        store.QuerySnapInfoTable(c.i64Id, c.iNo, c.strTime, vecIndexes, vecPaths);
        EXPECT_EQ(vecIndexes, c.vecIndexes) << c.pszName;
        EXPECT_EQ(vecPaths, c.vecPaths) << c.pszName;
    }

    // The same door may be entered twice; the table has no key on it, and both entries get a row.
    EXPECT_EQ(store.InsertMonitorInfoTable(world.idFront), 0);
    EXPECT_EQ(store.InsertMonitorInfoTable(world.idFront), 0);
    EXPECT_EQ(store.InsertMonitorInfoTable(world.idGate), 0);
    int32_t iRows = 0, iColumns = 0;
    char** ppTable = store.QueryMonitorInfoTable(iRows, iColumns);
    ASSERT_NE(ppTable, nullptr);
    ASSERT_EQ(iRows, 3);
    ASSERT_EQ(iColumns, 2);
    // The table is one flat array with the column names as its first row, which the row count
    // leaves out: (3 + 1) * 2 = 8 cells. The texts are copied because the array is released on the
    // next line.
    std::vector<std::string> vecCells(ppTable, ppTable + (iRows + 1) * iColumns);
    // The caller owns the table and gives it back with FreeTable. ppTable is reused further down,
    // so the first table must be freed before that.
    SqliteDatabase::FreeTable(ppTable);
    const std::string strFront = std::to_string(world.idFront), strGate = std::to_string(world.idGate);
    EXPECT_EQ(vecCells,
              (std::vector<std::string>{"ID", "UniqueID", "1", strFront, "2", strFront, "3", strGate}));
    EXPECT_EQ(store.DeleteMonitorInfoTable((INT64_C(1) << 32) + world.idFront), 0);  // both rows of the door
    ppTable = store.QueryMonitorInfoTable(iRows, iColumns);
    ASSERT_NE(ppTable, nullptr);
    EXPECT_EQ(iRows, 1);
    // Cells 0 and 1 are the column names, cell 2 is the row's ID and cell 3 its UniqueID.
    EXPECT_EQ(std::string(ppTable[3]), strGate);
    SqliteDatabase::FreeTable(ppTable);
}

// Rows of every kind the filters tell apart; each card number names its row.
class DoorEventFilterTest : public DoorEventStoreTest {
protected:
    void SetUp() override {
        // Opens the store first, as the inserts at the end need it.
        DoorEventStoreTest::SetUp();
        // Collects the rows in vecItems and leaves the insert to one call at the end. The list
        // remains afterwards, and the read-back test compares the stored rows with it.
        auto add = [&](int64_t idChannel, const char* pszCard, int iTime, int32_t iType, uint32_t uJob,
                       const char* pszUser, int32_t iOpen, int32_t iInOut, int32_t iCardType) {
            ACSEventItem item = Item(idChannel, pszCard, TimeText(iTime), iType);
            item.JobNumber = uJob;
            item.UserName = pszUser;
            item.OpenDoorType = iOpen;
            item.InOrOutState = iInOut;
            item.CardType = iCardType;
            vecItems.push_back(item);
        };
        // Times rise from 100 to 800, so newest first means the reverse of this order. Two rows
        // share card 0 and differ in job, type and open-door type; r7 has a type that belongs to
        // none of the three categories tested.
        add(world.idFront, "r1", 100, 21, 0, "O'Brien", 1, 1, 0);
        add(world.idFront, "r2", 200, 102, 7, "Anna", 2, 2, 1);
        add(world.idBack, "0", 300, 106, 7, "Bert", 7, 1, 1);
        add(world.idBack, "0", 400, 109, 0, "Bert", 3, 2, 2);
        add(world.idGate, "r5", 500, 121, 7, "100%_sure", 4, 1, 0);
        add(world.idB, "r6", 600, ACS_EVENT_TYPE_DEVICE, 9, "obrien", 8, 2, 0);
        add(world.idGate, "r7", 700, 5, 0, "Carl", 1, 1, 0);
        add(world.idFront, "r8", 800, 20002, 3, "", 2, 1, 0);
        ASSERT_EQ(store.InsertEventInfoTable(vecItems), 0);
    }
    std::vector<ACSEventItem> vecItems;
};

TEST_F(DoorEventFilterTest, EveryFilterSelectsItsRowsAndCountsThem) {
    struct Case {
        const char* pszName;
        std::function<void(ACSEventInfo&)> fnSet;
        std::vector<std::string> vecCards;  // newest first
    };
    const std::vector<Case> cases = {
        {"none", [](ACSEventInfo&) {}, {"r8", "r7", "r6", "r5", "0", "0", "r2", "r1"}},
        {"time range, both ends included",
         [](ACSEventInfo& f) {
             // Both times must be set for a range to apply. 200 and 400 are the exact times of r2
             // and of the second card 0, so excluding either end would lose a row.
             f.EventTime = TimeText(200);
             f.EndTime = TimeText(400);
         },
         {"0", "0", "r2"}},
        {"begin time only is no range",
         [](ACSEventInfo& f) { f.EventTime = TimeText(700); },
         {"r8", "r7", "r6", "r5", "0", "0", "r2", "r1"}},
        {"user contains, quote", [](ACSEventInfo& f) { f.UserName = "'B"; }, {"r1"}},
        {"user contains, any case", [](ACSEventInfo& f) { f.UserName = "brien"; }, {"r6", "r1"}},
        {"user with LIKE's wildcards", [](ACSEventInfo& f) { f.UserName = "0%_s"; }, {"r5"}},
        {"job only", [](ACSEventInfo& f) { f.JobNumber = 7; }, {"r5", "0", "r2"}},
        {"card only", [](ACSEventInfo& f) { f.CardNumber = "r2"; }, {"r2"}},
        {"card or job",
         [](ACSEventInfo& f) {
             // Card and job widen each other instead of narrowing: r1 matches by its card, r6 by
             // job 9, and no row has both.
             f.CardNumber = "r1";
             f.JobNumber = 9;
         },
         {"r6", "r1"}},
        {"card 0 with a job: card 0 or the job, job above 0",
         [](ACSEventInfo& f) {
             // Card 0 or job 7 first gives r2, both rows with card 0, and r5. The card 0 row at
             // time 400 has job 0 and is dropped, which leaves a single 0 in the result.
             f.CardNumber = "0";
             f.JobNumber = 7;
         },
         {"r5", "0", "r2"}},
        {"card 0 without a job", [](ACSEventInfo& f) { f.CardNumber = "0"; }, {"0"}},
        {"device name", [](ACSEventInfo& f) { f.DeviceName = "Controller B"; }, {"r7", "r6", "r5"}},
        {"door name", [](ACSEventInfo& f) { f.DoorName = "Back door"; }, {"0", "0"}},
        {"open-door type 8 is 1, 2 or 7",
         [](ACSEventInfo& f) { f.OpenDoorType = 8; },
         {"r8", "r7", "0", "r2", "r1"}},
        {"open-door type", [](ACSEventInfo& f) { f.OpenDoorType = 3; }, {"0"}},
        {"in or out", [](ACSEventInfo& f) { f.InOrOutState = 2; }, {"r6", "0", "r2"}},
        {"category 1", [](ACSEventInfo& f) { f.Category = 1; }, {"r2", "r1"}},
        {"category 2", [](ACSEventInfo& f) { f.Category = 2; }, {"r8", "0", "0"}},
        {"category 3", [](ACSEventInfo& f) { f.Category = 3; }, {"r6", "r5"}},
        {"category with a type",
         [](ACSEventInfo& f) {
             // Category 2 alone gives types 106, 109 and 20002. The type then narrows it to the
             // row at time 400.
             f.Category = 2;
             f.EventType = 109;
         },
         {"0"}},
        {"type without a category selects every type",
         [](ACSEventInfo& f) {
             // Category -1 means no category. r7 has type 5, so if the type counted by itself, the
             // result would be r7 alone.
             f.Category = -1;
             f.EventType = 5;
         },
         {"r8", "r7", "r6", "r5", "0", "0", "r2", "r1"}},
        {"card type", [](ACSEventInfo& f) { f.CardType = 1; }, {"0", "r2"}},
        {"card type 0", [](ACSEventInfo& f) { f.CardType = 0; }, {"r8", "r7", "r6", "r5", "r1"}},
        {"several",
         [](ACSEventInfo& f) {
             // All eight rows lie in the range. Controller A leaves r1, r2, both 0 and r8;
             // open-door type 8, meaning 1, 2 or 7, drops the 0 with type 3; direction 1 drops r2.
             f.EventTime = TimeText(100);
             f.EndTime = TimeText(800);
             f.DeviceName = "Controller A";
             f.OpenDoorType = 8;
             f.InOrOutState = 1;
         },
         {"r8", "0", "r1"}},
        {"nothing matches", [](ACSEventInfo& f) { f.DoorName = "Front door'; --"; }, {}},
    };
    for (const Case& c : cases) {
        // A new filter for every case: a field set by one case would otherwise restrict the next.
        ACSEventInfo filter;
        c.fnSet(filter);
        int32_t iTotal = -1;
        EXPECT_EQ(Cards(Query(filter, 0, &iTotal)), c.vecCards) << c.pszName;
        // The total comes from a count of its own, separate from the rows, so it is checked
        // against the same expectation.
        EXPECT_EQ(iTotal, static_cast<int32_t>(c.vecCards.size())) << c.pszName;
    }
}

TEST_F(DoorEventFilterTest, RowsReadBackCarryTheStoredFieldsAndTheirDoor) {
    std::vector<ACSEventInfo> vec = Query(ACSEventInfo());
    ASSERT_EQ(vec.size(), vecItems.size());
    // The search gives newest first and vecItems is in ascending time, so reversing makes index i
    // mean the same event in both.
    std::reverse(vec.begin(), vec.end());
    for (size_t i = 0; i < vec.size(); ++i) {
        const ACSEventItem& item = vecItems[i];
        const ACSEventInfo& row = vec[i];
        SCOPED_TRACE(item.CardNumber + " " + item.EventTime);
        EXPECT_EQ(row.SkipCount, 0);
        // CardType keeps its unset value of -1 in rows read back, even where the stored card type
        // is 1 or 2. Whoever needs the stored value cannot take it from this result.
        EXPECT_EQ(row.CardType, -1);
        EXPECT_EQ(row.Category, -1);
        EXPECT_EQ(row.EndTime, "");
        EXPECT_EQ(row.JobNumber, item.JobNumber);
        EXPECT_EQ(row.CardNumber, item.CardNumber);
        EXPECT_EQ(row.EventType, item.EventType);
        EXPECT_EQ(row.EventTime, item.EventTime);
        EXPECT_EQ(row.LocalEventTime, item.LocalEventTime);
        EXPECT_EQ(row.UserName, item.UserName);
        EXPECT_EQ(row.OpenDoorType, item.OpenDoorType);
        EXPECT_EQ(row.InOrOutState, item.InOrOutState);
        EXPECT_EQ(row.CamerID, item.CamerID);
        EXPECT_FALSE(row.bHaveRecord);
    }
    // Device ID and channel number are not in the event table. They are looked up from the stored
    // channel while reading: the front door is channel 0 and the back door channel 1 of controller
    // A, the gate channel 4 of controller B.
    EXPECT_EQ(vec[0].DeviceID, world.idA);
    EXPECT_EQ(vec[0].ChannelNo, 0);
    EXPECT_EQ(vec[0].DoorName, "Front door");
    EXPECT_EQ(vec[2].DeviceID, world.idA);
    EXPECT_EQ(vec[2].ChannelNo, 1);
    EXPECT_EQ(vec[4].DeviceID, world.idB);
    EXPECT_EQ(vec[4].ChannelNo, 4);
    EXPECT_EQ(vec[4].DeviceName, "Controller B");

    // A channel that no longer exists reads back without device and number; SkipCount keeps the total.
    EXPECT_EQ(store.InsertEventInfoTable(Item(88888, "gone", TimeText(900)), false), 0);
    ACSEventInfo filter;
    filter.CardNumber = "gone";
    filter.SkipCount = 1;
    // A value no count could give here, since a single row matches. With SkipCount set it must
    // come back untouched.
    int32_t iTotal = 42;
    std::vector<ACSEventInfo> vecGone;
    store.QueryEventInfoTable(filter, iTotal, 0, vecGone);
    ASSERT_EQ(vecGone.size(), 1u);
    EXPECT_EQ(iTotal, 42);
    EXPECT_EQ(vecGone[0].DeviceID, 0);
    EXPECT_EQ(vecGone[0].ChannelNo, 0);
}

TEST_F(DoorEventFilterTest, CacheAndCameraOfACachedEvent) {
    std::vector<ACSEventInfo> vecEmpty;
    // The database holds eight rows, yet the result is empty: display page 1 falls on page 0,
    // which the store takes as already cached, so it does not query.
    store.SetEventCache(10, 1, ACSEventInfo(), vecEmpty);  // the empty cache counts as page 0
    EXPECT_TRUE(vecEmpty.empty());

    std::vector<ACSEventInfo> vec = Query(ACSEventInfo());
    std::vector<ACSEventInfo> vecCache;
    store.GetEventCache(vecCache);
    EXPECT_EQ(Cards(vecCache), Cards(vec));
    struct Case {
        const char* pszName;
        int64_t i64Device;
        int32_t iChannel;
        std::string strTime;
        int32_t iType;
        std::string strCamera;
    };
    // The lookup needs device, channel, time and type to agree. Each of the last four cases
    // changes one of them from the first case, and the caller's text must then stay as it was.
    const std::vector<Case> cases = {
        {"match", world.idA, 1, TimeText(400), 109, "cam-0"},
        {"match on another door", world.idB, 4, TimeText(500), 121, "cam-r5"},
        {"other type", world.idA, 1, TimeText(400), 106, "unchanged"},
        {"other time", world.idA, 1, TimeText(401), 109, "unchanged"},
        {"other channel", world.idA, 0, TimeText(400), 109, "unchanged"},
        {"other device", world.idB, 1, TimeText(400), 109, "unchanged"},
    };
    for (const Case& c : cases) {
        std::string strCamera = "unchanged";
        // Searches the cached rows and writes the camera of the matching one to the last argument.
        // It needs an earlier search to have filled the cache, and it leaves the cache itself as
        // it is.
        store.UpdateEventCache(c.i64Device, c.iChannel, c.strTime, c.iType, strCamera);
        EXPECT_EQ(strCamera, c.strCamera) << c.pszName;
    }
    std::vector<ACSEventInfo> vecAfter;
    store.GetEventCache(vecAfter);
    EXPECT_EQ(Cards(vecAfter), Cards(vecCache));
}

// 4,500 rows in lists, with runs of equal event times that straddle the page edges.
class DoorEventPagingTest : public ::testing::Test {
protected:
    // Two full database pages of 2000 rows and a third with 500, so there is a full page, an inner
    // edge and a short last page to test.
    static constexpr int kRows = 4500;
    void SetUp() override {
        ASSERT_EQ(store.OpenEventInfoDB(dir.Path()), 0);
        Fill(store, 0, kRows);
    }
    // Card cN is the row with index N, and higher numbers are newer. Newest first, page 0 ends
    // with c2500 and page 1 starts with c2499. Both have time 2500 / 7 = 2499 / 7 = 357, so the
    // row ID alone decides the order at that edge.
    static void Fill(DoorEventStore& s, int iFrom, int iTo) {
        std::vector<ACSEventItem> vec;
        for (int i = iFrom; i < iTo; ++i) {
            // Seven rows share each time: ties break by the row id.
            vec.push_back(Item(1 + i % 3, "c" + std::to_string(i), TimeText(i / 7), 21 + i % 2));
            // Sends lists of 1000 and the remainder with the last row: four full lists and one of
            // 500.
            if (vec.size() == 1000 || i + 1 == iTo) {
                ASSERT_EQ(s.InsertEventInfoTable(vec), 0);
                vec.clear();
            }
        }
    }
    // The reference order, read in a single statement without pages. The store's pages, put
    // together, have to give this list.
    std::vector<std::string> Expected(const char* pszWhere = "") {
        RawDb raw(dir.File(DoorEventStore::DB_FILE));
        std::string strSql = std::string("SELECT CardNumber FROM ACS_EventInfoTable ") + pszWhere +
                             " ORDER BY EventTime DESC, ID DESC";
        return raw.Texts(strSql.c_str());
    }

public:
    // Public because the case table of a later test holds lambdas that reach these members through
    // a DoorEventPagingTest reference, which protected access would not allow from a derived test
    // class.
    kelvotest::TempDir dir;
    DoorEventStore store;
};

TEST_F(DoorEventPagingTest, DisplayPagesFollowEachOtherAcrossDatabasePages) {
    const std::vector<std::string> vecAll = Expected();
    ASSERT_EQ(vecAll.size(), static_cast<size_t>(kRows));
    ACSEventInfo filter;
    int32_t iTotal = 0;
    std::vector<ACSEventInfo> vecFirst;
    store.QueryEventInfoTable(filter, iTotal, 0, vecFirst);
    EXPECT_EQ(iTotal, kRows);

    for (int32_t iSize : {100, 300, 2000, 7, 1999, 1}) {
        SCOPED_TRACE("page size " + std::to_string(iSize));
        // Rounded up. For size 7 this is 4506 / 7 = 643 pages, the last one with 4500 - 642 * 7 =
        // 6 rows.
        const int32_t iPages = (kRows + iSize - 1) / iSize;
        std::vector<int32_t> vecOrder;
        for (int32_t p = 1; p <= iPages; ++p) vecOrder.push_back(p);
        for (bool bBackwards : {false, true}) {
            // One place more than there are pages, so that the page number, which starts at 1, can
            // be the index.
            std::vector<std::vector<std::string>> vecPages(iPages + 1);
            for (int32_t p : vecOrder) {
                std::vector<ACSEventInfo> vecPage;
                // A display page may need rows from two database pages. With size 300, page 7 is
                // rows 1800 to 2099: 200 from database page 0 and 100 from page 1, which is then
                // the cached one.
                store.SetEventCache(iSize, p, filter, vecPage);
                vecPages[p] = Cards(vecPage);
                const size_t uFirst = static_cast<size_t>(p - 1) * iSize;
                // Cuts the end at the number of rows, for the last page that is not full.
                const size_t uEnd = std::min(vecAll.size(), uFirst + iSize);
                ASSERT_EQ(vecPages[p],
                          std::vector<std::string>(vecAll.begin() + uFirst, vecAll.begin() + uEnd))
                    << "display page " << p << (bBackwards ? " backwards" : "");
                // The cache holds the database page of the display page's last row.
                const int32_t iLastPage = static_cast<int32_t>((uEnd - 1) / DoorEventStore::DB_PAGE_ROWS);
                EXPECT_EQ(store.CachedPage(), iLastPage) << "display page " << p;
            }
            // Turns the order round for the second pass. Going backwards, the page needed lies
            // before the cached one, so the store cannot simply read on from its last row.
            std::reverse(vecOrder.begin(), vecOrder.end());
        }
        std::vector<ACSEventInfo> vecBeyond;
        store.SetEventCache(iSize, iPages + 1, filter, vecBeyond);
        EXPECT_TRUE(vecBeyond.empty());
    }

    struct Bad {
        int32_t iSize, iPage;
    };
    // Sizes outside 1 to 2000 and pages below 1 give nothing. For size 2000 and page INT32_MAX the
    // first row's number does not fit in 32 bits; that call must come out empty as well.
    for (Bad bad : {Bad{0, 1}, Bad{2001, 1}, Bad{-5, 1}, Bad{100, 0}, Bad{100, -3}, Bad{2000, INT32_MAX}}) {
        std::vector<ACSEventInfo> vec;
        store.SetEventCache(bad.iSize, bad.iPage, filter, vec);
        EXPECT_TRUE(vec.empty()) << bad.iSize << " " << bad.iPage;
    }
}

TEST_F(DoorEventPagingTest, TheCachedPageIsRecordedWhenTheCacheIsReplaced) {
    ACSEventInfo filter;
    std::vector<ACSEventInfo> vec;
    int32_t iTotal = 0;
    store.QueryEventInfoTable(filter, iTotal, 2, vec);
    EXPECT_EQ(store.CachedPage(), 2);
    std::vector<ACSEventInfo> vecPage;
    // The first row is (41 - 1) * 100 = 4000, and 4000 / 2000 is database page 2, at offset 0. The
    // result must therefore be the first 100 rows of the page just read.
    store.SetEventCache(100, 41, filter, vecPage);  // rows 4000-4099: from the cache, no new query
    const std::vector<std::string> vecCards = Cards(vec);
    EXPECT_EQ(Cards(vecPage), std::vector<std::string>(vecCards.begin(), vecCards.begin() + 100));
    // A total of 0 resets the cached page number even when the statement fails to prepare.
    filter.DoorName = "x";
    iTotal = 0;
    store.QueryEventInfoTable(filter, iTotal, -1, vec);
    EXPECT_EQ(store.CachedPage(), 0);
}

// The store has two ways to read a page: go on behind the last row of the page before, or skip all
// earlier rows. The first is right only while the data is unchanged, so each case checks which way
// was taken and that both give the same rows.
TEST_F(DoorEventPagingTest, ReadingAfterTheLastRowGivesTheRowsOfSkipping) {
    struct Case {
        const char* pszName;
        std::function<void(ACSEventInfo&)> fnFilter;
        // A change made between page 0 and page 1. Empty for the cases in which nothing happens in
        // between.
        std::function<void(DoorEventPagingTest&)> fnBetween;  // after page 0
        // Whether page 1 may be read by going on from page 0's last row. After a change it has to
        // be read by skipping.
        bool bByAnchor;
    };
    const std::vector<Case> cases = {
        {"no filter", [](ACSEventInfo&) {}, nullptr, true},
        {"time range",
         [](ACSEventInfo& f) {
             f.EventTime = TimeText(10);
             f.EndTime = TimeText(600);
         },
         nullptr, true},
        {"type filter", [](ACSEventInfo& f) { f.Category = 1; }, nullptr, true},
        {"own insert", [](ACSEventInfo&) {},
         [](DoorEventPagingTest& t) {
             ASSERT_EQ(t.store.InsertEventInfoTable(Item(2, "mine", TimeText(0)), true), 0);
         },
         false},
        {"own insert that failed", [](ACSEventInfo&) {},
         [](DoorEventPagingTest& t) {
             // Card c0 with this channel, time and type is already stored, so the key refuses it.
             // Even an insert that stores nothing makes the store give up the remembered row.
             ASSERT_EQ(t.store.InsertEventInfoTable(Item(1, "c0", TimeText(0)), true), -1);
         },
         false},
        {"another connection's insert", [](ACSEventInfo&) {},
         [](DoorEventPagingTest& t) {
             // The store takes no part in this insert, so it has to notice the change in the file
             // itself. The row becomes part of the order that the pages are cut from.
             RawDb raw(t.dir.File(DoorEventStore::DB_FILE));
             ASSERT_EQ(raw->Execute(
                           "INSERT INTO ACS_EventInfoTable (ChnlUniqueID, JobNumber, CardNumber, EventType, "
                           "EventTime, UserName, DeviceName, DoorName, OpenDoorType, InOrOutState, "
                           "bHaveRecord, CamerID, CardType, LocalEventTime) VALUES (1, 0, 'theirs', 21, "
                           "'2026-01-01 00:00:00', '', '', '', 0, 0, 0, '', 0, '')"),
                       0);
         },
         false},
        {"another connection's delete", [](ACSEventInfo&) {},
         [](DoorEventPagingTest& t) {
             RawDb raw(t.dir.File(DoorEventStore::DB_FILE));
             // c4499 is the newest row, so all others move up by one. Skipping 2000 rows now
             // starts page 1 at c2498, while going on from page 0's old last row, c2500, would
             // start it at c2499.
             ASSERT_EQ(raw->Execute("DELETE FROM ACS_EventInfoTable WHERE CardNumber = 'c4499'"), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ACSEventInfo filter;
        c.fnFilter(filter);
        std::vector<ACSEventInfo> vecPage;
        int32_t iTotal = 0;
        store.QueryEventInfoTable(filter, iTotal, 0, vecPage);
        if (c.fnBetween) c.fnBetween(*this);
        for (int32_t d = 1; d <= 3; ++d) {
            std::vector<ACSEventInfo> vecNext;
            // Not 0, because a total of 0 resets the number of the cached page.
            iTotal = 1;
            store.QueryEventInfoTable(filter, iTotal, d, vecNext);
            // Page 1 depends on the case. Reading it records a new last row, so pages 2 and 3 go
            // on from there again, even though page 3 would start at row 6000 and is past the end.
            EXPECT_EQ(store.LastPageByAnchor(), d > 1 || c.bByAnchor) << "page " << d;
            DoorEventStore fresh;  // a store that has read nothing skips rows
            ASSERT_EQ(fresh.OpenEventInfoDB(dir.Path()), 0);
            std::vector<ACSEventInfo> vecSkipped;
            fresh.QueryEventInfoTable(filter, iTotal, d, vecSkipped);
            EXPECT_FALSE(fresh.LastPageByAnchor());
            EXPECT_EQ(Cards(vecNext), Cards(vecSkipped)) << "page " << d;
        }
        // Another filter does not follow this filter's row.
        ACSEventInfo other = filter;
        // Page 4 would follow page 3 by its number, so the changed filter is the one thing that
        // forbids going on from the remembered row.
        other.InOrOutState = 5;
        std::vector<ACSEventInfo> vecOther;
        store.QueryEventInfoTable(other, iTotal, 4, vecOther);
        EXPECT_FALSE(store.LastPageByAnchor());
    }
}

}  // namespace

namespace {

TEST(DoorEventStore, AFailedCommitIsRolledBackAndReported) {
    kelvotest::TempDir dir;
    DoorEventStore store;
    ASSERT_EQ(store.OpenEventInfoDB(dir.Path()), 0);
    ASSERT_EQ(store.InsertEventInfoTable(Item(1, "first", TimeText(1)), true), 0);
    acstest::StoreLog log;
    {
        // A reader in the middle of its statement keeps the file shared: the store's COMMIT cannot finish.
        RawDb reader(dir.File(DoorEventStore::DB_FILE));
        auto stmt = reader->Prepare("SELECT CardNumber FROM ACS_EventInfoTable");
        ASSERT_TRUE(stmt);
        // One step is taken and the statement is left unfinished, which keeps its read lock on the
        // file. The lock goes when stmt and reader leave this block, before the checks below.
        ASSERT_EQ(stmt->Step(), 1);
        // The rows themselves are accepted and it is the COMMIT that fails. A list insert, which
        // tolerates refused rows, must report this with -1.
        EXPECT_EQ(store.InsertEventInfoTable({Item(1, "a", TimeText(2)), Item(1, "b", TimeText(3))}), -1);
        EXPECT_EQ(store.InsertEventInfoTable(Item(1, "c", TimeText(4)), true), -1);
        // One line for two failed event inserts: the single insert writes it, with its channel,
        // and the list insert does not.
        EXPECT_EQ(log.CountText("--------commit transaction----------  iChnlUniqueID = 1"), 1u);
        ACSSnapInfo snap;
        snap.UniqueID = 1;
        EXPECT_EQ(store.InsertSnapInfoTable(snap), -1);
    }
    // Nothing of the three stayed, and no transaction was left open.
    RawDb raw(dir.File(DoorEventStore::DB_FILE));
    EXPECT_EQ(raw.Texts("SELECT CardNumber FROM ACS_EventInfoTable"), std::vector<std::string>{"first"});
    EXPECT_EQ(raw.Number("SELECT count(*) FROM ACS_SnapInfoTable"), 0);
    // The same event as in the failed list. It goes in now, so neither its key nor an open
    // transaction was left behind; together with the first row that makes two.
    EXPECT_EQ(store.InsertEventInfoTable({Item(1, "a", TimeText(2))}), 0);
    EXPECT_EQ(raw.Number("SELECT count(*) FROM ACS_EventInfoTable"), 2);
}

}  // namespace

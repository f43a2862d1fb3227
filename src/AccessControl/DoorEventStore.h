// The door-event database "ACSEventInfo.db" of the access-control module: door events, their snapshot
// files and the monitored doors, and the filtered search that reads events a database page (2000 rows) at a
// time into a page cache from which the host's display pages are cut. Owned by the module, which forwards
// its door-event operations here; any thread may call it: each public operation holds the store's mutex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AccessControlEventRecords.h"
#include "SqliteDatabase.h"
#include "ozl/DMutex.h"

namespace KelvoLogic {

class IDeviceManager;

class DoorEventStore {
public:
    static constexpr const char* DB_FILE = "ACSEventInfo.db";
    static constexpr int32_t DB_PAGE_ROWS = 2000;

    explicit DoorEventStore(IDeviceManager* pDeviceManager = nullptr);
    ~DoorEventStore() = default;
    DoorEventStore(const DoorEventStore&) = delete;
    DoorEventStore& operator=(const DoorEventStore&) = delete;

    // Names come from the organisation through it; null makes every look-up fail (names stay empty).
    void SetDeviceManager(IDeviceManager* pDeviceManager);

    // Opens or creates the database in the directory and brings its tables up to date; does nothing when
    // it is open already. 0, or -1 (logged, closed; a later call tries again) when it cannot be opened or
    // is not a usable store: not a database, an event table without the store's columns (never altered;
    // only the two columns an older version lacks are added), a lock held past the wait. A lock held by
    // another connection is waited for up to 2 s (the store is called on the host's threads only).
    int OpenEventInfoDB(const std::string& strDirectory);
    bool IsOpen();

    // The inserts answer 0 when their transaction was committed, -1 otherwise (logged with SQLite's text).
    // In a list a row refused (an event already stored) is logged and skipped and the rest still goes in;
    // any other failure rolls the whole list back.
    int InsertEventInfoTable(const std::vector<ACSEventItem>& vecItems);
    int InsertEventInfoTable(ACSEventItem item, bool bSkipLookup);
    int InsertSnapInfoTable(ACSSnapInfo info);
    int InsertMonitorInfoTable(int64_t i64ChannelID);
    int DeleteMonitorInfoTable(int64_t i64ChannelID);

    // Appends the rows of database page iPage (from 0) that meet the filter to vecOut, then makes the
    // cache a copy of vecOut. A total of 0 passed in resets the cached page number; without SkipCount the
    // count of matching rows is written to iTotal. A search SQLite refuses is logged with its text and
    // leaves vecOut, iTotal and the cache as they were.
    void QueryEventInfoTable(ACSEventInfo filter, int32_t& iTotal, int32_t iPage,
                             std::vector<ACSEventInfo>& vecOut);
    // Appends the window index and path of each snapshot of the door, number and event time.
    void QuerySnapInfoTable(int64_t i64UniqueID, int32_t iNo, const std::string& strEventTime,
                            std::vector<int32_t>& vecWinIndexes, std::vector<std::string>& vecPaths);
    // The monitored doors as a table of texts ("ID", "UniqueID", then each row), or null; the caller frees
    // it with SqliteDatabase::FreeTable.
    char** QueryMonitorInfoTable(int32_t& iRows, int32_t& iColumns);

    void GetEventCache(std::vector<ACSEventInfo>& vecOut);
    // Appends display page iDisplayPage (from 1) of iPageSize rows: rows (p-1)*s to p*s-1 of the result.
    // Sizes outside 1..2000 and pages below 1 append nothing.
    void SetEventCache(int32_t iPageSize, int32_t iDisplayPage, ACSEventInfo filter,
                       std::vector<ACSEventInfo>& vecOut);
    // The camera id of the first cached event that matches; strCamerID is left alone without a match.
    void UpdateEventCache(int64_t i64DeviceID, int32_t iChannelNo, const std::string& strEventTime,
                          int32_t iEventType, std::string& strCamerID);

    // For tests and the benchmark: the cached page number, and whether the last page read followed the
    // anchor of the page before it instead of skipping rows.
    int32_t CachedPage();
    bool LastPageByAnchor();

private:
    // The WHERE clause of a filter (empty, or starting with " WHERE ") and the values it binds, in order.
    struct Conditions {
        std::string strSql;
        std::vector<SqliteValue> vecValues;
        // The clause and its values as one text: equal keys select the same rows.
        std::string Key() const;
    };
    // The last row of the database page read last, for reading the page after it by key.
    struct Anchor {
        bool bValid = false;
        int32_t iPage = 0;
        std::string strFilterKey;
        std::string strEventTime;
        int64_t i64ID = 0;
        int64_t i64DataVersion = 0;
        uint64_t u64Writes = 0;
    };

    void LookUpNames(const ACSEventItem& item, std::string& strDeviceName, std::string& strDoorName);
    // Binds and runs the row statement (reset first); true when the row went in.
    bool InsertRow(SqliteStatement& stmt, const ACSEventItem& item, const std::string& strDeviceName,
                   const std::string& strDoorName);
    // After an anchor the time range keeps only its begin (the anchor lies inside it).
    static Conditions BuildConditions(const ACSEventInfo& filter, bool bAfterAnchor = false);
    int64_t DataVersion();
    // Appends the rows of database page iPage; false (logged, vecOut as it was) when SQLite refused the
    // search.
    bool ReadPage(const ACSEventInfo& filter, int32_t iPage, std::vector<ACSEventInfo>& vecOut);
    void ReplaceCache(const std::vector<ACSEventInfo>& vecRows, int32_t iPage);
    void LogSearchFailure();

    ozl::DMutex m_mutex;
    IDeviceManager* m_pDeviceManager;
    SqliteDatabase m_db;
    std::vector<ACSEventInfo> m_vecCache;
    int32_t m_iCachedPage = 0;
    Anchor m_anchor;
    uint64_t m_u64Writes = 0;  // writes this store made to the event table
    bool m_bLastByAnchor = false;
};

}  // namespace KelvoLogic

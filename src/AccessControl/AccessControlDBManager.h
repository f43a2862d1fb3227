// The attendance store: points, periods, classes, holidays, schedulings and sign records in the SQLite
// file "AccessControl.db". Owned by the access-control module (made in Init, deleted in UnInit); any
// thread may call it: every operation holds the store's mutex from start to end. A lock held by another
// connection is waited for up to 2 s on the host's threads, at most 100 ms on the bus thread named by
// SetWaitBus; the bus thread's clean-ups that still fail are kept and made before the next write.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "AccessControlRecords.h"
#include "SqliteDatabase.h"
#include "ozl/DMutex.h"

namespace KelvoLogic {

class AccessControlDBManager {
public:
    // Opens or creates the file at strPath and makes its tables. A file that is not a usable store (not
    // a database, a table of another shape, a lock held past the wait) is logged and left closed: every
    // operation fails, and each later one tries the open again.
    explicit AccessControlDBManager(const std::string& strPath);
    virtual ~AccessControlDBManager();
    AccessControlDBManager(const AccessControlDBManager&) = delete;
    AccessControlDBManager& operator=(const AccessControlDBManager&) = delete;

    bool IsOpen();
    // Statements run on this bus's dispatch thread wait at most 100 ms for a lock.
    void SetWaitBus(const ozl::DMsgBus* pBus);

    // For the bus thread's clean-ups: runs fnWrite now; when it fails (logged with SQLite's text) it is
    // kept, a later write of the same key taking its place, and made before the store's next write. 0
    // when it was made now.
    int WriteOrKeep(const std::string& strKey, std::function<int(AccessControlDBManager&)> fnWrite);
    // Deletes the attendance points of every device that is not in vecHeld; 0 or -1.
    int DropDevicesNotIn(const std::vector<int64_t>& vecHeld);

    // Lists handed in for output are appended to; on -1 they are left as they were.
    int GetATNDPoints(std::vector<ATNDPointRecord>& vecPoints);
    int SetATNDPoint(const ATNDPointRecord& point);
    int DelATNDPoint(int64_t i64DeviceID, int32_t iChannel);
    int DelATNDPointsOfDevice(int64_t i64DeviceID);
    int ModifyATNDPoint(const ATNDPointRecord& point);

    int GetATNDPeriods(std::vector<ATNDPeriodRecord>& vecPeriods);
    // The new period's id (the record's own is ignored), or -1.
    int64_t AddATNDPeriod(const ATNDPeriodRecord& period);
    int DelATNDPeriod(int64_t i64ID);
    int ModifyATNDPeriod(const ATNDPeriodRecord& period);
    bool IsATNDPeriodUsed(int64_t i64ID);

    int GetATNDClasses(std::vector<ATNDClassRecord>& vecClasses);
    int64_t AddATNDClass(const ATNDClassRecord& cls);
    int DelATNDClass(int64_t i64ID);
    int ModifyATNDClass(const ATNDClassRecord& cls);
    bool IsATNDClassUsed(int64_t i64ID);

    // Latest BeginTime first.
    int GetATNDHolidays(std::vector<ATNDHolidayRecord>& vecHolidays);
    int64_t AddATNDHoliday(const ATNDHolidayRecord& holiday);
    int DelATNDHoliday(int64_t i64ID);
    int ModifyATNDHoliday(const ATNDHolidayRecord& holiday);

    int GetATNDDepartmentScheduling(std::vector<ATNDDepartmentSchedulingRecord>& vecRecords);
    int AddATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& record);
    int DelATNDDepartmentScheduling(int64_t i64DepartmentID);
    int SetATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& record);

    int GetATNDNormalScheduling(int64_t i64PersonID, std::vector<ATNDNormalSchedulingRecord>& vecRecords);
    int AddATNDNormalScheduling(const ATNDNormalSchedulingRecord& record);
    int DelATNDNormalScheduling(int64_t i64PersonID);
    // Every row of the person gets the record's class and times.
    int ModifyATNDNormalScheduling(const ATNDNormalSchedulingRecord& record);

    // The person's rows with i64From <= DateTime <= i64To.
    int GetATNDTemporaryScheduling(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                                   std::vector<ATNDTemporarySchedulingRecord>& vecRecords);
    int AddATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& record);
    int DelATNDTemporaryScheduling(int64_t i64PersonID, int64_t i64DateTime);
    int DelATNDTemporarySchedulingOfPerson(int64_t i64PersonID);
    int ModifyATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& record);

    // What one person's month of attendance is worked out from, read under one hold of the mutex and in
    // one read transaction, so that the lists agree with one another.
    struct CalcInputs {
        std::vector<ATNDPeriodRecord> periods;
        std::vector<ATNDClassRecord> classes;
        std::vector<ATNDHolidayRecord> holidays;
        bool bNormalRead = false;
        std::vector<ATNDNormalSchedulingRecord> normal;
        bool bTemporaryRead = false;
        std::vector<ATNDTemporarySchedulingRecord> temporary;
    };
    // Fills in: 0, or -1 when the periods, classes or holidays cannot be read (a failed read of the
    // person's schedulings only leaves its flag false).
    int GetATNDCalcInputs(int64_t i64PersonID, int64_t i64From, int64_t i64To, CalcInputs& inputs);

    virtual int GetATNDData(int64_t i64From, int64_t i64To, std::vector<ATNDDataRecord>& vecRecords);
    virtual int GetATNDDataOfPerson(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                                    std::vector<ATNDDataRecord>& vecRecords);
    // One transaction: a record whose person already signed at its DateTime is skipped (the first is
    // kept); 0 once committed, -1 when nothing was stored.
    virtual int AddATNDData(const std::vector<ATNDDataRecord>& vecRecords);

private:
    using Values = std::initializer_list<SqliteValue>;

    // The private operations below run with the mutex held by the public one.
    // Opens the file and makes its tables unless it is open; 0, or -1 (logged, closed).
    int OpenFile();
    int CreateTables();
    // Before a write outside a transaction: the file open and the kept writes retried.
    bool ReadyToWrite();
    // A write transaction, begun after ReadyToWrite.
    SqliteTransaction BeginWrite();
    // One statement with its values bound; failures (a null statement: the prepare failed) are logged.
    int ExecuteSQL(const char* pszSql, Values values);
    int ExecuteSQL(SqliteStatement* pStmt, Values values);
    // A query with its values bound, or null (logged).
    std::unique_ptr<SqliteStatement> Query(const char* pszSql, Values values);
    // Reads every row of the query through row and appends them to vecOut once all were read; -1 (logged)
    // when the query is null or a step fails, vecOut unchanged.
    template <typename T, typename Row>
    int ReadList(SqliteStatement* pStmt, std::vector<T>& vecOut, Row row);
    // Transaction ends, logged when they fail.
    bool Began(const SqliteTransaction& txn);
    int Commit(SqliteTransaction& txn);
    // Reads the one value of a query: 1 (i64Value set), 0 when it gave no row, -1 when it failed (a failed
    // prepare or bind is logged).
    int ReadOne(const char* pszSql, Values values, int64_t& i64Value);
    // The next free id of the table: 1 above its largest. The id helpers run inside the transaction that
    // inserts the row, so that another connection cannot take the same id meanwhile.
    int64_t GetMaxID(const char* pszTable);
    // The next free period id: above every stored period, and not named by a class or a temporary row.
    int64_t NextPeriodID();
    bool CountWhere(const char* pszSql, Values values);
    bool ExistsID(const char* pszTable, int64_t i64ID);
    int DeleteByID(const char* pszTable, int64_t i64ID);
    int InsertSections(int64_t i64ID, const std::vector<ATNDPeriodSectionRecord>& vecSections);
    int InsertDetails(int64_t i64ID, const std::vector<int64_t>& vecPeriodIDs);

    ozl::DMutex m_mutex;
    const std::string m_strPath;
    SqliteDatabase m_db;
    SqliteLaterWrites m_later;
};

}  // namespace KelvoLogic

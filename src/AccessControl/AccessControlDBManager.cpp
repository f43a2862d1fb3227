#include "AccessControlDBManager.h"

#include <cstdint>
#include <set>
#include <string>

#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

const char* const kCreateTables[] = {
    "CREATE TABLE IF NOT EXISTS ATNDPoint (DeviceID sqlite_int64 NOT NULL, Channel int NOT NULL, "
    "Enable int NOT NULL, Remarks varchar(256), PRIMARY KEY(DeviceID, Channel))",
    "CREATE TABLE IF NOT EXISTS ATNDPeriod (ID sqlite_int64 NOT NULL PRIMARY KEY, Name varchar(32), "
    "Later int NOT NULL, Early int NOT NULL, LaterAbsenteeism int NOT NULL, EarlyAbsenteeism int NOT NULL, "
    "Overtime int NOT NULL, SupportCorssDays int NOT NULL)",
    "CREATE TABLE IF NOT EXISTS ATNDPeriodSection (PeriodID sqlite_int64 NOT NULL, Duration double NOT NULL, "
    "BeginTime sqlite_int64 NOT NULL, EndTime sqlite_int64 NOT NULL, MustSignIn int NOT NULL, "
    "BeginSignIn sqlite_int64 NOT NULL, EndSignIn sqlite_int64 NOT NULL, MustSignOut int NOT NULL, "
    "BeginSignOut sqlite_int64 NOT NULL, EndSignOut sqlite_int64 NOT NULL, "
    "FOREIGN KEY(PeriodID) REFERENCES ATNDPeriod(ID) ON UPDATE CASCADE ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS ATNDClass (ID sqlite_int64 NOT NULL PRIMARY KEY, Name varchar(32), "
    "Type int NOT NULL)",
    "CREATE TABLE IF NOT EXISTS ATNDClassDetail (ClassID sqlite_int64 NOT NULL, Day int NOT NULL, "
    "PeriodID sqlite_int64 NOT NULL, "
    "FOREIGN KEY(ClassID) REFERENCES ATNDClass(ID) ON UPDATE CASCADE ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS ATNDHoliday (ID sqlite_int64 NOT NULL PRIMARY KEY, Name varchar(32), "
    "BeginTime sqlite_int64 NOT NULL, EndTime sqlite_int64 NOT NULL)",
    "CREATE TABLE IF NOT EXISTS ATNDDepartmentScheduling (DepartmentID sqlite_int64 NOT NULL PRIMARY KEY, "
    "ClassID sqlite_int64 NOT NULL, "
    "FOREIGN KEY(ClassID) REFERENCES ATNDClass(ID) ON UPDATE CASCADE ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS ATNDNormalScheduling (PersonID sqlite_int64 NOT NULL, "
    "ClassID sqlite_int64 NOT NULL, BeginTime sqlite_int64 NOT NULL, EndTime sqlite_int64 NOT NULL, "
    "FOREIGN KEY(ClassID) REFERENCES ATNDClass(ID) ON UPDATE CASCADE ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS ATNDTemporaryScheduling (PersonID sqlite_int64 NOT NULL, "
    "DateTime sqlite_int64 NOT NULL, PeriodID_1 sqlite_int64, PeriodID_2 sqlite_int64, "
    "PeriodID_3 sqlite_int64, PeriodID_4 sqlite_int64)",
    "CREATE TABLE IF NOT EXISTS ATNDData (PersonID sqlite_int64 NOT NULL, SignPersonID sqlite_int64, "
    "DateTime sqlite_int64 NOT NULL, Remarks varchar(256), PRIMARY KEY(PersonID, DateTime))",
    // What the per-person reads, the joins and the deletes by owner filter by.
    "CREATE INDEX IF NOT EXISTS ATNDNormalScheduling_PersonID ON ATNDNormalScheduling(PersonID)",
    "CREATE INDEX IF NOT EXISTS ATNDTemporary_PersonID ON ATNDTemporaryScheduling(PersonID, DateTime)",
    "CREATE INDEX IF NOT EXISTS ATNDPeriodSection_PeriodID ON ATNDPeriodSection(PeriodID)",
    "CREATE INDEX IF NOT EXISTS ATNDClassDetail_ClassID ON ATNDClassDetail(ClassID)",
};

// A temporary scheduling keeps four period columns; the unused ones hold this value.
constexpr int64_t kNoPeriod = -1;
// Has to agree with the PeriodID_1 to PeriodID_4 columns and with the four values written by Add
// and Modify. Raised to 5 alone, it would make the reading loop ask for column 6, which its SELECT
// does not return.
constexpr size_t kTemporaryPeriods = 4;

// These inserts name no columns, so the values must follow the column order of the CREATE TABLE
// text; a column added or moved there has to be matched in the value lists.
const char* const kInsertSection = "INSERT INTO ATNDPeriodSection VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kInsertDetail = "INSERT INTO ATNDClassDetail VALUES(?, ?, ?)";
// A plain INSERT and not REPLACE, so that the sign stored first for a person and time stays and
// AddATNDData sees the second one refused.
const char* const kInsertData = "INSERT INTO ATNDData VALUES(?, ?, ?, ?)";

// Only the number 1 counts as true; 0, a NULL and a number such as 2 all read as false.
bool IsOne(const SqliteStatement& s, int iColumn) { return s.ColumnInt64(iColumn) == 1; }

// Shared by both ATNDData queries, which must therefore select PersonID, SignPersonID, DateTime
// and Remarks in this order.
void ReadData(const SqliteStatement& s, std::vector<ATNDDataRecord>& v) {
    v.push_back(ATNDDataRecord{s.ColumnInt64(0), s.ColumnInt64(1), s.ColumnInt64(2), s.ColumnText(3)});
}

// Pads a short list to the fixed columns: period ids {7, 9} are stored as 7, 9, -1, -1. Callers
// ask for the indexes 0 to 3, so ids after the fourth are not stored.
int64_t TemporaryPeriod(const ATNDTemporarySchedulingRecord& r, size_t i) {
    return i < r.PeriodIDs.size() ? r.PeriodIDs[i] : kNoPeriod;
}

}  // namespace

AccessControlDBManager::AccessControlDBManager(const std::string& strPath) : m_strPath(strPath) {
    ozl::DMutexGuard guard(m_mutex);
    OpenFile();
}

AccessControlDBManager::~AccessControlDBManager() {
    ozl::DMutexGuard guard(m_mutex);
    if (m_later.Count() > 0) {
        OZL_LOG(ozl::LOG_ERROR, "%zu kept writes not made before the store closed", m_later.Count());
    }
    m_db.Close();
}

bool AccessControlDBManager::IsOpen() {
    ozl::DMutexGuard guard(m_mutex);
    return m_db.IsOpen();
}

void AccessControlDBManager::SetWaitBus(const ozl::DMsgBus* pBus) {
    ozl::DMutexGuard guard(m_mutex);
    m_db.SetWaitBus(pBus);
}

int AccessControlDBManager::OpenFile() {
    if (m_db.IsOpen()) return 0;
    if (CreateTables() != 0) {
        OZL_LOG(ozl::LOG_ERROR, "Open failed, error = %s", m_db.ErrorText());
        return -1;
    }
    return 0;
}

int AccessControlDBManager::CreateTables() {
    return m_db.OpenStore(m_strPath, kCreateTables, sizeof(kCreateTables) / sizeof(kCreateTables[0]));
}

bool AccessControlDBManager::ReadyToWrite() {
    if (OpenFile() != 0) return false;
    m_later.RetryWithoutWaiting(m_db);
    return true;
}

SqliteTransaction AccessControlDBManager::BeginWrite() {
    ReadyToWrite();
    return SqliteTransaction(m_db);
}

int AccessControlDBManager::WriteOrKeep(const std::string& strKey,
                                        std::function<int(AccessControlDBManager&)> fnWrite) {
    ozl::DMutexGuard guard(m_mutex);
    return m_later.Run(strKey, [this, fnWrite] { return fnWrite(*this); });
}

int AccessControlDBManager::DropDevicesNotIn(const std::vector<int64_t>& vecHeld) {
    ozl::DMutexGuard guard(m_mutex);
    std::vector<int64_t> vecStored;
    if (ReadList(Query("SELECT DISTINCT DeviceID FROM ATNDPoint", {}).get(), vecStored,
                 [](const SqliteStatement& s, std::vector<int64_t>& v) { v.push_back(s.ColumnInt64(0)); }) !=
        0)
        return -1;
    std::set<int64_t> setHeld(vecHeld.begin(), vecHeld.end());
    SqliteTransaction txn = BeginWrite();
    if (!Began(txn)) return -1;
    std::unique_ptr<SqliteStatement> stmt = m_db.Prepare("DELETE FROM ATNDPoint WHERE DeviceID = ?");
    for (int64_t i64DeviceID : vecStored) {
        if (setHeld.count(i64DeviceID) == 0 && ExecuteSQL(stmt.get(), {i64DeviceID}) != 0) return -1;
    }
    stmt.reset();
    return Commit(txn);
}

int AccessControlDBManager::ExecuteSQL(const char* pszSql, Values values) {
    if (!m_db.InTransaction() && !ReadyToWrite()) return -1;
    std::unique_ptr<SqliteStatement> stmt = m_db.Prepare(pszSql);
    return ExecuteSQL(stmt.get(), values);
}

int AccessControlDBManager::ExecuteSQL(SqliteStatement* pStmt, Values values) {
    if (pStmt == nullptr || pStmt->Execute(values) != 0) {
        OZL_LOG(ozl::LOG_ERROR, "Execute failed, error = %s", m_db.ErrorText());
        if (pStmt != nullptr) pStmt->Reset();
        return -1;
    }
    pStmt->Reset();
    return 0;
}

std::unique_ptr<SqliteStatement> AccessControlDBManager::Query(const char* pszSql, Values values) {
    if (OpenFile() != 0) return nullptr;
    std::unique_ptr<SqliteStatement> stmt = m_db.Prepare(pszSql);
    if (!stmt || stmt->Bind(values) < 0) {
        OZL_LOG(ozl::LOG_ERROR, "Query failed, error = %s", m_db.ErrorText());
        return nullptr;
    }
    return stmt;
}

template <typename T, typename Row>
int AccessControlDBManager::ReadList(SqliteStatement* pStmt, std::vector<T>& vecOut, Row row) {
    if (pStmt == nullptr) return -1;
    std::vector<T> vecRead;
    if (pStmt->ReadRows([&](const SqliteStatement& s) { row(s, vecRead); }) != 0) {
        OZL_LOG(ozl::LOG_ERROR, "Query failed, error = %s", m_db.ErrorText());
        return -1;
    }
    vecOut.insert(vecOut.end(), std::make_move_iterator(vecRead.begin()),
                  std::make_move_iterator(vecRead.end()));
    return 0;
}

// Logs a failed begin. After a true result, each return before Commit abandons the changes made so
// far, which the callers use as their way out on errors.
bool AccessControlDBManager::Began(const SqliteTransaction& txn) {
    if (txn.Began()) return true;
    OZL_LOG(ozl::LOG_ERROR, "Execute failed, error = %s", m_db.ErrorText());
    return false;
}

int AccessControlDBManager::Commit(SqliteTransaction& txn) {
    if (txn.Commit() == 0) return 0;
    OZL_LOG(ozl::LOG_ERROR, "Execute failed, error = %s", m_db.ErrorText());
    return -1;
}

int AccessControlDBManager::ReadOne(const char* pszSql, Values values, int64_t& i64Value) {
    i64Value = 0;
    std::unique_ptr<SqliteStatement> stmt = Query(pszSql, values);
    return stmt ? stmt->ReadOne(i64Value) : -1;
}

int64_t AccessControlDBManager::GetMaxID(const char* pszTable) {
    std::string strSql = std::string("SELECT max(ID) FROM ") + pszTable;
    int64_t i64Max = 0;
    if (ReadOne(strSql.c_str(), {}, i64Max) < 0) return -1;
    return i64Max < INT64_MAX ? i64Max + 1 : -1;  // no id above the largest one
}

int64_t AccessControlDBManager::NextPeriodID() {
    int64_t i64ID = GetMaxID("ATNDPeriod");
    if (i64ID < 0) return -1;
    // A deleted period's id may still be named by classes and temporary schedulings; a new period
    // must not take it over.
    std::unique_ptr<SqliteStatement> stmt = Query(
        "SELECT EXISTS(SELECT 1 FROM ATNDClassDetail WHERE PeriodID = ?1) OR "
        "EXISTS(SELECT 1 FROM ATNDTemporaryScheduling WHERE PeriodID_1 = ?1 OR PeriodID_2 = ?1 OR "
        "PeriodID_3 = ?1 OR PeriodID_4 = ?1)",
        {});
    if (!stmt) return -1;
    for (;;) {
        int64_t i64Named = 0;
        if (stmt->ReadOne({i64ID}, i64Named) != 1) return -1;
        if (i64Named == 0) return i64ID;
        if (i64ID == INT64_MAX) return -1;
        ++i64ID;
    }
}

bool AccessControlDBManager::CountWhere(const char* pszSql, Values values) {
    int64_t i64Count = 0;
    return ReadOne(pszSql, values, i64Count) == 1 && i64Count > 0;
}

bool AccessControlDBManager::ExistsID(const char* pszTable, int64_t i64ID) {
    std::string strSql = std::string("SELECT ID FROM ") + pszTable + " WHERE ID = ?";
    int64_t i64Found = 0;
    return ReadOne(strSql.c_str(), {i64ID}, i64Found) == 1;
}

// An id that does not exist deletes nothing and still returns 0. Child rows go through the
// cascades.
int AccessControlDBManager::DeleteByID(const char* pszTable, int64_t i64ID) {
    std::string strSql = std::string("DELETE FROM ") + pszTable + " WHERE ID = ?";
    return ExecuteSQL(strSql.c_str(), {i64ID});
}

// ---- points

int AccessControlDBManager::GetATNDPoints(std::vector<ATNDPointRecord>& vecPoints) {
    ozl::DMutexGuard guard(m_mutex);
    // The statement is a temporary that lives until the whole return expression has ended, so the
    // raw pointer stays valid while ReadList steps it.
    return ReadList(
        Query("SELECT DeviceID, Channel, Enable, Remarks FROM ATNDPoint", {}).get(), vecPoints,
        [](const SqliteStatement& s, std::vector<ATNDPointRecord>& v) {
            v.push_back(ATNDPointRecord{s.ColumnInt64(0), s.ColumnInt(1), IsOne(s, 2), s.ColumnText(3)});
        });
}

// Adds the point, or overwrites the one with the same device and channel, since the two form the
// key.
int AccessControlDBManager::SetATNDPoint(const ATNDPointRecord& point) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("REPLACE INTO ATNDPoint VALUES(?, ?, ?, ?)",
                      {point.DeviceID, point.Channel, point.Enable, point.Remarks});
}

int AccessControlDBManager::DelATNDPoint(int64_t i64DeviceID, int32_t iChannel) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("DELETE FROM ATNDPoint WHERE DeviceID = ? AND Channel = ?", {i64DeviceID, iChannel});
}

int AccessControlDBManager::DelATNDPointsOfDevice(int64_t i64DeviceID) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("DELETE FROM ATNDPoint WHERE DeviceID = ?", {i64DeviceID});
}

int AccessControlDBManager::ModifyATNDPoint(const ATNDPointRecord& point) {
    ozl::DMutexGuard guard(m_mutex);
    // The key comes last in the value list because the placeholders count from the SET part. An
    // unknown point changes nothing and still returns 0.
    return ExecuteSQL("UPDATE ATNDPoint SET Enable = ?, Remarks = ? WHERE DeviceID = ? AND Channel = ?",
                      {point.Enable, point.Remarks, point.DeviceID, point.Channel});
}

// ---- periods

int AccessControlDBManager::GetATNDPeriods(std::vector<ATNDPeriodRecord>& vecPeriods) {
    ozl::DMutexGuard guard(m_mutex);
    // The LEFT JOIN keeps periods that have no sections. Ordering by a.ID puts the rows of one
    // period next to each other, which the grouping below needs; rowid settles the order of
    // sections that begin at the same time.
    auto stmt = Query(
        "SELECT a.ID, a.Name, a.Later, a.Early, a.LaterAbsenteeism, a.EarlyAbsenteeism, a.Overtime, "
        "a.SupportCorssDays, b.Duration, b.BeginTime, b.EndTime, b.MustSignIn, b.BeginSignIn, b.EndSignIn, "
        "b.MustSignOut, b.BeginSignOut, b.EndSignOut FROM ATNDPeriod a LEFT JOIN ATNDPeriodSection b "
        "ON a.ID = b.PeriodID ORDER BY a.ID, b.BeginTime, b.rowid",
        {});
    return ReadList(stmt.get(), vecPeriods, [](const SqliteStatement& s, std::vector<ATNDPeriodRecord>& v) {
        int64_t i64ID = s.ColumnInt64(0);
        // A new record starts when the id changes. Rows with the ids 1, 1, 2 give two periods, the
        // first with two sections.
        if (v.empty() || v.back().ID != i64ID) {
            ATNDPeriodRecord p;
            p.ID = i64ID;
            p.Name = s.ColumnText(1);
            p.Later = s.ColumnInt(2);
            p.Early = s.ColumnInt(3);
            p.LaterAbsenteeism = s.ColumnInt(4);
            p.EarlyAbsenteeism = s.ColumnInt(5);
            p.Overtime = s.ColumnInt(6);
            p.SupportCorssDays = IsOne(s, 7);
            v.push_back(std::move(p));
        }
        // A period without sections has one row of NULLs here: it reads as one all-zero section.
        ATNDPeriodSectionRecord sec;
        sec.Duration = s.ColumnDouble(8);
        sec.BeginTime = s.ColumnInt64(9);
        sec.EndTime = s.ColumnInt64(10);
        sec.MustSignIn = IsOne(s, 11);
        sec.BeginSignIn = s.ColumnInt64(12);
        sec.EndSignIn = s.ColumnInt64(13);
        sec.MustSignOut = IsOne(s, 14);
        sec.BeginSignOut = s.ColumnInt64(15);
        sec.EndSignOut = s.ColumnInt64(16);
        v.back().Sections.push_back(sec);
    });
}

// Must run inside the caller's transaction, so that a failure at a later section also takes back
// the earlier ones. One prepared statement serves the whole list, and a failed prepare is reported
// by the first ExecuteSQL.
int AccessControlDBManager::InsertSections(int64_t i64ID,
                                           const std::vector<ATNDPeriodSectionRecord>& vecSections) {
    if (vecSections.empty()) return 0;
    std::unique_ptr<SqliteStatement> stmt = m_db.Prepare(kInsertSection);
    for (const ATNDPeriodSectionRecord& s : vecSections) {
        if (ExecuteSQL(stmt.get(), {i64ID, s.Duration, s.BeginTime, s.EndTime, s.MustSignIn, s.BeginSignIn,
                                    s.EndSignIn, s.MustSignOut, s.BeginSignOut, s.EndSignOut}) != 0)
            return -1;
    }
    return 0;
}

int64_t AccessControlDBManager::AddATNDPeriod(const ATNDPeriodRecord& period) {
    ozl::DMutexGuard guard(m_mutex);
    SqliteTransaction txn = BeginWrite();
    if (!Began(txn)) return -1;
    const int64_t i64ID = NextPeriodID();
    if (i64ID < 0) return -1;
    if (ExecuteSQL("INSERT INTO ATNDPeriod VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                   {i64ID, period.Name, period.Later, period.Early, period.LaterAbsenteeism,
                    period.EarlyAbsenteeism, period.Overtime, period.SupportCorssDays}) != 0 ||
        InsertSections(i64ID, period.Sections) != 0)
        return -1;
    return Commit(txn) == 0 ? i64ID : -1;
}

// The sections go with the period, but classes and temporary schedulings go on naming its id.
// IsATNDPeriodUsed tells beforehand whether there are such rows.
int AccessControlDBManager::DelATNDPeriod(int64_t i64ID) {
    ozl::DMutexGuard guard(m_mutex);
    return DeleteByID("ATNDPeriod", i64ID);
}

int AccessControlDBManager::ModifyATNDPeriod(const ATNDPeriodRecord& period) {
    ozl::DMutexGuard guard(m_mutex);
    if (!ExistsID("ATNDPeriod", period.ID)) return -1;
    SqliteTransaction txn = BeginWrite();
    if (!Began(txn)) return -1;
    if (ExecuteSQL("DELETE FROM ATNDPeriodSection WHERE PeriodID = ?", {period.ID}) != 0 ||
        ExecuteSQL("UPDATE ATNDPeriod SET Name = ?, Later = ?, Early = ?, LaterAbsenteeism = ?, "
                   "EarlyAbsenteeism = ?, Overtime = ?, SupportCorssDays = ? WHERE ID = ?",
                   {period.Name, period.Later, period.Early, period.LaterAbsenteeism, period.EarlyAbsenteeism,
                    period.Overtime, period.SupportCorssDays, period.ID}) != 0 ||
        InsertSections(period.ID, period.Sections) != 0)
        return -1;
    return Commit(txn);
}

// Looks in the two tables that hold period ids without a foreign key, the same ones NextPeriodID
// searches.
bool AccessControlDBManager::IsATNDPeriodUsed(int64_t i64ID) {
    ozl::DMutexGuard guard(m_mutex);
    return CountWhere("SELECT count(*) FROM ATNDClassDetail WHERE PeriodID = ?", {i64ID}) ||
           CountWhere(
               "SELECT count(*) FROM ATNDTemporaryScheduling WHERE PeriodID_1 = ?1 OR PeriodID_2 = ?1 "
               "OR PeriodID_3 = ?1 OR PeriodID_4 = ?1",
               {i64ID});
}

// ---- classes

int AccessControlDBManager::GetATNDClasses(std::vector<ATNDClassRecord>& vecClasses) {
    ozl::DMutexGuard guard(m_mutex);
    // The Day column is used only for sorting: the place of a period id in the list read back
    // stands for its day.
    auto stmt = Query(
        "SELECT a.ID, a.Name, a.Type, b.PeriodID FROM ATNDClass a LEFT JOIN ATNDClassDetail b "
        "ON a.ID = b.ClassID ORDER BY a.ID, b.Day",
        {});
    return ReadList(stmt.get(), vecClasses, [](const SqliteStatement& s, std::vector<ATNDClassRecord>& v) {
        int64_t i64ID = s.ColumnInt64(0);
        if (v.empty() || v.back().ID != i64ID)
            v.push_back(ATNDClassRecord{i64ID, s.ColumnText(1), s.ColumnInt(2), {}});
        // A class without details reads as the single period id 0 (the NULL of the join).
        v.back().PeriodIDs.push_back(s.ColumnInt64(3));
    });
}

// Days are numbered from 1 by position: period ids {3, 3, 5} become day 1 with 3, day 2 with 3 and
// day 3 with 5. The same period may fill several days. Like InsertSections, it relies on the
// caller's transaction.
int AccessControlDBManager::InsertDetails(int64_t i64ID, const std::vector<int64_t>& vecPeriodIDs) {
    if (vecPeriodIDs.empty()) return 0;
    std::unique_ptr<SqliteStatement> stmt = m_db.Prepare(kInsertDetail);
    int32_t iDay = 1;
    for (int64_t i64PeriodID : vecPeriodIDs) {
        if (ExecuteSQL(stmt.get(), {i64ID, iDay, i64PeriodID}) != 0) return -1;
        ++iDay;
    }
    return 0;
}

int64_t AccessControlDBManager::AddATNDClass(const ATNDClassRecord& cls) {
    ozl::DMutexGuard guard(m_mutex);
    SqliteTransaction txn = BeginWrite();
    if (!Began(txn)) return -1;
    const int64_t i64ID = GetMaxID("ATNDClass");
    if (i64ID < 0) return -1;
    if (ExecuteSQL("INSERT INTO ATNDClass VALUES(?, ?, ?)", {i64ID, cls.Name, cls.Type}) != 0 ||
        InsertDetails(i64ID, cls.PeriodIDs) != 0)
        return -1;
    return Commit(txn) == 0 ? i64ID : -1;
}

// Through the cascades this also removes the department and normal schedulings that use the class,
// not just its details.
int AccessControlDBManager::DelATNDClass(int64_t i64ID) {
    ozl::DMutexGuard guard(m_mutex);
    return DeleteByID("ATNDClass", i64ID);
}

int AccessControlDBManager::ModifyATNDClass(const ATNDClassRecord& cls) {
    ozl::DMutexGuard guard(m_mutex);
    if (!ExistsID("ATNDClass", cls.ID)) return -1;
    SqliteTransaction txn = BeginWrite();
    if (!Began(txn)) return -1;
    if (ExecuteSQL("DELETE FROM ATNDClassDetail WHERE ClassID = ?", {cls.ID}) != 0 ||
        ExecuteSQL("UPDATE ATNDClass SET Name = ?, Type = ? WHERE ID = ?", {cls.Name, cls.Type, cls.ID}) !=
            0 ||
        InsertDetails(cls.ID, cls.PeriodIDs) != 0)
        return -1;
    return Commit(txn);
}

// The details of a class are part of it and do not count as use. Temporary schedulings are not
// searched because they name periods, not classes.
bool AccessControlDBManager::IsATNDClassUsed(int64_t i64ID) {
    ozl::DMutexGuard guard(m_mutex);
    return CountWhere("SELECT count(*) FROM ATNDDepartmentScheduling WHERE ClassID = ?", {i64ID}) ||
           CountWhere("SELECT count(*) FROM ATNDNormalScheduling WHERE ClassID = ?", {i64ID});
}

// ---- holidays

int AccessControlDBManager::GetATNDHolidays(std::vector<ATNDHolidayRecord>& vecHolidays) {
    ozl::DMutexGuard guard(m_mutex);
    // The holidays that begin latest come first.
    return ReadList(
        Query("SELECT ID, Name, BeginTime, EndTime FROM ATNDHoliday ORDER BY BeginTime DESC", {}).get(),
        vecHolidays, [](const SqliteStatement& s, std::vector<ATNDHolidayRecord>& v) {
            v.push_back(
                ATNDHolidayRecord{s.ColumnInt64(0), s.ColumnText(1), s.ColumnInt64(2), s.ColumnInt64(3)});
        });
}

int64_t AccessControlDBManager::AddATNDHoliday(const ATNDHolidayRecord& holiday) {
    ozl::DMutexGuard guard(m_mutex);
    SqliteTransaction txn = BeginWrite();
    if (!Began(txn)) return -1;
    const int64_t i64ID = GetMaxID("ATNDHoliday");
    if (i64ID < 0) return -1;
    if (ExecuteSQL("INSERT INTO ATNDHoliday VALUES(?, ?, ?, ?)",
                   {i64ID, holiday.Name, holiday.BeginTime, holiday.EndTime}) != 0)
        return -1;
    return Commit(txn) == 0 ? i64ID : -1;
}

int AccessControlDBManager::DelATNDHoliday(int64_t i64ID) {
    ozl::DMutexGuard guard(m_mutex);
    return DeleteByID("ATNDHoliday", i64ID);
}

int AccessControlDBManager::ModifyATNDHoliday(const ATNDHolidayRecord& holiday) {
    ozl::DMutexGuard guard(m_mutex);
    if (!ExistsID("ATNDHoliday", holiday.ID)) return -1;
    return ExecuteSQL("UPDATE ATNDHoliday SET Name = ?, BeginTime = ?, EndTime = ? WHERE ID = ?",
                      {holiday.Name, holiday.BeginTime, holiday.EndTime, holiday.ID});
}

// ---- schedulings

int AccessControlDBManager::GetATNDDepartmentScheduling(
    std::vector<ATNDDepartmentSchedulingRecord>& vecRecords) {
    ozl::DMutexGuard guard(m_mutex);
    return ReadList(Query("SELECT DepartmentID, ClassID FROM ATNDDepartmentScheduling", {}).get(), vecRecords,
                    [](const SqliteStatement& s, std::vector<ATNDDepartmentSchedulingRecord>& v) {
                        v.push_back(ATNDDepartmentSchedulingRecord{s.ColumnInt64(0), s.ColumnInt64(1)});
                    });
}

// Fails when the department already has a class, since the department is the key, or when the
// class does not exist. SetATNDDepartmentScheduling replaces an existing row instead.
int AccessControlDBManager::AddATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& record) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("INSERT INTO ATNDDepartmentScheduling VALUES(?, ?)",
                      {record.DepartmentID, record.ClassID});
}

int AccessControlDBManager::DelATNDDepartmentScheduling(int64_t i64DepartmentID) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("DELETE FROM ATNDDepartmentScheduling WHERE DepartmentID = ?", {i64DepartmentID});
}

int AccessControlDBManager::SetATNDDepartmentScheduling(const ATNDDepartmentSchedulingRecord& record) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("REPLACE INTO ATNDDepartmentScheduling VALUES(?, ?)",
                      {record.DepartmentID, record.ClassID});
}

int AccessControlDBManager::GetATNDNormalScheduling(int64_t i64PersonID,
                                                    std::vector<ATNDNormalSchedulingRecord>& vecRecords) {
    ozl::DMutexGuard guard(m_mutex);
    // The table has no key on the person, so several rows can come back, and without an ORDER BY
    // their order is not fixed.
    auto stmt =
        Query("SELECT PersonID, ClassID, BeginTime, EndTime FROM ATNDNormalScheduling WHERE PersonID = ?",
              {i64PersonID});
    return ReadList(stmt.get(), vecRecords,
                    [](const SqliteStatement& s, std::vector<ATNDNormalSchedulingRecord>& v) {
                        v.push_back(ATNDNormalSchedulingRecord{s.ColumnInt64(0), s.ColumnInt64(1),
                                                               s.ColumnInt64(2), s.ColumnInt64(3)});
                    });
}

int AccessControlDBManager::AddATNDNormalScheduling(const ATNDNormalSchedulingRecord& record) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("INSERT INTO ATNDNormalScheduling VALUES(?, ?, ?, ?)",
                      {record.PersonID, record.ClassID, record.BeginTime, record.EndTime});
}

int AccessControlDBManager::DelATNDNormalScheduling(int64_t i64PersonID) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("DELETE FROM ATNDNormalScheduling WHERE PersonID = ?", {i64PersonID});
}

int AccessControlDBManager::ModifyATNDNormalScheduling(const ATNDNormalSchedulingRecord& record) {
    ozl::DMutexGuard guard(m_mutex);
    // Only the person selects the row, so if the person has several normal schedulings they all
    // get the same class and times.
    return ExecuteSQL(
        "UPDATE ATNDNormalScheduling SET ClassID = ?, BeginTime = ?, EndTime = ? WHERE PersonID = ?",
        {record.ClassID, record.BeginTime, record.EndTime, record.PersonID});
}

int AccessControlDBManager::GetATNDTemporaryScheduling(
    int64_t i64PersonID, int64_t i64From, int64_t i64To,
    std::vector<ATNDTemporarySchedulingRecord>& vecRecords) {
    ozl::DMutexGuard guard(m_mutex);
    // Both ends of the range are included, so from and to may be the same value to read a single
    // time.
    auto stmt = Query(
        "SELECT PersonID, DateTime, PeriodID_1, PeriodID_2, PeriodID_3, PeriodID_4 FROM "
        "ATNDTemporaryScheduling "
        "WHERE PersonID = ? AND DateTime >= ? AND DateTime <= ?",
        {i64PersonID, i64From, i64To});
    return ReadList(stmt.get(), vecRecords,
                    [](const SqliteStatement& s, std::vector<ATNDTemporarySchedulingRecord>& v) {
                        ATNDTemporarySchedulingRecord r{s.ColumnInt64(0), s.ColumnInt64(1), {}};
                        for (int i = 0; i < static_cast<int>(kTemporaryPeriods); ++i) {
                            int64_t i64Period = s.ColumnInt64(2 + i);
                            // Unused columns are skipped and gaps close up: 7, -1, 9, -1 reads as
                            // {7, 9}.
                            if (i64Period != kNoPeriod) r.PeriodIDs.push_back(i64Period);
                        }
                        v.push_back(std::move(r));
                    });
}

// The table has no key, so adding the same person and time twice gives two rows; a change to an
// existing one goes through ModifyATNDTemporaryScheduling.
int AccessControlDBManager::AddATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& record) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("INSERT INTO ATNDTemporaryScheduling VALUES(?, ?, ?, ?, ?, ?)",
                      {record.PersonID, record.DateTime, TemporaryPeriod(record, 0),
                       TemporaryPeriod(record, 1), TemporaryPeriod(record, 2), TemporaryPeriod(record, 3)});
}

// The time must match the stored value exactly; it is not rounded to a day.
int AccessControlDBManager::DelATNDTemporaryScheduling(int64_t i64PersonID, int64_t i64DateTime) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("DELETE FROM ATNDTemporaryScheduling WHERE PersonID = ? AND DateTime = ?",
                      {i64PersonID, i64DateTime});
}

int AccessControlDBManager::DelATNDTemporarySchedulingOfPerson(int64_t i64PersonID) {
    ozl::DMutexGuard guard(m_mutex);
    return ExecuteSQL("DELETE FROM ATNDTemporaryScheduling WHERE PersonID = ?", {i64PersonID});
}

int AccessControlDBManager::ModifyATNDTemporaryScheduling(const ATNDTemporarySchedulingRecord& record) {
    ozl::DMutexGuard guard(m_mutex);
    // All four columns are written, so a shorter list clears the rest: a row holding 7, 9 and
    // modified to {7} becomes 7, -1, -1, -1.
    return ExecuteSQL(
        "UPDATE ATNDTemporaryScheduling SET PeriodID_1 = ?, PeriodID_2 = ?, PeriodID_3 = ?, PeriodID_4 = ? "
        "WHERE PersonID = ? AND DateTime = ?",
        {TemporaryPeriod(record, 0), TemporaryPeriod(record, 1), TemporaryPeriod(record, 2),
         TemporaryPeriod(record, 3), record.PersonID, record.DateTime});
}

int AccessControlDBManager::GetATNDCalcInputs(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                                              CalcInputs& in) {
    ozl::DMutexGuard guard(m_mutex);
    // Read only: the transaction is rolled back when it goes out of scope.
    SqliteTransaction txn(m_db);
    if (!Began(txn)) return -1;
    if (GetATNDPeriods(in.periods) != 0 || GetATNDClasses(in.classes) != 0 ||
        GetATNDHolidays(in.holidays) != 0)
        return -1;
    in.bNormalRead = GetATNDNormalScheduling(i64PersonID, in.normal) == 0;
    in.bTemporaryRead = GetATNDTemporaryScheduling(i64PersonID, i64From, i64To, in.temporary) == 0;
    return 0;
}

// ---- attendance data

int AccessControlDBManager::GetATNDData(int64_t i64From, int64_t i64To,
                                        std::vector<ATNDDataRecord>& vecRecords) {
    ozl::DMutexGuard guard(m_mutex);
    // Both ends count, so two ranges that share an end, such as 100 to 200 and 200 to 300, both
    // return a sign at 200.
    auto stmt = Query(
        "SELECT PersonID, SignPersonID, DateTime, Remarks FROM ATNDData WHERE DateTime >= ? AND "
        "DateTime <= ?",
        {i64From, i64To});
    return ReadList(stmt.get(), vecRecords, ReadData);
}

int AccessControlDBManager::GetATNDDataOfPerson(int64_t i64PersonID, int64_t i64From, int64_t i64To,
                                                std::vector<ATNDDataRecord>& vecRecords) {
    ozl::DMutexGuard guard(m_mutex);
    auto stmt = Query(
        "SELECT PersonID, SignPersonID, DateTime, Remarks FROM ATNDData WHERE PersonID = ? AND "
        "DateTime >= ? AND DateTime <= ?",
        {i64PersonID, i64From, i64To});
    return ReadList(stmt.get(), vecRecords, ReadData);
}

int AccessControlDBManager::AddATNDData(const std::vector<ATNDDataRecord>& vecRecords) {
    ozl::DMutexGuard guard(m_mutex);
    SqliteTransaction txn = BeginWrite();
    if (!Began(txn)) return -1;
    std::unique_ptr<SqliteStatement> stmt = m_db.Prepare(kInsertData);
    if (!stmt) return ExecuteSQL(stmt.get(), {});  // logs the failed prepare
    for (const ATNDDataRecord& r : vecRecords) {
        // A second sign of a person at the same time is refused by the key and skipped; any other
        // failure ends the list and stores none of it.
        if (ExecuteSQL(stmt.get(), {r.PersonID, r.SignPersonID, r.DateTime, r.Remarks}) != 0 &&
            !m_db.IsConstraintError())
            return -1;
    }
    return Commit(txn);
}

}  // namespace KelvoLogic

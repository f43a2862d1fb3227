#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "ozl/DMsgBus.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// When each bus last waited its bound for a lock in vain.
std::mutex g_busMutex;
std::map<const ozl::DMsgBus*, int64_t> g_mapBusGaveUpUs;

bool BusGaveUpWithin(const ozl::DMsgBus* pBus, int64_t i64NowUs) {
    std::lock_guard<std::mutex> lock(g_busMutex);
    auto it = g_mapBusGaveUpUs.find(pBus);
    return it != g_mapBusGaveUpUs.end() && i64NowUs - it->second < SqliteDatabase::kBusPauseMs * 1000;
}

void BusGaveUp(const ozl::DMsgBus* pBus, int64_t i64NowUs) {
    std::lock_guard<std::mutex> lock(g_busMutex);
    g_mapBusGaveUpUs[pBus] = i64NowUs;
}

bool Contains(const std::vector<std::string>& vec, const std::string& str) {
    return std::find(vec.begin(), vec.end(), str) != vec.end();
}

}  // namespace

int SqliteValue::BindTo(SqliteStatement& stmt, int iIndex) const {
    switch (m_kind) {
        case Kind::kInteger:
            return stmt.BindInt64(iIndex, m_i64);
        case Kind::kReal:
            return stmt.BindDouble(iIndex, m_d);
        case Kind::kText:
            return stmt.BindText(iIndex, Text());
        case Kind::kNull:
            break;
    }
    return stmt.BindNull(iIndex);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_pStmt); }

int SqliteStatement::BindInt(int iIndex, int32_t iValue) {
    return sqlite3_bind_int(m_pStmt, iIndex, iValue) == SQLITE_OK ? 0 : -1;
}

int SqliteStatement::BindInt64(int iIndex, int64_t i64Value) {
    return sqlite3_bind_int64(m_pStmt, iIndex, static_cast<sqlite3_int64>(i64Value)) == SQLITE_OK ? 0 : -1;
}

int SqliteStatement::BindDouble(int iIndex, double dValue) {
    return sqlite3_bind_double(m_pStmt, iIndex, dValue) == SQLITE_OK ? 0 : -1;
}

// The length is passed, so zero bytes inside the text are kept. SQLITE_TRANSIENT makes SQLite take
// its own copy, so strValue may be gone before Step runs.
int SqliteStatement::BindText(int iIndex, const std::string& strValue) {
    return sqlite3_bind_text(m_pStmt, iIndex, strValue.data(), static_cast<int>(strValue.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK
               ? 0
               : -1;
}

int SqliteStatement::BindNull(int iIndex) { return sqlite3_bind_null(m_pStmt, iIndex) == SQLITE_OK ? 0 : -1; }

namespace {

template <class Values>
int BindAll(SqliteStatement& stmt, const Values& values, int iFirst) {
    int iIndex = iFirst;
    for (const SqliteValue& value : values) {
        if (value.BindTo(stmt, iIndex) != 0) return -1;
        ++iIndex;
    }
    return iIndex;
}

}  // namespace

int SqliteStatement::Bind(std::initializer_list<SqliteValue> values, int iFirst) {
    return BindAll(*this, values, iFirst);
}

int SqliteStatement::Bind(const std::vector<SqliteValue>& vecValues, int iFirst) {
    return BindAll(*this, vecValues, iFirst);
}

int SqliteStatement::Execute(std::initializer_list<SqliteValue> values) {
    return Bind(values) > 0 && Step() == 0 ? 0 : -1;
}

int SqliteStatement::ReadOne(int64_t& i64Value, bool* pbNull) {
    const int iStep = Step();
    const bool bRow = iStep == 1;
    i64Value = bRow ? ColumnInt64(0) : 0;
    if (pbNull != nullptr) *pbNull = bRow && ColumnIsNull(0);
    return iStep;
}

int SqliteStatement::ReadOne(std::initializer_list<SqliteValue> values, int64_t& i64Value, bool* pbNull) {
    Reset();
    if (Bind(values) < 0) {
        i64Value = 0;
        if (pbNull != nullptr) *pbNull = false;
        return -1;
    }
    return ReadOne(i64Value, pbNull);
}

int SqliteStatement::Step() {
    int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW) return 1;
    return rc == SQLITE_DONE ? 0 : -1;
}

// sqlite3_reset repeats the error of the last step, so -1 after a failed Step reports that old
// failure; the statement is reset all the same.
int SqliteStatement::Reset() { return sqlite3_reset(m_pStmt) == SQLITE_OK ? 0 : -1; }

// Parameters read as NULL afterwards until they are bound again.
int SqliteStatement::ClearBindings() { return sqlite3_clear_bindings(m_pStmt) == SQLITE_OK ? 0 : -1; }

int SqliteStatement::ColumnCount() const { return sqlite3_column_count(m_pStmt); }

bool SqliteStatement::ColumnIsNull(int iColumn) const {
    return sqlite3_column_type(m_pStmt, iColumn) == SQLITE_NULL;
}

int32_t SqliteStatement::ColumnInt(int iColumn) const { return sqlite3_column_int(m_pStmt, iColumn); }

int64_t SqliteStatement::ColumnInt64(int iColumn) const {
    return static_cast<int64_t>(sqlite3_column_int64(m_pStmt, iColumn));
}

double SqliteStatement::ColumnDouble(int iColumn) const { return sqlite3_column_double(m_pStmt, iColumn); }

std::string SqliteStatement::ColumnText(int iColumn) const {
    // The text is fetched before its size, because the fetch may convert the value and the byte
    // count must describe the converted form. The result is copied since SQLite's pointer does not
    // outlast the next step.
    const unsigned char* p = sqlite3_column_text(m_pStmt, iColumn);
    if (p == nullptr) return std::string();
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<size_t>(sqlite3_column_bytes(m_pStmt, iColumn)));
}

SqliteDatabase::~SqliteDatabase() { Close(); }

int SqliteDatabase::Open(const std::string& strPath) {
    Close();
    m_strError.clear();
    if (strPath.empty() || strPath.size() > kMaxPath || strPath.find('\0') != std::string::npos) {
        m_strError = "path empty or too long";
        return -1;
    }
    sqlite3* pDb = nullptr;
    int rc = sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        m_strError = pDb != nullptr ? sqlite3_errmsg(pDb) : sqlite3_errstr(rc);
        sqlite3_close(pDb);
        return -1;
    }
    m_pDb = pDb;
    sqlite3_busy_handler(m_pDb, &SqliteDatabase::OnBusy, this);
    return 0;
}

int SqliteDatabase::OnBusy(void* pArg, int iCount) {
    // SQLite's own steps between tries, cut at the waiting thread's bound.
    static const int kStepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kSteps = static_cast<int>(sizeof(kStepsMs) / sizeof(kStepsMs[0]));
    auto* pDb = static_cast<SqliteDatabase*>(pArg);
    if (pDb->m_bNoWait) return 0;
    const bool bBus = pDb->m_pWaitBus != nullptr && pDb->m_pWaitBus->IsDispatchThread();
    const int64_t i64Now = NowUs();
    if (iCount == 0) {
        // Once the bus has waited its bound in vain, its statements of the next while (another module's
        // upkeep of the same change, the next change) fail at once: a lock held that long is likely held
        // longer, and what fails is kept for later. So the bus stalls kBusWaitMs per kBusPauseMs at most.
        if (bBus && BusGaveUpWithin(pDb->m_pWaitBus, i64Now)) return 0;
        pDb->m_i64BusySinceUs = i64Now;
        pDb->m_iBusyLimitMs = bBus ? kBusWaitMs : kHostWaitMs;
    }
    const int64_t i64LeftMs = pDb->m_iBusyLimitMs - (i64Now - pDb->m_i64BusySinceUs) / 1000;
    if (i64LeftMs <= 0) {
        if (bBus) BusGaveUp(pDb->m_pWaitBus, i64Now);
        return 0;
    }
    sqlite3_sleep(static_cast<int>(std::min<int64_t>(kStepsMs[std::min(iCount, kSteps - 1)], i64LeftMs)));
    return 1;
}

int SqliteDatabase::Fail() {
    if (m_strError.empty()) m_strError = m_pDb != nullptr ? sqlite3_errmsg(m_pDb) : "database not open";
    return -1;
}

int SqliteDatabase::OpenStore(const std::string& strPath, const char* const* ppszCreate, size_t uCount,
                              const SqliteAddedColumn* pAdded, size_t uAdded) {
    if (Open(strPath) == 0 && Execute("PRAGMA foreign_keys = ON") == 0 &&
        EnsureTables(ppszCreate, uCount, pAdded, uAdded) == 0)
        return 0;
    Fail();
    const std::string strError = m_strError;
    Close();
    m_strError = strError;
    return -1;
}

int SqliteDatabase::TableColumns(const char* pszTable, std::vector<std::string>& vecColumns) {
    vecColumns.clear();
    std::unique_ptr<SqliteStatement> stmt = Prepare("SELECT name FROM pragma_table_info(?)");
    if (!stmt || stmt->BindText(1, pszTable) != 0) return -1;
    int iStep;
    while ((iStep = stmt->Step()) == 1) vecColumns.push_back(stmt->ColumnText(0));
    return iStep == 0 ? 0 : -1;
}

int SqliteDatabase::ShapeOf(const char* const* ppszCreate, size_t uCount, Shape& shape,
                            std::string& strError) {
    // The statements themselves say what they make: run on an empty database, its schema is the shape.
    SqliteDatabase empty;
    if (empty.Open(":memory:") != 0) {
        strError = empty.ErrorText();
        return -1;
    }
    int64_t i64Indexes = 0;
    for (size_t i = 0; i < uCount; ++i) {
        std::unique_ptr<SqliteStatement> count;
        int64_t i64Count = 0;
        if (empty.Execute(ppszCreate[i]) != 0 ||
            !(count = empty.Prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index'")) ||
            count->ReadOne(i64Count) != 1) {
            strError = empty.ErrorText();
            return -1;
        }
        shape.vecMakesIndex.push_back(i64Count > i64Indexes);
        i64Indexes = i64Count;
    }
    std::unique_ptr<SqliteStatement> stmt =
        empty.Prepare("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
    if (!stmt) {
        strError = empty.ErrorText();
        return -1;
    }
    while (stmt->Step() == 1) {
        const std::string strType = stmt->ColumnText(0);
        const std::string strName = stmt->ColumnText(1);
        if (strType == "index") {
            shape.vecIndexes.push_back(strName);
        } else if (strType == "table") {
            std::vector<std::string> vecColumns;
            if (empty.TableColumns(strName.c_str(), vecColumns) != 0) {
                strError = empty.ErrorText();
                return -1;
            }
            shape.vecTables.emplace_back(strName, std::move(vecColumns));
        }
    }
    return 0;
}

int SqliteDatabase::CompareShape(const Shape& shape, const SqliteAddedColumn* pAdded, size_t uAdded) {
    bool bMissing = false;
    bool bIndexMissing = false;
    for (const auto& table : shape.vecTables) {
        std::vector<std::string> vecColumns;
        if (TableColumns(table.first.c_str(), vecColumns) != 0) return Fail();
        if (vecColumns.empty()) {
            bMissing = true;
            continue;
        }
        for (const std::string& strColumn : table.second) {
            if (Contains(vecColumns, strColumn)) continue;
            const SqliteAddedColumn* pEnd = pAdded + uAdded;
            if (std::find_if(pAdded, pEnd, [&](const SqliteAddedColumn& a) {
                    return table.first == a.pszTable && strColumn == a.pszColumn;
                }) == pEnd) {
                m_strError = "table " + table.first + " has no column " + strColumn;
                return -1;
            }
            bMissing = true;
        }
    }
    std::unique_ptr<SqliteStatement> stmt =
        Prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
    if (!stmt) return Fail();
    for (const std::string& strIndex : shape.vecIndexes) {
        int64_t i64Count = 0;
        if (stmt->ReadOne({strIndex}, i64Count) != 1) return Fail();
        if (i64Count == 0) bIndexMissing = true;
    }
    return bMissing ? 1 : bIndexMissing ? 2 : 0;
}

int SqliteDatabase::EnsureTables(const char* const* ppszCreate, size_t uCount,
                                 const SqliteAddedColumn* pAdded, size_t uAdded) {
    if (m_pDb == nullptr) return Fail();
    m_strError.clear();
    Shape shape;
    if (ShapeOf(ppszCreate, uCount, shape, m_strError) != 0) return -1;
    int iState = CompareShape(shape, pAdded, uAdded);
    if (iState <= 0) return iState;
    // Tables and columns are what the store needs; an index it cannot make now (a read-only file, rows
    // against a unique key) is logged, and the store works without it.
    auto fnWithoutIndex = [this] {
        OZL_LOG(ozl::LOG_ERROR, "index not made, error = %s", ErrorText());
        m_strError.clear();
    };
    if (Execute("BEGIN IMMEDIATE") != 0) {
        if (iState == 1) return Fail();
        fnWithoutIndex();
        return 0;
    }
    auto fnAbandon = [this] {
        std::string strError = ErrorText();
        Execute("ROLLBACK");
        m_strError = strError;
        return -1;
    };
    // Looked at again under the write lock: another connection may have changed the file meanwhile.
    iState = CompareShape(shape, pAdded, uAdded);
    if (iState < 0) return fnAbandon();
    for (size_t i = 0; iState > 0 && i < uAdded; ++i) {
        std::vector<std::string> vecColumns;
        if (TableColumns(pAdded[i].pszTable, vecColumns) != 0) return fnAbandon();
        if (!vecColumns.empty() && !Contains(vecColumns, pAdded[i].pszColumn) &&
            Execute(pAdded[i].pszSql) != 0)
            return fnAbandon();
    }
    for (size_t i = 0; iState > 0 && i < uCount; ++i) {
        if (Execute(ppszCreate[i]) == 0) continue;
        if (!shape.vecMakesIndex[i] || !InTransaction()) return fnAbandon();
        fnWithoutIndex();
    }
    if (Execute("COMMIT") != 0) return fnAbandon();
    return 0;
}

void SqliteDatabase::Close() {
    // With sqlite3_close_v2, statements still alive keep the connection's resources until the last
    // one is finalized, so a SqliteStatement may be destroyed after its database.
    if (m_pDb != nullptr) sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
}

int SqliteDatabase::Execute(const char* pszSql) {
    if (m_pDb == nullptr) {
        m_strError = "database not open";
        return -1;
    }
    m_strError.clear();
    return sqlite3_exec(m_pDb, pszSql, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : -1;
}

std::unique_ptr<SqliteStatement> SqliteDatabase::Prepare(const char* pszSql) {
    if (m_pDb == nullptr) {
        m_strError = "database not open";
        return nullptr;
    }
    m_strError.clear();
    sqlite3_stmt* pStmt = nullptr;
    // Empty SQL or a lone comment compiles without error to a null statement; that counts as a
    // failure here. Text after the first statement is not compiled.
    if (sqlite3_prepare_v2(m_pDb, pszSql, -1, &pStmt, nullptr) != SQLITE_OK || pStmt == nullptr) {
        sqlite3_finalize(pStmt);
        return nullptr;
    }
    return std::unique_ptr<SqliteStatement>(new SqliteStatement(pStmt));
}

// The array holds (iRows + 1) * iColumns entries, as the names come first and iRows does not count
// them. With 2 rows of 3 columns there are 9 entries, and row 1, column 2, both from 0, is at (1 +
// 1) * 3 + 2 = 8.
char** SqliteDatabase::GetTable(const char* pszSql, int& iRows, int& iColumns) {
    iRows = 0;
    iColumns = 0;
    if (m_pDb == nullptr) {
        m_strError = "database not open";
        return nullptr;
    }
    m_strError.clear();
    char** ppTable = nullptr;
    if (sqlite3_get_table(m_pDb, pszSql, &ppTable, &iRows, &iColumns, nullptr) != SQLITE_OK) {
        sqlite3_free_table(ppTable);
        iRows = 0;
        iColumns = 0;
        return nullptr;
    }
    return ppTable;
}

void SqliteDatabase::FreeTable(char** ppTable) { sqlite3_free_table(ppTable); }

// SQLite leaves autocommit mode while an explicit transaction is open.
bool SqliteDatabase::InTransaction() const { return m_pDb != nullptr && sqlite3_get_autocommit(m_pDb) == 0; }

int64_t SqliteDatabase::LastInsertRowId() const {
    return m_pDb != nullptr ? static_cast<int64_t>(sqlite3_last_insert_rowid(m_pDb)) : 0;
}

int SqliteDatabase::Changes() const { return m_pDb != nullptr ? sqlite3_changes(m_pDb) : 0; }

// The pointer is for immediate use: a later call on the connection may replace the text.
const char* SqliteDatabase::ErrorText() const {
    if (!m_strError.empty() || m_pDb == nullptr) return m_strError.c_str();
    return sqlite3_errmsg(m_pDb);
}

// A text in m_strError means the last failure was not SQLite's, so its code is not consulted.
// Extended codes are not switched on in Open, so a duplicate key and a refused NULL both read as
// SQLITE_CONSTRAINT.
bool SqliteDatabase::IsConstraintError() const {
    return m_pDb != nullptr && m_strError.empty() && sqlite3_errcode(m_pDb) == SQLITE_CONSTRAINT;
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db)
    : m_db(db), m_bBegan(db.Execute("BEGIN IMMEDIATE") == 0) {}

SqliteTransaction::~SqliteTransaction() {
    if (m_bBegan && !m_bDone) m_db.Execute("ROLLBACK");
}

// One attempt per object: success or failure sets m_bDone, so the destructor does not roll back
// again and a second call returns -1 without running SQL.
int SqliteTransaction::Commit() {
    if (!m_bBegan || m_bDone) return -1;
    if (m_db.Execute("COMMIT") != 0) {
        // SQLite may leave the transaction open after a failed COMMIT (a busy database): end it here.
        m_strCommitError = m_db.ErrorText();
        m_db.Execute("ROLLBACK");
        m_bDone = true;
        return -1;
    }
    m_bDone = true;
    return 0;
}

void SqliteLaterWrites::Keep(const std::string& strKey, Write fnWrite) {
    m_vecWrites.erase(
        std::remove_if(m_vecWrites.begin(), m_vecWrites.end(),
                       [&](const std::pair<std::string, Write>& w) { return w.first == strKey; }),
        m_vecWrites.end());
    m_vecWrites.emplace_back(strKey, std::move(fnWrite));
}

int SqliteLaterWrites::Run(const std::string& strKey, Write fnWrite) {
    // The earlier writes first; behind one that still fails this one waits its turn untried.
    if (Retry() == 0 && fnWrite() == 0) return 0;
    Keep(strKey, std::move(fnWrite));
    OZL_LOG(ozl::LOG_ERROR, "%s not written, kept to be written later (%zu kept)", strKey.c_str(),
            m_vecWrites.size());
    return -1;
}

int SqliteLaterWrites::RetryWithoutWaiting(SqliteDatabase& db) {
    const bool bNoWait = db.SetNoWait(true);
    const int iRet = Retry();
    db.SetNoWait(bNoWait);
    return iRet;
}

int SqliteLaterWrites::Retry() {
    if (m_vecWrites.empty()) return 0;
    if (m_bRetrying) return -1;
    m_bRetrying = true;
    std::vector<std::pair<std::string, Write>> vecWrites;
    vecWrites.swap(m_vecWrites);
    // The first that fails again ends the round (the lock is most likely still held: one wait, not one
    // per write); it and those after it stay, in order.
    size_t uDone = 0;
    while (uDone < vecWrites.size() && vecWrites[uDone].second() == 0) ++uDone;
    for (size_t i = uDone; i < vecWrites.size(); ++i) m_vecWrites.push_back(std::move(vecWrites[i]));
    m_bRetrying = false;
    if (m_vecWrites.empty()) OZL_LOG(ozl::LOG_INFO, "%zu kept writes made", vecWrites.size());
    return m_vecWrites.empty() ? 0 : -1;
}

bool SqliteLaterWrites::Holds(const std::string& strKey) const {
    return std::any_of(m_vecWrites.begin(), m_vecWrites.end(),
                       [&](const std::pair<std::string, Write>& w) { return w.first == strKey; });
}

}  // namespace KelvoLogic

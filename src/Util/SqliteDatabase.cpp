/*
 * Wraps SQLite handles in owning objects and turns its result codes into 0 and -1. A connection
 * prepares statements; a caller binds values, steps, reads columns, and resets before binding
 * again. Error text comes from two places: m_strError for failures noted here, otherwise the
 * connection's own last message, which is why each operation clears m_strError before calling
 * SQLite. The transaction guard runs its SQL through the same Execute.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>

namespace KelvoLogic {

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
    // A zero byte would end the path early in the C call and open a different file. A path of
    // exactly 4096 bytes is still accepted.
    if (strPath.empty() || strPath.size() > kMaxPath || strPath.find('\0') != std::string::npos) {
        m_strError = "path empty or too long";
        return -1;
    }
    sqlite3* pDb = nullptr;
    int rc = sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it must be closed.
        // Its message belongs to that connection, so it is copied first; without a connection the
        // text comes from the code alone.
        m_strError = pDb != nullptr ? sqlite3_errmsg(pDb) : sqlite3_errstr(rc);
        sqlite3_close(pDb);
        return -1;
    }
    m_pDb = pDb;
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

// SQLite does not nest BEGIN: inside an open transaction it fails, m_bBegan stays false, and the
// destructor leaves the outer transaction alone.
SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : m_db(db), m_bBegan(db.Execute("BEGIN") == 0) {}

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

}  // namespace KelvoLogic

// The one way the library talks to SQLite: a connection to one database file, prepared statements with
// bound values and typed column reads, and a transaction guard. Values never become SQL text: there is
// no formatting helper on purpose. Not thread-safe: each store serialises its use under its own mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace KelvoLogic {

class SqliteStatement {
public:
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1, as in SQLite. Each returns 0, or -1 when SQLite refused it.
    int BindInt(int iIndex, int32_t iValue);
    int BindInt64(int iIndex, int64_t i64Value);
    int BindDouble(int iIndex, double dValue);
    int BindText(int iIndex, const std::string& strValue);
    int BindNull(int iIndex);

    // 1: a row is ready to read; 0: done; -1: failed (the database's ErrorText says why).
    int Step();
    // Back to before the first Step, bindings kept (ClearBindings drops them).
    int Reset();
    int ClearBindings();

    // Columns are numbered from 0. A NULL reads as 0, 0.0 or "".
    int ColumnCount() const;
    bool ColumnIsNull(int iColumn) const;
    int32_t ColumnInt(int iColumn) const;
    int64_t ColumnInt64(int iColumn) const;
    double ColumnDouble(int iColumn) const;
    std::string ColumnText(int iColumn) const;

private:
    friend class SqliteDatabase;
    explicit SqliteStatement(sqlite3_stmt* pStmt) : m_pStmt(pStmt) {}
    sqlite3_stmt* m_pStmt;
};

class SqliteDatabase {
public:
    // The longest path Open takes; a longer one is refused, never cut.
    static constexpr size_t kMaxPath = 4096;

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens the file, creating it when missing; 0, or -1 (closed afterwards). An open database is
    // closed first.
    int Open(const std::string& strPath);
    void Close();
    bool IsOpen() const { return m_pDb != nullptr; }

    // Runs constant SQL (one or more statements, no values from outside); 0 or -1.
    int Execute(const char* pszSql);
    // A prepared statement of one constant SQL text, or null (ErrorText says why).
    std::unique_ptr<SqliteStatement> Prepare(const char* pszSql);

    // The whole result of constant SQL as texts: the column names, then each row's values (NULL as null),
    // with the row and column counts; null on failure. Free it with FreeTable.
    char** GetTable(const char* pszSql, int& iRows, int& iColumns);
    static void FreeTable(char** ppTable);

    // True while a transaction is open (SQLite ends one by itself after some failures, e.g. a full disk).
    bool InTransaction() const;
    int64_t LastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    // SQLite's text for the last failure, for the caller's own log line; never null.
    const char* ErrorText() const;
    // The last failure was a refused key or constraint: that statement changed nothing and an open
    // transaction goes on.
    bool IsConstraintError() const;

private:
    sqlite3* m_pDb = nullptr;
    std::string m_strError;  // a failure that SQLite has no text for (no connection, path too long)
};

// BEGIN on construction; ROLLBACK on destruction unless Commit succeeded. A failed COMMIT rolls back too.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    bool Began() const { return m_bBegan; }
    // 0 when committed; -1 when it was not begun or COMMIT failed (then rolled back).
    int Commit();
    // Why the COMMIT failed (the rollback after it would hide SQLite's text); empty otherwise.
    const char* CommitError() const { return m_strCommitError.c_str(); }

private:
    SqliteDatabase& m_db;
    bool m_bBegan;
    bool m_bDone = false;
    std::string m_strCommitError;
};

}  // namespace KelvoLogic

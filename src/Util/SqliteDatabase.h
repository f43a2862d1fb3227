// The one way the library talks to SQLite: a connection to one database file, prepared statements with
// bound values and typed column reads, a transaction guard, the check that brings a store's tables up to
// date, and the list of writes a store keeps for later. Values never become SQL text: there is no
// formatting helper on purpose. Not thread-safe: each store serialises its use under its own mutex.
//
// Every connection waits for another connection's lock (another process, a backup tool, an sqlite3
// shell): a statement run on the host's threads waits up to kHostWaitMs, one run on the bus's dispatch
// thread (when the store named its bus) at most kBusWaitMs, and not at all for kBusPauseMs after such a
// wait was in vain, so the bus never stalls on another process.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ozl {
class DMsgBus;
}

namespace KelvoLogic {

class SqliteStatement;

// One value bound to a statement parameter: an integer (a bool as 1 or 0), a real, a text or NULL. A text
// named by reference is referred to, not copied, and must outlive the value; any other text is kept in it.
class SqliteValue {
public:
    enum class Kind { kNull, kInteger, kReal, kText };

    SqliteValue(int32_t iValue) : m_kind(Kind::kInteger), m_i64(iValue) {}
    SqliteValue(int64_t i64Value) : m_kind(Kind::kInteger), m_i64(i64Value) {}
    SqliteValue(bool bValue) : m_kind(Kind::kInteger), m_i64(bValue ? 1 : 0) {}
    SqliteValue(double dValue) : m_kind(Kind::kReal), m_d(dValue) {}
    SqliteValue(const std::string& strValue) : m_kind(Kind::kText), m_pText(&strValue) {}
    SqliteValue(std::string&& strValue) : m_kind(Kind::kText), m_strOwned(std::move(strValue)) {}
    // Without it a literal would become a bool.
    SqliteValue(const char* pszValue) : m_kind(Kind::kText), m_strOwned(pszValue) {}
    static SqliteValue Null() { return SqliteValue(); }

    Kind GetKind() const { return m_kind; }
    int64_t Integer() const { return m_i64; }
    const std::string& Text() const { return m_pText != nullptr ? *m_pText : m_strOwned; }
    // 0, or -1 when SQLite refused it.
    int BindTo(SqliteStatement& stmt, int iIndex) const;

private:
    SqliteValue() = default;
    Kind m_kind = Kind::kNull;
    int64_t m_i64 = 0;
    double m_d = 0.0;
    const std::string* m_pText = nullptr;  // null: the text is m_strOwned
    std::string m_strOwned;
};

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
    // Binds the values in order from parameter iFirst; the number of the parameter after the last, or -1
    // when SQLite refused one.
    int Bind(std::initializer_list<SqliteValue> values, int iFirst = 1);
    int Bind(const std::vector<SqliteValue>& vecValues, int iFirst = 1);

    // Binds the values from parameter 1 and runs a statement that gives no rows: 0, or -1 (the database's
    // ErrorText says why). The statement is left as it is for the caller to reset.
    int Execute(std::initializer_list<SqliteValue> values);
    // Steps through the rows, handing each to fnRow(const SqliteStatement&): 0 once every row was read, -1
    // when a step failed (the database's ErrorText says why).
    template <class Row>
    int ReadRows(Row fnRow) {
        int iStep;
        while ((iStep = Step()) == 1) fnRow(static_cast<const SqliteStatement&>(*this));
        return iStep == 0 ? 0 : -1;
    }

    // For a query of one value: steps once. 1 when a row came (i64Value its first column; a NULL reads as
    // 0 and sets *pbNull when asked), 0 when the query gave no row (i64Value 0), -1 when the step failed (the
    // database's ErrorText says why). The statement is left as it is for the caller to reset.
    int ReadOne(int64_t& i64Value, bool* pbNull = nullptr);
    // The same after a reset and the values bound from parameter 1 (-1 too when SQLite refused one): the
    // query can be read again with other values.
    int ReadOne(std::initializer_list<SqliteValue> values, int64_t& i64Value, bool* pbNull = nullptr);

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

// A column that an older version of a table lacks and that is added to it when the store opens.
struct SqliteAddedColumn {
    const char* pszTable;
    const char* pszColumn;
    const char* pszSql;  // the ALTER TABLE that adds it
};

class SqliteDatabase {
public:
    // The longest path Open takes; a longer one is refused, never cut.
    static constexpr size_t kMaxPath = 4096;
    // How long a statement waits for a lock held by another connection.
    static constexpr int kHostWaitMs = 2000;
    static constexpr int kBusWaitMs = 100;
    static constexpr int kBusPauseMs = 1000;

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens the file, creating it when missing; 0, or -1 (closed afterwards). An open database is
    // closed first.
    int Open(const std::string& strPath);
    void Close();
    bool IsOpen() const { return m_pDb != nullptr; }
    // Statements run on this bus's dispatch thread wait kBusWaitMs at most; null: every thread waits
    // kHostWaitMs. Kept across Open and Close.
    void SetWaitBus(const ozl::DMsgBus* pBus) { m_pWaitBus = pBus; }
    // While set, statements give up at once on a lock instead of waiting; gives the setting before.
    bool SetNoWait(bool bNoWait) {
        std::swap(m_bNoWait, bNoWait);
        return bNoWait;
    }

    // Brings the open file up to the tables and indexes that the constant statements make (each a
    // CREATE ... IF NOT EXISTS): a table the file lacks is made, a listed column is added to an older
    // table, all in one transaction and only when something is missing (a complete file is only read);
    // an index that cannot be made is logged and left out. -1 (ErrorText says why; nothing changed) when
    // the file is not a database, cannot be read or written within the wait, or holds one of the tables
    // without one of its columns: such a table is never altered.
    int EnsureTables(const char* const* ppszCreate, size_t uCount, const SqliteAddedColumn* pAdded = nullptr,
                     size_t uAdded = 0);
    // Open, foreign keys on (they hold per connection only) and EnsureTables: how a store opens its file.
    // 0, or -1 with the file closed again (ErrorText still says why).
    int OpenStore(const std::string& strPath, const char* const* ppszCreate, size_t uCount,
                  const SqliteAddedColumn* pAdded = nullptr, size_t uAdded = 0);
    // The names of the table's columns, none when the file holds no such table; 0, or -1 when the
    // schema cannot be read.
    int TableColumns(const char* pszTable, std::vector<std::string>& vecColumns);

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
    // What the statements make: each table with its columns, and the indexes.
    struct Shape {
        std::vector<std::pair<std::string, std::vector<std::string>>> vecTables;
        std::vector<std::string> vecIndexes;
        std::vector<bool> vecMakesIndex;  // per statement
    };
    static int ShapeOf(const char* const* ppszCreate, size_t uCount, Shape& shape, std::string& strError);
    // 0 when the file holds the shape, 1 when a table or column can be added, 2 when only an index is
    // missing, -1 when it cannot be used.
    int CompareShape(const Shape& shape, const SqliteAddedColumn* pAdded, size_t uAdded);
    // Keeps SQLite's text of the failure (a ROLLBACK after it would replace it) and answers -1.
    int Fail();
    static int OnBusy(void* pArg, int iCount);

    sqlite3* m_pDb = nullptr;
    std::string m_strError;  // a failure that SQLite has no text for (no connection, path too long)
    const ozl::DMsgBus* m_pWaitBus = nullptr;
    bool m_bNoWait = false;
    int64_t m_i64BusySinceUs = 0;  // when the statement waiting now first met the lock
    int m_iBusyLimitMs = kHostWaitMs;
};

// Writes a store could not make when they were asked for (a lock held past the wait, a read-only file),
// kept to be made later in the order they were asked for; a newer write of the same key takes the place
// of the older one, so a key's last write is the one that lands. Owned by the store, used under its mutex.
class SqliteLaterWrites {
public:
    using Write = std::function<int()>;

    // Puts the write at the end of the list.
    void Keep(const std::string& strKey, Write fnWrite);
    // Retries the kept writes, then makes this one when none is left: 0 when it was made now, -1 (logged)
    // when it is kept, failed or untried behind an earlier one that still fails.
    int Run(const std::string& strKey, Write fnWrite);
    // Runs the kept writes in order until one fails again; it and those after it stay. 0 when none is
    // left. Called again from inside a kept write (the store's own retry hook), it does nothing.
    int Retry();
    // Retry with the connection's lock wait off: a lock still held leaves the kept writes for the next
    // write, and the caller's own write waits its bound once.
    int RetryWithoutWaiting(SqliteDatabase& db);
    bool Holds(const std::string& strKey) const;
    size_t Count() const { return m_vecWrites.size(); }

private:
    std::vector<std::pair<std::string, Write>> m_vecWrites;
    bool m_bRetrying = false;
};

// BEGIN IMMEDIATE (the write lock is waited for here, not half-way through) on construction; ROLLBACK on
// destruction unless Commit succeeded. A failed COMMIT rolls back too.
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

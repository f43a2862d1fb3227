/*
 * Exercises the SQLite wrapper classes against real databases, in a temporary folder or in memory,
 * through their return codes: Step answers 1 for a row, 0 when done and -1 on failure, while the
 * other calls checked here give 0 or -1. Statements come from an open database and report their
 * errors through it, and a transaction object decides at the end of its scope whether its work
 * stays. The lock test adds a message bus thread and a separate lock holder to measure how long a
 * blocked write waits. The last test drives the queue of postponed writes with plain lambdas and
 * needs no database.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "SqliteDatabase.h"
#include "SqliteLockHolder.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "ozl/DMsgBus.h"

using KelvoLogic::SqliteDatabase;
using KelvoLogic::SqliteTransaction;

namespace {

// Gives the first column of the first row, or -1 when the statement cannot be prepared or yields
// no row. Since count(*) is never negative, a failing query cannot pass for an empty table.
int CountRows(SqliteDatabase& db, const char* pszSql) {
    auto stmt = db.Prepare(pszSql);
    if (!stmt || stmt->Step() != 1) return -1;
    return stmt->ColumnInt(0);
}

// Runs one INSERT on the bus's dispatch thread and tells what it answered and how long it took.
class StatementOnBus : public ozl::DMsgHandler {
public:
    explicit StatementOnBus(SqliteDatabase& db) : m_db(db) {}
    int HandleMsg(const ozl::DRef<ozl::DMsg>&) override {
        const auto t0 = std::chrono::steady_clock::now();
        m_iResult = m_db.Execute("INSERT INTO B VALUES (1)");
        m_i64Ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                      .count();
        // Set last, after the result and the time: Run reads both as soon as it sees the flag, so
        // raising it earlier would let it pick up values of the previous run.
        m_bDone = true;
        return 0;
    }
    // Called from the test's thread; the statement itself runs in HandleMsg on the bus thread.
    // Gives false when the handler did not finish within the wait, and then leaves iResult and
    // i64Ms untouched. One run at a time, since the members hold a single result.
    bool Run(ozl::DMsgBus& bus, int& iResult, int64_t& i64Ms) {
        // Cleared before the message is pushed. A flag left over from the run before would end the
        // wait at once with old results.
        m_bDone = false;
        bus.PushMsg(ozl::DRef<ozl::DMsg>(new ozl::DMsg(1, ozl::NO_HANDLER_ID, GetID())), 0);
        if (!kelvotest::WaitUntil([&] { return m_bDone.load(); })) return false;
        iResult = m_iResult;
        i64Ms = m_i64Ms;
        return true;
    }

private:
    // Held by reference, so the database must outlive any message still to be dispatched to this
    // handler.
    SqliteDatabase& m_db;
    std::atomic<bool> m_bDone{false};
    std::atomic<int> m_iResult{0};
    std::atomic<int64_t> m_i64Ms{0};
};

}  // namespace

TEST(SqliteDatabase, BoundValuesRoundTripWhateverTheyHold) {
    kelvotest::TempDir dir;
    SqliteDatabase db;
    ASSERT_EQ(db.Open(dir.Path() + "/a.db"), 0);
    ASSERT_EQ(db.Execute("CREATE TABLE T (I int, L sqlite_int64, D real, S varchar(32), N int)"), 0);
    // Pasted into the SQL, this text would close the literal and drop the table. Bound as a value
    // it must come back byte for byte, with its quotes, line break and multi-byte character. The
    // count at the end shows that the table is still there.
    const std::string strHostile = "it's'); DROP TABLE T; --\n\xe4\xb8\xad";
    auto ins = db.Prepare("INSERT INTO T VALUES (?, ?, ?, ?, ?)");
    ASSERT_TRUE(ins);
    EXPECT_EQ(ins->BindInt(1, -7), 0);
    // The largest 64-bit value: a detour through int or double on the way in or out would change
    // it.
    EXPECT_EQ(ins->BindInt64(2, INT64_C(0x7FFFFFFFFFFFFFFF)), 0);
    EXPECT_EQ(ins->BindDouble(3, 2.5), 0);
    EXPECT_EQ(ins->BindText(4, strHostile), 0);
    EXPECT_EQ(ins->BindNull(5), 0);
    EXPECT_EQ(ins->BindInt(6, 1), -1);  // no such parameter
    ASSERT_EQ(ins->Step(), 0);
    EXPECT_EQ(db.Changes(), 1);

    auto sel = db.Prepare("SELECT I, L, D, S, N FROM T");
    ASSERT_TRUE(sel);
    ASSERT_EQ(sel->Step(), 1);
    EXPECT_EQ(sel->ColumnCount(), 5);
    EXPECT_EQ(sel->ColumnInt(0), -7);
    EXPECT_EQ(sel->ColumnInt64(1), INT64_C(0x7FFFFFFFFFFFFFFF));
    EXPECT_DOUBLE_EQ(sel->ColumnDouble(2), 2.5);
    EXPECT_EQ(sel->ColumnText(3), strHostile);
    EXPECT_TRUE(sel->ColumnIsNull(4));
    // A NULL reads as empty text, so ColumnIsNull is what tells it from a stored empty string.
    EXPECT_EQ(sel->ColumnText(4), "");
    EXPECT_EQ(sel->Step(), 0);
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM T"), 1);
}

TEST(SqliteStatement, ReadOneTellsAValueANullNoRowAndAFailure) {
    SqliteDatabase db;
    ASSERT_EQ(db.Open(":memory:"), 0);
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Read through a
    // double it would come back as 9007199254740992.
    ASSERT_EQ(
        db.Execute("CREATE TABLE T (K int, V sqlite_int64); INSERT INTO T VALUES (1, 9007199254740993), "
                   "(2, NULL), (3, -4)"),
        0);
    auto byKey = db.Prepare("SELECT V FROM T WHERE K = ?");
    ASSERT_TRUE(byKey);
    struct Case {
        int iKey;
        // What ReadOne answers: 1 for a row, also when its value is NULL, and 0 for no row.
        int iRead;
        int64_t i64Value;
        bool bNull;
    };
    // The one statement read again and again with another value: each read starts afresh.
    const Case kCases[] = {
        {1, 1, INT64_C(9007199254740993), false}, {2, 1, 0, true}, {4, 0, 0, false}, {3, 1, -4, false}};
    for (const Case& c : kCases) {
        // Starts at a value no case expects, so that the zeros for the NULL and for the missing
        // row prove that ReadOne wrote them.
        int64_t i64Value = 77;
        // Starts as the opposite of what is expected, so a flag left unwritten fails the case. For
        // key 4, which has no row, it must be set to false.
        bool bNull = !c.bNull;
        EXPECT_EQ(c.iRead, byKey->ReadOne({c.iKey}, i64Value, &bNull)) << "key " << c.iKey;
        EXPECT_EQ(c.i64Value, i64Value) << "key " << c.iKey;
        EXPECT_EQ(c.bNull, bNull) << "key " << c.iKey;
    }

    auto count = db.Prepare("SELECT count(*) FROM T");
    ASSERT_TRUE(count);
    int64_t i64Count = 0;
    EXPECT_EQ(1, count->ReadOne(i64Count));
    EXPECT_EQ(3, i64Count);

    // A value too many for the parameters, and a query that fails while it steps.
    int64_t i64Value = 77;
    // The query has one parameter, so the second value has nowhere to go. The output is still set
    // to 0 instead of keeping 77.
    EXPECT_EQ(-1, byKey->ReadOne({1, 2}, i64Value));
    EXPECT_EQ(0, i64Value);
    // The smallest 64-bit integer has no positive counterpart, so abs() reports an integer
    // overflow. That happens while the row is computed, which is why Prepare still succeeds and
    // ReadOne is the call that fails.
    auto overflow = db.Prepare("SELECT abs(-9223372036854775807 - 1)");
    ASSERT_TRUE(overflow);
    i64Value = 77;
    EXPECT_EQ(-1, overflow->ReadOne(i64Value));
    EXPECT_EQ(0, i64Value);
    EXPECT_NE(std::string(db.ErrorText()).find("overflow"), std::string::npos) << db.ErrorText();
}

TEST(SqliteDatabase, BadSqlAndUnopenedDatabasesFailWithAText) {
    SqliteDatabase closed;
    EXPECT_EQ(closed.Execute("SELECT 1"), -1);
    EXPECT_FALSE(closed.Prepare("SELECT 1"));
    // Without an open database there is no SQLite connection to ask for a message, yet the text
    // must not be empty.
    EXPECT_STRNE(closed.ErrorText(), "");

    kelvotest::TempDir dir;
    SqliteDatabase db;
    ASSERT_EQ(db.Open(dir.Path() + "/b.db"), 0);
    EXPECT_EQ(db.Execute("CREATE TABLE"), -1);
    EXPECT_STRNE(db.ErrorText(), "");
    // SQLite looks up table names while preparing, so the missing table shows here and not at the
    // first Step.
    EXPECT_FALSE(db.Prepare("SELECT * FROM Missing"));
    EXPECT_NE(std::string(db.ErrorText()).find("Missing"), std::string::npos);
}

TEST(SqliteDatabase, PathsThatDoNotFitAreRefusedNotCut) {
    kelvotest::TempDir dir;
    SqliteDatabase db;
    // The file name alone already has kMaxPath characters. Cutting the path would quietly open a
    // different file.
    std::string strLong = dir.Path() + "/" + std::string(SqliteDatabase::kMaxPath, 'x') + ".db";
    EXPECT_EQ(db.Open(strLong), -1);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.Open(""), -1);
    // SQLite creates a missing file but not a missing folder.
    EXPECT_EQ(db.Open(dir.Path() + "/no-such-folder/c.db"), -1);
    EXPECT_FALSE(db.IsOpen());
}

TEST(SqliteTransaction, RollsBackUnlessCommittedAndWhenCommitFails) {
    kelvotest::TempDir dir;
    SqliteDatabase db;
    ASSERT_EQ(db.Open(dir.Path() + "/t.db"), 0);
    ASSERT_EQ(db.Execute("PRAGMA foreign_keys = ON;"
                         "CREATE TABLE P (ID int PRIMARY KEY);"
                         "CREATE TABLE C (PID int, FOREIGN KEY (PID) REFERENCES P(ID) DEFERRABLE INITIALLY "
                         "DEFERRED)"),
              0);
    {
        // The inner block matters: the destructor rolls back at its end, before the rows are
        // counted.
        SqliteTransaction tx(db);
        ASSERT_TRUE(tx.Began());
        ASSERT_EQ(db.Execute("INSERT INTO P VALUES (1)"), 0);
    }
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM P"), 0);
    {
        SqliteTransaction tx(db);
        ASSERT_EQ(db.Execute("INSERT INTO P VALUES (2)"), 0);
        EXPECT_EQ(tx.Commit(), 0);
        // The transaction is already finished, so a second commit is refused, and the row
        // committed first stays.
        EXPECT_EQ(tx.Commit(), -1);
    }
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM P"), 1);
    {
        // The deferred key is checked at COMMIT, which then fails: nothing of the transaction stays.
        SqliteTransaction tx(db);
        ASSERT_EQ(db.Execute("INSERT INTO P VALUES (3)"), 0);
        // No P row has ID 99, but the deferred key lets the INSERT itself succeed.
        ASSERT_EQ(db.Execute("INSERT INTO C VALUES (99)"), 0);
        EXPECT_EQ(tx.Commit(), -1);
        EXPECT_NE(std::string(tx.CommitError()).find("FOREIGN KEY"), std::string::npos) << tx.CommitError();
    }
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM P"), 1);
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM C"), 0);
    SqliteTransaction again(db);  // no transaction was left open
    EXPECT_TRUE(again.Began());
}

TEST(SqliteDatabase, TellsARefusedKeyFromOtherFailures) {
    kelvotest::TempDir dir;
    SqliteDatabase db;
    EXPECT_FALSE(db.IsConstraintError());
    ASSERT_EQ(db.Open(dir.Path() + "/k.db"), 0);
    ASSERT_EQ(db.Execute("CREATE TABLE K (ID int PRIMARY KEY)"), 0);
    // A refused key undoes just its own statement, so the surrounding transaction can carry on and
    // commit keys 1 and 2.
    SqliteTransaction tx(db);
    auto ins = db.Prepare("INSERT INTO K VALUES (?)");
    ASSERT_TRUE(ins);
    ASSERT_EQ(ins->BindInt(1, 1), 0);
    ASSERT_EQ(ins->Step(), 0);
    // Reset leaves the bound value in place, so the next Step inserts key 1 again and hits the
    // primary key.
    ins->Reset();
    EXPECT_EQ(ins->Step(), -1);
    EXPECT_TRUE(db.IsConstraintError());
    ins->Reset();
    EXPECT_TRUE(db.IsConstraintError());  // still known after the statement was reset
    ASSERT_EQ(ins->BindInt(1, 2), 0);
    EXPECT_EQ(ins->Step(), 0);  // the transaction went on
    EXPECT_EQ(tx.Commit(), 0);
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM K"), 2);
    // A failure of another kind replaces the remembered one, so the constraint answer goes back to
    // false.
    EXPECT_FALSE(db.Prepare("SELECT * FROM Missing"));
    EXPECT_FALSE(db.IsConstraintError());
}

TEST(SqliteDatabase, TheBusThreadWaitsItsBoundOnceThenNotForAWhile) {
    kelvotest::SqliteLockHolder holder;  // forked before the bus starts its thread
    kelvotest::TempDir dir;
    const std::string strPath = dir.Path() + "/b.db";
    ozl::DMsgBus bus(1, 1000);
    SqliteDatabase db;
    ASSERT_EQ(db.Open(strPath), 0);
    ASSERT_EQ(db.Execute("CREATE TABLE B (ID int)"), 0);
    db.SetWaitBus(&bus);
    ozl::DRef<StatementOnBus> handler(new StatementOnBus(db));
    bus.AddHandler(handler);
    ASSERT_EQ(bus.Start(), 0);
    ASSERT_TRUE(holder.Lock(strPath, 30000));
    struct Step {
        const char* pszName;
        int iResult;
        // The range the measured time must fall in. The first step allows 10 ms below the bound
        // for timer rounding and 400 ms above it for a slow machine; the second must take at most
        // half the bound.
        int64_t i64MinMs, i64MaxMs;
    };
    // The first waits the bus's bound; the one right after gives up at once.
    for (Step step : {Step{"first", -1, SqliteDatabase::kBusWaitMs - 10, SqliteDatabase::kBusWaitMs + 400},
                      Step{"right after", -1, 0, SqliteDatabase::kBusWaitMs / 2}}) {
        SCOPED_TRACE(step.pszName);
        int iResult = 0;
        int64_t i64Ms = 0;
        ASSERT_TRUE(handler->Run(bus, iResult, i64Ms));
        EXPECT_EQ(iResult, step.iResult);
        EXPECT_GE(i64Ms, step.i64MinMs);
        EXPECT_LE(i64Ms, step.i64MaxMs);
    }
    ASSERT_TRUE(holder.Release());
    int iResult = -1;
    int64_t i64Ms = 0;
    ASSERT_TRUE(handler->Run(bus, iResult, i64Ms));
    EXPECT_EQ(iResult, 0);  // with the lock gone nothing needs a wait
    // The database is declared after the bus and so is destroyed before it. The bus has to stop
    // here, while the database its handler writes to still exists.
    bus.Stop();
    bus.DelHandler(handler->GetID());
}

TEST(SqliteLaterWrites, KeepsTheLastWriteOfAKeyInOrderAndStopsAtTheFirstFailure) {
    std::vector<std::string> vecRan;
    bool bFail = true;
    KelvoLogic::SqliteLaterWrites later;
    // Builds a write that logs its name and then succeeds or fails. Name and flag are copied
    // because the returned lambda outlives this call; bFail is taken by reference, so flipping it
    // later changes the outcome of writes already kept.
    auto write = [&](const std::string& strName, bool bCanFail) {
        return [&vecRan, &bFail, strName, bCanFail] {
            vecRan.push_back(strName);
            return bCanFail && bFail ? -1 : 0;
        };
    };
    later.Keep("a", write("a1", false));
    later.Keep("b", write("b1", true));
    later.Keep("c", write("c1", false));
    later.Keep("a", write("a2", false));  // takes a1's place, at the end
    EXPECT_EQ(later.Count(), 3u);
    // The order is now b1, c1, a2. b1 fails first, so c1 and a2 are not tried and all three stay
    // kept.
    EXPECT_EQ(later.Retry(), -1);
    EXPECT_EQ(vecRan, (std::vector<std::string>{"b1"}));
    EXPECT_TRUE(later.Holds("b"));
    EXPECT_TRUE(later.Holds("a"));
    EXPECT_EQ(later.Count(), 3u);
    bFail = false;
    vecRan.clear();
    EXPECT_EQ(later.Retry(), 0);
    EXPECT_EQ(vecRan, (std::vector<std::string>{"b1", "c1", "a2"}));
    EXPECT_EQ(later.Count(), 0u);
    EXPECT_FALSE(later.Holds("a"));

    // Run: made at once when nothing waits; kept when it fails; behind a kept one it waits untried.
    bFail = true;
    vecRan.clear();
    EXPECT_EQ(later.Run("a", write("a3", false)), 0);
    EXPECT_EQ(later.Run("b", write("b2", true)), -1);
    EXPECT_EQ(later.Run("c", write("c2", false)), -1);
    // a3 runs at once. b2 is tried, fails and is kept. The call for c first retries b2, which
    // fails again, so c2 is kept without being tried: b2 appears twice and c2 not at all.
    EXPECT_EQ(vecRan, (std::vector<std::string>{"a3", "b2", "b2"}));
    EXPECT_TRUE(later.Holds("b"));
    EXPECT_TRUE(later.Holds("c"));
    bFail = false;
    // The kept b2 and c2 now succeed ahead of a4, which leaves nothing waiting.
    EXPECT_EQ(later.Run("a", write("a4", false)), 0);
    EXPECT_EQ(later.Count(), 0u);
}

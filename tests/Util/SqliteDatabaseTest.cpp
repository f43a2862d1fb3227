/*
 * Exercises a thin layer over SQLite through real database files in temporary folders. Calls such
 * as Open, Execute, the binds and Commit return 0 or -1, while Step returns 1 for a row, 0 when
 * the statement is done and -1 on failure. A statement comes from Prepare on an open database,
 * takes values at positions counted from 1 and gives columns counted from 0. A transaction object
 * covers the work done on its database while it lives and rolls back unless it was committed.
 */
#include <gtest/gtest.h>

#include <string>

#include "SqliteDatabase.h"
#include "TempDir.h"

using KelvoLogic::SqliteDatabase;
using KelvoLogic::SqliteTransaction;

namespace {

// Gives -1 when the query cannot be prepared or yields no row, so a missing table is not mistaken
// for an empty one.
int CountRows(SqliteDatabase& db, const char* pszSql) {
    auto stmt = db.Prepare(pszSql);
    if (!stmt || stmt->Step() != 1) return -1;
    return stmt->ColumnInt(0);
}

}  // namespace

TEST(SqliteDatabase, BoundValuesRoundTripWhateverTheyHold) {
    kelvotest::TempDir dir;
    SqliteDatabase db;
    ASSERT_EQ(db.Open(dir.Path() + "/a.db"), 0);
    ASSERT_EQ(db.Execute("CREATE TABLE T (I int, L sqlite_int64, D real, S varchar(32), N int)"), 0);
    // Quotes, a DROP statement, a line break and UTF-8 bytes would break or change the SQL if the
    // text were pasted into it. Bound, they must come back unchanged.
    const std::string strHostile = "it's'); DROP TABLE T; --\n\xe4\xb8\xad";
    auto ins = db.Prepare("INSERT INTO T VALUES (?, ?, ?, ?, ?)");
    ASSERT_TRUE(ins);
    EXPECT_EQ(ins->BindInt(1, -7), 0);
    // The largest 64-bit value fits neither an int nor a double exactly, so any narrowing on the
    // way in or out would show.
    EXPECT_EQ(ins->BindInt64(2, INT64_C(0x7FFFFFFFFFFFFFFF)), 0);
    EXPECT_EQ(ins->BindDouble(3, 2.5), 0);
    EXPECT_EQ(ins->BindText(4, strHostile), 0);
    EXPECT_EQ(ins->BindNull(5), 0);
    // The statement has five parameters, so position 6 is refused; the five values already bound
    // must remain usable for the Step below.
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
    // NULL and an empty string both read as "", so only ColumnIsNull tells them apart.
    EXPECT_EQ(sel->ColumnText(4), "");
    EXPECT_EQ(sel->Step(), 0);
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM T"), 1);
}

TEST(SqliteDatabase, BadSqlAndUnopenedDatabasesFailWithAText) {
    SqliteDatabase closed;
    EXPECT_EQ(closed.Execute("SELECT 1"), -1);
    EXPECT_FALSE(closed.Prepare("SELECT 1"));
    EXPECT_STRNE(closed.ErrorText(), "");

    kelvotest::TempDir dir;
    SqliteDatabase db;
    ASSERT_EQ(db.Open(dir.Path() + "/b.db"), 0);
    EXPECT_EQ(db.Execute("CREATE TABLE"), -1);
    EXPECT_STRNE(db.ErrorText(), "");
    EXPECT_FALSE(db.Prepare("SELECT * FROM Missing"));
    EXPECT_NE(std::string(db.ErrorText()).find("Missing"), std::string::npos);
}

TEST(SqliteDatabase, PathsThatDoNotFitAreRefusedNotCut) {
    kelvotest::TempDir dir;
    SqliteDatabase db;
    // Longer than kMaxPath by construction. Cutting it to fit would quietly open a file with
    // another name.
    std::string strLong = dir.Path() + "/" + std::string(SqliteDatabase::kMaxPath, 'x') + ".db";
    EXPECT_EQ(db.Open(strLong), -1);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.Open(""), -1);
    // SQLite creates a missing database file but not a missing folder.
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
        SqliteTransaction tx(db);
        ASSERT_TRUE(tx.Began());
        ASSERT_EQ(db.Execute("INSERT INTO P VALUES (1)"), 0);
    }
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM P"), 0);
    {
        SqliteTransaction tx(db);
        ASSERT_EQ(db.Execute("INSERT INTO P VALUES (2)"), 0);
        EXPECT_EQ(tx.Commit(), 0);
        // The first Commit closed the transaction, so a second has nothing to commit and fails.
        EXPECT_EQ(tx.Commit(), -1);
    }
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM P"), 1);
    {
        // The deferred key is checked at COMMIT, which then fails: nothing of the transaction stays.
        SqliteTransaction tx(db);
        ASSERT_EQ(db.Execute("INSERT INTO P VALUES (3)"), 0);
        // No row 99 exists in P, yet the insert succeeds because the key is deferred.
        ASSERT_EQ(db.Execute("INSERT INTO C VALUES (99)"), 0);
        EXPECT_EQ(tx.Commit(), -1);
        // SQLite keeps a transaction open when a deferred key makes COMMIT fail, so a rollback has
        // to follow. The reason is read from the transaction object, not from the database.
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
    SqliteTransaction tx(db);
    auto ins = db.Prepare("INSERT INTO K VALUES (?)");
    ASSERT_TRUE(ins);
    ASSERT_EQ(ins->BindInt(1, 1), 0);
    ASSERT_EQ(ins->Step(), 0);
    // Reset keeps the bound value in SQLite, so the next Step inserts 1 again and hits the primary
    // key.
    ins->Reset();
    EXPECT_EQ(ins->Step(), -1);
    EXPECT_TRUE(db.IsConstraintError());
    ins->Reset();
    EXPECT_TRUE(db.IsConstraintError());  // still known after the statement was reset
    // SQLite accepts new values only after a reset. The refused insert undid just itself, so this
    // row joins the first and the count ends at 2.
    ASSERT_EQ(ins->BindInt(1, 2), 0);
    EXPECT_EQ(ins->Step(), 0);  // the transaction went on
    EXPECT_EQ(tx.Commit(), 0);
    EXPECT_EQ(CountRows(db, "SELECT count(*) FROM K"), 2);
    EXPECT_FALSE(db.Prepare("SELECT * FROM Missing"));
    // A later failure of another kind replaces the remembered constraint error.
    EXPECT_FALSE(db.IsConstraintError());
}

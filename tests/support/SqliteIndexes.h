// What a store file holds beyond its tables, read through a second connection: the indexes made by
// the store (not SQLite's own), dropping them to make a file as older versions left it, and the plan
// SQLite picks for a statement. Used by the store tests on one thread.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "SqliteDatabase.h"

namespace kelvotest {

inline std::vector<std::string> StoreIndexes(KelvoLogic::SqliteDatabase& db) {
    std::vector<std::string> names;
    auto s = db.Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex%' "
        "ORDER BY name");
    while (s && s->Step() == 1) names.push_back(s->ColumnText(0));
    return names;
}

// 0 once every index the store made is gone.
inline int DropStoreIndexes(KelvoLogic::SqliteDatabase& db) {
    for (const std::string& strName : StoreIndexes(db)) {
        if (db.Execute(("DROP INDEX \"" + strName + "\"").c_str()) != 0) return -1;
    }
    return StoreIndexes(db).empty() ? 0 : -1;
}

// The plan's lines, one per line; parameters left unbound read as NULL, which does not change the plan.
inline std::string QueryPlan(KelvoLogic::SqliteDatabase& db, const std::string& strSql) {
    std::string strPlan;
    auto s = db.Prepare(("EXPLAIN QUERY PLAN " + strSql).c_str());
    if (!s) return "prepare failed: " + std::string(db.ErrorText());
    while (s->Step() == 1) strPlan += s->ColumnText(3) + "\n";
    return strPlan;
}

// The plan reads every row of a table (through the table or through one of its indexes) instead of
// searching it; a scan of a subquery's result or of a constant row is not one.
inline bool PlanScans(const std::string& strPlan) {
    std::istringstream lines(strPlan);
    for (std::string strLine; std::getline(lines, strLine);) {
        if (strLine.compare(0, 5, "SCAN ") != 0) continue;
        const std::string strWhat = strLine.substr(5);
        if (strWhat.compare(0, 1, "(") != 0 && strWhat.compare(0, 12, "CONSTANT ROW") != 0) return true;
    }
    return false;
}

}  // namespace kelvotest

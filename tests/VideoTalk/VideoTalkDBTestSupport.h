// Helpers for the intercom directory tests: a second connection that reads the file as it is on disk
// and a text dump of every table, so a test can check that a refused change left nothing behind.
// Used by one test thread at a time.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "SqliteDatabase.h"
#include "VideoTalkDBManager.h"

namespace vttest {

inline const char* const kTables[] = {"Supervisor",
                                      "Room",
                                      "Contacts",
                                      "RightGroup",
                                      "RightGroupRelateDevice",
                                      "Department",
                                      "DepartmentRelateDevice",
                                      "Person",
                                      "PersonRelateRightGroup",
                                      "PersonRelateDevice",
                                      "AbnormalRight",
                                      "AbnormalPerson",
                                      "VtoAlarm"};

// A connection of the test's own to the directory file.
class FileView {
public:
    explicit FileView(const std::string& strPath) { EXPECT_EQ(0, m_db.Open(strPath)); }

    KelvoLogic::SqliteDatabase& Db() { return m_db; }

    // Every row of every table, in stored order, NULLs marked.
    std::string Dump() {
        std::string strOut;
        for (const char* pszTable : kTables) {
            strOut += std::string("[") + pszTable + "]\n";
            auto stmt = m_db.Prepare(("SELECT * FROM " + std::string(pszTable)).c_str());
            if (!stmt) {
                strOut += "(missing)\n";
                continue;
            }
            while (stmt->Step() == 1) {
                for (int c = 0; c < stmt->ColumnCount(); ++c) {
                    strOut += stmt->ColumnIsNull(c) ? std::string("NULL") : "'" + stmt->ColumnText(c) + "'";
                    strOut += c + 1 < stmt->ColumnCount() ? "|" : "\n";
                }
            }
        }
        return strOut;
    }

    int64_t Scalar(const std::string& strSql) {
        auto stmt = m_db.Prepare(strSql.c_str());
        if (!stmt || stmt->Step() != 1) return -999;
        return stmt->ColumnIsNull(0) ? -998 : stmt->ColumnInt64(0);
    }

    std::string Text(const std::string& strSql) {
        auto stmt = m_db.Prepare(strSql.c_str());
        if (!stmt || stmt->Step() != 1) return "(none)";
        return stmt->ColumnIsNull(0) ? "NULL" : stmt->ColumnText(0);
    }

private:
    KelvoLogic::SqliteDatabase m_db;
};

inline KelvoLogic::VTPersonRecord Person(const std::string& strName, int64_t i64Department,
                                         const std::string& strCard = "",
                                         std::vector<int64_t> vecGroups = {}) {
    KelvoLogic::VTPersonRecord person;
    person.Name = strName;
    person.DepartmentID = i64Department;
    person.Room = "101";
    person.Card.CardNumber = strCard;
    person.Card.Type = strCard.empty() ? 0 : 1;
    person.Card.Status = strCard.empty() ? 0 : 2;
    person.GroupIDs = std::move(vecGroups);
    return person;
}

}  // namespace vttest

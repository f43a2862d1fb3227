// Helpers of the door-event store tests: the device-management module on a real library core with two
// controllers and their doors in a real organisation store (the store's name and channel look-ups), events
// made from a few values, the store's log lines, and reads of the database file through a second connection.
// One test body at a time.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "../DeviceManager/DeviceManagerTestSupport.h"
#include "AccessControlEventRecords.h"
#include "DoorEventStore.h"
#include "SqliteDatabase.h"

namespace acstest {

using namespace KelvoLogic;

// Controller A with doors "Front door" (number 0) and "Back door" (1); controller B with "Gate" (4).
class DoorWorld {
public:
    DoorWorld() : w(true, false) {
        {
            dmtest::OrgFiles org(w.Dir());
            idA = org.AddDevice("Controller A", "10.20.0.1", 37777);
            idB = org.AddDevice("Controller B", "10.20.0.2", 37777);
            idFront = org->AddChannel(idA, DEFAULT_NODE_ID, "Front door", 0, CHANNEL_TYPE_DOOR);
            idBack = org->AddChannel(idA, DEFAULT_NODE_ID, "Back door", 1, CHANNEL_TYPE_DOOR);
            idGate = org->AddChannel(idB, DEFAULT_NODE_ID, "Gate", 4, CHANNEL_TYPE_DOOR);
            org.SaveTo(w.LiveIndex());
        }
        w.Start();
        w->EnableAutoLogin(false);
        EXPECT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    }
    IDeviceManager* Manager() { return w.Module(); }
    std::string DbPath() const { return w.Dir() + "/" + DoorEventStore::DB_FILE; }

    dmtest::World w;
    int64_t idA = 0, idB = 0, idFront = 0, idBack = 0, idGate = 0;
};

inline ACSEventItem Item(int64_t idChannel, const std::string& strCard, const std::string& strTime,
                         int32_t iType = 21) {
    ACSEventItem item;
    item.ChnlUniqueID = idChannel;
    item.CardNumber = strCard;
    item.EventTime = strTime;
    item.LocalEventTime = strTime;
    item.EventType = iType;
    item.UserName = "user " + strCard;
    item.CamerID = "cam-" + strCard;
    return item;
}

// A time text that sorts in time order: "2026-01-01 00:00:00" plus the seconds.
inline std::string TimeText(int iSeconds) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "2026-01-%02d %02d:%02d:%02d", 1 + iSeconds / 86400, iSeconds / 3600 % 24,
                  iSeconds / 60 % 60, iSeconds % 60);
    return sz;
}

// Collects the store's own log lines for the scope's length.
class StoreLog {
public:
    StoreLog() {
        ozl::DPrintLog::instance()->SetSink([this](const ozl::DLogLine& line) {
            if (line.strFunction.rfind("KelvoLogic::AccessControl::", 0) != 0) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vecLines.push_back(line);
        });
    }
    ~StoreLog() { ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink()); }
    std::vector<ozl::DLogLine> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecLines;
    }
    size_t CountText(const std::string& strText) {
        size_t n = 0;
        for (const auto& line : Lines()) n += line.strText == strText ? 1 : 0;
        return n;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecLines.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<ozl::DLogLine> m_vecLines;
};

// The file read through its own connection.
class RawDb {
public:
    explicit RawDb(const std::string& strPath) { EXPECT_EQ(m_db.Open(strPath), 0) << strPath; }
    SqliteDatabase* operator->() { return &m_db; }
    int64_t Number(const char* pszSql) {
        auto stmt = m_db.Prepare(pszSql);
        if (!stmt || stmt->Step() != 1) return -1;
        return stmt->ColumnInt64(0);
    }
    // The first column of every row, as texts.
    std::vector<std::string> Texts(const char* pszSql) {
        std::vector<std::string> vec;
        auto stmt = m_db.Prepare(pszSql);
        EXPECT_TRUE(stmt) << pszSql << ": " << m_db.ErrorText();
        while (stmt && stmt->Step() == 1) vec.push_back(stmt->ColumnText(0));
        return vec;
    }

private:
    SqliteDatabase m_db;
};

inline std::vector<std::string> Cards(const std::vector<ACSEventInfo>& vecRows) {
    std::vector<std::string> vec;
    for (const ACSEventInfo& row : vecRows) vec.push_back(row.CardNumber);
    return vec;
}

}  // namespace acstest

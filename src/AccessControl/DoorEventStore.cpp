#include "DoorEventStore.h"

#include <climits>
#include <map>
#include <unordered_map>
#include <utility>

#include "IDeviceManager.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

// The store's lines carry the module's operation names: the module forwards these operations here.
#define ACS_LOG(level, function, ...)                                                                 \
    ::ozl::DPrintLog::instance()->Log(__FILE__, __LINE__, "KelvoLogic::AccessControl::" function, "", \
                                      (level), __VA_ARGS__)

const char kCreateEventTable[] =
    "CREATE TABLE IF NOT EXISTS ACS_EventInfoTable (ID integer primary key AUTOINCREMENT, ChnlUniqueID int "
    "NOT NULL, "
    "JobNumber int NOT NULL, CardNumber varchar(50) NOT NULL, EventType int NOT NULL, EventTime varchar(20) "
    "NOT NULL, UserName varchar(120) NOT NULL, DeviceName varchar(32) NOT NULL, DoorName varchar(32) NOT "
    "NULL, "
    "OpenDoorType int NOT NULL, InOrOutState int NOT NULL, bHaveRecord int NOT NULL, CamerID varchar(50) NOT "
    "NULL, CardType int NOT NULL, LocalEventTime varchar(20) NOT NULL)";
// IF NOT EXISTS keeps later openings from failing; SQLite stores the same statement either way.
const char kCreateUniqueIndex[] =
    "CREATE UNIQUE INDEX IF NOT EXISTS UN_EVENT ON ACS_EventInfoTable(ChnlUniqueID, CardNumber, EventType, "
    "EventTime)";
// The search orders by (EventTime, ID) and reads the page after a known row by that key.
const char kCreateTimeIndex[] =
    "CREATE INDEX IF NOT EXISTS IX_EventTime_ID ON ACS_EventInfoTable(EventTime, ID)";
// No unique index covers this table, so storing the same snapshot twice gives two rows, and
// QuerySnapInfoTable returns both.
const char kCreateSnapTable[] =
    "CREATE TABLE IF NOT EXISTS ACS_SnapInfoTable (ID integer primary key AUTOINCREMENT, UniqueID int NOT "
    "NULL, iNo int NOT NULL, iWinIndex int NOT NULL, EventTime varchar(20) NOT NULL, strPath varchar(300) "
    "NOT "
    "NULL)";
const char kCreateMonitorTable[] =
    "CREATE TABLE IF NOT EXISTS ACS_MonitorInfoTable (ID integer primary key AUTOINCREMENT, UniqueID int NOT "
    "NULL)";

// In the order the store has always run them: the event table, its key, the snapshot and monitor tables,
// the search's index.
const char* const kCreateTables[] = {kCreateEventTable, kCreateUniqueIndex, kCreateSnapTable,
                                     kCreateMonitorTable, kCreateTimeIndex};
// An event table of an older version lacks these two; they are added to it.
const SqliteAddedColumn kAddedColumns[] = {
    {"ACS_EventInfoTable", "CardType", "ALTER TABLE ACS_EventInfoTable ADD COLUMN  CardType INTEGER NULL;"},
    {"ACS_EventInfoTable", "LocalEventTime",
     "ALTER TABLE ACS_EventInfoTable ADD COLUMN  LocalEventTime varchar(20) NULL;"},
};

// The 14 columns stand in the order of the parameter numbers in InsertRow. ID is left out, so
// SQLite assigns it in rising order, which lets it settle the order of events with equal times.
const char kInsertEvent[] =
    "INSERT INTO ACS_EventInfoTable (ChnlUniqueID, JobNumber, CardNumber, EventType, EventTime, UserName, "
    "DeviceName, DoorName, OpenDoorType, InOrOutState, bHaveRecord, CamerID, CardType, LocalEventTime) "
    "VALUES "
    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char kInsertSnap[] =
    "INSERT INTO ACS_SnapInfoTable (UniqueID, iNo, iWinIndex, EventTime, strPath) VALUES (?, ?, ?, ?, ?)";
const char kInsertMonitor[] = "INSERT INTO ACS_MonitorInfoTable (UniqueID) VALUES (?)";
const char kDeleteMonitor[] = "DELETE FROM ACS_MonitorInfoTable where UniqueID = ?";
const char kSelectMonitor[] = "select * from ACS_MonitorInfoTable;";
const char kSelectSnap[] =
    "SELECT iWinIndex, strPath FROM ACS_SnapInfoTable WHERE UniqueID = ? AND iNo = ? AND EventTime = ? ORDER "
    "BY ID";

// The three lists hold the EventType values that a filter's Category 1, 2 or 3 selects when the
// filter names no single EventType.
const int32_t kCategory1[] = {21, 102, 104, 101, 120, 2};
const int32_t kCategory2[] = {106, 109, 110, 117, 114,   108,   111,  130,
                              142, 143, 107, 105, 20000, 20001, 20002};
const int32_t kCategory3[] = {121, 122, 124, 125, 132, 133, 134,   135,  136,
                              137, 138, 141, 129, 126, 127, 10000, 10002};
const int32_t kOpenDoorAny[] = {1, 2, 7};
// As a filter value, 8 is not compared with the column but replaced by the three values of
// kOpenDoorAny.
constexpr int32_t kOpenDoorTypeGroup = 8;

// Organisation ids are stored as their low 32 bits, signed.
int32_t Low32(int64_t i64Id) {
    // Going through unsigned types drops the upper half without a signed overflow: 5000000000
    // becomes 705032704, and 3000000000 becomes -1294967296. Two ids that differ only in their
    // upper 32 bits share one stored value, so inserts, deletes and snapshot queries all have to
    // use this same reduction.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(i64Id)));
}

}  // namespace

std::string DoorEventStore::Conditions::Key() const {
    std::string strKey = strSql;
    for (const SqliteValue& v : vecValues) {
        strKey += '\x1f';
        strKey += v.GetKind() == SqliteValue::Kind::kText
                      ? "t" + std::to_string(v.Text().size()) + ":" + v.Text()
                      : std::to_string(v.Integer());
    }
    return strKey;
}

DoorEventStore::DoorEventStore(IDeviceManager* pDeviceManager) : m_pDeviceManager(pDeviceManager) {}

// The store keeps the bare pointer and never deletes it, so the manager has to outlive the store
// or be replaced here first. Every use happens under the mutex, so once this returns the store no
// longer calls the old one.
void DoorEventStore::SetDeviceManager(IDeviceManager* pDeviceManager) {
    ozl::DMutexGuard guard(m_mutex);
    m_pDeviceManager = pDeviceManager;
}

bool DoorEventStore::IsOpen() {
    ozl::DMutexGuard guard(m_mutex);
    return m_db.IsOpen();
}

int32_t DoorEventStore::CachedPage() {
    ozl::DMutexGuard guard(m_mutex);
    return m_iCachedPage;
}

bool DoorEventStore::LastPageByAnchor() {
    ozl::DMutexGuard guard(m_mutex);
    return m_bLastByAnchor;
}

int DoorEventStore::OpenEventInfoDB(const std::string& strDirectory) {
    ozl::DMutexGuard guard(m_mutex);
    if (m_db.IsOpen()) return 0;
    std::string strPath = strDirectory;
    if (!strPath.empty() && strPath.back() != '/') strPath += '/';
    strPath += DB_FILE;
    // Left closed on failure, so that the next call tries again once the file is mended or removed.
    if (m_db.OpenStore(strPath, kCreateTables, sizeof(kCreateTables) / sizeof(kCreateTables[0]),
                       kAddedColumns, sizeof(kAddedColumns) / sizeof(kAddedColumns[0])) != 0) {
        ACS_LOG(6, "OpenEventInfoDB", "OpenEventInfoDB cannot open %s: %s", strPath.c_str(),
                m_db.ErrorText());
        return -1;
    }
    m_anchor.bValid = false;
    return 0;
}

void DoorEventStore::LookUpNames(const ACSEventItem& item, std::string& strDeviceName,
                                 std::string& strDoorName) {
    strDeviceName.clear();
    strDoorName.clear();
    if (m_pDeviceManager == nullptr) return;
    int64_t idDevice = 0;
    // A device event carries the device's own id in ChnlUniqueID, so it gets no door name. For
    // other events the channel supplies the door name and leads to its device.
    if (item.EventType != ACS_EVENT_TYPE_DEVICE) {
        ChannelNode channel;
        if (m_pDeviceManager->GetChannelNode(item.ChnlUniqueID, channel) == 0) {
            strDoorName = channel.name;
            idDevice = channel.idDevice;
        }
    } else {
        idDevice = item.ChnlUniqueID;
    }
    DeviceNode device;
    if (m_pDeviceManager->GetDeviceNode(idDevice, device) == 0) strDeviceName = device.name;
}

bool DoorEventStore::InsertRow(SqliteStatement& stmt, const ACSEventItem& item,
                               const std::string& strDeviceName, const std::string& strDoorName) {
    stmt.Reset();
    stmt.ClearBindings();
    bool bDone = stmt.Execute({Low32(item.ChnlUniqueID), static_cast<int64_t>(item.JobNumber),
                               item.CardNumber, item.EventType, item.EventTime, item.UserName, strDeviceName,
                               strDoorName, item.OpenDoorType, item.InOrOutState, item.bHaveRecord,
                               item.CamerID, item.CardType, item.LocalEventTime}) == 0;
    stmt.Reset();
    return bDone;
}

int DoorEventStore::InsertEventInfoTable(const std::vector<ACSEventItem>& vecItems) {
    ozl::DMutexGuard guard(m_mutex);
    if (!m_db.IsOpen()) return -1;
    SqliteTransaction txn(m_db);
    if (!txn.Began()) {
        ACS_LOG(6, "InsertEventInfoTable", "InsertEventInfoTable ERROR error msg = %s", m_db.ErrorText());
        return -1;
    }
    ++m_u64Writes;
    auto stmt = m_db.Prepare(kInsertEvent);
    if (!stmt) {
        ACS_LOG(6, "InsertEventInfoTable", "InsertEventInfoTable ERROR szSql = %s", kInsertEvent);
        ACS_LOG(6, "InsertEventInfoTable", "InsertEventInfoTable ERROR error msg = %s", m_db.ErrorText());
        return -1;
    }
    // One look-up per door (or device) and list: a list holds many events of few doors.
    std::map<std::pair<bool, int64_t>, std::pair<std::string, std::string>> mapNames;
    for (const ACSEventItem& item : vecItems) {
        auto key = std::make_pair(item.EventType == ACS_EVENT_TYPE_DEVICE, item.ChnlUniqueID);
        auto it = mapNames.find(key);
        if (it == mapNames.end()) {
            it = mapNames.emplace(key, std::pair<std::string, std::string>()).first;
            LookUpNames(item, it->second.first, it->second.second);
        }
        if (InsertRow(*stmt, item, it->second.first, it->second.second)) {
            ACS_LOG(2, "InsertEventInfoTable", "InsertEventInfoTable SUCCESS szSql = %s", kInsertEvent);
            continue;
        }
        ACS_LOG(6, "InsertEventInfoTable", "InsertEventInfoTable ERROR szSql = %s", kInsertEvent);
        ACS_LOG(6, "InsertEventInfoTable", "InsertEventInfoTable ERROR error msg = %s", m_db.ErrorText());
        // Only a refused row (an event stored already) is skipped; any other failure (a lock held past the
        // wait, a read-only file, a full disk) rolls the whole list back.
        if (!m_db.IsConstraintError() || !m_db.InTransaction()) return -1;
    }
    stmt.reset();
    if (txn.Commit() != 0) {
        ACS_LOG(6, "InsertEventInfoTable", "InsertEventInfoTable ERROR error msg = %s", txn.CommitError());
        return -1;
    }
    return 0;
}

int DoorEventStore::InsertEventInfoTable(ACSEventItem item, bool bSkipLookup) {
    ozl::DMutexGuard guard(m_mutex);
    std::string strDeviceName;
    std::string strDoorName;
    if (!bSkipLookup) LookUpNames(item, strDeviceName, strDoorName);
    if (!m_db.IsOpen()) return -1;
    SqliteTransaction txn(m_db);
    if (!txn.Began()) {
        ACS_LOG(6, "InsertEventInfoTable", "--------begin transaction----------  iChnlUniqueID = %lld",
                static_cast<long long>(item.ChnlUniqueID));
        ACS_LOG(6, "InsertEventInfoTable", "InsertEventInfoTable ERROR error msg = %s", m_db.ErrorText());
        return -1;
    }
    ++m_u64Writes;
    auto stmt = m_db.Prepare(kInsertEvent);
    bool bDone = stmt && InsertRow(*stmt, item, strDeviceName, strDoorName);
    stmt.reset();
    ACS_LOG(bDone ? 2 : 6, "InsertEventInfoTable", "InsertEventInfoTable %s szSql = %s",
            bDone ? "SUCCESS" : "ERROR", kInsertEvent);
    // A row that did not go in ends the transaction here (rolled back by the guard), never in a commit.
    if (!bDone) {
        ACS_LOG(6, "InsertEventInfoTable", "InsertEventInfoTable ERROR error msg = %s", m_db.ErrorText());
        return -1;
    }
    if (txn.Commit() != 0) {
        ACS_LOG(6, "InsertEventInfoTable", "--------commit transaction----------  iChnlUniqueID = %lld",
                static_cast<long long>(item.ChnlUniqueID));
        ACS_LOG(6, "InsertEventInfoTable", "InsertEventInfoTable ERROR error msg = %s", txn.CommitError());
        return -1;
    }
    return 0;
}

int DoorEventStore::InsertSnapInfoTable(ACSSnapInfo info) {
    ozl::DMutexGuard guard(m_mutex);
    if (!m_db.IsOpen()) return -1;
    SqliteTransaction txn(m_db);
    if (!txn.Began()) {
        ACS_LOG(6, "InsertSnapInfoTable", "--------begin transaction----------  iChnlUniqueID = %lld",
                static_cast<long long>(info.UniqueID));
        ACS_LOG(6, "InsertSnapInfoTable", "InsertSnapInfoTable ERROR error msg = %s", m_db.ErrorText());
        return -1;
    }
    auto stmt = m_db.Prepare(kInsertSnap);
    bool bDone = stmt && stmt->Execute({Low32(info.UniqueID), info.iNo, info.iWinIndex, info.EventTime,
                                        info.strPath}) == 0;
    stmt.reset();
    if (!bDone) {
        ACS_LOG(6, "InsertSnapInfoTable", "--------rollback transaction----------  iChnlUniqueID = %lld",
                static_cast<long long>(info.UniqueID));
        ACS_LOG(6, "InsertSnapInfoTable", "InsertSnapInfoTable ERROR error msg = %s", m_db.ErrorText());
        return -1;
    }
    if (txn.Commit() != 0) {
        ACS_LOG(6, "InsertSnapInfoTable", "--------commit transaction----------  iChnlUniqueID = %lld",
                static_cast<long long>(info.UniqueID));
        ACS_LOG(6, "InsertSnapInfoTable", "InsertSnapInfoTable ERROR error msg = %s", txn.CommitError());
        return -1;
    }
    return 0;
}

int DoorEventStore::InsertMonitorInfoTable(int64_t i64ChannelID) {
    ozl::DMutexGuard guard(m_mutex);
    auto stmt = m_db.Prepare(kInsertMonitor);
    if (stmt && stmt->Execute({Low32(i64ChannelID)}) == 0) return 0;
    if (m_db.IsOpen()) ACS_LOG(6, "execSql", "execSql ERROR error msg = %s", m_db.ErrorText());
    return -1;
}

int DoorEventStore::DeleteMonitorInfoTable(int64_t i64ChannelID) {
    ozl::DMutexGuard guard(m_mutex);
    auto stmt = m_db.Prepare(kDeleteMonitor);
    if (stmt && stmt->Execute({Low32(i64ChannelID)}) == 0) return 0;
    if (m_db.IsOpen()) ACS_LOG(6, "execSql", "execSql ERROR error msg = %s", m_db.ErrorText());
    return -1;
}

char** DoorEventStore::QueryMonitorInfoTable(int32_t& iRows, int32_t& iColumns) {
    ozl::DMutexGuard guard(m_mutex);
    int iR = 0;
    int iC = 0;
    char** ppTable = m_db.GetTable(kSelectMonitor, iR, iC);
    iRows = iR;
    iColumns = iC;
    return ppTable;
}

void DoorEventStore::QuerySnapInfoTable(int64_t i64UniqueID, int32_t iNo, const std::string& strEventTime,
                                        std::vector<int32_t>& vecWinIndexes,
                                        std::vector<std::string>& vecPaths) {
    ozl::DMutexGuard guard(m_mutex);
    auto stmt = m_db.Prepare(kSelectSnap);
    if (!stmt || stmt->Bind({Low32(i64UniqueID), iNo, strEventTime}) < 0) return;
    stmt->ReadRows([&](const SqliteStatement& row) {
        vecWinIndexes.push_back(row.ColumnInt(0));
        vecPaths.push_back(row.ColumnText(1));
    });
}

DoorEventStore::Conditions DoorEventStore::BuildConditions(const ACSEventInfo& filter, bool bAfterAnchor) {
    Conditions cond;
    std::vector<std::string> vecParts;
    auto text = [&](std::string str) { cond.vecValues.emplace_back(std::move(str)); };
    auto number = [&](int64_t i64) { cond.vecValues.emplace_back(i64); };
    auto inList = [&](const char* pszColumn, const int32_t* pValues, size_t uCount) {
        std::string str = std::string(pszColumn) + " IN (";
        for (size_t i = 0; i < uCount; ++i) {
            str += i == 0 ? "?" : ", ?";
            number(pValues[i]);
        }
        vecParts.push_back(str + ")");
    };

    if (!filter.EventTime.empty() && !filter.EndTime.empty()) {
        if (bAfterAnchor) {
            // Rows after an anchor that met the range lie below its end already; with a second upper bound
            // SQLite would scan the index from the range's end instead of from the anchor.
            vecParts.push_back("EventTime >= ?");
        } else {
            vecParts.push_back("EventTime >= ? AND EventTime <= ?");
        }
        text(filter.EventTime);
        if (!bAfterAnchor) text(filter.EndTime);
    }
    if (!filter.UserName.empty()) {
        vecParts.push_back("UserName LIKE ?");
        text("%" + filter.UserName + "%");
    }
    const int64_t i64Job = static_cast<int64_t>(filter.JobNumber);
    if (filter.CardNumber.empty()) {
        if (filter.JobNumber != 0) {
            vecParts.push_back("JobNumber = ?");
            number(i64Job);
        }
    } else if (filter.CardNumber == "0") {
        vecParts.push_back("(CardNumber = ? OR JobNumber = ?) AND JobNumber > 0");
        text(filter.CardNumber);
        number(i64Job);
    } else if (filter.JobNumber != 0) {
        vecParts.push_back("CardNumber = ? OR JobNumber = ?");
        text(filter.CardNumber);
        number(i64Job);
    } else {
        vecParts.push_back("CardNumber = ?");
        text(filter.CardNumber);
    }
    if (!filter.DeviceName.empty()) {
        vecParts.push_back("DeviceName = ?");
        text(filter.DeviceName);
    }
    if (!filter.DoorName.empty()) {
        vecParts.push_back("DoorName = ?");
        text(filter.DoorName);
    }
    if (filter.OpenDoorType == kOpenDoorTypeGroup) {
        inList("OpenDoorType", kOpenDoorAny, sizeof(kOpenDoorAny) / sizeof(kOpenDoorAny[0]));
    } else if (filter.OpenDoorType != 0) {
        vecParts.push_back("OpenDoorType = ?");
        number(filter.OpenDoorType);
    }
    if (filter.InOrOutState != 0) {
        vecParts.push_back("InOrOutState = ?");
        number(filter.InOrOutState);
    }
    if (filter.Category >= 1 && filter.Category <= 3) {
        if (filter.EventType != 0) {
            vecParts.push_back("EventType = ?");
            number(filter.EventType);
        } else if (filter.Category == 1) {
            inList("EventType", kCategory1, sizeof(kCategory1) / sizeof(kCategory1[0]));
        } else if (filter.Category == 2) {
            inList("EventType", kCategory2, sizeof(kCategory2) / sizeof(kCategory2[0]));
        } else {
            inList("EventType", kCategory3, sizeof(kCategory3) / sizeof(kCategory3[0]));
        }
    }
    if (filter.CardType != -1) {
        vecParts.push_back("CardType = ?");
        number(filter.CardType);
    }
    for (size_t i = 0; i < vecParts.size(); ++i) {
        cond.strSql += (i == 0 ? " WHERE (" : " AND (") + vecParts[i] + ")";
    }
    return cond;
}

int64_t DoorEventStore::DataVersion() {
    auto stmt = m_db.Prepare("PRAGMA data_version");
    int64_t i64Version = 0;
    return stmt && stmt->ReadOne(i64Version) == 1 ? i64Version : -1;
}

bool DoorEventStore::ReadPage(const ACSEventInfo& filter, int32_t iPage, std::vector<ACSEventInfo>& vecOut) {
    m_bLastByAnchor = false;
    if (!m_db.IsOpen() || iPage < 0) return false;
    const int64_t i64Version = DataVersion();
    const std::string strKey = BuildConditions(filter).Key();
    // Rows after the last row of the page before, when that row was read under the same filter and nothing
    // has been written since: the same rows as skipping, without stepping over every row before them.
    const bool bByAnchor = m_anchor.bValid && iPage > 0 && m_anchor.iPage == iPage - 1 &&
                           m_anchor.strFilterKey == strKey && m_anchor.u64Writes == m_u64Writes &&
                           i64Version >= 0 && m_anchor.i64DataVersion == i64Version;
    const Conditions cond = BuildConditions(filter, bByAnchor);
    std::string strSql = "SELECT * FROM ACS_EventInfoTable" + cond.strSql;
    if (bByAnchor)
        strSql += cond.strSql.empty() ? " WHERE (EventTime, ID) < (?, ?)" : " AND (EventTime, ID) < (?, ?)";
    strSql += " ORDER BY EventTime DESC, ID DESC LIMIT 2000";
    if (!bByAnchor) strSql += " OFFSET ?";
    auto stmt = m_db.Prepare(strSql.c_str());
    int iNext = stmt ? stmt->Bind(cond.vecValues) : -1;
    bool bBound = iNext > 0;
    if (bBound && bByAnchor) {
        bBound = stmt->Bind({m_anchor.strEventTime, m_anchor.i64ID}, iNext) > 0;
    } else if (bBound) {
        bBound = stmt->Bind({static_cast<int64_t>(iPage) * DB_PAGE_ROWS}, iNext) > 0;
    }
    if (!bBound) {
        LogSearchFailure();
        return false;
    }
    const size_t uBefore = vecOut.size();

    vecOut.reserve(vecOut.size() + DB_PAGE_ROWS);
    std::unordered_map<int32_t, std::pair<int64_t, int32_t>> mapChannels;
    Anchor last;
    const int iRead = stmt->ReadRows([&](const SqliteStatement& cur) {
        ACSEventInfo row;
        const int32_t iChannel = cur.ColumnInt(1);
        auto it = mapChannels.find(iChannel);
        if (it == mapChannels.end()) {
            ChannelNode channel;
            std::pair<int64_t, int32_t> found(0, 0);
            if (m_pDeviceManager != nullptr && m_pDeviceManager->GetChannelNode(iChannel, channel) == 0) {
                found = std::make_pair(channel.idDevice, channel.no);
            }
            it = mapChannels.emplace(iChannel, found).first;
        }
        row.DeviceID = it->second.first;
        row.ChannelNo = it->second.second;
        row.JobNumber = static_cast<uint32_t>(cur.ColumnInt(2));
        row.CardNumber = cur.ColumnText(3);
        row.EventType = cur.ColumnInt(4);
        row.EventTime = cur.ColumnText(5);
        row.UserName = cur.ColumnText(6);
        row.DeviceName = cur.ColumnText(7);
        row.DoorName = cur.ColumnText(8);
        row.OpenDoorType = cur.ColumnInt(9);
        row.InOrOutState = cur.ColumnInt(10);
        row.bHaveRecord = cur.ColumnInt(11) != 0;
        row.CamerID = cur.ColumnText(12);
        row.LocalEventTime = cur.ColumnText(14);
        last.i64ID = cur.ColumnInt64(0);
        last.strEventTime = row.EventTime;
        last.bValid = true;
        vecOut.push_back(std::move(row));
    });
    if (iRead != 0) {
        // A search SQLite refused half-way reads as no page: the rows before the failure are taken back.
        LogSearchFailure();
        vecOut.resize(uBefore);
        m_anchor.bValid = false;
        return false;
    }
    if (!last.bValid && !bByAnchor) {
        m_anchor.bValid = false;
    } else if (!last.bValid) {
        m_anchor.iPage = iPage;  // nothing after the anchor: the next page is empty too
    } else {
        last.iPage = iPage;
        last.strFilterKey = strKey;
        last.i64DataVersion = i64Version;
        last.u64Writes = m_u64Writes;
        m_anchor = std::move(last);
    }
    m_bLastByAnchor = bByAnchor;
    return true;
}

void DoorEventStore::LogSearchFailure() {
    ACS_LOG(6, "QueryEventInfoTable", "QueryEventInfoTable ERROR error msg = %s", m_db.ErrorText());
}

// Rows and page number must change together, because SetEventCache decides by the number alone
// whether it has to read.
void DoorEventStore::ReplaceCache(const std::vector<ACSEventInfo>& vecRows, int32_t iPage) {
    m_vecCache = vecRows;
    m_iCachedPage = iPage;
}

void DoorEventStore::QueryEventInfoTable(ACSEventInfo filter, int32_t& iTotal, int32_t iPage,
                                         std::vector<ACSEventInfo>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    // A total of 0 resets the cached page number, unless SQLite refused the search: then the cache stays
    // whole, its rows and their page number.
    const bool bReset = iTotal == 0;
    if (!m_db.IsOpen()) {
        if (bReset) m_iCachedPage = 0;
        return;
    }
    const Conditions cond = BuildConditions(filter);
    if (filter.SkipCount == 0) {
        std::string strSql = "SELECT count(*) FROM ACS_EventInfoTable" + cond.strSql;
        auto stmt = m_db.Prepare(strSql.c_str());
        int64_t i64Total = 0;
        if (!stmt || stmt->Bind(cond.vecValues) <= 0 || stmt->ReadOne(i64Total) != 1) {
            LogSearchFailure();
            return;
        }
        iTotal = static_cast<int32_t>(i64Total);
    }
    if (iPage < 0) {
        if (bReset) m_iCachedPage = 0;
        return;
    }
    if (!ReadPage(filter, iPage, vecOut)) return;
    ReplaceCache(vecOut, iPage);
}

void DoorEventStore::GetEventCache(std::vector<ACSEventInfo>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    // Replaces the contents of vecOut, while the two paging methods append to it.
    vecOut = m_vecCache;
}

void DoorEventStore::SetEventCache(int32_t iPageSize, int32_t iDisplayPage, ACSEventInfo filter,
                                   std::vector<ACSEventInfo>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    if (iPageSize < 1 || iPageSize > DB_PAGE_ROWS || iDisplayPage < 1) return;
    // Display page p holds rows (p-1)*s to p*s-1; with s at most 2000 they lie on one database page or
    // on two neighbours, the tail of the first and the head of the second.
    const int64_t i64First = static_cast<int64_t>(iDisplayPage - 1) * iPageSize;
    // Display page 67 of 30 rows covers rows 1980 to 2009: iFirstPage is 0, iLastPage is 1 and
    // uStart is 1980, so 20 rows come from the first database page and 10 from the second.
    const int64_t i64Last = static_cast<int64_t>(iDisplayPage) * iPageSize - 1;
    if (i64Last / DB_PAGE_ROWS > INT32_MAX) return;
    const int32_t iFirstPage = static_cast<int32_t>(i64First / DB_PAGE_ROWS);
    const int32_t iLastPage = static_cast<int32_t>(i64Last / DB_PAGE_ROWS);
    const size_t uStart = static_cast<size_t>(i64First - static_cast<int64_t>(iFirstPage) * DB_PAGE_ROWS);

    // Counts the rows added by this call over both parts, because vecOut may already hold rows of
    // the caller. A short last page simply ends the copying early.
    size_t uAdded = 0;
    auto append = [&](const std::vector<ACSEventInfo>& vecRows, size_t uFrom) {
        for (size_t i = uFrom; i < vecRows.size() && uAdded < static_cast<size_t>(iPageSize); ++i, ++uAdded) {
            vecOut.push_back(vecRows[i]);
        }
    };
    // A failed read leaves the cache and its number untouched, which is why the code below
    // compares m_iCachedPage again before it copies.
    auto load = [&](int32_t iPage) {
        std::vector<ACSEventInfo> vecRows;
        if (ReadPage(filter, iPage, vecRows)) ReplaceCache(vecRows, iPage);
    };

    if (iFirstPage == iLastPage) {
        if (m_iCachedPage != iFirstPage) load(iFirstPage);
        if (m_iCachedPage == iFirstPage) append(m_vecCache, uStart);
        return;
    }
    if (m_iCachedPage == iLastPage) {
        // Coming back from the later page: read the tail's page aside and keep the cache.
        std::vector<ACSEventInfo> vecRows;
        if (ReadPage(filter, iFirstPage, vecRows)) append(vecRows, uStart);
    } else {
        if (m_iCachedPage != iFirstPage) load(iFirstPage);
        if (m_iCachedPage != iFirstPage) return;
        // The tail has to be copied before the next load, which overwrites the cache. Reading the
        // two pages in this order also lets the second continue from the anchor of the first.
        append(m_vecCache, uStart);
        load(iLastPage);
    }
    if (m_iCachedPage == iLastPage) append(m_vecCache, 0);
}

// Only reads the cache and copies the camera id out; no row is changed. An event outside the
// cached page is not found, even if the database holds it.
void DoorEventStore::UpdateEventCache(int64_t i64DeviceID, int32_t iChannelNo,
                                      const std::string& strEventTime, int32_t iEventType,
                                      std::string& strCamerID) {
    ozl::DMutexGuard guard(m_mutex);
    for (const ACSEventInfo& row : m_vecCache) {
        if (row.DeviceID == i64DeviceID && row.ChannelNo == iChannelNo && row.EventTime == strEventTime &&
            row.EventType == iEventType) {
            strCamerID = row.CamerID;
            return;
        }
    }
}

}  // namespace KelvoLogic

/*
 * Keeps the records of a video intercom system (supervisors, rooms, contacts, right groups,
 * departments, persons, abnormal marks and alarms) in one SQLite file. Public methods take m_mutex
 * and then use private helpers: reads go through Query and ReadRows or ReadOne, writes through
 * Write, and writes of several rows through InTransaction. The helpers take no lock themselves, so
 * their caller must already hold it. Prepared statements are cached and lent out as Statement
 * handles, and a file that failed to open is tried again on the next use. Writes given to
 * WriteOrKeep can be kept in m_later, which gets another chance before later writes.
 */
#include "VideoTalkDBManager.h"

#include <limits>
#include <map>
#include <set>

#include "SettingsDirectory.h"

namespace KelvoLogic {

namespace {

// The kind of terminal number that names a supervisor (a management client).
constexpr int kClientKind = 1;

// Runs on each open, so every entry must be harmless when its object already exists. IF NOT EXISTS
// also means that editing a column here does not change a table already in a user's file. Tables
// come before the indexes that name them. The ON DELETE CASCADE clauses act only while foreign key
// enforcement is on for the connection, which SQLite normally leaves off by default.
const char* const kCreateTables[] = {
    "CREATE TABLE IF NOT EXISTS Supervisor \t\t\t(Number varchar(32), DeviceID sqlite_int64, "
    "Domain varchar(32) NOT NULL UNIQUE, Priority int, Master int)",
    "CREATE TABLE IF NOT EXISTS Room \t\t\t(Number varchar(32) NOT NULL PRIMARY KEY, "
    "DeviceID sqlite_int64 NOT NULL, Type int NOT NULL, \t\t\tBuilding int NOT NULL, Unit int NOT NULL, "
    "Room int NOT NULL, Extension int NOT NULL)",
    "CREATE TABLE IF NOT EXISTS Contacts \t\t\t(Number varchar(32) NOT NULL UNIQUE, Username varchar(32), "
    "ContactWay varchar(32))",
    "CREATE TABLE IF NOT EXISTS RightGroup \t\t\t(ID sqlite_int64 NOT NULL PRIMARY KEY, Name varchar(32))",
    "CREATE TABLE IF NOT EXISTS RightGroupRelateDevice \t\t\t(GroupID sqlite_int64 NOT NULL, "
    "DeviceID sqlite_int64 NOT NULL, \t\t\tFOREIGN KEY(GroupID) REFERENCES RightGroup(ID) "
    "ON UPDATE CASCADE ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS Department \t\t\t(ID sqlite_int64 NOT NULL PRIMARY KEY, "
    "ParentID sqlite_int64 NOT NULL, Name varchar(32))",
    "CREATE TABLE IF NOT EXISTS DepartmentRelateDevice \t\t\t(DepartmentID sqlite_int64 NOT NULL, "
    "DeviceID sqlite_int64 NOT NULL, \t\t\tFOREIGN KEY(DepartmentID) REFERENCES Department(ID) "
    "ON UPDATE CASCADE ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS Person \t\t\t(ID sqlite_int64 NOT NULL PRIMARY KEY, Name varchar(32), "
    "DepartmentID sqlite_int64 NOT NULL, Room varchar(8) NOT NULL, \t\t\tCardNumber varchar(16) UNIQUE, "
    "Type int, Status int, \t\t\tFOREIGN KEY(DepartmentID) REFERENCES Department(ID) "
    "ON UPDATE CASCADE ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS PersonRelateRightGroup \t\t\t(PersonID sqlite_int64 NOT NULL, "
    "GroupID sqlite_int64 NOT NULL, \t\t\tFOREIGN KEY(PersonID) REFERENCES Person(ID) "
    "ON UPDATE CASCADE ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS PersonRelateDevice \t\t\t(PersonID sqlite_int64 NOT NULL, "
    "DeviceID sqlite_int64 NOT NULL, RecordID int NOT NULL, \t\t\tPRIMARY KEY(PersonID, DeviceID))",
    "CREATE TABLE IF NOT EXISTS AbnormalRight \t\t\t(PersonID sqlite_int64 NOT NULL, "
    "DeviceID sqlite_int64 NOT NULL, Operation int NOT NULL, \t\t\tPRIMARY KEY(PersonID, DeviceID))",
    "CREATE TABLE IF NOT EXISTS AbnormalPerson \t\t\t(PersonID sqlite_int64 NOT NULL UNIQUE, "
    "Operation int NOT NULL)",
    "CREATE TABLE IF NOT EXISTS VtoAlarm \t\t\t(DeviceID sqlite_int64 NOT NULL, "
    "AlarmTime sqlite_int64 NOT NULL, AlarmType int NOT NULL)",
    // Every column a look-up, an update, a delete, a join, a cascade or an id's maximum filters by,
    // where no key covers it already.
    "CREATE INDEX IF NOT EXISTS Supervisor_Number ON Supervisor(Number)",
    "CREATE INDEX IF NOT EXISTS Supervisor_DeviceID ON Supervisor(DeviceID)",
    "CREATE INDEX IF NOT EXISTS Room_DeviceID ON Room(DeviceID)",
    "CREATE INDEX IF NOT EXISTS Room_Building_Unit ON Room(Building, Unit, Extension, Room)",
    "CREATE INDEX IF NOT EXISTS RightGroupRelateDevice_GroupID ON RightGroupRelateDevice(GroupID)",
    "CREATE INDEX IF NOT EXISTS Department_ParentID ON Department(ParentID)",
    "CREATE INDEX IF NOT EXISTS DepartmentRelateDevice_DepartmentID ON DepartmentRelateDevice(DepartmentID)",
    "CREATE INDEX IF NOT EXISTS Person_DepartmentID ON Person(DepartmentID)",
    "CREATE INDEX IF NOT EXISTS PersonRelateRightGroup_PersonID ON PersonRelateRightGroup(PersonID)",
    "CREATE INDEX IF NOT EXISTS PersonRelateRightGroup_GroupID ON PersonRelateRightGroup(GroupID)",
    "CREATE INDEX IF NOT EXISTS VtoAlarm_DeviceID ON VtoAlarm(DeviceID, AlarmTime)",
};

// A new id must not take a number that rows without a cascade still name: the persons of device
// relations and abnormal marks, the groups of person links, the parents of child departments.
const char* const kMaxPersonID =
    "SELECT max(ID) FROM (SELECT max(ID) AS ID FROM Person UNION ALL SELECT max(PersonID) FROM "
    "PersonRelateDevice UNION ALL SELECT max(PersonID) FROM AbnormalRight UNION ALL SELECT max(PersonID) "
    "FROM AbnormalPerson)";
// PersonRelateRightGroup has a foreign key for its person but none for its group, so links outlive
// a deleted group. With groups 1 and 2 stored and a link still naming 5, the maximum is 5 and the
// next group gets 6, not 3, so nobody inherits the new group by accident.
const char* const kMaxRightGroupID =
    "SELECT max(ID) FROM (SELECT max(ID) AS ID FROM RightGroup UNION ALL SELECT max(GroupID) FROM "
    "PersonRelateRightGroup)";
// ParentID has no foreign key, so children stay when their parent is deleted. Counting the parent
// ids keeps a new department from adopting those children.
const char* const kMaxDepartmentID =
    "SELECT max(ID) FROM (SELECT max(ID) AS ID FROM Department UNION ALL SELECT max(ParentID) FROM "
    "Department)";

// ReadRooms takes these nine columns by position, so a change of order here needs the same change
// there. The LEFT JOIN keeps rooms without a contact, and Contacts.Number is unique, so a room
// gives one row at most. The closing blank lets a WHERE follow directly.
#define KELVO_ROOM_SELECT                                                                        \
    "SELECT R.Number, R.DeviceID, R.Type, R.Building, R.Unit, R.Room, R.Extension, C.Username, " \
    "C.ContactWay FROM Room AS R LEFT JOIN Contacts AS C ON R.Number = C.Number "

// Stops after FROM so that the caller can supply either the Person table or a page of it, under
// the alias P. ReadPersonRow takes columns 0 to 6; column 7, the group, is left to its callers.
#define KELVO_PERSON_SELECT \
    "SELECT P.ID, P.Name, P.DepartmentID, P.Room, P.CardNumber, P.Type, P.Status, G.GroupID FROM "

// Gives one row for each group link, or a single row with a NULL group for a person who has none.
// There is no closing blank, so a WHERE added after it must begin with one.
#define KELVO_PERSON_JOIN "LEFT JOIN PersonRelateRightGroup AS G ON P.ID = G.PersonID"

// Call it straight after the failed step, before other work on the database can replace the error
// text.
void LogFailure(SqliteDatabase& db) { OZL_LOG(6, "Execute failed, error = %s", db.ErrorText()); }

// Leaves GroupIDs alone, so it can run again for each joined row of the same person without losing
// the groups gathered so far.
void ReadPersonRow(const SqliteStatement& stmt, VTPersonRecord& person) {
    person.ID = stmt.ColumnInt64(0);
    person.Name = stmt.ColumnText(1);
    person.DepartmentID = stmt.ColumnInt64(2);
    person.Room = stmt.ColumnText(3);
    person.Card.CardNumber = stmt.ColumnText(4);
    person.Card.Type = stmt.ColumnInt(5);
    person.Card.Status = stmt.ColumnInt(6);
}

// Appends each record of the map in ascending id order.
template <class Record>
void AppendInOrder(const std::map<int64_t, Record>& mapRecords, std::vector<Record>& vecOut) {
    for (const auto& entry : mapRecords) vecOut.push_back(entry.second);
}

}  // namespace

std::string VideoTalkDBManager::DefaultPath() {
    return SettingsDirectory::Instance()->GetFullPath("VideoTalk.db");
}

// A failed open is logged but not reported to the caller; IsOpen tells, and the next query or
// write tries again.
VideoTalkDBManager::VideoTalkDBManager(const std::string& strPath) : m_strPath(strPath) {
    ozl::DMutexGuard guard(m_mutex);
    OpenFile();
}

VideoTalkDBManager::~VideoTalkDBManager() {
    ozl::DMutexGuard guard(m_mutex);
    // Kept writes are only counted for the log here; no last attempt is made to store them.
    if (m_later.Count() > 0) OZL_LOG(6, "%zu kept writes not made before the store closed", m_later.Count());
    // The cached statements must go first: SQLite does not fully close a connection while
    // statements prepared on it still exist.
    m_mapStatements.clear();
    m_db.Close();
}

bool VideoTalkDBManager::IsOpen() {
    ozl::DMutexGuard guard(m_mutex);
    return m_db.IsOpen();
}

void VideoTalkDBManager::SetWaitBus(const ozl::DMsgBus* pBus) {
    ozl::DMutexGuard guard(m_mutex);
    m_db.SetWaitBus(pBus);
}

// Costs next to nothing when the file is open, so Prepared and ReadyToWrite can call it each time.
int VideoTalkDBManager::OpenFile() {
    if (m_db.IsOpen()) return 0;
    if (CreateTables() != 0) {
        OZL_LOG(6, "Open %s failed, error = %s", m_strPath.c_str(), m_db.ErrorText());
        return -1;
    }
    return 0;
}

// The count comes from the array itself, so a new entry is picked up without further change. This
// works only while kCreateTables is an array and not a pointer.
int VideoTalkDBManager::CreateTables() {
    return m_db.OpenStore(m_strPath, kCreateTables, sizeof(kCreateTables) / sizeof(kCreateTables[0]));
}

// Gives the kept writes their turn before the caller's new write. True means only that the file is
// open; the outcome of the retry is not looked at.
bool VideoTalkDBManager::ReadyToWrite() {
    if (OpenFile() != 0) return false;
    m_later.RetryWithoutWaiting(m_db);
    return true;
}

// The function may run again long after this call has returned, from a later ReadyToWrite, so it
// must own what it captures and hold no references to the caller's locals. If it calls public
// methods of this object, m_mutex is locked a second time by the same thread.
int VideoTalkDBManager::WriteOrKeep(const std::string& strKey,
                                    std::function<int(VideoTalkDBManager&)> fnWrite) {
    ozl::DMutexGuard guard(m_mutex);
    return m_later.Run(strKey, [this, fnWrite] { return fnWrite(*this); });
}

// Forgets devices that are no longer held: their rooms are deleted, while supervisor rows stay and
// only lose their device and priority. With 3, 5 and 9 stored and only 5 held, 3 and 9 are
// dropped. An empty list therefore drops every stored device found by the query.
int VideoTalkDBManager::DropDevicesNotIn(const std::vector<int64_t>& vecHeld) {
    ozl::DMutexGuard guard(m_mutex);
    std::vector<int64_t> vecStored;
    {
        // The inner block ends the read and gives the statement back before the transaction
        // starts. The test for DeviceID > 0 belongs to the Supervisor half alone, so supervisor
        // rows holding 0 (a master's initial value) or -1 (no device) do not add those values to
        // the list.
        Statement stmt = Query(
            "SELECT DISTINCT DeviceID FROM Room UNION SELECT DISTINCT DeviceID FROM Supervisor WHERE "
            "DeviceID > 0",
            {});
        if (!stmt) return -1;
        if (ReadRows(*stmt, [&](const SqliteStatement& cur) { vecStored.push_back(cur.ColumnInt64(0)); }) !=
            0)
            return -1;
    }
    std::set<int64_t> setHeld(vecHeld.begin(), vecHeld.end());
    // One transaction covers all devices, so a failure at the second leaves the first as it was
    // too.
    return InTransaction([&] {
        for (int64_t i64DeviceID : vecStored) {
            if (setHeld.count(i64DeviceID) != 0) continue;
            if (Write("DELETE FROM Room WHERE DeviceID = ?", {i64DeviceID}) != 0 ||
                Write("UPDATE Supervisor SET DeviceID = -1, Priority = 0 WHERE DeviceID = ?",
                      {i64DeviceID}) != 0)
                return -1;
        }
        return 0;
    });
}

// Lets a method declare an empty handle and fill it in one of two branches, as GetRightGroups and
// GetPersons do. The statement held before is released first, and the source is emptied so that
// two handles never give back the same one. Without the self test, Release would clear the pointer
// about to be copied.
VideoTalkDBManager::Statement& VideoTalkDBManager::Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        Release();
        m_pStmt = other.m_pStmt;
        other.m_pStmt = nullptr;
    }
    return *this;
}

// The handle only borrows; the statement itself stays in m_mapStatements for the next call. Reset
// ends an unfinished read, which could otherwise go on holding its lock on the file, and clearing
// the bindings keeps old values out of the next use. A second call does nothing.
void VideoTalkDBManager::Statement::Release() {
    if (m_pStmt == nullptr) return;
    m_pStmt->Reset();
    m_pStmt->ClearBindings();
    m_pStmt = nullptr;
}

// Lends the one cached statement for this SQL, preparing it on first use. Two live handles for the
// same SQL would share a cursor and bindings, so finish with one before asking again. An empty
// handle means failure, which has already been logged.
VideoTalkDBManager::Statement VideoTalkDBManager::Prepared(const char* pszSql) {
    if (OpenFile() != 0) return Statement();
    std::unique_ptr<SqliteStatement>& cached = m_mapStatements[pszSql];
    if (!cached) cached = m_db.Prepare(pszSql);
    if (!cached) {
        LogFailure(m_db);
        // Takes the empty entry out of the map again, so entries that remain hold a usable
        // statement. The reference cached is dead after this line.
        m_mapStatements.erase(pszSql);
        return Statement();
    }
    return Statement(cached.get());
}

// Returns a statement that is bound but not yet stepped. A handle that tests false means that
// preparing or binding failed, so callers must test it before they read.
VideoTalkDBManager::Statement VideoTalkDBManager::Query(const char* pszSql,
                                                        std::initializer_list<SqliteValue> values) {
    Statement stmt = Prepared(pszSql);
    if (stmt && stmt->Bind(values) < 0) {
        LogFailure(m_db);
        return Statement();
    }
    return stmt;
}

int VideoTalkDBManager::Write(const char* pszSql, std::initializer_list<SqliteValue> values) {
    // Inside a transaction the kept writes are not retried: they would become part of it and be
    // undone by its rollback. InTransaction has already given them their turn before it began.
    if (!m_db.InTransaction() && !ReadyToWrite()) return -1;
    Statement stmt = Prepared(pszSql);
    if (!stmt) return -1;
    if (stmt->Execute(values) != 0) {
        LogFailure(m_db);
        return -1;
    }
    return 0;
}

template <class Row>
int VideoTalkDBManager::ReadRows(SqliteStatement& stmt, Row fnRow) {
    // Rows reach fnRow one by one, so some may have been delivered before a failure. Callers
    // therefore collect into a local container and touch their output only after 0 comes back.
    if (stmt.ReadRows(fnRow) == 0) return 0;
    LogFailure(m_db);
    return -1;
}

template <class F>
int VideoTalkDBManager::InTransaction(F fnBody) {
    // Must come before the transaction begins, so that kept writes stand on their own and survive
    // a rollback of this one. Its result is not used; the Began test below decides whether work
    // goes on.
    ReadyToWrite();
    SqliteTransaction tx(m_db);
    if (!tx.Began()) {
        LogFailure(m_db);
        return -1;
    }
    if (fnBody() != 0) return -1;  // the guard rolls back
    if (tx.Commit() != 0) {
        OZL_LOG(6, "Execute failed, error = %s", tx.CommitError());
        return -1;
    }
    return 0;
}

// Returns 1 when a row was read, 0 when there was none and a negative number on failure. Only
// failure is logged here, because a look-up that finds nothing is a normal answer. NextID and
// Count log the 0 themselves, since an aggregate query yields a row even over empty tables.
int VideoTalkDBManager::ReadOne(const char* pszSql, std::initializer_list<SqliteValue> values,
                                int64_t& i64Value, bool* pbNull) {
    i64Value = 0;
    Statement stmt = Query(pszSql, values);
    if (!stmt) return -1;
    const int iRead = stmt->ReadOne(i64Value, pbNull);
    if (iRead < 0) LogFailure(m_db);
    return iRead;
}

// Returns one more than the highest id in use, or -1 on failure. Call it inside the transaction
// that inserts the row, so that the id and its row are stored together.
int64_t VideoTalkDBManager::NextID(const char* pszMaxSql) {
    int64_t i64Max = 0;
    bool bNull = false;
    const int iRead = ReadOne(pszMaxSql, {}, i64Max, &bNull);
    if (iRead == 0) LogFailure(m_db);
    if (iRead != 1) return -1;
    // SQL max over no rows gives one row holding NULL, so empty tables start at id 1.
    if (bNull) return 1;
    // Adding 1 to the largest 64-bit value would overflow, which is undefined for signed integers
    // in C++.
    if (i64Max == std::numeric_limits<int64_t>::max()) {
        OZL_LOG(6, "Execute failed, error = %s", "no id left");
        return -1;
    }
    // Ids start at 1, because 0 is read as "none" in the joins and -1 means "all" or failure. A
    // maximum of 7 gives 8, and a maximum of -5 gives 1.
    return i64Max < 1 ? 1 : i64Max + 1;
}

// A failure gives -1, which callers must keep apart from a true 0: the supervisor setters would
// otherwise take it for a missing row and insert.
int64_t VideoTalkDBManager::Count(const char* pszSql, std::initializer_list<SqliteValue> values) {
    int64_t i64Count = 0;
    const int iRead = ReadOne(pszSql, values, i64Count);
    if (iRead == 0) LogFailure(m_db);
    return iRead == 1 ? i64Count : -1;
}

// The SQL must take the owner's id first and the related id second. It stops at the first failure
// and leaves the earlier rows to the caller's transaction to undo. An empty list succeeds with
// nothing written. The relation tables have no unique key, so the list 5, 5 is stored, and later
// read back, as two entries.
int VideoTalkDBManager::InsertRelations(const char* pszSql, int64_t i64ID,
                                        const std::vector<int64_t>& vecIDs) {
    for (int64_t i64Related : vecIDs) {
        if (Write(pszSql, {i64ID, i64Related}) != 0) return -1;
    }
    return 0;
}

// Appends to vecOut and does not clear it; on failure vecOut stays as it was.
int VideoTalkDBManager::ReadRooms(SqliteStatement& stmt, std::vector<VTRoomRecord>& vecOut) {
    std::vector<VTRoomRecord> vecRooms;
    if (ReadRows(stmt, [&](const SqliteStatement& cur) {
            VTRoomRecord room;
            room.Number = cur.ColumnText(0);
            room.DeviceID = cur.ColumnInt64(1);
            room.Type = cur.ColumnInt(2);
            room.Building = cur.ColumnInt(3);
            room.Unit = cur.ColumnInt(4);
            room.Room = cur.ColumnInt(5);
            room.Extension = cur.ColumnInt(6);
            room.Username = cur.ColumnText(7);
            room.ContactWay = cur.ColumnText(8);
            vecRooms.push_back(std::move(room));
        }) != 0)
        return -1;
    vecOut.insert(vecOut.end(), vecRooms.begin(), vecRooms.end());
    return 0;
}

// Folds the joined rows into one record per person: person 4 in groups 1 and 2 arrives as two rows
// and leaves as one record with both GroupIDs. The map makes the output ascend by id, whatever
// order the rows came in.
int VideoTalkDBManager::ReadPersons(SqliteStatement& stmt, std::vector<VTPersonRecord>& vecOut) {
    std::map<int64_t, VTPersonRecord> mapPersons;
    if (ReadRows(stmt, [&](const SqliteStatement& cur) {
            VTPersonRecord& person = mapPersons[cur.ColumnInt64(0)];
            ReadPersonRow(cur, person);
            // A person without groups has NULL here, which SQLite converts to 0 as an integer.
            // NextID hands out no id below 1, so 0 cannot stand for a group made by AddRightGroup.
            int64_t i64Group = cur.ColumnInt64(7);
            if (i64Group != 0) person.GroupIDs.push_back(i64Group);
        }) != 0)
        return -1;
    AppendInOrder(mapPersons, vecOut);
    return 0;
}

// Supervisors.

int64_t VideoTalkDBManager::GetDeviceIdByNumber(int iKind, const std::string& strNumber) {
    ozl::DMutexGuard guard(m_mutex);
    int64_t i64DeviceID = 0;
    // Kind 1 searches Supervisor, and any other kind searches Room. Supervisor numbers are not
    // unique, so leaving out -1 in the query lets a row with a device be found even when a
    // released row has the same number. The result -1 covers no match as well as failure; 0 is a
    // real answer.
    return ReadOne(iKind == kClientKind
                       ? "SELECT DeviceID FROM Supervisor WHERE Number = ? AND DeviceID != -1"
                       : "SELECT DeviceID FROM Room WHERE Number = ? AND DeviceID != -1",
                   {strNumber}, i64DeviceID) == 1
               ? i64DeviceID
               : -1;
}

// Lists supervisors that have a device, highest priority first, with the lower device id first
// among equals.
int VideoTalkDBManager::GetSupervisors(std::vector<VTSupervisorRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    Statement stmt = Query(
        "SELECT Number, Domain, DeviceID, Priority, Master FROM Supervisor WHERE DeviceID != -1 "
        "ORDER BY Priority DESC, DeviceID",
        {});
    if (!stmt) return -1;
    std::vector<VTSupervisorRecord> vecRows;
    if (ReadRows(*stmt, [&](const SqliteStatement& cur) {
            VTSupervisorRecord row;
            row.Number = cur.ColumnText(0);
            row.Domain = cur.ColumnText(1);
            row.DeviceID = cur.ColumnInt64(2);
            row.Priority = cur.ColumnInt(3);
            row.Master = cur.ColumnInt(4) == 1;
            vecRows.push_back(std::move(row));
        }) != 0)
        return -1;
    vecOut.insert(vecOut.end(), vecRows.begin(), vecRows.end());
    return 0;
}

// Domain identifies the row. An existing row gets only the new number, and bMaster is then
// ignored. A new master starts with device 0, priority 1 and Master 1; any other new row starts
// with -1, 0 and 0, so GetSupervisors leaves it out until SetSupervisorDevice gives it a device.
int VideoTalkDBManager::SetSupervisorNumber(const std::string& strDomain, const std::string& strNumber,
                                            bool bMaster) {
    ozl::DMutexGuard guard(m_mutex);
    int64_t i64Count = Count("SELECT count(*) FROM Supervisor WHERE Domain = ?", {strDomain});
    if (i64Count < 0) return -1;
    if (i64Count > 0)
        return Write("UPDATE Supervisor SET Number = ? WHERE Domain = ?", {strNumber, strDomain});
    return Write(
        "INSERT INTO Supervisor (Number, DeviceID, Domain, Priority, Master) VALUES (?, ?, ?, ?, ?)",
        {strNumber, static_cast<int64_t>(bMaster ? 0 : -1), strDomain, bMaster ? 1 : 0, bMaster ? 1 : 0});
}

// May come before or after SetSupervisorNumber for the same domain: whichever is first makes the
// row and the other fills in its part. A row made here has a NULL number, so no look-up by number
// finds it yet.
int VideoTalkDBManager::SetSupervisorDevice(const std::string& strDomain, int64_t i64DeviceID) {
    ozl::DMutexGuard guard(m_mutex);
    int64_t i64Count = Count("SELECT count(*) FROM Supervisor WHERE Domain = ?", {strDomain});
    if (i64Count < 0) return -1;
    if (i64Count > 0)
        return Write("UPDATE Supervisor SET DeviceID = ? WHERE Domain = ?", {i64DeviceID, strDomain});
    return Write("INSERT INTO Supervisor (Number, DeviceID, Domain, Priority, Master) VALUES (?, ?, ?, 0, 0)",
                 {SqliteValue::Null(), i64DeviceID, strDomain});
}

// Keeps the row with its number and domain, so the supervisor can get a device again through
// SetSupervisorDevice.
int VideoTalkDBManager::ReleaseSupervisorDevice(int64_t i64DeviceID) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("UPDATE Supervisor SET DeviceID = -1, Priority = 0 WHERE DeviceID = ?", {i64DeviceID});
}

// The first number gets the highest priority: three numbers get 3, 2 and 1. Supervisors not in the
// list keep the priority they had, a number that matches no row still uses up its value, and one
// listed twice ends with the lower value.
int VideoTalkDBManager::SetSupervisorPriority(const std::vector<std::string>& vecNumbers) {
    ozl::DMutexGuard guard(m_mutex);
    // The size must fit the int that counts down below.
    if (vecNumbers.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
    return InTransaction([&] {
        int iPriority = static_cast<int>(vecNumbers.size());
        for (const std::string& strNumber : vecNumbers) {
            if (Write("UPDATE Supervisor SET Priority = ? WHERE Number = ?", {iPriority--, strNumber}) != 0) {
                return -1;
            }
        }
        return 0;
    });
}

// Rooms and contacts.

int VideoTalkDBManager::GetRoomsByDevice(int64_t i64DeviceID, std::vector<VTRoomRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    Statement stmt = Query(KELVO_ROOM_SELECT "WHERE R.DeviceID = ?", {i64DeviceID});
    return stmt ? ReadRooms(*stmt, vecOut) : -1;
}

int VideoTalkDBManager::GetRoomsByUnit(int iBuilding, int iUnit, std::vector<VTRoomRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    // Rows with an Extension other than 0 are left out. The index on Building, Unit, Extension and
    // Room serves both the filter and the sort.
    Statement stmt =
        Query(KELVO_ROOM_SELECT "WHERE R.Building = ? AND R.Unit = ? AND R.Extension = 0 ORDER BY R.Room",
              {iBuilding, iUnit});
    return stmt ? ReadRooms(*stmt, vecOut) : -1;
}

// Number is the primary key, so each room overwrites the row with the same number, even one that
// belonged to another device. Rooms not in the list stay; use DelRoomsOfDevice to clear a device's
// old ones. Either the whole list is stored or none of it.
int VideoTalkDBManager::ReplaceRooms(const std::vector<VTRoomRecord>& vecRooms) {
    ozl::DMutexGuard guard(m_mutex);
    return InTransaction([&] {
        for (const VTRoomRecord& room : vecRooms) {
            if (Write("INSERT OR REPLACE INTO Room (Number, DeviceID, Type, Building, Unit, Room, Extension) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {room.Number, room.DeviceID, room.Type, room.Building, room.Unit, room.Room,
                       room.Extension}) != 0) {
                return -1;
            }
        }
        return 0;
    });
}

// Contacts are kept, so a room added later under the same number shows its old contact again.
int VideoTalkDBManager::DelRoomsOfDevice(int64_t i64DeviceID) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("DELETE FROM Room WHERE DeviceID = ?", {i64DeviceID});
}

// Replaces both the name and the contact way for this number. No room with that number has to
// exist yet.
int VideoTalkDBManager::SetContact(const std::string& strNumber, const std::string& strUsername,
                                   const std::string& strWay) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("INSERT OR REPLACE INTO Contacts (Number, Username, ContactWay) VALUES (?, ?, ?)",
                 {strNumber, strUsername, strWay});
}

// Right groups.

int VideoTalkDBManager::GetRightGroups(int64_t i64ID, std::vector<VTRightGroupRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    Statement stmt;
    // The id -1 asks for all groups. For any other id that is not stored, the method still returns
    // 0 and adds nothing, so callers must look at vecOut.
    if (i64ID == -1) {
        stmt = Query(
            "SELECT G.ID, G.Name, D.DeviceID FROM RightGroup AS G LEFT JOIN RightGroupRelateDevice AS D "
            "ON G.ID = D.GroupID",
            {});
    } else {
        stmt = Query(
            "SELECT G.ID, G.Name, D.DeviceID FROM RightGroup AS G LEFT JOIN RightGroupRelateDevice AS D "
            "ON G.ID = D.GroupID WHERE G.ID = ?",
            {i64ID});
    }
    if (!stmt) return -1;
    // The join repeats a group once per device; the map gathers those rows into one record. A
    // group without devices comes as one row with a NULL device, read as 0 and skipped below.
    std::map<int64_t, VTRightGroupRecord> mapGroups;
    if (ReadRows(*stmt, [&](const SqliteStatement& cur) {
            VTRightGroupRecord& group = mapGroups[cur.ColumnInt64(0)];
            group.ID = cur.ColumnInt64(0);
            group.Name = cur.ColumnText(1);
            int64_t i64Device = cur.ColumnInt64(2);
            if (i64Device != 0) group.DeviceIDs.push_back(i64Device);
        }) != 0)
        return -1;
    AppendInOrder(mapGroups, vecOut);
    return 0;
}

int64_t VideoTalkDBManager::AddRightGroup(const VTRightGroupRecord& group) {
    ozl::DMutexGuard guard(m_mutex);
    int64_t i64ID = -1;
    int iRet = InTransaction([&] {
        if ((i64ID = NextID(kMaxRightGroupID)) < 0) return -1;
        if (Write("INSERT INTO RightGroup (ID, Name) VALUES (?, ?)", {i64ID, group.Name}) != 0) return -1;
        return InsertRelations("INSERT INTO RightGroupRelateDevice (GroupID, DeviceID) VALUES (?, ?)", i64ID,
                               group.DeviceIDs);
    });
    // When a later insert fails, i64ID already holds the id that was tried, so the transaction's
    // result decides what is returned.
    return iRet == 0 ? i64ID : -1;
}

// The group's device rows go by cascade, but links from persons to it remain.
int VideoTalkDBManager::DelRightGroup(int64_t i64ID) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("DELETE FROM RightGroup WHERE ID = ?", {i64ID});
}

int VideoTalkDBManager::ModifyRightGroup(const VTRightGroupRecord& group) {
    ozl::DMutexGuard guard(m_mutex);
    // Write reports no number of changed rows, so an unknown id has to be found out here.
    // Otherwise the update would change nothing and still count as success.
    if (Count("SELECT count(*) FROM RightGroup WHERE ID = ?", {group.ID}) <= 0) return -1;
    return InTransaction([&] {
        // The stored device list is replaced as a whole, so an empty DeviceIDs leaves the group
        // without devices. The transaction keeps the old list if an insert fails.
        if (Write("DELETE FROM RightGroupRelateDevice WHERE GroupID = ?", {group.ID}) != 0 ||
            Write("UPDATE RightGroup SET Name = ? WHERE ID = ?", {group.Name, group.ID}) != 0) {
            return -1;
        }
        return InsertRelations("INSERT INTO RightGroupRelateDevice (GroupID, DeviceID) VALUES (?, ?)",
                               group.ID, group.DeviceIDs);
    });
}

// Departments.

int VideoTalkDBManager::GetDepartments(int64_t i64ID, std::vector<VTDepartmentRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    // Reads all departments even when one is asked for, because a department's children are known
    // only from the ParentID of other rows.
    Statement stmt = Query(
        "SELECT D.ID, D.ParentID, D.Name, R.DeviceID FROM Department AS D LEFT JOIN DepartmentRelateDevice "
        "AS R ON D.ID = R.DepartmentID",
        {});
    if (!stmt) return -1;
    std::map<int64_t, VTDepartmentRecord> mapDepartments;
    // A set, because a child with two devices appears in two joined rows but must be listed once.
    std::map<int64_t, std::set<int64_t>> mapChildren;
    if (ReadRows(*stmt, [&](const SqliteStatement& cur) {
            VTDepartmentRecord& department = mapDepartments[cur.ColumnInt64(0)];
            department.ID = cur.ColumnInt64(0);
            department.ParentID = cur.ColumnInt64(1);
            department.Name = cur.ColumnText(2);
            int64_t i64Device = cur.ColumnInt64(3);
            if (i64Device != 0) department.DeviceIDs.push_back(i64Device);
            // A parent id of 0 or below means a department at the top level.
            if (department.ParentID > 0) mapChildren[department.ParentID].insert(department.ID);
        }) != 0)
        return -1;
    // A parent id that names no department makes no entry of its own.
    for (auto& entry : mapChildren) {
        auto it = mapDepartments.find(entry.first);
        // ChildIDs holds direct children only, not their descendants.
        if (it != mapDepartments.end()) it->second.ChildIDs = std::move(entry.second);
    }
    if (i64ID == -1) {
        AppendInOrder(mapDepartments, vecOut);
    } else {
        auto it = mapDepartments.find(i64ID);
        if (it != mapDepartments.end()) vecOut.push_back(it->second);
    }
    return 0;
}

// ChildIDs of the record is not stored; the tree is kept solely in each child's ParentID.
int64_t VideoTalkDBManager::AddDepartment(const VTDepartmentRecord& department) {
    ozl::DMutexGuard guard(m_mutex);
    int64_t i64ID = -1;
    int iRet = InTransaction([&] {
        if ((i64ID = NextID(kMaxDepartmentID)) < 0) return -1;
        // Nor the parent the new department names (it would be its own parent).
        if (department.ParentID >= i64ID) {
            if (department.ParentID == std::numeric_limits<int64_t>::max()) {
                OZL_LOG(6, "Execute failed, error = %s", "no id left");
                return -1;
            }
            // With a highest id of 4 and a ParentID of 9, NextID gives 5 and the new department
            // gets 10. ParentID is at or above the next free id here, so the number after it is
            // free as well.
            i64ID = department.ParentID + 1;
        }
        if (Write("INSERT INTO Department (ID, ParentID, Name) VALUES (?, ?, ?)",
                  {i64ID, department.ParentID, department.Name}) != 0) {
            return -1;
        }
        return InsertRelations("INSERT INTO DepartmentRelateDevice (DepartmentID, DeviceID) VALUES (?, ?)",
                               i64ID, department.DeviceIDs);
    });
    return iRet == 0 ? i64ID : -1;
}

// Far-reaching: the cascade also removes the persons of this department and, through them, their
// group links. Child departments are not removed; they keep a ParentID that names no row.
int VideoTalkDBManager::DelDepartment(int64_t i64ID) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("DELETE FROM Department WHERE ID = ?", {i64ID});
}

int VideoTalkDBManager::ModifyDepartment(const VTDepartmentRecord& department) {
    ozl::DMutexGuard guard(m_mutex);
    if (Count("SELECT count(*) FROM Department WHERE ID = ?", {department.ID}) <= 0) return -1;
    return InTransaction([&] {
        // Replaces the whole device list. The row is updated in place: an INSERT OR REPLACE would
        // delete it first and so set off the cascade to its persons.
        if (Write("DELETE FROM DepartmentRelateDevice WHERE DepartmentID = ?", {department.ID}) != 0 ||
            Write("UPDATE Department SET ParentID = ?, Name = ? WHERE ID = ?",
                  {department.ParentID, department.Name, department.ID}) != 0) {
            return -1;
        }
        return InsertRelations("INSERT INTO DepartmentRelateDevice (DepartmentID, DeviceID) VALUES (?, ?)",
                               department.ID, department.DeviceIDs);
    });
}

// Persons and cards.

int VideoTalkDBManager::GetPersonsPaged(int iOffset, int iCount, std::vector<VTPersonRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    // SQLite reads a negative limit as "no limit": a page is never that.
    if (iOffset < 0 || iCount < 0) return -1;
    // The limit sits in the inner select so that it counts persons, not joined rows; outside, a
    // person with three groups would use up three places. The first value is the offset and the
    // second the count: 20 and 10 skip twenty persons and return up to ten.
    Statement stmt = Query(KELVO_PERSON_SELECT "(SELECT * FROM Person LIMIT ?, ?) AS P " KELVO_PERSON_JOIN,
                           {iOffset, iCount});
    return stmt ? ReadPersons(*stmt, vecOut) : -1;
}

int VideoTalkDBManager::GetPersons(int64_t i64ID, std::vector<VTPersonRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    Statement stmt;
    // The id -1 asks for all persons; an unknown id gives 0 with nothing added.
    if (i64ID == -1) {
        stmt = Query(KELVO_PERSON_SELECT "Person AS P " KELVO_PERSON_JOIN, {});
    } else {
        stmt = Query(KELVO_PERSON_SELECT "Person AS P " KELVO_PERSON_JOIN " WHERE P.ID = ?", {i64ID});
    }
    return stmt ? ReadPersons(*stmt, vecOut) : -1;
}

// Only the first joined row is read, so GroupIDs gains one group at most; GetPersons returns the
// full list. The result -1 means either that no person has the card or that the read failed, and
// only the failure is logged. In both cases person is left unchanged.
int VideoTalkDBManager::GetPersonByCard(const std::string& strCardNumber, VTPersonRecord& person) {
    ozl::DMutexGuard guard(m_mutex);
    Statement stmt = Query(KELVO_PERSON_SELECT "Person AS P " KELVO_PERSON_JOIN " WHERE P.CardNumber = ?",
                           {strCardNumber});
    if (!stmt) return -1;
    int iStep = stmt->Step();
    if (iStep != 1) {
        if (iStep < 0) LogFailure(m_db);
        return -1;
    }
    ReadPersonRow(*stmt, person);
    int64_t i64Group = stmt->ColumnInt64(7);
    if (i64Group != 0) person.GroupIDs.push_back(i64Group);
    return 0;
}

int64_t VideoTalkDBManager::AddPerson(const VTPersonRecord& person) {
    ozl::DMutexGuard guard(m_mutex);
    const VTCardRecord& card = person.Card;
    // Without a card the three card columns are stored as NULL. CardNumber is UNIQUE, and SQLite
    // lets many rows hold NULL there, while a second empty string would be refused.
    bool bCard = !card.CardNumber.empty();
    int64_t i64ID = -1;
    int iRet = InTransaction([&] {
        if ((i64ID = NextID(kMaxPersonID)) < 0) return -1;
        if (Write("INSERT INTO Person (ID, Name, DepartmentID, Room, CardNumber, Type, Status) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {i64ID, person.Name, person.DepartmentID, person.Room,
                   bCard ? SqliteValue(card.CardNumber) : SqliteValue::Null(),
                   bCard ? SqliteValue(card.Type) : SqliteValue::Null(),
                   bCard ? SqliteValue(card.Status) : SqliteValue::Null()}) != 0) {
            return -1;
        }
        return InsertRelations("INSERT INTO PersonRelateRightGroup (PersonID, GroupID) VALUES (?, ?)", i64ID,
                               person.GroupIDs);
    });
    return iRet == 0 ? i64ID : -1;
}

// Group links go by cascade, but device relations and abnormal marks stay until their own delete
// methods remove them. kMaxPersonID counts those rows, so the number is not given to someone else
// meanwhile.
int VideoTalkDBManager::DelPerson(int64_t i64ID) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("DELETE FROM Person WHERE ID = ?", {i64ID});
}

int VideoTalkDBManager::ModifyPerson(const VTPersonRecord& person) {
    ozl::DMutexGuard guard(m_mutex);
    if (Count("SELECT count(*) FROM Person WHERE ID = ?", {person.ID}) <= 0) return -1;
    const VTCardRecord& card = person.Card;
    return InTransaction([&] {
        // Replaces all group links of the person. An empty card number becomes NULL for the same
        // reason as in AddPerson, while Type and Status are written as given. A card number held
        // by another person breaks the UNIQUE rule, and the old data then stays.
        if (Write("DELETE FROM PersonRelateRightGroup WHERE PersonID = ?", {person.ID}) != 0 ||
            Write("UPDATE Person SET Name = ?, DepartmentID = ?, Room = ?, CardNumber = ?, Type = ?, Status "
                  "= ? "
                  "WHERE ID = ?",
                  {person.Name, person.DepartmentID, person.Room,
                   card.CardNumber.empty() ? SqliteValue::Null() : SqliteValue(card.CardNumber), card.Type,
                   card.Status, person.ID}) != 0) {
            return -1;
        }
        return InsertRelations("INSERT INTO PersonRelateRightGroup (PersonID, GroupID) VALUES (?, ?)",
                               person.ID, person.GroupIDs);
    });
}

// Counts the holder too, so asking about a person's own card before a change also gives true.
// False can also mean that the count failed; the UNIQUE column is what finally refuses a
// duplicate.
bool VideoTalkDBManager::IsCardNumberUsed(const std::string& strCardNumber) {
    ozl::DMutexGuard guard(m_mutex);
    return Count("SELECT count(*) FROM Person WHERE CardNumber = ?", {strCardNumber}) > 0;
}

int VideoTalkDBManager::GetPersonDeviceRecordID(int64_t i64PersonID, int64_t i64DeviceID) {
    ozl::DMutexGuard guard(m_mutex);
    int64_t i64RecordID = 0;
    // The cast loses nothing for values stored by SetPersonDeviceRecordID, which takes an int. No
    // relation and a failed read both give -1.
    return ReadOne("SELECT RecordID FROM PersonRelateDevice WHERE PersonID = ? AND DeviceID = ?",
                   {i64PersonID, i64DeviceID}, i64RecordID) == 1
               ? static_cast<int>(i64RecordID)
               : -1;
}

// Person and device together form the primary key, so a second call for the pair overwrites the
// record id instead of adding a row.
int VideoTalkDBManager::SetPersonDeviceRecordID(int64_t i64PersonID, int64_t i64DeviceID, int iRecordID) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("INSERT OR REPLACE INTO PersonRelateDevice (PersonID, DeviceID, RecordID) VALUES (?, ?, ?)",
                 {i64PersonID, i64DeviceID, iRecordID});
}

int VideoTalkDBManager::DelPersonDevice(int64_t i64PersonID, int64_t i64DeviceID) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("DELETE FROM PersonRelateDevice WHERE PersonID = ? AND DeviceID = ?",
                 {i64PersonID, i64DeviceID});
}

// Abnormal marks and door-station alarms.

int VideoTalkDBManager::GetAbnormalRights(std::vector<VTAbnormalRightRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    Statement stmt = Query("SELECT PersonID, DeviceID, Operation FROM AbnormalRight", {});
    if (!stmt) return -1;
    std::vector<VTAbnormalRightRecord> vecRows;
    if (ReadRows(*stmt, [&](const SqliteStatement& cur) {
            VTAbnormalRightRecord row;
            row.PersonID = cur.ColumnInt64(0);
            row.DeviceID = cur.ColumnInt64(1);
            row.Operation = cur.ColumnInt(2);
            vecRows.push_back(row);
        }) != 0)
        return -1;
    vecOut.insert(vecOut.end(), vecRows.begin(), vecRows.end());
    return 0;
}

// One mark is kept per person and device, and the latest operation wins. The table has no foreign
// key, so a mark can be set for a person who is already deleted.
int VideoTalkDBManager::SetAbnormalRight(int64_t i64PersonID, int64_t i64DeviceID, int iOperation) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("INSERT OR REPLACE INTO AbnormalRight (PersonID, DeviceID, Operation) VALUES (?, ?, ?)",
                 {i64PersonID, i64DeviceID, iOperation});
}

int VideoTalkDBManager::DelAbnormalRight(int64_t i64PersonID, int64_t i64DeviceID) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("DELETE FROM AbnormalRight WHERE PersonID = ? AND DeviceID = ?", {i64PersonID, i64DeviceID});
}

int VideoTalkDBManager::GetAbnormalPersons(std::vector<VTAbnormalPersonRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    Statement stmt = Query("SELECT PersonID, Operation FROM AbnormalPerson", {});
    if (!stmt) return -1;
    std::vector<VTAbnormalPersonRecord> vecRows;
    if (ReadRows(*stmt, [&](const SqliteStatement& cur) {
            VTAbnormalPersonRecord row;
            row.PersonID = cur.ColumnInt64(0);
            row.Operation = cur.ColumnInt(1);
            vecRows.push_back(row);
        }) != 0)
        return -1;
    vecOut.insert(vecOut.end(), vecRows.begin(), vecRows.end());
    return 0;
}

// Relies on PersonID being UNIQUE: without that, OR REPLACE would find no conflict and add a
// second mark.
int VideoTalkDBManager::SetAbnormalPerson(int64_t i64PersonID, int iOperation) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("INSERT OR REPLACE INTO AbnormalPerson (PersonID, Operation) VALUES (?, ?)",
                 {i64PersonID, iOperation});
}

int VideoTalkDBManager::DelAbnormalPerson(int64_t i64PersonID) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("DELETE FROM AbnormalPerson WHERE PersonID = ?", {i64PersonID});
}

int VideoTalkDBManager::GetVtoAlarms(int64_t i64DeviceID, int64_t i64From, int64_t i64To,
                                     std::vector<VTAlarmRecord>& vecOut) {
    ozl::DMutexGuard guard(m_mutex);
    // Both ends are included: from 100 to 200 returns alarms at 100 and at 200, newest first. A
    // start later than the end matches nothing and still returns 0. The index on DeviceID and
    // AlarmTime serves this query.
    Statement stmt = Query(
        "SELECT AlarmTime, AlarmType FROM VtoAlarm WHERE DeviceID = ? AND AlarmTime >= ? AND AlarmTime <= ? "
        "ORDER BY AlarmTime DESC",
        {i64DeviceID, i64From, i64To});
    if (!stmt) return -1;
    std::vector<VTAlarmRecord> vecRows;
    if (ReadRows(*stmt, [&](const SqliteStatement& cur) {
            VTAlarmRecord row;
            row.AlarmTime = cur.ColumnInt64(0);
            row.AlarmType = cur.ColumnInt(1);
            vecRows.push_back(std::move(row));
        }) != 0)
        return -1;
    vecOut.insert(vecOut.end(), vecRows.begin(), vecRows.end());
    return 0;
}

// The table has no key, so the same alarm added twice is stored twice.
int VideoTalkDBManager::AddVtoAlarm(int64_t i64DeviceID, const VTAlarmRecord& alarm) {
    ozl::DMutexGuard guard(m_mutex);
    return Write("INSERT INTO VtoAlarm (DeviceID, AlarmTime, AlarmType) VALUES (?, ?, ?)",
                 {i64DeviceID, alarm.AlarmTime, alarm.AlarmType});
}

}  // namespace KelvoLogic

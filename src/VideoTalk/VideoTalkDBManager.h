// The intercom directory in the SQLite file "VideoTalk.db": supervisors, rooms and contacts, right
// groups, departments, persons and cards, abnormal card operations and door-station alarms. Owned by the
// intercom module; any thread may call it, each public operation runs whole under the store's mutex. A
// lock held by another connection is waited for up to 2 s on the host's threads, at most 100 ms on the
// bus thread named by SetWaitBus; the bus thread's upkeep that still fails is kept and made before the
// next write.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SqliteDatabase.h"
#include "VideoTalkRecords.h"
#include "ozl/ozl.h"

namespace KelvoLogic {

class VideoTalkDBManager {
public:
    // "VideoTalk.db" in the settings directory.
    static std::string DefaultPath();

    // Opens the file (creating it and its tables when missing). A file that is not a usable store (not a
    // database, a table of another shape, a lock held past the wait) is logged and left closed: every
    // operation fails, and each later one tries the open again.
    explicit VideoTalkDBManager(const std::string& strPath);
    ~VideoTalkDBManager();
    VideoTalkDBManager(const VideoTalkDBManager&) = delete;
    VideoTalkDBManager& operator=(const VideoTalkDBManager&) = delete;

    bool IsOpen();
    // Statements run on this bus's dispatch thread wait at most 100 ms for a lock.
    void SetWaitBus(const ozl::DMsgBus* pBus);

    // For the bus thread's upkeep: runs fnWrite now; when it fails (logged with SQLite's text) it is kept,
    // a later write of the same key taking its place, and made before the store's next write. 0 when it
    // was made now.
    int WriteOrKeep(const std::string& strKey, std::function<int(VideoTalkDBManager&)> fnWrite);
    // The rows of every device not in vecHeld: its rooms are deleted and its supervisor released.
    int DropDevicesNotIn(const std::vector<int64_t>& vecHeld);

    // Supervisors. iKind 1 (a management client) looks in the supervisors, any other kind in the rooms.
    int64_t GetDeviceIdByNumber(int iKind, const std::string& strNumber);
    int GetSupervisors(std::vector<VTSupervisorRecord>& vecOut);
    int SetSupervisorNumber(const std::string& strDomain, const std::string& strNumber, bool bMaster);
    int SetSupervisorDevice(const std::string& strDomain, int64_t i64DeviceID);
    int ReleaseSupervisorDevice(int64_t i64DeviceID);
    // The first number gets the highest priority.
    int SetSupervisorPriority(const std::vector<std::string>& vecNumbers);

    // Rooms and contacts.
    int GetRoomsByDevice(int64_t i64DeviceID, std::vector<VTRoomRecord>& vecOut);
    int GetRoomsByUnit(int iBuilding, int iUnit, std::vector<VTRoomRecord>& vecOut);
    int ReplaceRooms(const std::vector<VTRoomRecord>& vecRooms);
    int DelRoomsOfDevice(int64_t i64DeviceID);
    int SetContact(const std::string& strNumber, const std::string& strUsername, const std::string& strWay);

    // Right groups and departments (id -1: all). Add gives the new id or -1.
    int GetRightGroups(int64_t i64ID, std::vector<VTRightGroupRecord>& vecOut);
    int64_t AddRightGroup(const VTRightGroupRecord& group);
    int DelRightGroup(int64_t i64ID);
    int ModifyRightGroup(const VTRightGroupRecord& group);
    int GetDepartments(int64_t i64ID, std::vector<VTDepartmentRecord>& vecOut);
    int64_t AddDepartment(const VTDepartmentRecord& department);
    int DelDepartment(int64_t i64ID);
    int ModifyDepartment(const VTDepartmentRecord& department);

    // Persons and cards.
    int GetPersonsPaged(int iOffset, int iCount, std::vector<VTPersonRecord>& vecOut);
    int GetPersons(int64_t i64ID, std::vector<VTPersonRecord>& vecOut);
    int GetPersonByCard(const std::string& strCardNumber, VTPersonRecord& person);
    int64_t AddPerson(const VTPersonRecord& person);
    int DelPerson(int64_t i64ID);
    int ModifyPerson(const VTPersonRecord& person);
    bool IsCardNumberUsed(const std::string& strCardNumber);
    int GetPersonDeviceRecordID(int64_t i64PersonID, int64_t i64DeviceID);
    int SetPersonDeviceRecordID(int64_t i64PersonID, int64_t i64DeviceID, int iRecordID);
    int DelPersonDevice(int64_t i64PersonID, int64_t i64DeviceID);

    // Abnormal marks and door-station alarms.
    int GetAbnormalRights(std::vector<VTAbnormalRightRecord>& vecOut);
    int SetAbnormalRight(int64_t i64PersonID, int64_t i64DeviceID, int iOperation);
    int DelAbnormalRight(int64_t i64PersonID, int64_t i64DeviceID);
    int GetAbnormalPersons(std::vector<VTAbnormalPersonRecord>& vecOut);
    int SetAbnormalPerson(int64_t i64PersonID, int iOperation);
    int DelAbnormalPerson(int64_t i64PersonID);
    // Alarms of the device from i64From to i64To, both included, newest first.
    int GetVtoAlarms(int64_t i64DeviceID, int64_t i64From, int64_t i64To, std::vector<VTAlarmRecord>& vecOut);
    int AddVtoAlarm(int64_t i64DeviceID, const VTAlarmRecord& alarm);

private:
    // A prepared statement of the store's cache, lent for one use: reset and its values cleared when the
    // loan ends.
    class Statement {
    public:
        explicit Statement(SqliteStatement* pStmt = nullptr) : m_pStmt(pStmt) {}
        Statement(Statement&& other) noexcept : m_pStmt(other.m_pStmt) { other.m_pStmt = nullptr; }
        Statement& operator=(Statement&& other) noexcept;
        ~Statement() { Release(); }
        explicit operator bool() const { return m_pStmt != nullptr; }
        SqliteStatement* operator->() const { return m_pStmt; }
        SqliteStatement& operator*() const { return *m_pStmt; }

    private:
        void Release();
        SqliteStatement* m_pStmt;
    };

    // Opens the file and makes its tables unless it is open; 0, or -1 (logged, closed).
    int OpenFile();
    int CreateTables();
    // Before a write outside a transaction: the file open and the kept writes retried.
    bool ReadyToWrite();
    // The prepared statement, or an empty one (logged). Statements are kept prepared by their text's
    // address: pszSql must be a constant of the program.
    Statement Prepared(const char* pszSql);
    // The statement with its values bound, or an empty one (logged).
    Statement Query(const char* pszSql, std::initializer_list<SqliteValue> values);
    // Runs one writing statement; 0, or -1 (logged).
    int Write(const char* pszSql, std::initializer_list<SqliteValue> values);
    // Hands each row of the statement to fnRow; 0, or -1 (logged) when a step failed.
    template <class Row>
    int ReadRows(SqliteStatement& stmt, Row fnRow);
    // Runs fnBody in one transaction; 0 when it returned 0 and the commit succeeded, else -1 and nothing
    // of it stays.
    template <class F>
    int InTransaction(F fnBody);
    // Reads the one value of a query: 1 (i64Value set), 0 when it gave no row, -1 (logged) when it failed.
    int ReadOne(const char* pszSql, std::initializer_list<SqliteValue> values, int64_t& i64Value,
                bool* pbNull = nullptr);
    // The next free id from a query giving the largest id in use (NULL when none): 1 more, 1 when none,
    // -1 when it cannot be read or would overflow. Read inside the transaction that inserts the row, so that
    // another connection cannot take the same id meanwhile.
    int64_t NextID(const char* pszMaxSql);
    // The count a "SELECT count(*)" query gives, or -1 when it fails.
    int64_t Count(const char* pszSql, std::initializer_list<SqliteValue> values);
    int InsertRelations(const char* pszSql, int64_t i64ID, const std::vector<int64_t>& vecIDs);
    int ReadPersons(SqliteStatement& stmt, std::vector<VTPersonRecord>& vecOut);
    int ReadRooms(SqliteStatement& stmt, std::vector<VTRoomRecord>& vecOut);

    ozl::DMutex m_mutex;
    const std::string m_strPath;
    SqliteDatabase m_db;
    std::map<const char*, std::unique_ptr<SqliteStatement>> m_mapStatements;
    SqliteLaterWrites m_later;
};

}  // namespace KelvoLogic

// The rows of the intercom directory (supervisors, rooms, right groups, departments, persons and their
// cards, abnormal card operations, door-station alarms) as plain copyable values. The directory store
// fills them into the caller's vectors; whoever holds a copy may use it on any thread without a lock.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace KelvoLogic {

// A management-centre client terminal; Master marks the client of this PC.
struct VTSupervisorRecord {
    std::string Number;
    std::string Domain;
    int64_t DeviceID = 0;
    int Priority = 0;
    bool Master = false;
};

// A number that a door station serves (its own or an indoor monitor's), with its contact person.
struct VTRoomRecord {
    std::string Number;
    int64_t DeviceID = 0;
    int Type = 0;
    int Building = 0;
    int Unit = 0;
    int Room = 0;
    int Extension = 0;
    std::string Username;
    std::string ContactWay;
};

struct VTRightGroupRecord {
    int64_t ID = 0;
    std::string Name;
    std::vector<int64_t> DeviceIDs;
};

// ChildIDs: the departments whose ParentID is this department.
struct VTDepartmentRecord {
    int64_t ID = 0;
    int64_t ParentID = 0;
    std::string Name;
    std::vector<int64_t> DeviceIDs;
    std::set<int64_t> ChildIDs;
};

// An empty CardNumber means no card.
struct VTCardRecord {
    std::string CardNumber;
    int Type = 0;
    int Status = 0;
};

struct VTPersonRecord {
    int64_t ID = 0;
    std::string Name;
    int64_t DepartmentID = 0;
    std::string Room;
    VTCardRecord Card;
    std::vector<int64_t> GroupIDs;
};

// A card operation a door station did not complete: Operation 1 add, 2 delete, 3 modify.
struct VTAbnormalRightRecord {
    int64_t PersonID = 0;
    int64_t DeviceID = 0;
    int Operation = 0;
};

struct VTAbnormalPersonRecord {
    int64_t PersonID = 0;
    int Operation = 0;
};

// Room is left empty by the directory; the intercom module's alarm queries fill it.
struct VTAlarmRecord {
    std::string Room;
    int64_t AlarmTime = 0;
    int AlarmType = 0;
};

}  // namespace KelvoLogic

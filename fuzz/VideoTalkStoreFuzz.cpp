// Opens any bytes as "VideoTalk.db" and runs every read of the intercom directory on it, then a few
// writes of each kind: a damaged or hostile file may fail every operation but must not crash, hang or
// read out of range.
#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "VideoTalkDBManager.h"

using namespace KelvoLogic;

// Each input goes through one cycle: written to a file, opened as a store, read, modified, then
// deleted. Results of the store calls are not checked, so a refused read or write does not stop
// the ones after it. Only the ids returned by the add calls are used again, which fixes the order
// of the writes: the group and department are added before the person that names them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    static const std::string s_strPath = kelvofuzz::InputPath("videotalk-fuzz", ".db");
    if (!kelvofuzz::WriteInput(s_strPath, pData, uSize)) return 0;
    {
        // The inner block ends the store's lifetime before the file is removed below.
        VideoTalkDBManager store(s_strPath);
        std::vector<VTSupervisorRecord> supervisors;
        std::vector<VTRoomRecord> rooms;
        std::vector<VTRightGroupRecord> groups;
        std::vector<VTDepartmentRecord> departments;
        std::vector<VTPersonRecord> persons;
        std::vector<VTAbnormalRightRecord> rights;
        std::vector<VTAbnormalPersonRecord> marks;
        std::vector<VTAlarmRecord> alarms;
        // Shared by the card lookup and the later AddPerson, so any field the lookup fills and the
        // writes do not overwrite goes back in with the new person.
        VTPersonRecord person;
        store.GetDeviceIdByNumber(1, "330103018000000054");
        store.GetDeviceIdByNumber(3, "330103010001020151");
        store.GetSupervisors(supervisors);
        store.GetRoomsByDevice(1, rooms);
        store.GetRoomsByUnit(1, 2, rooms);
        store.GetRightGroups(-1, groups);
        store.GetRightGroups(1, groups);
        store.GetDepartments(-1, departments);
        store.GetDepartments(1, departments);
        store.GetPersonsPaged(0, 50, persons);
        store.GetPersons(-1, persons);
        store.GetPersons(1, persons);
        store.GetPersonByCard("1", person);
        store.IsCardNumberUsed("1");
        store.GetPersonDeviceRecordID(1, 1);
        store.GetAbnormalRights(rights);
        store.GetAbnormalPersons(marks);
        // The widest range the type can hold, so the bounds themselves exclude no time value.
        store.GetVtoAlarms(1, INT64_MIN, INT64_MAX, alarms);

        store.SetSupervisorNumber("10.0.0.1", "330103018000000154", false);
        store.SetSupervisorDevice("10.0.0.1", 7);
        store.SetSupervisorPriority({"330103018000000154", "330103018000000054"});
        store.ReleaseSupervisorDevice(7);
        VTRoomRecord room;
        room.Number = "330103010001020151";
        room.DeviceID = 1;
        room.Type = 3;
        store.ReplaceRooms({room});
        store.SetContact(room.Number, "u", "w");
        store.DelRoomsOfDevice(2);
        int64_t i64Group = store.AddRightGroup(VTRightGroupRecord{0, "g", {1, 2}});
        store.ModifyRightGroup(VTRightGroupRecord{i64Group, "h", {3}});
        VTDepartmentRecord department;
        department.Name = "d";
        department.ParentID = 1;
        department.DeviceIDs = {1};
        int64_t i64Department = store.AddDepartment(department);
        // The same record now carries the returned id, so the modify call aims at the row just
        // added; a failure result is passed on unchanged.
        department.ID = i64Department;
        store.ModifyDepartment(department);
        person.Name = "p";
        // Falls back to department 1 when the add gave no positive id: a result of 12 is used as
        // 12, while 0 or -1 becomes 1.
        person.DepartmentID = i64Department > 0 ? i64Department : 1;
        person.Card.CardNumber = "fuzz-card";
        person.GroupIDs = {i64Group};
        int64_t i64Person = store.AddPerson(person);
        person.ID = i64Person;
        store.ModifyPerson(person);
        store.SetPersonDeviceRecordID(i64Person, 1, 5);
        store.SetAbnormalRight(i64Person, 1, 1);
        store.SetAbnormalPerson(i64Person, 2);
        store.AddVtoAlarm(1, VTAlarmRecord{"", 5, 1});
        // Deletion starts with what hangs on the person and ends with the group and a department,
        // so the earlier calls still have a person to work on if the add succeeded.
        store.DelAbnormalRight(i64Person, 1);
        store.DelAbnormalPerson(i64Person);
        store.DelPersonDevice(i64Person, 1);
        store.DelPerson(i64Person);
        store.DelRightGroup(i64Group);
        store.DelDepartment(1);
    }
    std::remove(s_strPath.c_str());
    return 0;
}

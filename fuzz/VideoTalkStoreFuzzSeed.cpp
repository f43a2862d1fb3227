// Writes the seed corpus of videotalk_store_fuzz into the folder given as the only argument: a directory
// file with a few rows in every table.
#include <cstdio>
#include <string>

#include "FuzzInput.h"
#include "VideoTalkDBManager.h"

using namespace KelvoLogic;

// Creates the database file first, opens it through the store, then adds rows in dependency order,
// feeding returned ids into later records. Exit code 2 means wrong usage and 1 that the file could
// not be made or opened; results of the row writes do not affect the exit code.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::string strPath = std::string(argv[1]) + "/VideoTalk.db";
    if (!kelvofuzz::MakeSmallPageDatabase(strPath)) return 1;
    VideoTalkDBManager store(strPath);
    if (!store.IsOpen()) return 1;
    store.SetSupervisorNumber("127.0.0.1", "330103018000000054", true);
    store.SetSupervisorNumber("10.0.0.2", "330103018000000154", false);
    store.SetSupervisorDevice("10.0.0.2", 2);
    VTRoomRecord room;
    room.Number = "330103010001020151";
    room.DeviceID = 1;
    room.Type = 3;
    room.Building = 1;
    room.Unit = 2;
    room.Room = 101;
    store.ReplaceRooms({room});
    store.SetContact(room.Number, "user", "way");
    int64_t i64Group = store.AddRightGroup(VTRightGroupRecord{0, "group", {1}});
    VTDepartmentRecord department;
    department.Name = "top";
    department.DeviceIDs = {1};
    int64_t i64Department = store.AddDepartment(department);
    // The record is reused, so the child keeps the device list {1} and changes only its name and
    // parent.
    department.Name = "child";
    department.ParentID = i64Department;
    store.AddDepartment(department);
    VTPersonRecord person;
    person.Name = "person";
    person.DepartmentID = i64Department;
    person.Room = "101";
    // Card number "1" is the one the fuzz target looks up, so its card reads can find this person.
    person.Card = VTCardRecord{"1", 1, 0};
    person.GroupIDs = {i64Group};
    int64_t i64Person = store.AddPerson(person);
    store.SetPersonDeviceRecordID(i64Person, 1, 3);
    store.SetAbnormalRight(i64Person, 1, 1);
    store.SetAbnormalPerson(i64Person, 1);
    store.AddVtoAlarm(1, VTAlarmRecord{"", 1709337600000, 1});
    return 0;
}

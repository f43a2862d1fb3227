/*
 * Builds the catalog that pairs each module type with the function that makes the module and with
 * the rows of its events. The KelvoLogic constructor asks for it and hands it to KelvoLogicImpl.
 */
#include "LibraryModules.h"

#include "AccessControl.h"
#include "AlarmManager.h"
#include "DeviceManager.h"
#include "KelvoLogicMsg.h"
#include "Monitor.h"
#include "VideoTalk.h"
#include "VideoWall.h"

namespace KelvoLogic {

const ModuleCatalog& LibraryModules() {
    // The lambda runs once, on the first call, so the rows are registered a single time; later
    // calls return the same object.
    static const ModuleCatalog s_catalog = [] {
        ModuleCatalog catalog;
        catalog.aMakers[LOGIC_MDL_DEVICE_MANAGER] = &MakeModule<DeviceManager>;
        catalog.aMakers[LOGIC_MDL_MONITOR] = &MakeModule<Monitor>;
        catalog.aMakers[LOGIC_MDL_ALARM_MANAGER] = &MakeModule<AlarmManager>;
        catalog.aMakers[LOGIC_MDL_VIDEO_WALL] = &MakeModule<VideoWall>;
        catalog.aMakers[LOGIC_MDL_VIDEO_TALK] = &MakeModule<VideoTalk>;
        catalog.aMakers[LOGIC_MDL_ACCESS_CONTROL] = &MakeModule<AccessControl>;
        // Makers and rows share the module type as index, so a new module needs an entry in both
        // arrays.
        catalog.aEvents[LOGIC_MDL_DEVICE_MANAGER] = DeviceManagerEventRows();
        catalog.aEvents[LOGIC_MDL_MONITOR] = MonitorEventRows();
        catalog.aEvents[LOGIC_MDL_ALARM_MANAGER] = AlarmManagerEventRows();
        catalog.aEvents[LOGIC_MDL_VIDEO_WALL] = VideoWallEventRows();
        catalog.aEvents[LOGIC_MDL_VIDEO_TALK] = VideoTalkEventRows();
        catalog.aEvents[LOGIC_MDL_ACCESS_CONTROL] = AccessControlEventRows();
        for (const EventRows& rows : catalog.aEvents) KelvoLogicMsg::AddEventRows(rows);
        return catalog;
    }();
    return s_catalog;
}

}  // namespace KelvoLogic

/*
 * Defines the live view's event classes, ties each to its code and lists a maker for each code.
 * MonitorEventRows hands the list to LibraryModules, which registers it with the event factory.
 */
#include "EventDefinition.h"
#include "KelvoEventCodes.h"
#include "Monitor.h"

namespace KelvoLogic {

// Every payload is plain values (the SDK's configurations are fixed-size records): member-wise copies.
KELVO_PLAIN_EVENT(MonitorGetSnapshotEvent, EventCode::MonitorGetSnapshot);
KELVO_PLAIN_EVENT(MonitorMakeIFrameEvent, EventCode::MonitorMakeIFrame);
KELVO_PLAIN_EVENT(MonitorGetPTZLocationInfo, EventCode::MonitorGetPTZLocationInfo);
KELVO_PLAIN_EVENT(MonitorGetFisheyeLinkCfg, EventCode::MonitorGetFisheyeLinkCfg);
KELVO_PLAIN_EVENT(MonitorSetFisheyeLinkCfg, EventCode::MonitorSetFisheyeLinkCfg);
KELVO_PLAIN_EVENT(MonitorMasterSlaveCfg, EventCode::MonitorMasterSlaveCfg);
KELVO_PLAIN_EVENT(MonitorNotifySnapshotEvent, EventCode::MonitorNotifySnapshot);

namespace {

// The class in a row must be the one Monitor fills for that code, because Request and OnSdkNotify
// treat the made event as that type. A new event needs a definition above and a row here.
const EventRow kMonitorEventRows[] = {
    {EventCode::MonitorGetSnapshot, &MakeEvent<MonitorGetSnapshotEvent>},
    {EventCode::MonitorMakeIFrame, &MakeEvent<MonitorMakeIFrameEvent>},
    {EventCode::MonitorGetPTZLocationInfo, &MakeEvent<MonitorGetPTZLocationInfo>},
    {EventCode::MonitorGetFisheyeLinkCfg, &MakeEvent<MonitorGetFisheyeLinkCfg>},
    {EventCode::MonitorSetFisheyeLinkCfg, &MakeEvent<MonitorSetFisheyeLinkCfg>},
    {EventCode::MonitorMasterSlaveCfg, &MakeEvent<MonitorMasterSlaveCfg>},
    {EventCode::MonitorNotifySnapshot, &MakeEvent<MonitorNotifySnapshotEvent>},
};

}  // namespace

EventRows MonitorEventRows() { return RowsOf(kMonitorEventRows); }

}  // namespace KelvoLogic

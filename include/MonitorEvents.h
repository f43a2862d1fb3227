// Event classes of the live-view module (codes 1042-1049; 1045 has none): the event base with the
// request's payload, filled from the device's answer in the response. Built by the event factory, owned
// by the bus message that carries them; no lock: one thread owns an event at a time.
#pragma once

#include <cstdint>
#include <string>

#include "KelvoExport.h"
#include "KelvoLogicEvent.h"
#include "tarsdk/SdkRecords.h"

namespace KelvoLogic {

#define KELVO_MONITOR_EVENT(Class)        \
    Class();                              \
    Class(const Class& other);            \
    Class& operator=(const Class& other); \
    ~Class() override

// 1042: take a snapshot; the answer gives the id that the picture's notification (1049) carries.
class KELVO_EXPORT MonitorGetSnapshotEvent : public KelvoLogicEvent {
public:
    KELVO_MONITOR_EVENT(MonitorGetSnapshotEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iChannel = -1;
    int32_t m_iSnapshotID = 0;
};

// 1043: ask for an I-frame; the response carries only the result.
class KELVO_EXPORT MonitorMakeIFrameEvent : public KelvoLogicEvent {
public:
    KELVO_MONITOR_EVENT(MonitorMakeIFrameEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iChannel = -1;
    int32_t m_iStream = 1;
};

// 1044: the PTZ position, three values in the device's order.
class KELVO_EXPORT MonitorGetPTZLocationInfo : public KelvoLogicEvent {
public:
    KELVO_MONITOR_EVENT(MonitorGetPTZLocationInfo);
    int64_t m_i64DeviceID = -1;
    int32_t m_iChannel = -1;
    int32_t m_iPTZLocation[3] = {};
};

// 1046: read the fisheye link configuration.
class KELVO_EXPORT MonitorGetFisheyeLinkCfg : public KelvoLogicEvent {
public:
    KELVO_MONITOR_EVENT(MonitorGetFisheyeLinkCfg);
    int64_t m_i64DeviceID = -1;
    int32_t m_iChannel = 0;
    Tarsdk::FisheyeLinkCfgInfo m_cfgFisheyeLink;
};

// 1047: set the fisheye link configuration the event carries.
class KELVO_EXPORT MonitorSetFisheyeLinkCfg : public KelvoLogicEvent {
public:
    KELVO_MONITOR_EVENT(MonitorSetFisheyeLinkCfg);
    int64_t m_i64DeviceID = -1;
    int32_t m_iChannel = 0;
    Tarsdk::FisheyeLinkCfgInfo m_cfgFisheyeLink;
};

// 1048: a master-slave operation; in: the configuration for it, out: the device's answer.
class KELVO_EXPORT MonitorMasterSlaveCfg : public KelvoLogicEvent {
public:
    KELVO_MONITOR_EVENT(MonitorMasterSlaveCfg);
    int64_t m_i64DeviceID = -1;
    int32_t m_iChannel = 0;
    int32_t m_iOperation = 0;
    Tarsdk::MasterSlaveCfgInfo m_cfgMasterSlave;
};

// 1049: a picture arrived; m_strFilePath names the file written (empty when none could be formed;
// m_iResult 1 when the picture was not written in full).
class KELVO_EXPORT MonitorNotifySnapshotEvent : public KelvoLogicEvent {
public:
    KELVO_MONITOR_EVENT(MonitorNotifySnapshotEvent);
    int64_t m_i64DeviceID = -1;
    int32_t m_iChannel = -1;
    int32_t m_iSnapshotID = 0;
    std::string m_strFilePath;
};

#undef KELVO_MONITOR_EVENT

}  // namespace KelvoLogic

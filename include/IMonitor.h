// The host's interface to the module of live view (type 2): the operations every module offers, then
// the module's own, in slot order. Made and owned by the library; the host calls it from any of its
// threads. Requests return the sequence number of the posted request, or -1 when nothing was posted.
#pragma once

#include <cstdint>

#include "IKelvoLogic.h"
#include "KelvoExport.h"
#include "tarsdk/SdkRecords.h"

namespace KelvoLogic {

class IDeviceManager;

class KELVO_EXPORT IMonitor : public IKelvoLogic {
public:
    // Answered by MonitorGetSnapshotEvent with the snapshot id; the picture follows as
    // MonitorNotifySnapshotEvent (1049) once it is written.
    virtual int GetSnapshot(int64_t i64DeviceID, int iChannel) = 0;
    virtual int MakeIFrame(int64_t i64DeviceID, int iChannel, int iStream) = 0;
    // Where snapshot files get their device and channel names; not owned. 0.
    virtual int SetDeviceManager(IDeviceManager* pDeviceManager) = 0;
    // The folder of snapshot files ("./" until set). 0.
    virtual int SetSnapshotDir(const char* pszDir) = 0;
    virtual int GetPTZLocationInfo(int64_t i64DeviceID, int iChannel) = 0;
    virtual int GetFisheyeLinkCfg(int64_t i64DeviceID, int iChannel) = 0;
    virtual int SetFisheyeLinkCfg(int64_t i64DeviceID, int iChannel, Tarsdk::FisheyeLinkCfgInfo cfg) = 0;
    // Operation 0 with a default configuration.
    virtual int MasterSlaveCfg(int64_t i64DeviceID, int iChannel) = 0;
    virtual int MasterSlaveCfg(int64_t i64DeviceID, int iChannel, int iOperation,
                               Tarsdk::MasterSlaveCfgInfo& cfg) = 0;

protected:
    ~IMonitor() = default;
};

}  // namespace KelvoLogic

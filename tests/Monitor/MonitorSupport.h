// Helpers of the live-view tests: the library with its device management and the live-view module on
// the simulated SDK, and an observer that keeps a copy of every live-view event it gets. One test body at
// a time.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CopyingRecorder.h"
#include "IChannel.h"
#include "IMonitor.h"
#include "KelvoEventCodes.h"
#include "ModuleWorld.h"
#include "MonitorEvents.h"

namespace montest {

using namespace KelvoLogic;

// Keeps a copy of each live-view event as its own class, in arrival order.
class Recorder : public kelvotest::CopyingRecorder {
public:
    Recorder() : CopyingRecorder(&CopyOf) {}

    static std::shared_ptr<KelvoLogicEvent> CopyOf(KelvoLogicEvent* p) {
        static const std::vector<CopyRow> vecRows = {
            Row<MonitorGetSnapshotEvent>(1042),    Row<MonitorMakeIFrameEvent>(1043),
            Row<MonitorGetPTZLocationInfo>(1044),  Row<MonitorGetFisheyeLinkCfg>(1046),
            Row<MonitorSetFisheyeLinkCfg>(1047),   Row<MonitorMasterSlaveCfg>(1048),
            Row<MonitorNotifySnapshotEvent>(1049),
        };
        return CopyByCode(vecRows, p);
    }

    // Waits for n snapshot notifications in all; the copies in arrival order.
    std::vector<std::shared_ptr<MonitorNotifySnapshotEvent>> Snapshots(size_t n) {
        return Notifications<MonitorNotifySnapshotEvent>(KelvoLogic::EventCode::MonitorNotifySnapshot, n);
    }
};

// The library with the live-view module observed and wired to device management.
using World = kelvotest::ModuleWorld<IMonitor, LOGIC_MDL_MONITOR, Recorder>;

inline std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& strPath) { return static_cast<bool>(std::ifstream(strPath)); }

}  // namespace montest

// One device reached through P2P or listed by the cloud registry: the record device management hands
// between the P2P service and the host. A plain value, copied freely; no lock (each copy has one holder).
#pragma once

#include <cstdint>
#include <string>

#include "KelvoExport.h"

namespace KelvoLogic {

// A device is identified by its serial (uuid) and device port together.
struct KELVO_EXPORT P2PDeviceEntry {
    std::string uuid;       // the device serial (the registry's devSequence)
    int32_t port = 0;       // the device's own port
    int32_t localPort = 0;  // local end of the device's tunnel at 127.0.0.1; 0 while there is none
    std::string name;       // the registry's device name
    std::string userName;
    std::string password;
    int32_t iP2pWay = 0;  // which relay rows to use: 0 or 1 the row of that way, -1 every enabled row
};

}  // namespace KelvoLogic

// A small organisation tree with every kind of record and nesting, shared by the fuzz target (its base
// files) and the seed writer. Single-threaded use only.
#pragma once

#include <string>

#include "OrganizationManager.h"

namespace kelvofuzz {

inline void FillTree(KelvoLogic::OrganizationManager& store) {
    int64_t g = store.AddGroup(-1, "site & <hq>");
    int64_t g2 = store.AddGroup(g, "floor \"1\"");
    int64_t r = store.AddRegion(-1, "hall");
    int64_t r2 = store.AddRegion(r, "door'side");
    int64_t d = store.AddDevice(g2, "camera", "10.0.0.2", 37777, "admin", "pa&ss", 1, 0, 0);
    int64_t d2 = store.AddDevice(1, "p2p box", "SN0001", 80, "", "", 1, KelvoLogic::PROTOCOL_P2P, 2);
    store.AddChannel(d, r2, "ch1", 0, 1);
    store.AddChannel(d, 1, "ch2", 1, 1);
    store.AddChannel(d2, r, "door", 0, 4);
    int64_t e = store.AddEmap(-1, g, r, "plan", "http://x?a=1&b=2", "plan.png");
    int64_t e2 = store.AddEmap(e, g, r, "wing", "", "");
    store.AddEmap(e2, g, r, "room", "", "");
}

// The old one-file store and a version 1.0 device file, for the seeds of the old readers.
inline const char* OldStore() {
    return "<?xml version=\"1.0\"?>\n<Organization>\n\t<Department>\n"
           "\t\t<Device id=\"5\" title=\"Door\" ip=\"10.0.0.5\" port=\"37777\" user=\"admin\" "
           "password=\"WXlOa0l6RTNJMlp0UVdoWk5HaHZUdz09\"/>\n"
           "\t\t<Device id=\"9\" title=\"Cloud\" ip=\"10.0.0.9\" p2pDevUuid=\"SN123\" port=\"80\"/>\n"
           "\t</Department>\n</Organization>\n";
}

inline const char* VersionOneDeviceFile() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrganizationDevice version=\"1.0\" idCount=\"4\">\n"
           "\t<Device idUnique=\"4\" idGroup=\"1\" name=\"v1\" domain=\"10.1.1.1\" port=\"554\" "
           "username=\"operator\" password=\"cGFzcw==\" protocol=\"1\" connect=\"0\" iP2PWay=\"0\"/>\n"
           "</OrganizationDevice>\n";
}

}  // namespace kelvofuzz

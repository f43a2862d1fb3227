// The P2P log-in object before Init (and without any thread): what each operation gives, the pending
// list's keys, and shut-down calls that are harmless when nothing ran.
#include <gtest/gtest.h>

#include <vector>

#include "P2PLoginThread.h"
#include "P2PTestSupport.h"
#include "ozl/DRef.h"

namespace {

using KelvoLogic::P2PDeviceEntry;
using KelvoLogic::P2PLoginThread;

TEST(P2PLoginThreadTest, BeforeInitEveryOperationGivesItsIdleResult) {
    ozl::DRef<P2PLoginThread> p2p(new P2PLoginThread);
    EXPECT_EQ(-1, p2p->QueryDeviceList("me@example.org", "pw"));
    EXPECT_EQ(-1, p2p->GetP2PPort("SN1", "name", 0));
    // Two entries are put in beforehand, so that a list left alone can be told from one that was
    // emptied.
    std::vector<P2PDeviceEntry> list(2);
    p2p->GetDeviceList(list);
    EXPECT_EQ(2u, list.size()) << "untouched";
    EXPECT_EQ(0, p2p->GetServerHandle());
    EXPECT_EQ(0, p2p->GetServerKind());
    // Null call-backs are accepted here, and both shut-down calls may come without a matching Init
    // and more than once.
    p2p->SetDeviceListCallback(nullptr, nullptr);
    p2p->SetCheckPortCallback(nullptr, nullptr);
    p2p->ClearCallbacks();
    p2p->UnInit();
    p2p->UnInit();
    EXPECT_EQ(-1, p2p->QueryDeviceList("me@example.org", "pw")) << "after UnInit as before Init";
}

// The cases run in order on one object, so each result depends on the rows before it: 1 means
// newly listed, 0 that the serial and port are already there. "sn1" gives 1 because serials are
// compared with their case.
TEST(P2PLoginThreadTest, DevicesAreListedBySerialAndPortTogether) {
    ozl::DRef<P2PLoginThread> p2p(new P2PLoginThread);
    struct Case {
        const char* pszUuid;
        int32_t iPort;
        int32_t iResult;
    } cases[] = {
        {"SN1", 37777, 1}, {"SN1", 37777, 0}, {"SN1", 37778, 1}, {"SN2", 37777, 1}, {"sn1", 37777, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.iResult, p2p->AddDevice(c.pszUuid, c.iPort, "admin", "pw", 0))
            << c.pszUuid << ":" << c.iPort;
    }
    p2p->RemoveDevice("SN1", 37777);
    p2p->RemoveDevice("SN9", 1);  // in neither list: no failure
    EXPECT_EQ(1, p2p->AddDevice("SN1", 37777, "admin", "pw", 0)) << "removed, so listed again";
    // A different user, password and last argument don't make a new device; the key is the serial
    // and port alone.
    EXPECT_EQ(0, p2p->AddDevice("SN1", 37778, "other", "pw2", 1)) << "the other port stayed";
}

}  // namespace

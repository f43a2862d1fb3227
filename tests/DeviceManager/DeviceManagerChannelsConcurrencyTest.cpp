// The channel nodes a device's update leaves in the organisation tree: new nodes with their default
// names (the host's labels taken as plain text), device names followed for video inputs and Vth
// channels only, nodes of vanished channels deleted. Through a module on a real bus.
#include <gtest/gtest.h>

#include "Channels.h"
#include "DeviceBase.h"
#include "DeviceManagerTestSupport.h"

namespace {

using namespace KelvoLogic;
using dmtest::World;

// A device whose channels the test sets.
class FakeDevice final : public DeviceBase<IDevice> {
public:
    FakeDevice() : DeviceBase(DEVICE_TYPE_NVR, nullptr) {}
    FakeDevice(const FakeDevice& other) = default;
    // The clone is made through the copy constructor, and the caller owns the new object.
    IDevice* Clone() const override { return new FakeDevice(*this); }

    // Builds the channel object that fits the type and stores it under type and index.
    // CHANNEL_TYPE_DOOR has no case of its own: it takes the default branch, as does any value not
    // listed.
    void Put(int32_t iType, int32_t iIndex, const char* pszName = "") {
        ChannelPtr<IChannel> pChannel;
        switch (iType) {
            case CHANNEL_TYPE_VIDEO_IN:
                pChannel.reset(new ChannelVideoIn(iIndex));
                break;
            case CHANNEL_TYPE_VIDEO_OUT:
                pChannel.reset(new ChannelVideoOut(iIndex));
                break;
            case CHANNEL_TYPE_ALARM_IN:
                pChannel.reset(new ChannelAlarmIn(iIndex));
                break;
            case CHANNEL_TYPE_ALARM_OUT:
                pChannel.reset(new ChannelAlarmOut(iIndex));
                break;
            case CHANNEL_TYPE_VTH:
                pChannel.reset(new ChannelVth(iIndex));
                break;
            default:
                pChannel.reset(new ChannelDoor(iIndex));
                break;
        }
        // The name is set for every type, even where the node will not use it, so a test can show
        // that "ignored" stays out of the tree.
        pChannel->SetName(pszName);
        StoreChannel(m_mapChannel[iType], iIndex, std::move(pChannel));
    }
    // Takes a channel away as if the device no longer had it; an index that is not stored is left
    // alone. The entry is released before the erase, because the erase removes the pointer needed
    // for it.
    void Drop(int32_t iType, int32_t iIndex) {
        auto it = m_mapChannel[iType].find(iIndex);
        if (it == m_mapChannel[iType].end()) return;
        it->second->Release();
        m_mapChannel[iType].erase(it);
    }
};

// The device's channel nodes as "type/no/name" in id order.
std::vector<std::string> NodesOf(World& w, int64_t idDevice) {
    std::vector<int64_t> vecIds;
    w->GetDeviceChannelIds(idDevice, vecIds);
    std::vector<std::string> vec;
    for (int64_t id : vecIds) {
        ChannelNode node;
        // An id whose node can no longer be read is skipped, so it shows up as a missing entry in
        // the caller's comparison.
        if (w->GetChannelNode(id, node) != 0) continue;
        EXPECT_EQ(node.idDevice, idDevice);
        vec.push_back(std::to_string(node.type) + "/" + std::to_string(node.no) + "/" + node.name);
    }
    return vec;
}

// A module holding one device without channel nodes; the sync runs on the test thread (it takes only the
// store's lock).
struct ChannelWorld {
    // The organisation is written to disk first and then loaded through the bus, so both devices
    // exist in the store before a test syncs. Automatic login is off, which keeps logins out of
    // these tests.
    ChannelWorld() {
        {
            dmtest::OrgFiles org(w.Dir());
            idDevice = org.AddDevice("Nvr", "10.10.0.1", 37777);
            idOther = org.AddDevice("Other", "10.10.0.2", 37777);
            org.SaveTo(w.LiveIndex());
        }
        w->EnableAutoLogin(false);
        EXPECT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    }
    // Syncs one type after the other and relies on the type values being consecutive, 1 to 6 in
    // the expected strings. Types without channels are synced as well, since that is what removes
    // the node of a type's last channel.
    void SyncAll() {
        for (int32_t iType = CHANNEL_TYPE_VIDEO_IN; iType <= CHANNEL_TYPE_DOOR; ++iType) {
            EXPECT_EQ(w->SyncChannelNodes(idDevice, iType, &device), 0) << iType;
        }
    }
    World w;
    int64_t idDevice = 0;
    int64_t idOther = 0;
    FakeDevice device;
};

// Alarm and door names count from one: alarm input 0 becomes "Alarm in 1" and door 1 becomes "Door
// 2". A video output uses its own name, and without one just its number plus one, so output 3 is
// named "4".
TEST(DeviceManagerChannelsConcurrencyTest, NewNodesTakeTheirDefaultNames) {
    ChannelWorld cw;
    cw.device.Put(CHANNEL_TYPE_VIDEO_IN, 0, "Front door");
    cw.device.Put(CHANNEL_TYPE_VIDEO_OUT, 3, "");
    cw.device.Put(CHANNEL_TYPE_VIDEO_OUT, 4, "HDMI");
    for (int i : {0, 1, 2}) cw.device.Put(CHANNEL_TYPE_ALARM_IN, i, "ignored");
    cw.device.Put(CHANNEL_TYPE_ALARM_OUT, 0, "ignored");
    cw.device.Put(CHANNEL_TYPE_VTH, 5, "Room 101");
    cw.device.Put(CHANNEL_TYPE_DOOR, 1, "ignored");
    cw.SyncAll();
    EXPECT_EQ(
        NodesOf(cw.w, cw.idDevice),
        (std::vector<std::string>{"1/0/Front door", "2/3/4", "2/4/HDMI", "3/0/Alarm in 1", "3/1/Alarm in 2",
                                  "3/2/Alarm in 3", "4/0/Alarm out 1", "5/5/Room 101", "6/1/Door 2"}));
    std::vector<ChannelNode> vecNodes;
    cw.w->GetAllChannels(vecNodes);
    // A new node starts in the default region, whatever its type.
    for (const ChannelNode& node : vecNodes) EXPECT_EQ(node.idRegion, DEFAULT_NODE_ID) << node.name;
    EXPECT_TRUE(NodesOf(cw.w, cw.idOther).empty());
}

// The name is the label, a space and the channel number plus one. Used as a format, "%s%n%d" would
// read arguments that were never passed. An empty label is kept as given and leads to " 1", not to
// the built-in name.
TEST(DeviceManagerChannelsConcurrencyTest, TheHostsLabelsAreTextNeverAFormat) {
    const struct {
        const char* pszKey;
        const char* pszLabel;
        int32_t iType;
        const char* pszExpected;
    } kCases[] = {
        {"Alarm in", "Input", CHANNEL_TYPE_ALARM_IN, "3/0/Input 1"},
        {"Alarm out", "Relay %s%n%d", CHANNEL_TYPE_ALARM_OUT, "4/0/Relay %s%n%d 1"},
        {"Door", "%x %p 100%", CHANNEL_TYPE_DOOR, "6/0/%x %p 100% 1"},
        {"Door", "", CHANNEL_TYPE_DOOR, "6/0/ 1"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszLabel);
        // A fresh world for each case keeps a label set for "Door" from reaching the next case.
        ChannelWorld cw;
        cw.w->SetParam(c.pszKey, c.pszLabel);
        cw.device.Put(c.iType, 0);
        EXPECT_EQ(cw.w->SyncChannelNodes(cw.idDevice, c.iType, &cw.device), 0);
        EXPECT_EQ(NodesOf(cw.w, cw.idDevice), (std::vector<std::string>{c.pszExpected}));
    }
}

TEST(DeviceManagerChannelsConcurrencyTest, OnlyVideoInputsAndVthChannelsFollowTheDevicesNames) {
    ChannelWorld cw;
    cw.device.Put(CHANNEL_TYPE_VIDEO_IN, 0, "Camera 1");
    cw.device.Put(CHANNEL_TYPE_VTH, 0, "101");
    cw.device.Put(CHANNEL_TYPE_ALARM_OUT, 0, "Siren");
    cw.device.Put(CHANNEL_TYPE_VIDEO_OUT, 0, "Out");
    cw.SyncAll();
    // A second object stands for the same device after the renaming; the sync ties it to the
    // existing nodes by the device id passed along with it.
    FakeDevice renamed;
    renamed.Put(CHANNEL_TYPE_VIDEO_IN, 0, "Yard");
    renamed.Put(CHANNEL_TYPE_VTH, 0, "102");
    renamed.Put(CHANNEL_TYPE_ALARM_OUT, 0, "Horn");
    renamed.Put(CHANNEL_TYPE_VIDEO_OUT, 0, "Out 2");
    for (int32_t iType = CHANNEL_TYPE_VIDEO_IN; iType <= CHANNEL_TYPE_DOOR; ++iType) {
        EXPECT_EQ(cw.w->SyncChannelNodes(cw.idDevice, iType, &renamed), 0);
    }
    EXPECT_EQ(NodesOf(cw.w, cw.idDevice),
              (std::vector<std::string>{"1/0/Yard", "2/0/Out", "4/0/Alarm out 1", "5/0/102"}));
}

TEST(DeviceManagerChannelsConcurrencyTest, NodesOfVanishedChannelsGoAndOtherTypesStay) {
    ChannelWorld cw;
    cw.device.Put(CHANNEL_TYPE_VIDEO_IN, 0, "Cam 0");
    cw.device.Put(CHANNEL_TYPE_VIDEO_IN, 1, "Cam 1");
    cw.device.Put(CHANNEL_TYPE_ALARM_IN, 1);
    cw.SyncAll();
    // Video input 1 goes while alarm input 1 has the same number and stays, so nodes must be
    // matched by type and number together.
    cw.device.Drop(CHANNEL_TYPE_VIDEO_IN, 1);
    cw.SyncAll();
    EXPECT_EQ(NodesOf(cw.w, cw.idDevice), (std::vector<std::string>{"1/0/Cam 0", "3/1/Alarm in 2"}));
}

TEST(DeviceManagerChannelsConcurrencyTest, TwinNodesAreBothKeptAndNoThirdIsMade) {
    ChannelWorld cw;
    // Two nodes for alarm input 0, as an old store may hold them.
    {
        dmtest::OrgFiles org(cw.w.Dir());
        int64_t id = org.AddDevice("Nvr", "10.10.0.1", 37777);
        // The rebuilt organisation must give the device the id the fixture already holds, or the
        // sync below would address another device.
        ASSERT_EQ(id, cw.idDevice);
        org->AddChannel(id, DEFAULT_NODE_ID, "First", 0, CHANNEL_TYPE_ALARM_IN);
        org->AddChannel(id, DEFAULT_NODE_ID, "Second", 0, CHANNEL_TYPE_ALARM_IN);
        org.SaveTo(cw.w.LiveIndex());
    }
    ASSERT_EQ(cw.w.Result(cw.w->Load(cw.w.LiveIndex().c_str())), 0);
    cw.device.Put(CHANNEL_TYPE_ALARM_IN, 0);
    cw.SyncAll();
    EXPECT_EQ(NodesOf(cw.w, cw.idDevice), (std::vector<std::string>{"3/0/First", "3/0/Second"}));
}

// A null device object is refused, not read as a device without channels, which would delete the
// node made by the first sync.
TEST(DeviceManagerChannelsConcurrencyTest, WithoutADeviceObjectOrADeviceNothingChanges) {
    ChannelWorld cw;
    cw.device.Put(CHANNEL_TYPE_VIDEO_IN, 0, "Cam");
    cw.SyncAll();
    for (int32_t iType = CHANNEL_TYPE_VIDEO_IN; iType <= CHANNEL_TYPE_DOOR; ++iType) {
        EXPECT_EQ(cw.w->SyncChannelNodes(cw.idDevice, iType, nullptr), -1);
    }
    EXPECT_EQ(cw.w->SyncChannelNodes(cw.idDevice, 9, &cw.device), -1) << "no such channel type";
    EXPECT_EQ(NodesOf(cw.w, cw.idDevice), (std::vector<std::string>{"1/0/Cam"}));
}

}  // namespace

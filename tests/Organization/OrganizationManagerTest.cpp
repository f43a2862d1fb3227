// The in-memory tree of the organisation store: ids and counters, links, queries, and every refusal.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "OrganizationTestSupport.h"
#include "TempDir.h"

using namespace KelvoLogic;
using orgtest::Dump;
using orgtest::Store;

namespace {

using Ids = std::vector<int64_t>;

// A store holding the default group and region, as after a first start with no files.
struct LoadedStore : Store {
    // The load is expected to fail with -1 because the folder holds no index. The tests need what
    // it leaves behind: a group 1 below group -1 and a region 1 below region -1.
    LoadedStore() {
        kelvotest::TempDir dir;
        // EXPECT and not ASSERT, since googletest's ASSERT macros return from the enclosing
        // function in a way that does not compile in a constructor.
        EXPECT_EQ(-1, store.LoadOrganizationXml(dir.File("Organization/Organization.xml").c_str()));
    }
};

// Nothing is loaded here, so the default nodes with id 1 are absent as well. Groups, regions and
// e-maps start with a root record of id -1, while devices and channels have no root and their
// lists start empty.
TEST(OrganizationTree, FreshStoreHoldsOnlyTheRoots) {
    Store s;
    Ids groups, regions, devices, channels, emaps;
    s->GetAllGroupIds(groups);
    s->GetAllRegionIds(regions);
    s->GetAllDeviceIds(devices);
    s->GetAllChannelIds(channels);
    s->GetAllEmapIds(emaps);
    EXPECT_EQ(Ids{-1}, groups);
    EXPECT_EQ(Ids{-1}, regions);
    EXPECT_EQ(Ids{}, devices);
    EXPECT_EQ(Ids{}, channels);
    EXPECT_EQ(Ids{-1}, emaps);
    EmapNode root;
    ASSERT_EQ(0, s->GetEmap(-1, root));
    // The root e-map names -1 for its own parent, group and region. Code that climbs parent links
    // therefore has to stop at -1 and not wait for a missing record.
    EXPECT_EQ(-1, root.idUnique);
    EXPECT_EQ(-1, root.idEmap);
    EXPECT_EQ(-1, root.idGroup);
    EXPECT_EQ(-1, root.idRegion);
    EXPECT_TRUE(root.name.empty());
    GroupNode group;
    ASSERT_EQ(0, s->GetGroup(-1, group));
    EXPECT_EQ(-1, group.idGroup);
}

TEST(OrganizationTree, DefaultsAfterALoadThatFoundNothing) {
    LoadedStore s;
    Ids groups, top;
    s->GetAllGroupIds(groups);
    s->GetChildGroupIds(-1, top);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // a list of one id does without them.
    EXPECT_EQ((Ids{-1, 1}), groups);
    EXPECT_EQ(Ids{1}, top);
    RegionNode region;
    ASSERT_EQ(0, s->GetRegion(1, region));
    EXPECT_EQ(-1, region.idRegion);
}

// The kinds count independently. Groups and regions hand out 2 first, as 1 belongs to the default
// node, while devices, channels and e-maps begin with 1.
TEST(OrganizationTree, FirstIdsAndCountersNeverReused) {
    LoadedStore s;
    EXPECT_EQ(2, s->AddGroup(-1, "g"));
    EXPECT_EQ(2, s->AddRegion(-1, "r"));
    EXPECT_EQ(1, s->AddDevice(1, "d", "1.2.3.4", 80, "u", "p", 0, 0, 0));
    EXPECT_EQ(1, s->AddChannel(1, 1, "c", 0, 1));
    EXPECT_EQ(1, s->AddEmap(-1, 1, 1, "e", "", ""));
    // Deleting the highest id is the telling case. An id worked out as the largest present plus
    // one would give 3 a second time; the counter goes on to 4, so an id kept by a caller cannot
    // come to mean another group.
    int64_t idLast = s->AddGroup(-1, "g3");
    EXPECT_EQ(3, idLast);
    ASSERT_EQ(0, s->DelGroup(idLast));
    EXPECT_EQ(4, s->AddGroup(-1, "g4"));
    // The same for devices, with no device left at all: the counter still gives 2 and does not
    // start over.
    ASSERT_EQ(0, s->DelDevice(1));
    EXPECT_EQ(2, s->AddDevice(1, "d", "", 0, "", "", 0, 0, 0));
}

// The queries add to the vector and do not empty it, so {42} followed by two queries of devices 1
// and 2 gives {42, 1, 2, 1, 2}. A caller that reuses a vector has to clear it between calls, as
// the tests below do.
TEST(OrganizationTree, ListsAppendToTheCallersVector) {
    LoadedStore s;
    s->AddDevice(1, "a", "", 0, "", "", 0, 0, 0);
    s->AddDevice(1, "b", "", 0, "", "", 0, 0, 0);
    Ids ids{42};
    s->GetAllDeviceIds(ids);
    s->GetAllDeviceIds(ids);
    EXPECT_EQ((Ids{42, 1, 2, 1, 2}), ids);
    // The vector starts with one default-built node, so two devices make three.
    std::vector<DeviceNode> nodes(1);
    s->GetAllDevices(nodes);
    EXPECT_EQ(3u, nodes.size());
}

// A link is held twice: the child stores its parent's id and the parent stores the child's id in a
// list. The test adds records through one side and reads the links back through the other.
TEST(OrganizationTree, AddLinksBothSidesWhenTheOtherSideExists) {
    LoadedStore s;
    int64_t g2 = s->AddGroup(-1, "top");
    int64_t g3 = s->AddGroup(g2, "child");
    // An add that names an unknown parent group returns ADD_REFUSED and no id, so a caller has to
    // compare the result before using it as an id.
    EXPECT_EQ(OrganizationManager::ADD_REFUSED, s->AddGroup(99, "orphan"));
    int64_t d = s->AddDevice(g3, "dev", "h", 1, "u", "p", 2, 3, 4);
    int64_t r2 = s->AddRegion(1, "r2");
    int64_t c = s->AddChannel(d, r2, "ch", 7, 1);
    int64_t eTop = s->AddEmap(-1, g2, 1, "top map", "link", "img");
    // The child map names group g3 and region r2, yet neither will list it; its place is in the
    // child list of eTop. The fields and the lists therefore differ for child maps, which the
    // checks below pin down.
    int64_t eChild = s->AddEmap(eTop, g3, r2, "child map", "", "");

    Ids ids;
    s->GetChildGroupIds(g2, ids);
    EXPECT_EQ(Ids{g3}, ids);
    ids.clear();
    s->GetChildGroupIds(-1, ids);
    // Only direct children are listed: g3 hangs below g2 and so does not appear among the children
    // of the root.
    EXPECT_EQ((Ids{1, g2}), ids);
    ids.clear();
    s->GetGroupDeviceIds(g3, ids);
    EXPECT_EQ(Ids{d}, ids);
    ids.clear();
    s->GetDeviceChannelIds(d, ids);
    EXPECT_EQ(Ids{c}, ids);
    ids.clear();
    s->GetRegionChannelIds(r2, ids);
    EXPECT_EQ(Ids{c}, ids);
    ids.clear();
    s->GetGroupEmapIds(g2, ids);
    EXPECT_EQ(Ids{eTop}, ids);
    ids.clear();
    s->GetRegionEmapIds(1, ids);
    EXPECT_EQ(Ids{eTop}, ids);
    EmapNode root, top;
    s->GetEmap(-1, root);
    s->GetEmap(eTop, top);
    EXPECT_EQ(std::set<int64_t>{eTop}, root.childEmapIds);
    EXPECT_EQ(std::set<int64_t>{eChild}, top.childEmapIds);
    ids.clear();
    // The two queries append to one vector, so a single check for emptiness covers the group and
    // the region.
    s->GetGroupEmapIds(g3, ids);
    s->GetRegionEmapIds(r2, ids);
    EXPECT_TRUE(ids.empty()) << "a child e-map is listed only by its parent";

    // The numbers passed to AddDevice differ from each other (port 1, then 2, 3, 4), so two
    // swapped parameters or fields would show up here.
    DeviceNode dev;
    ASSERT_EQ(0, s->GetDevice(d, dev));
    EXPECT_EQ("dev", dev.name);
    EXPECT_EQ("h", dev.domain);
    EXPECT_EQ(1, dev.port);
    EXPECT_EQ("u", dev.username);
    EXPECT_EQ("p", dev.password);
    EXPECT_EQ(2, dev.protocol);
    EXPECT_EQ(3, dev.connect);
    EXPECT_EQ(4, dev.iP2PWay);
    ChannelNode ch;
    ASSERT_EQ(0, s->GetChannel(c, ch));
    EXPECT_EQ(7, ch.no);
    EXPECT_EQ(1, ch.type);
}

// Looking up an unknown id must not create a record, as operator[] on a std::map would. The dump
// is taken before the first query and compared after the last one, and the shared vector shows
// that no failed query appended anything.
TEST(OrganizationTree, UnknownIdsAreRefusedAndCreateNothing) {
    LoadedStore s;
    std::string strBefore = Dump(s.store);
    GroupNode g;
    RegionNode r;
    DeviceNode d;
    ChannelNode c;
    EmapNode e;
    Ids ids;
    EXPECT_EQ(-1, s->GetGroup(5, g));
    EXPECT_EQ(-1, s->GetRegion(5, r));
    EXPECT_EQ(-1, s->GetDevice(5, d));
    EXPECT_EQ(-1, s->GetChannel(5, c));
    EXPECT_EQ(-1, s->GetEmap(5, e));
    EXPECT_EQ(-1, s->GetChildGroupIds(5, ids));
    EXPECT_EQ(-1, s->GetGroupDeviceIds(5, ids));
    EXPECT_EQ(-1, s->GetGroupEmapIds(5, ids));
    EXPECT_EQ(-1, s->GetChildRegionIds(5, ids));
    EXPECT_EQ(-1, s->GetRegionChannelIds(5, ids));
    EXPECT_EQ(-1, s->GetRegionEmapIds(5, ids));
    EXPECT_EQ(-1, s->GetDeviceChannelIds(5, ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(strBefore, Dump(s.store));
}

// Each refused operation leaves the whole tree as it was.
TEST(OrganizationTree, RefusedDeletionsAndChanges) {
    LoadedStore s;
    // The groups and regions set up here carry one kind of occupant apiece: a child, a device or
    // channel, or an e-map. Each refusal below then has a single cause, and a missing check for
    // one kind cannot hide behind another.
    int64_t gWithChild = s->AddGroup(-1, "parent");
    s->AddGroup(gWithChild, "child");
    int64_t gWithDevice = s->AddGroup(-1, "has device");
    int64_t d = s->AddDevice(gWithDevice, "d", "", 0, "", "", 0, 0, 0);
    int64_t gWithEmap = s->AddGroup(-1, "has map");
    int64_t rWithChild = s->AddRegion(-1, "parent");
    s->AddRegion(rWithChild, "child");
    int64_t rWithChannel = s->AddRegion(-1, "has channel");
    s->AddChannel(d, rWithChannel, "c", 0, 1);
    int64_t rWithEmap = s->AddRegion(-1, "has map");
    s->AddEmap(-1, gWithEmap, rWithEmap, "map", "", "");

    struct Case {
        const char* pszWhat;
        // The call is stored and not run while the table is built, so the dump can be taken first
        // and compared after each operation.
        std::function<int()> op;
    };
    OrganizationManager& o = s.store;
    const Case cases[] = {
        {"DelGroup(-1)", [&] { return o.DelGroup(-1); }},
        {"DelGroup(1)", [&] { return o.DelGroup(1); }},
        {"DelGroup unknown", [&] { return o.DelGroup(77); }},
        {"DelGroup with a child group", [&] { return o.DelGroup(gWithChild); }},
        {"DelGroup with a device", [&] { return o.DelGroup(gWithDevice); }},
        {"DelGroup with an e-map", [&] { return o.DelGroup(gWithEmap); }},
        {"DelRegion(-1)", [&] { return o.DelRegion(-1); }},
        {"DelRegion(1)", [&] { return o.DelRegion(1); }},
        {"DelRegion unknown", [&] { return o.DelRegion(77); }},
        {"DelRegion with a child region", [&] { return o.DelRegion(rWithChild); }},
        {"DelRegion with a channel", [&] { return o.DelRegion(rWithChannel); }},
        {"DelRegion with an e-map", [&] { return o.DelRegion(rWithEmap); }},
        {"DelDevice unknown", [&] { return o.DelDevice(77); }},
        {"DelChannel unknown", [&] { return o.DelChannel(77); }},
        {"DelEmap(-1)", [&] { return o.DelEmap(-1); }},
        {"DelEmap unknown", [&] { return o.DelEmap(77); }},
        {"ModifyGroup(-1)", [&] { return o.ModifyGroup(-1, "x"); }},
        {"ModifyGroup unknown", [&] { return o.ModifyGroup(77, "x"); }},
        {"ModifyRegion(-1)", [&] { return o.ModifyRegion(-1, "x"); }},
        {"ModifyRegion unknown", [&] { return o.ModifyRegion(77, "x"); }},
        {"ModifyDevice unknown", [&] { return o.ModifyDevice(77, "x", "", 0, "", "", 0, 0, 0); }},
        {"ModifyChannel unknown", [&] { return o.ModifyChannel(77, "x"); }},
        {"ModifyEmap unknown", [&] { return o.ModifyEmap(77, "x", "", ""); }},
    };
    // The dump has to follow the setup and precede the first operation. Comparing inside the loop,
    // and not once at the end, ties a changed tree to the operation named in the message.
    std::string strBefore = Dump(o);
    for (const Case& c : cases) {
        EXPECT_EQ(-1, c.op()) << c.pszWhat;
        EXPECT_EQ(strBefore, Dump(o)) << c.pszWhat;
    }
    // The counterpart to the refusal above: with its device gone, the same DelGroup call succeeds,
    // so it was the content that blocked it and not the group itself.
    ASSERT_EQ(0, o.DelDevice(d));
    EXPECT_EQ(0, o.DelGroup(gWithDevice)) << "an emptied group can go";
}

// The channels of the deleted device lie in two regions, and one of these also holds a channel of
// another device. The deletion has to clean both region lists: channels 1, 2 and 3 go, region 1
// ends empty and r2 keeps just channel 4.
TEST(OrganizationTree, DeletingADeviceTakesItsChannels) {
    LoadedStore s;
    int64_t r2 = s->AddRegion(-1, "r2");
    int64_t d = s->AddDevice(1, "d", "", 0, "", "", 0, 0, 0);
    int64_t other = s->AddDevice(1, "other", "", 0, "", "", 0, 0, 0);
    int64_t c1 = s->AddChannel(d, 1, "c1", 0, 1);
    s->AddChannel(d, r2, "c2", 1, 1);
    s->AddChannel(d, r2, "c3", 2, 1);
    int64_t kept = s->AddChannel(other, r2, "kept", 0, 1);
    ASSERT_EQ(0, s->DelDevice(d));
    Ids channels, inRegion1, inRegion2, devices;
    s->GetAllChannelIds(channels);
    s->GetRegionChannelIds(1, inRegion1);
    s->GetRegionChannelIds(r2, inRegion2);
    s->GetGroupDeviceIds(1, devices);
    EXPECT_EQ(Ids{kept}, channels);
    EXPECT_EQ(Ids{}, inRegion1);
    EXPECT_EQ(Ids{kept}, inRegion2);
    EXPECT_EQ(Ids{other}, devices);
    // The lists alone would not show a record that was unlinked but still stored, so one deleted
    // channel is also asked for by its id.
    ChannelNode gone;
    EXPECT_EQ(-1, s->GetChannel(c1, gone));
}

// DelEmap removes one record and does not descend. The child stays stored and still names the
// deleted parent, but no list leads to it any more; a walk from the root misses it while
// GetAllEmaps returns it.
TEST(OrganizationTree, DeletingAnEmapLeavesItsChildrenUnreachable) {
    LoadedStore s;
    int64_t parent = s->AddEmap(-1, 1, 1, "parent", "", "");
    int64_t child = s->AddEmap(parent, 1, 1, "child", "", "");
    ASSERT_EQ(0, s->DelEmap(parent));
    EmapNode node, root;
    ASSERT_EQ(0, s->GetEmap(child, node));
    EXPECT_EQ(parent, node.idEmap);
    std::vector<EmapNode> all;
    s->GetAllEmaps(all);
    // orgtest::Ids is a helper function that takes the nodes' ids, whereas the plain Ids on the
    // left is the vector type declared at the top.
    EXPECT_EQ((Ids{-1, child}), orgtest::Ids(all));
    s->GetEmap(-1, root);
    EXPECT_TRUE(root.childEmapIds.empty());
    Ids ids;
    // The child names group 1 and region 1, but deleting its parent does not promote it into their
    // lists. The parent itself has been taken out of both.
    s->GetGroupEmapIds(1, ids);
    s->GetRegionEmapIds(1, ids);
    EXPECT_TRUE(ids.empty());
}

TEST(OrganizationTree, ChangesTouchOnlyTheirFields) {
    LoadedStore s;
    int64_t g = s->AddGroup(-1, "old");
    int64_t d = s->AddDevice(g, "d", "h", 1, "u", "p", 2, 3, 4);
    // The default group and region may be renamed, although they can be neither deleted nor moved.
    // The roots with id -1 refuse a new name.
    ASSERT_EQ(0, s->ModifyGroup(1, "renamed default"));
    ASSERT_EQ(0, s->ModifyRegion(1, "renamed region"));
    // ModifyDevice replaces the fields it is given and leaves the group link alone. The last
    // argument is the exception: -1 means no change, so the stored 4 survives this call, while the
    // later call with 9 overwrites it.
    ASSERT_EQ(0, s->ModifyDevice(d, "d2", "h2", 5, "u2", "p2", 6, 7, -1));
    DeviceNode dev;
    s->GetDevice(d, dev);
    EXPECT_EQ(4, dev.iP2PWay) << "-1 keeps the stored route";
    EXPECT_EQ(g, dev.idGroup);
    EXPECT_EQ("u2", dev.username);
    EXPECT_EQ(7, dev.connect);
    ASSERT_EQ(0, s->ModifyDevice(d, "d2", "h2", 5, "u2", "p2", 6, 7, 9));
    s->GetDevice(d, dev);
    EXPECT_EQ(9, dev.iP2PWay);
    // Here the e-map root differs from the group and region roots, whose changes are refused with
    // -1.
    EXPECT_EQ(0, s->ModifyEmap(-1, "root", "l", "i")) << "the root e-map is changed in memory";
    EmapNode root;
    s->GetEmap(-1, root);
    EXPECT_EQ("root", root.name);
    GroupNode group;
    s->GetGroup(1, group);
    EXPECT_EQ("renamed default", group.name);
}

// Group and region moves share their checks; the table runs over both trees.
struct TreeOps {
    // Used in failure messages and also as the name of the generated test, so it has to be unique
    // in the table and made of letters and digits.
    const char* pszKind;
    std::function<int64_t(OrganizationManager&, int64_t, const char*)> add;
    std::function<int(OrganizationManager&, int64_t, int64_t)> move;
    // parentOf reads the link stored in the child, childrenOf the list stored in the parent.
    // Asking both lets the test notice a move that updates one side and forgets the other.
    std::function<int64_t(OrganizationManager&, int64_t)> parentOf;
    std::function<Ids(OrganizationManager&, int64_t)> childrenOf;
};

// An empty fixture; it exists to give the parameter type to TEST_P, where GetParam returns the
// operations of the tree under test.
class MoveTreeTest : public ::testing::TestWithParam<TreeOps> {};

// With the default node as 1, the ids become a = 2, child = 3, grandchild = 4 and b = 5, where a
// and b lie below the root and the other two form a chain below a.
TEST_P(MoveTreeTest, ChecksInOrderAndMovesBothSides) {
    const TreeOps& ops = GetParam();
    LoadedStore s;
    OrganizationManager& o = s.store;
    int64_t a = ops.add(o, -1, "a");
    int64_t child = ops.add(o, a, "child");
    int64_t grandchild = ops.add(o, child, "grandchild");
    int64_t b = ops.add(o, -1, "b");
    struct Case {
        const char* pszWhat;
        int64_t id;
        int64_t target;
    };
    // Every row leaves one thing wrong, so the other argument is valid where it can be. A move
    // below the node's own child or grandchild would form a loop cut off from the root, and a move
    // to the present parent is refused even though it would change nothing.
    const Case refused[] = {
        {"the root", -1, b},
        {"the default node", 1, b},
        {"onto itself", a, a},
        {"unknown record", 77, b},
        {"to its present parent", child, a},
        {"below its own grandchild", a, grandchild},
        {"below its own child", a, child},
        {"to an unknown target", a, 77},
    };
    std::string strBefore = Dump(o);
    for (const Case& c : refused) {
        EXPECT_EQ(-1, ops.move(o, c.id, c.target)) << ops.pszKind << ": " << c.pszWhat;
        EXPECT_EQ(strBefore, Dump(o)) << ops.pszKind << ": " << c.pszWhat;
    }
    // Both ends are checked after the move: child names b, the list of a has lost it and the list
    // of b has gained it.
    ASSERT_EQ(0, ops.move(o, child, b));
    EXPECT_EQ(b, ops.parentOf(o, child));
    EXPECT_EQ(Ids{}, ops.childrenOf(o, a));
    EXPECT_EQ(Ids{child}, ops.childrenOf(o, b));
    ASSERT_EQ(0, ops.move(o, child, -1)) << "making it top-level is allowed at once";
    EXPECT_EQ(-1, ops.parentOf(o, child));
    // Lists come in ascending id order and not in order of arrival. The child was attached last,
    // yet the result is {1, 2, 3, 5} with the child's 3 before b's 5.
    EXPECT_EQ((Ids{1, a, child, b}), ops.childrenOf(o, -1));
    // A move relinks the moved node alone; its own children stay attached, so the whole subtree
    // travels with it.
    EXPECT_EQ(Ids{grandchild}, ops.childrenOf(o, child));
}

// One entry per tree, with the functions in the order of the TreeOps fields. A new tree needs just
// another entry, provided its move function keeps the same refusals.
INSTANTIATE_TEST_SUITE_P(
    Trees, MoveTreeTest,
    ::testing::Values(
        TreeOps{"group", [](OrganizationManager& o, int64_t p, const char* n) { return o.AddGroup(p, n); },
                [](OrganizationManager& o, int64_t id, int64_t t) { return o.MoveGroup(id, t); },
                [](OrganizationManager& o, int64_t id) {
                    GroupNode n;
                    // The result is ignored, so this lambda suits only groups known to exist; for
                    // an unknown id it would return whatever a new GroupNode holds.
                    o.GetGroup(id, n);
                    return n.idGroup;
                },
                [](OrganizationManager& o, int64_t id) {
                    // A new vector for each call, because the query appends.
                    Ids ids;
                    o.GetChildGroupIds(id, ids);
                    return ids;
                }},
        TreeOps{"region", [](OrganizationManager& o, int64_t p, const char* n) { return o.AddRegion(p, n); },
                [](OrganizationManager& o, int64_t id, int64_t t) { return o.MoveRegion(id, t); },
                [](OrganizationManager& o, int64_t id) {
                    RegionNode n;
                    o.GetRegion(id, n);
                    return n.idRegion;
                },
                [](OrganizationManager& o, int64_t id) {
                    Ids ids;
                    o.GetChildRegionIds(id, ids);
                    return ids;
                }}),
    [](const ::testing::TestParamInfo<TreeOps>& info) { return std::string(info.param.pszKind); });

// A device needs a real group and a channel a real region, so -1 is refused as a target here,
// while groups and regions may move to the root.
TEST(OrganizationTree, DeviceAndChannelMoves) {
    LoadedStore s;
    OrganizationManager& o = s.store;
    int64_t g2 = o.AddGroup(-1, "g2");
    int64_t r2 = o.AddRegion(-1, "r2");
    int64_t d = o.AddDevice(1, "d", "", 0, "", "", 0, 0, 0);
    int64_t c = o.AddChannel(d, 1, "c", 0, 1);
    struct Case {
        const char* pszWhat;
        std::function<int()> op;
    };
    const Case refused[] = {
        {"device to -1", [&] { return o.MoveDevice(d, -1); }},
        {"unknown device", [&] { return o.MoveDevice(77, g2); }},
        {"device to its group", [&] { return o.MoveDevice(d, 1); }},
        {"device to an unknown group", [&] { return o.MoveDevice(d, 77); }},
        {"channel to -1", [&] { return o.MoveChannel(c, -1); }},
        {"unknown channel", [&] { return o.MoveChannel(77, r2); }},
        {"channel to its region", [&] { return o.MoveChannel(c, 1); }},
        {"channel to an unknown region", [&] { return o.MoveChannel(c, 77); }},
    };
    std::string strBefore = Dump(o);
    for (const Case& rc : refused) {
        EXPECT_EQ(-1, rc.op()) << rc.pszWhat;
        EXPECT_EQ(strBefore, Dump(o)) << rc.pszWhat;
    }
    ASSERT_EQ(0, o.MoveDevice(d, g2));
    ASSERT_EQ(0, o.MoveChannel(c, r2));
    Ids ids;
    o.GetGroupDeviceIds(1, ids);
    EXPECT_TRUE(ids.empty());
    // No clear is needed before this query, since the check above has just shown the vector to be
    // empty.
    o.GetGroupDeviceIds(g2, ids);
    EXPECT_EQ(Ids{d}, ids);
    ids.clear();
    o.GetRegionChannelIds(r2, ids);
    EXPECT_EQ(Ids{c}, ids);
    ids.clear();
    // MoveChannel changes the region link alone, so the channel must still be found through its
    // device.
    o.GetDeviceChannelIds(d, ids);
    EXPECT_EQ(Ids{c}, ids) << "the device link stays";
}

// Group and region links of an e-map move separately, and just for maps directly below the root. A
// child map is listed by its parent and by no group or region, so there is no list entry to move
// and the request is refused.
TEST(OrganizationTree, EmapMoves) {
    LoadedStore s;
    OrganizationManager& o = s.store;
    int64_t g2 = o.AddGroup(-1, "g2");
    int64_t r2 = o.AddRegion(-1, "r2");
    int64_t top = o.AddEmap(-1, 1, 1, "top", "", "");
    int64_t child = o.AddEmap(top, 1, 1, "child", "", "");
    struct Case {
        const char* pszWhat;
        std::function<int()> op;
    };
    const Case refused[] = {
        {"to group -1", [&] { return o.MoveEmapToGroup(top, -1); }},
        {"unknown e-map to a group", [&] { return o.MoveEmapToGroup(77, g2); }},
        {"child e-map to a group", [&] { return o.MoveEmapToGroup(child, g2); }},
        {"to its own group", [&] { return o.MoveEmapToGroup(top, 1); }},
        {"to an unknown group", [&] { return o.MoveEmapToGroup(top, 77); }},
        {"to region -1", [&] { return o.MoveEmapToRegion(top, -1); }},
        {"unknown e-map to a region", [&] { return o.MoveEmapToRegion(77, r2); }},
        {"child e-map to a region", [&] { return o.MoveEmapToRegion(child, r2); }},
        {"to its own region", [&] { return o.MoveEmapToRegion(top, 1); }},
        {"to an unknown region", [&] { return o.MoveEmapToRegion(top, 77); }},
    };
    std::string strBefore = Dump(o);
    for (const Case& rc : refused) {
        EXPECT_EQ(-1, rc.op()) << rc.pszWhat;
        EXPECT_EQ(strBefore, Dump(o)) << rc.pszWhat;
    }
    // After this call group g2 lists the map while region 1 still does; the second move then takes
    // it out of region 1 as well.
    ASSERT_EQ(0, o.MoveEmapToGroup(top, g2));
    Ids ids;
    o.GetGroupEmapIds(g2, ids);
    EXPECT_EQ(Ids{top}, ids);
    ids.clear();
    o.GetRegionEmapIds(1, ids);
    EXPECT_EQ(Ids{top}, ids) << "the region link stays";
    ASSERT_EQ(0, o.MoveEmapToRegion(top, r2));
    ids.clear();
    o.GetRegionEmapIds(r2, ids);
    EXPECT_EQ(Ids{top}, ids);
    ids.clear();
    o.GetGroupEmapIds(1, ids);
    o.GetRegionEmapIds(1, ids);
    EXPECT_TRUE(ids.empty());
}

// A group file may hold a self-parent and a cycle; moves into them are refused at once.
// A self-parent and a two-group cycle read from a file hang below the default group after the load, so
// every move check ends and the next save keeps all of them.
TEST(OrganizationTree, CyclesReadFromAFileHangBelowTheDefaultGroup) {
    kelvotest::TempDir dir;
    Store s;
    // The save writes a full set of files first, so that the group file can be replaced on its
    // own; a load fails when one of the listed files is missing.
    ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    orgtest::WriteFile(dir.File("OrganizationGroup.xml"),
                       "<OrganizationGroup version=\"1.0\" idCount=\"9\">"
                       "<Group idUnique=\"5\" idGroup=\"5\" name=\"self\"/>"
                       "<Group idUnique=\"6\" idGroup=\"7\" name=\"a\"/>"
                       "<Group idUnique=\"7\" idGroup=\"6\" name=\"b\"/>"
                       "<Group idUnique=\"8\" idGroup=\"-1\" name=\"plain\"/>"
                       "</OrganizationGroup>");
    Store loaded;
    ASSERT_EQ(0, loaded->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    GroupNode self, a, b;
    loaded->GetGroup(5, self);
    loaded->GetGroup(6, a);
    loaded->GetGroup(7, b);
    // Group 5 named itself and now names 1, without remaining in its own child list. In the loop
    // of 6 and 7 one link is cut: 7 goes below 1 and 6 keeps 7 as its parent, giving the chain 6,
    // 7, 1.
    EXPECT_EQ(1, self.idGroup);
    EXPECT_TRUE(self.childGroupIds.empty());
    EXPECT_EQ(1, b.idGroup);
    EXPECT_EQ(7, a.idGroup);
    EXPECT_EQ(std::set<int64_t>{6}, b.childGroupIds);
    EXPECT_TRUE(a.childGroupIds.empty());
    auto start = std::chrono::steady_clock::now();
    // Group 6 lies below 7, so this move would close the loop again. Group 8 may go below 6,
    // because the chain upwards from 6 does not contain 8.
    EXPECT_EQ(-1, loaded->MoveGroup(7, 6)) << "the target lies below the group";
    EXPECT_EQ(0, loaded->MoveGroup(8, 6));
    // The limit is generous on purpose to suit slow machines; steady_clock keeps a change of the
    // system time from affecting it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(0, loaded->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    Store again;
    ASSERT_EQ(0, again->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    // The repaired tree has to be stable: saving and loading it again must give the same dump,
    // with no further rearrangement.
    EXPECT_EQ(orgtest::Dump(loaded.store), orgtest::Dump(again.store));
}

// Channels read from a file that name a missing device are left out and those naming a missing region move
// to the default region, whatever the order of their devices; the left-out ones are logged first.
TEST(OrganizationTree, ChannelsOfMissingDevicesAndRegionsAreRepairedAfterALoad) {
    kelvotest::TempDir dir;
    int64_t idA = 0, idB = 0, idRegion = 0;
    {
        Store s;
        // Supplies group 1 and region 1 directly, without the failing load that LoadedStore goes
        // through.
        s->AddDefaultNodes();
        idRegion = s->AddRegion(-1, "hall");
        idA = s->AddDevice(1, "a", "h", 1, "u", "p", 0, 0, 0);
        idB = s->AddDevice(1, "b", "h", 2, "u", "p", 0, 0, 0);
        ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    }
    // Adding 50 gives ids that no record in the saved files carries.
    const int64_t idGone = idB + 50, idNoRegion = idRegion + 50;
    struct Row {
        int64_t id, idDevice, idRegion;
    };
    // Channels 11, 14 and 15 lack their device, 12 and 13 only their region, and 14 lacks both.
    // The faulty rows are spread among the good ones so that the result cannot depend on their
    // position or on which device comes first.
    const Row rows[] = {
        {10, idA, idRegion},      {11, idGone, idRegion}, {12, idB, idNoRegion}, {13, idA, idNoRegion},
        {14, idGone, idNoRegion}, {15, idGone, idRegion}, {16, idB, idRegion},   {17, idA, 1}};
    std::string strFile = "<OrganizationChannel version=\"1.0\" idCount=\"17\">";
    for (const Row& row : rows) {
        strFile += "<Channel idUnique=\"" + std::to_string(row.id) + "\" idDevice=\"" +
                   std::to_string(row.idDevice) + "\" idRegion=\"" + std::to_string(row.idRegion) +
                   "\" name=\"c\" no=\"0\" type=\"1\"/>";
    }
    orgtest::WriteFile(dir.File("OrganizationChannel.xml"), strFile + "</OrganizationChannel>");
    orgtest::LogCapture log;
    Store loaded;
    ASSERT_EQ(0, loaded->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    std::vector<std::string> repairs;
    for (const ozl::DLogLine& line : log.Lines()) {
        // Other lines may be logged during a load; those beginning with the eight characters of
        // "channel " are the repair messages.
        if (line.strText.compare(0, 8, "channel ") == 0) repairs.push_back(line.strText);
    }
    // The order is part of the expectation: first the channels left out, then the ones moved, in
    // ascending id within both groups. Channel 14 is reported once, for its device, as a channel
    // already left out needs no region.
    EXPECT_EQ((std::vector<std::string>{"channel 11 named no device; it is left out",
                                        "channel 14 named no device; it is left out",
                                        "channel 15 named no device; it is left out",
                                        "channel 12 named no region; it is now in the default region",
                                        "channel 13 named no region; it is now in the default region"}),
              repairs);
    // The lambda is called on the spot to turn the query's output vector into a value for the
    // comparison.
    EXPECT_EQ((Ids{10, 12, 13, 16, 17}), Ids([&] {
                  Ids ids;
                  loaded->GetAllChannelIds(ids);
                  return ids;
              }()));
    RegionNode hall, home;
    ASSERT_EQ(0, loaded->GetRegion(idRegion, hall));
    ASSERT_EQ(0, loaded->GetRegion(1, home));
    // Channels 11 and 15 named this region but were left out, so they must not linger in its list.
    // The default region gains 12 and 13 beside 17, which named it from the start.
    EXPECT_EQ((std::set<int64_t>{10, 16}), hall.channelIds);
    EXPECT_EQ((std::set<int64_t>{12, 13, 17}), home.channelIds);
    DeviceNode a, b;
    ASSERT_EQ(0, loaded->GetDevice(idA, a));
    ASSERT_EQ(0, loaded->GetDevice(idB, b));
    EXPECT_EQ((std::set<int64_t>{10, 13, 17}), a.channelIds);
    EXPECT_EQ((std::set<int64_t>{12, 16}), b.channelIds);
    ChannelNode moved;
    ASSERT_EQ(0, loaded->GetChannel(12, moved));
    EXPECT_EQ(1, moved.idRegion);
    // The repair changes the region link and leaves the device link as it was read.
    EXPECT_EQ(idB, moved.idDevice);
}

// A region's and a device's channel lists stay ascending and free of repeats whatever order channels join
// them in: moves into a region that holds larger ids, and a file listing channels in descending order.
TEST(OrganizationTree, ChannelListsStayAscending) {
    kelvotest::TempDir dir;
    Store s;
    s->AddDefaultNodes();
    const int64_t idHall = s->AddRegion(-1, "hall");
    const int64_t idDevice = s->AddDevice(1, "d", "h", 1, "u", "p", 0, 0, 0);
    const int64_t idFirst = s->AddChannel(idDevice, 1, "a", 0, 1);
    const int64_t idSecond = s->AddChannel(idDevice, idHall, "b", 1, 1);
    const int64_t idThird = s->AddChannel(idDevice, idHall, "c", 2, 1);
    // The region already holds the second and third channel, both with larger ids, so simply
    // appending the first would give 2, 3, 1.
    ASSERT_EQ(0, s->MoveChannel(idFirst, idHall));
    // A repeated move is refused as already done, and must not enter the id a second time.
    ASSERT_EQ(-1, s->MoveChannel(idFirst, idHall));
    Ids ids;
    ASSERT_EQ(0, s->GetRegionChannelIds(idHall, ids));
    EXPECT_EQ((Ids{idFirst, idSecond, idThird}), ids);
    ASSERT_EQ(0, s->DelChannel(idSecond));
    // Moving the third channel out and back would expose an entry that was left behind or added
    // twice.
    ASSERT_EQ(0, s->MoveChannel(idThird, 1));
    ASSERT_EQ(0, s->MoveChannel(idThird, idHall));
    ids.clear();
    ASSERT_EQ(0, s->GetRegionChannelIds(idHall, ids));
    EXPECT_EQ((Ids{idFirst, idThird}), ids);
    ids.clear();
    ASSERT_EQ(0, s->GetDeviceChannelIds(idDevice, ids));
    EXPECT_EQ((Ids{idFirst, idThird}), ids);
    ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));

    std::string strFile = "<OrganizationChannel version=\"1.0\" idCount=\"30\">";
    // The order is neither ascending nor strictly descending, as 20 stands before 25, so reversing
    // the rows would not be enough to pass.
    for (int64_t id : {30, 20, 25, 10}) {
        strFile += "<Channel idUnique=\"" + std::to_string(id) + "\" idDevice=\"" + std::to_string(idDevice) +
                   "\" idRegion=\"" + std::to_string(idHall) + "\" name=\"c\" no=\"0\" type=\"1\"/>";
    }
    orgtest::WriteFile(dir.File("OrganizationChannel.xml"), strFile + "</OrganizationChannel>");
    Store loaded;
    ASSERT_EQ(0, loaded->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    ids.clear();
    ASSERT_EQ(0, loaded->GetRegionChannelIds(idHall, ids));
    EXPECT_EQ((Ids{10, 20, 25, 30}), ids);
    ids.clear();
    ASSERT_EQ(0, loaded->GetDeviceChannelIds(idDevice, ids));
    EXPECT_EQ((Ids{10, 20, 25, 30}), ids);
    RegionNode hall;
    ASSERT_EQ(0, loaded->GetRegion(idHall, hall));
    EXPECT_EQ((std::set<int64_t>{10, 20, 25, 30}), hall.channelIds);
}

// Many channels deleted in any order, then more added: every query, the lists and a save and load give
// the channels that are left, in id order, and a deleted id answers as unknown.
TEST(OrganizationTree, ChannelsSurviveManyDeletionsAndAdditions) {
    kelvotest::TempDir dir;
    Store s;
    s->AddDefaultNodes();
    const int64_t idDevice = s->AddDevice(1, "d", "h", 1, "u", "p", 0, 0, 0);
    const int64_t idOther = s->AddDevice(1, "e", "h", 2, "u", "p", 0, 0, 0);
    Ids added, otherIds;
    for (int i = 0; i < 600; ++i) {
        // Channels alternate between the devices: even positions go to idDevice, odd ones to
        // idOther, whose ids are also collected for the device deletion further down.
        added.push_back(s->AddChannel(i % 2 == 0 ? idDevice : idOther, 1, "c", i, 1));
        if (i % 2 != 0) otherIds.push_back(added.back());
    }
    // The test's own model of what should remain. A std::set iterates in ascending order, which is
    // also the order expected from the store.
    std::set<int64_t> left(added.begin(), added.end());
    // From the end, from the front and every third one between: the removed slots outnumber the records.
    for (size_t i = 0; i < 100; ++i) {
        // The first round deletes positions 599 and 0, the last 500 and 99, which makes 200
        // deletions and leaves positions 100 to 499.
        for (int64_t id : {added[added.size() - 1 - i], added[i]}) {
            ASSERT_EQ(0, s->DelChannel(id));
            left.erase(id);
        }
    }
    // Removes positions 100, 103 and so on up to 499, another 134 channels, which leaves 266
    // divided evenly between the two devices.
    for (size_t i = 100; i < 500; i += 3) {
        ASSERT_EQ(0, s->DelChannel(added[i]));
        left.erase(added[i]);
    }
    ASSERT_EQ(0, s->DelDevice(idOther));
    // Many of these ids have been deleted before; erasing an absent key from a set does nothing,
    // so no test for presence is needed. 133 channels remain, and the next loop brings them to
    // 183.
    for (int64_t id : otherIds) left.erase(id);
    for (int i = 0; i < 50; ++i) left.insert(s->AddChannel(idDevice, 1, "n", i, 1));
    // Run on the original store and again on the reloaded one. A failed ASSERT inside returns from
    // the lambda alone, so the test itself carries on.
    auto check = [&](OrganizationManager& o) {
        Ids ids;
        ASSERT_EQ(0, o.GetAllChannelIds(ids));
        EXPECT_EQ(Ids(left.begin(), left.end()), ids);
        std::vector<ChannelNode> nodes;
        ASSERT_EQ(0, o.GetAllChannels(nodes));
        ASSERT_EQ(left.size(), nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(ids[i], nodes[i].idUnique);
        ChannelNode node;
        // Goes through every id first handed out, the deleted ones included, to show that a
        // removed channel cannot still be found by its id.
        for (int64_t id : added) EXPECT_EQ(left.count(id) != 0 ? 0 : -1, o.GetChannel(id, node)) << id;
        ids.clear();
        // With idOther deleted, the remaining channels belong to idDevice and to region 1, so both
        // lists must equal the whole set.
        ASSERT_EQ(0, o.GetDeviceChannelIds(idDevice, ids));
        EXPECT_EQ(Ids(left.begin(), left.end()), ids);
        ids.clear();
        ASSERT_EQ(0, o.GetRegionChannelIds(1, ids));
        EXPECT_EQ(Ids(left.begin(), left.end()), ids);
    };
    check(s.store);
    EXPECT_EQ(-1, s->DelChannel(added[0]));
    EXPECT_EQ(-1, s->ModifyChannel(added[0], "x"));
    ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    Store loaded;
    ASSERT_EQ(0, loaded->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    check(loaded.store);
    // The counter survives the save and load. The newest channel is still present, so the next id
    // is the highest one left plus one.
    EXPECT_EQ(*left.rbegin() + 1, loaded->AddChannel(idDevice, 1, "after", 0, 1));
}

}  // namespace

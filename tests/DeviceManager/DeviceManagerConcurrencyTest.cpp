// The device-management module through the real bus and the simulated SDK: start and stop, the request
// road, loading an organisation, every tree-editing request, the channel rename on the device, show
// binding, the codes still to come, the dispatch of other codes, the SDK's answers and the broadcast of
// device changes to the other modules.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "DeviceManagerTestSupport.h"
#include "InternalEvents.h"
#include "KelvoEventCodes.h"

namespace {

using namespace KelvoLogic;
using dmtest::World;

// Unregistering doubles as the probe here: it returns 0 when the callback was registered and -1
// when it was not. The callback and the module pointer together identify a registration.
TEST(DeviceManagerConcurrencyTest, StartRegistersOnEverySubInterfaceAndStopUnregisters) {
    World w;
    DeviceManager* pModule = w.Module();
    for (int32_t iId : {Tarsdk::SDK_MODULE_DEVICE, Tarsdk::SDK_MODULE_CONFIG, Tarsdk::SDK_MODULE_102,
                        Tarsdk::SDK_MODULE_4}) {
        Tarsdk::ISubModule* pSub = w.m_sim.GetSubModule(iId);
        ASSERT_NE(pSub, nullptr);
        // Registered exactly once: taking it off succeeds, and a second time does not.
        EXPECT_EQ(pSub->UnregisterCallback(&DeviceManager::SdkCallback<DeviceManager>, pModule), 0) << iId;
        EXPECT_EQ(pSub->UnregisterCallback(&DeviceManager::SdkCallback<DeviceManager>, pModule), -1) << iId;
        // The probe has taken the registration off, so it is put back before the module goes on to
        // its second Init and its stop.
        pSub->RegisterCallback(&DeviceManager::SdkCallback<DeviceManager>, pModule);
    }
    EXPECT_EQ(pModule->Init(), 0);  // a second Init changes nothing
    // After the stop the same probe has to fail on all four sub-interfaces, so neither Init call
    // may leave a registration behind.
    w.Stop();
    for (int32_t iId : {Tarsdk::SDK_MODULE_DEVICE, Tarsdk::SDK_MODULE_CONFIG, Tarsdk::SDK_MODULE_102,
                        Tarsdk::SDK_MODULE_4}) {
        EXPECT_EQ(w.m_sim.GetSubModule(iId)->UnregisterCallback(&DeviceManager::SdkCallback<DeviceManager>,
                                                                pModule),
                  -1)
            << iId;
    }
}

// The null entity leaves the module no SDK to register with. Asking for the module again gives the
// same object, a repeated UnInit still returns 0, and Init works after an UnInit.
TEST(DeviceManagerConcurrencyTest, WithoutAnEntityStartAndStopStillSucceed) {
    World w(false, false);
    w.m_impl.Init(nullptr, w.Dir().c_str());
    IKelvoLogic* pModule = w.m_impl.GetLogicMdl(LOGIC_MDL_DEVICE_MANAGER);
    ASSERT_NE(pModule, nullptr);
    EXPECT_EQ(w.m_impl.GetLogicMdl(LOGIC_MDL_DEVICE_MANAGER), pModule);
    EXPECT_EQ(pModule->UnInit(), 0);
    EXPECT_EQ(pModule->UnInit(), 0);
    EXPECT_EQ(pModule->Init(), 0);
    w.m_impl.UnInit();
}

// A posting method returns the sequence number of its request, or -1 when nothing was posted. The
// number is what later ties a response to its request, so callers have to test it for a negative
// value first.
TEST(DeviceManagerConcurrencyTest, RequestsArePostedOnlyFromTheBus) {
    World w;
    int iFirst = w->AddGroup(-1, "a");
    int iSecond = w->AddGroup(-1, "b");
    ASSERT_GE(iFirst, 0);
    // The two requests are posted back to back and take neighbouring sequence numbers.
    EXPECT_EQ(iSecond, iFirst + 1);
    EXPECT_EQ(w.Result(iSecond), 0);

    // A module without an owner, and one that is not on the bus, post nothing.
    ozl::DRef<DeviceManager> alone(new DeviceManager(nullptr, &w.m_sim, w.Dir().c_str()));
    ozl::DRef<DeviceManager> offBus(new DeviceManager(&w.m_impl, &w.m_sim, w.Dir().c_str()));
    for (DeviceManager* p : {alone.Get(), offBus.Get()}) {
        EXPECT_EQ(p->Load("x"), -1);
        EXPECT_EQ(p->AddGroup(-1, "x"), -1);
        EXPECT_EQ(p->MoveEmapToRegion(1, 1), -1);
    }
}

TEST(DeviceManagerConcurrencyTest, LoadingAMissingOrganisationKeepsTheDefaultsOnly) {
    World w;
    // A missing file gives result 1, yet the tree is usable afterwards: groups and regions both
    // hold the root and the default node.
    EXPECT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 1);
    std::vector<int64_t> vecGroups, vecRegions, vecDevices;
    w->GetAllGroupIds(vecGroups);
    w->GetAllRegionIds(vecRegions);
    w->GetAllDeviceIds(vecDevices);
    EXPECT_EQ(vecGroups, (std::vector<int64_t>{ROOT_NODE_ID, DEFAULT_NODE_ID}));
    EXPECT_EQ(vecRegions, (std::vector<int64_t>{ROOT_NODE_ID, DEFAULT_NODE_ID}));
    EXPECT_TRUE(vecDevices.empty());
    EXPECT_EQ(w->GetDevice(1), nullptr);
}

// Each stored device gets an object of unknown type at load, filled from the store alone. The run
// is made with and without automatic login, and the placeholders must be the same in both.
TEST(DeviceManagerConcurrencyTest, LoadingAnOrganisationMakesPlaceholdersAndLogsDevicesIn) {
    for (bool bAutoLogin : {true, false}) {
        SCOPED_TRACE(bAutoLogin);
        World w;
        int64_t idCam, idNvr, idP2P;
        {
            dmtest::OrgFiles org(w.Dir());
            idCam = org.AddDevice("Cam", "10.1.0.1", 37777);
            idNvr = org.AddDevice("Nvr", "10.1.0.2", 37778);
            idP2P = org.AddDevice("Far", "SERIAL-1", 37777, PROTOCOL_P2P);
            org.SaveTo(w.LiveIndex());
        }
        w->EnableAutoLogin(bAutoLogin);
        ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
        for (int64_t id : {idCam, idNvr, idP2P}) {
            // GetDevice hands out an object the caller has to release, which is why the test pairs
            // each successful call with a Release.
            IDevice* pDevice = w->GetDevice(id);
            ASSERT_NE(pDevice, nullptr) << id;
            EXPECT_EQ(pDevice->GetType(), DEVICE_TYPE_UNKNOWN);
            EXPECT_EQ(w->GetDeviceType(id), DEVICE_TYPE_UNKNOWN);
            EXPECT_STREQ(pDevice->GetUserName(), Tarsdk::SimProfiles::kUserName);
            EXPECT_STREQ(pDevice->GetPassword(), Tarsdk::SimProfiles::kPassword);
            IDevice* pSecond = w->GetDevice(id);
            EXPECT_NE(pSecond, pDevice);  // every call gives its own copy
            pSecond->Release();
            pDevice->Release();
        }
        IDevice* pCam = w->GetDevice(idCam);
        EXPECT_STREQ(pCam->GetName(), "Cam");
        EXPECT_STREQ(pCam->GetDomain(), "10.1.0.1");
        EXPECT_EQ(pCam->GetPort(), 37777);
        EXPECT_EQ(pCam->GetDevicePort(), 37777);
        pCam->Release();
        // The SDK works asynchronously, so its journal is read only after everything outstanding
        // has been delivered.
        w.m_sim.WaitAllDelivered();
        std::vector<Tarsdk::SimCall> vecLogins = dmtest::CallsOf(w.m_sim, "LoginDevice");
        // With automatic login off, loading must not lead to a single login call.
        if (!bAutoLogin) {
            EXPECT_TRUE(vecLogins.empty());
            continue;
        }
        // The directly reached devices, in id order; the P2P device waits for its tunnel instead.
        ASSERT_EQ(vecLogins.size(), 2u);
        EXPECT_EQ(
            vecLogins[0].vecArgs,
            (std::vector<std::string>{"10.1.0.1", "37777", Tarsdk::SimProfiles::kUserName, "***", "1", "0"}));
        EXPECT_EQ(vecLogins[1].vecArgs[0], "10.1.0.2");
        EXPECT_EQ(vecLogins[1].vecArgs[1], "37778");
        // Without a registry answer the P2P device keeps its stored port.
        IDevice* pFar = w->GetDevice(idP2P);
        EXPECT_EQ(pFar->GetPort(), 37777);
        pFar->Release();
    }
}

// Both files are written before the first load, and the second is stored under another path.
// Loading it must replace the tree, not merge into it: "First" and the device missing from it go,
// while the device in both takes its new name.
TEST(DeviceManagerConcurrencyTest, ASecondLoadStartsFromTheRootsAndDropsDevicesThatLeft) {
    World w;
    int64_t idKept, idGone;
    {
        dmtest::OrgFiles org(w.Dir());
        org->AddGroup(DEFAULT_NODE_ID, "First");
        idKept = org.AddDevice("Old name", "10.2.0.1", 37777);
        idGone = org.AddDevice("Gone", "10.2.0.2", 37777);
        org.SaveTo(w.LiveIndex());
    }
    std::string strSecond = w.Dir() + "/Other/Organization.xml";
    {
        dmtest::OrgFiles org(w.Dir());
        org->AddGroup(DEFAULT_NODE_ID, "Second");
        // The same id in both files is what makes this one device with a changed name and not a
        // removal plus an addition.
        ASSERT_EQ(org.AddDevice("New name", "10.2.0.1", 37777), idKept);
        org.SaveTo(strSecond);
    }
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    ASSERT_EQ(w.Result(w->Load(strSecond.c_str())), 0);
    std::vector<GroupNode> vecGroups;
    w->GetAllGroups(vecGroups);
    // The names go into a set because their presence matters here and not the order of the groups.
    std::set<std::string> setNames;
    for (const GroupNode& node : vecGroups) setNames.insert(node.name);
    EXPECT_EQ(setNames.count("First"), 0u) << "the first tree's records are gone";
    EXPECT_EQ(setNames.count("Second"), 1u);
    // The device object goes along with its record, so the lookup gives null instead of a leftover
    // from the first load.
    EXPECT_EQ(w->GetDevice(idGone), nullptr);
    IDevice* pKept = w->GetDevice(idKept);
    ASSERT_NE(pKept, nullptr);
    EXPECT_STREQ(pKept->GetName(), "New name");
    pKept->Release();
}

// One request of the tree-editing table: what to post, the result to expect, and a check afterwards.
struct EditStep {
    const char* pszWhat;
    // Returns the sequence number of the posted request, which the loop uses to wait for the
    // result and to fetch the id.
    std::function<int(World&)> fnPost;
    int iResult;
    // May be null, and then the result alone is checked.
    std::function<void(World&, int64_t)> fnCheck;  // given the id the response carried
};

// The steps share one world and build on each other, so their order matters. A group with a child
// cannot be deleted, for example: the child is first moved to the default group and then deleted.
// Result 0 means the store did the edit, and 1 means it refused.
TEST(DeviceManagerConcurrencyTest, TreeEditsAnswerWithTheStoresOutcome) {
    World w;
    int64_t idDevice = 0, idVideo = 0, idAlarm = 0;
    {
        dmtest::OrgFiles org(w.Dir());
        idDevice = org.AddDevice("Nvr", "10.3.0.1", 37777);
        idVideo = org->AddChannel(idDevice, DEFAULT_NODE_ID, "Camera 1", 0, CHANNEL_TYPE_VIDEO_IN);
        idAlarm = org->AddChannel(idDevice, DEFAULT_NODE_ID, "Alarm in 1", 0, CHANNEL_TYPE_ALARM_IN);
        org.SaveTo(w.LiveIndex());
    }
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);

    std::map<std::string, int64_t> ids;  // what the adds gave, by step
    // Lookup uses at(), which throws for a step that has not stored its id yet, so a step placed
    // too early fails instead of working on id 0.
    auto id = [&](const char* psz) { return ids.at(psz); };
    // This helper and the three after it record a failure when the node is missing and then hand
    // back a default node, so the step goes on to its own comparison.
    auto groupOf = [&](int64_t idGroup) {
        GroupNode node;
        EXPECT_EQ(w->GetGroupNode(idGroup, node), 0);
        return node;
    };
    auto regionOf = [&](int64_t idRegion) {
        RegionNode node;
        EXPECT_EQ(w->GetRegionNode(idRegion, node), 0);
        return node;
    };
    auto emapOf = [&](int64_t idEmap) {
        EmapNode node;
        EXPECT_EQ(w->GetEmapNode(idEmap, node), 0);
        return node;
    };
    auto channelOf = [&](int64_t idChannel) {
        ChannelNode node;
        EXPECT_EQ(w->GetChannelNode(idChannel, node), 0);
        return node;
    };
    // The lambdas capture by reference and call id() when they run, not when the table is built.
    // The map is still empty at this point, so an id taken while building the table would throw.
    const std::vector<EditStep> steps = {
        {"AddGroup", [](World& w) { return w->AddGroup(DEFAULT_NODE_ID, "Floor 1"); }, 0,
         [&](World&, int64_t idNew) {
             // Kept for the later steps that rename this group, hang a child under it and move an
             // e-map into it.
             ids["AddGroup"] = idNew;
             EXPECT_EQ(groupOf(idNew).name, "Floor 1");
             // The link has to exist in both directions, so the parent must list the new group
             // among its children.
             EXPECT_EQ(groupOf(DEFAULT_NODE_ID).childGroupIds.count(idNew), 1u);
         }},
        {"AddGroup child", [&](World& w) { return w->AddGroup(id("AddGroup"), "Room"); }, 0,
         [&](World&, int64_t idNew) { ids["AddGroup child"] = idNew; }},
        {"AddGroup under no parent", [](World& w) { return w->AddGroup(999, "Orphan"); }, 1,
         [&](World&, int64_t idNew) { EXPECT_EQ(idNew, OrganizationManager::ADD_REFUSED); }},
        {"AddRegion under no parent", [](World& w) { return w->AddRegion(999, "Orphan"); }, 1, nullptr},
        {"AddEmap under no parent", [](World& w) { return w->AddEmap(999, 1, 1, "Orphan", "", ""); }, 1,
         nullptr},
        {"AddEmap on no group", [](World& w) { return w->AddEmap(ROOT_NODE_ID, 999, 1, "Orphan", "", ""); },
         1, nullptr},
        {"AddDevice to no group",
         [](World& w) { return w->AddDevice(999, "Orphan", "10.0.0.9", 37777, "u", "p", 1, 0, 0); }, 1,
         [&](World& w, int64_t) {
             // The refused device must not be left behind as an entry under the missing group.
             std::vector<int64_t> vecIds;
             w->GetGroupDeviceIds(999, vecIds);
             EXPECT_TRUE(vecIds.empty());
         }},
        {"DelGroup with a child", [&](World& w) { return w->DelGroup(id("AddGroup")); }, 1, nullptr},
        {"DelGroup unknown", [](World& w) { return w->DelGroup(4242); }, 1, nullptr},
        {"ModifyGroup", [&](World& w) { return w->ModifyGroup(id("AddGroup"), "Floor A"); }, 0,
         [&](World&, int64_t) { EXPECT_EQ(groupOf(id("AddGroup")).name, "Floor A"); }},
        {"ModifyGroup unknown", [](World& w) { return w->ModifyGroup(4242, "x"); }, 1, nullptr},
        {"MoveGroup", [&](World& w) { return w->MoveGroup(id("AddGroup child"), DEFAULT_NODE_ID); }, 0,
         [&](World&, int64_t) { EXPECT_EQ(groupOf(id("AddGroup child")).idGroup, DEFAULT_NODE_ID); }},
        {"MoveGroup unknown", [](World& w) { return w->MoveGroup(4242, DEFAULT_NODE_ID); }, 1, nullptr},
        {"DelGroup", [&](World& w) { return w->DelGroup(id("AddGroup child")); }, 0,
         [&](World&, int64_t) {
             GroupNode node;
             // After the deletion the lookup itself must fail, which is stronger than a result of
             // 0 for the request.
             EXPECT_EQ(w->GetGroupNode(id("AddGroup child"), node), -1);
         }},
        {"AddRegion", [](World& w) { return w->AddRegion(DEFAULT_NODE_ID, "Hall"); }, 0,
         [&](World&, int64_t idNew) {
             ids["AddRegion"] = idNew;
             EXPECT_EQ(regionOf(idNew).name, "Hall");
         }},
        {"AddRegion child", [&](World& w) { return w->AddRegion(id("AddRegion"), "Door"); }, 0,
         [&](World&, int64_t idNew) { ids["AddRegion child"] = idNew; }},
        {"DelRegion with a child", [&](World& w) { return w->DelRegion(id("AddRegion")); }, 1, nullptr},
        {"ModifyRegion", [&](World& w) { return w->ModifyRegion(id("AddRegion"), "Lobby"); }, 0,
         [&](World&, int64_t) { EXPECT_EQ(regionOf(id("AddRegion")).name, "Lobby"); }},
        {"ModifyRegion unknown", [](World& w) { return w->ModifyRegion(4242, "x"); }, 1, nullptr},
        {"MoveRegion", [&](World& w) { return w->MoveRegion(id("AddRegion child"), DEFAULT_NODE_ID); }, 0,
         [&](World&, int64_t) { EXPECT_EQ(regionOf(id("AddRegion child")).idRegion, DEFAULT_NODE_ID); }},
        {"MoveRegion unknown", [](World& w) { return w->MoveRegion(4242, DEFAULT_NODE_ID); }, 1, nullptr},
        {"DelRegion unknown", [](World& w) { return w->DelRegion(4242); }, 1, nullptr},
        {"MoveChannel", [&](World& w) { return w->MoveChannel(idVideo, id("AddRegion")); }, 0,
         [&](World&, int64_t) { EXPECT_EQ(channelOf(idVideo).idRegion, id("AddRegion")); }},
        {"MoveChannel unknown", [&](World& w) { return w->MoveChannel(4242, id("AddRegion")); }, 1, nullptr},
        {"ModifyChannel of an alarm input", [&](World& w) { return w->ModifyChannel(idAlarm, "Smoke"); }, 0,
         [&](World& w, int64_t) {
             EXPECT_EQ(channelOf(idAlarm).name, "Smoke");
             // An alarm input is renamed in the store alone; a call to the SDK is made for video
             // inputs.
             EXPECT_TRUE(dmtest::CallsOf(w.m_sim, "SetChannelName").empty());
         }},
        {"ModifyChannel unknown", [](World& w) { return w->ModifyChannel(4242, "x"); }, 1,
         [](World& w, int64_t) { EXPECT_TRUE(dmtest::CallsOf(w.m_sim, "SetChannelName").empty()); }},
        {"AddEmap",
         [&](World& w) {
             return w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Plan", "http://plan",
                               "plan.png");
         },
         0,
         [&](World&, int64_t idNew) {
             ids["AddEmap"] = idNew;
             EmapNode node = emapOf(idNew);
             EXPECT_EQ(node.name, "Plan");
             EXPECT_EQ(node.hyperlink, "http://plan");
             EXPECT_EQ(node.image, "plan.png");
         }},
        {"AddEmap child", [&](World& w) { return w->AddEmap(id("AddEmap"), -1, -1, "Detail", "", ""); }, 0,
         [&](World&, int64_t idNew) { ids["AddEmap child"] = idNew; }},
        {"ModifyEmap", [&](World& w) { return w->ModifyEmap(id("AddEmap"), "Plan 2", "h", "i"); }, 0,
         [&](World&, int64_t) { EXPECT_EQ(emapOf(id("AddEmap")).name, "Plan 2"); }},
        {"ModifyEmap unknown", [](World& w) { return w->ModifyEmap(4242, "x", "", ""); }, 1, nullptr},
        {"MoveEmapToGroup", [&](World& w) { return w->MoveEmapToGroup(id("AddEmap"), id("AddGroup")); }, 0,
         [&](World&, int64_t) { EXPECT_EQ(emapOf(id("AddEmap")).idGroup, id("AddGroup")); }},
        {"MoveEmapToGroup of a nested e-map",
         [&](World& w) { return w->MoveEmapToGroup(id("AddEmap child"), 1); }, 1, nullptr},
        {"MoveEmapToRegion", [&](World& w) { return w->MoveEmapToRegion(id("AddEmap"), id("AddRegion")); }, 0,
         [&](World&, int64_t) { EXPECT_EQ(emapOf(id("AddEmap")).idRegion, id("AddRegion")); }},
        {"MoveEmap with neither flag",
         [&](World& w) {
             // The event is pushed directly, because this step needs both target flags left unset.
             // A request that names no target is answered with 1.
             return static_cast<int>(w.Push(
                 KelvoLogic::EventCode::DeviceManagerMoveEmap, EVENT_STAGE_REQUEST, [&](KelvoLogicEvent* p) {
                     static_cast<DeviceManagerMoveEmapEvent*>(p)->m_i64EmapID = id("AddEmap");
                 }));
         },
         1, nullptr},
        {"MoveEmap with both flags answers the region move",
         [&](World& w) {
             // Both moves are asked for in one event. The group move to the default group
             // succeeds, region 4242 does not exist, and the answer is 1 although the e-map has
             // changed its group. A result of 1 therefore does not prove that nothing was moved.
             return static_cast<int>(w.Push(KelvoLogic::EventCode::DeviceManagerMoveEmap, EVENT_STAGE_REQUEST,
                                            [&](KelvoLogicEvent* p) {
                                                auto* e = static_cast<DeviceManagerMoveEmapEvent*>(p);
                                                // Before this step the e-map is in the group made by
                                                // "AddGroup", so finding it in the default group
                                                // proves that the group half was carried out.
                                                e->m_i64EmapID = id("AddEmap");
                                                e->m_bToGroup = true;
                                                e->m_i64GroupID = DEFAULT_NODE_ID;
                                                e->m_bToRegion = true;
                                                e->m_i64RegionID = 4242;
                                            }));
         },
         1, [&](World&, int64_t) { EXPECT_EQ(emapOf(id("AddEmap")).idGroup, DEFAULT_NODE_ID); }},
        {"DelEmap", [&](World& w) { return w->DelEmap(id("AddEmap child")); }, 0, nullptr},
        {"DelEmap again", [&](World& w) { return w->DelEmap(id("AddEmap child")); }, 1, nullptr},
    };
    // A step is answered before the next one is posted, so each works on the tree its forerunner
    // left. The id comes from the recorded response, since the posting call returns just the
    // sequence number.
    for (const EditStep& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        int iSequence = step.fnPost(w);
        // Without a sequence number there is no response to wait for, so the test ends here.
        ASSERT_GE(iSequence, 0);
        EXPECT_EQ(w.Result(iSequence), step.iResult);
        if (step.fnCheck) step.fnCheck(w, w.m_recorder.IdOf(iSequence));
    }
}

// The name goes to the device through the SDK, and the stored node follows after a successful
// answer. If the SDK refuses or reports an error, the request is answered with 1 and the node
// keeps its old name, so tree and device do not drift apart.
TEST(DeviceManagerConcurrencyTest, AVideoInputIsRenamedOnTheDeviceFirst) {
    World w;
    Tarsdk::SimDeviceProfile profile = Tarsdk::SimProfiles::Nvr("10.4.0.1", 4);
    Tarsdk::SimSdk::DeviceId idSim = w.m_sim.AddDevice(profile);
    int64_t idDevice = 0, idVideo = 0;
    {
        dmtest::OrgFiles org(w.Dir());
        idDevice = org.AddDevice("Nvr", "10.4.0.1", Tarsdk::SimProfiles::kPort);
        // The node has channel number 2 and is named "Camera 3": numbers count from zero, the
        // default names from one.
        idVideo = org->AddChannel(idDevice, DEFAULT_NODE_ID, "Camera 3", 2, CHANNEL_TYPE_VIDEO_IN);
        org.SaveTo(w.LiveIndex());
    }
    // The catcher has to be in place before the load, because the load starts the login whose
    // handle it is to catch.
    dmtest::LoginCatcher logins(w.m_sim);
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    // The handle is known once the login answer has been delivered, so the wait has to come before
    // the lookup.
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    int64_t llHandle = logins.HandleOf("10.4.0.1", Tarsdk::SimProfiles::kPort);
    ASSERT_NE(llHandle, 0);
    // What the module's first update will do; here the test attaches the library id itself.
    w.m_sim.AttachDevice(idDevice, DEVICE_TYPE_NVR, llHandle, 4, "10.4.0.1", Tarsdk::SimProfiles::kPort,
                         Tarsdk::SimProfiles::kUserName, Tarsdk::SimProfiles::kPassword, 1, 0);
    auto nodeName = [&] {
        ChannelNode node;
        w->GetChannelNode(idVideo, node);
        return node.name;
    };
    // Reads the simulated device itself, so the test can tell a renamed device from a renamed
    // node. Index 2 matches the channel number stored with the node.
    auto deviceName = [&] {
        Tarsdk::SimDeviceProfile now;
        w.m_sim.GetDevice(idSim, &now);
        return now.vecVideoInputs.at(2).strName;
    };

    EXPECT_EQ(w.Result(w->ModifyChannel(idVideo, "Gate")), 0);
    EXPECT_EQ(nodeName(), "Gate");
    EXPECT_EQ(deviceName(), "Gate");
    std::vector<Tarsdk::SimCall> vecCalls = dmtest::CallsOf(w.m_sim, "SetChannelName");
    ASSERT_EQ(vecCalls.size(), 1u);
    // The SDK is addressed by the device's id in the organisation, not by the login handle, and
    // the channel number is passed on counted from zero.
    EXPECT_EQ(vecCalls[0].llTarget, idDevice);
    EXPECT_EQ(vecCalls[0].vecArgs, (std::vector<std::string>{"2", "Gate"}));

    // An SDK error, a refused request and an answer that comes twice.
    const struct {
        const char* pszWhat;
        Tarsdk::SimScript stScript;
        int iResult;
    } kCases[] = {
        {"error", {Tarsdk::SimSdk::kErrOffline, 0, false, false, false, 1}, 1},
        {"refused", {0, 0, false, false, true, 1}, 1},
        {"late error", {Tarsdk::SimSdk::kErrBadArgument, 30, false, false, false, 1}, 1},
        {"answered twice", {0, 0, false, true, false, 1}, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        // The old name is taken before the request is posted, since it is the expected value in
        // the cases that fail.
        std::string strBefore = nodeName();
        // Each case uses its own name, so a name left by an earlier case cannot pass for a success
        // of this one.
        std::string strNew = std::string("Name ") + c.pszWhat;
        // The script is set before the rename is posted, because it shapes how the SDK treats that
        // very call.
        w.m_sim.Script("SetChannelName", Tarsdk::SimSdk::kAnyDevice, c.stScript);
        int iSequence = w->ModifyChannel(idVideo, strNew.c_str());
        EXPECT_EQ(w.Result(iSequence), c.iResult);
        // The result is known after the first answer, but a second one may still be under way.
        // Waiting for the SDK and then draining the bus lets it arrive before the responses are
        // counted, so a duplicate response could not slip past the check.
        ASSERT_TRUE(w.m_sim.WaitAllDelivered());
        w.Drain();
        EXPECT_EQ(w.m_recorder.ResponsesTo(iSequence), 1u);
        EXPECT_EQ(nodeName(), c.iResult == 0 ? strNew : strBefore);
    }
}

// There is no SDK answer to wait for, so the request must be completed with 1 straight away;
// otherwise the host would wait without end. The load still succeeds without the SDK.
TEST(DeviceManagerConcurrencyTest, WithoutTheSdkARenameOfAVideoInputIsAnsweredAtOnce) {
    World w(false);
    int64_t idVideo = 0;
    {
        dmtest::OrgFiles org(w.Dir());
        int64_t idDevice = org.AddDevice("Nvr", "10.5.0.1", 37777);
        idVideo = org->AddChannel(idDevice, DEFAULT_NODE_ID, "Camera 1", 0, CHANNEL_TYPE_VIDEO_IN);
        org.SaveTo(w.LiveIndex());
    }
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    EXPECT_EQ(w.Result(w->ModifyChannel(idVideo, "Gate")), 1);
    ChannelNode node;
    w->GetChannelNode(idVideo, node);
    EXPECT_EQ(node.name, "Camera 1");
}

// The flag belongs to the object made by the load and starts as true. Before a load, or for an id
// without an object, the request is answered with 1.
TEST(DeviceManagerConcurrencyTest, ShowBindingIsAFlagOfTheDeviceObject) {
    World w;
    int64_t idDevice = 0;
    {
        dmtest::OrgFiles org(w.Dir());
        idDevice = org.AddDevice("Ipc", "10.6.0.1", 37777);
        org.SaveTo(w.LiveIndex());
    }
    w->EnableAutoLogin(false);
    EXPECT_EQ(w.Result(w->EnableShowBinding(idDevice, false)), 1) << "no device object before a load";
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    EXPECT_TRUE(w->IsShowBinding(idDevice));
    EXPECT_EQ(w.Result(w->EnableShowBinding(idDevice, false)), 0);
    EXPECT_FALSE(w->IsShowBinding(idDevice));
    EXPECT_EQ(w.Result(w->EnableShowBinding(idDevice + 100, true)), 1);
    // The getters of an unknown device.
    EXPECT_FALSE(w->IsShowBinding(4242));
    // Getters cannot report an error, so an unknown device reads as false or as the unknown type,
    // the same as a known device in that state.
    EXPECT_FALSE(w->IsDeviceOnline(4242));
    EXPECT_FALSE(w->GetDeviceStateA(4242));
    EXPECT_FALSE(w->GetVideoInStateB(4242, 0));
    EXPECT_EQ(w->GetDeviceType(4242), DEVICE_TYPE_UNKNOWN);
}

// The store is empty, so none of these requests finds its target. They must be answered directly
// and without touching the SDK, which the empty journal at the end confirms.
TEST(DeviceManagerConcurrencyTest, DeviceRequestsForAMissingDeviceAnswerOneAtOnce) {
    World w;
    const std::vector<std::pair<const char*, std::function<int(DeviceManager*)>>> requests = {
        {"ModifyDeviceIp", [](DeviceManager* p) { return p->ModifyDeviceIp("a", 1, "b", "c", nullptr); }},
        {"DelDevice", [](DeviceManager* p) { return p->DelDevice(1); }},
        {"ModifyDevice",
         [](DeviceManager* p) { return p->ModifyDevice(1, "n", "10.7.0.1", 37777, "u", "p", 1, 0, -1); }},
        {"MoveDevice", [](DeviceManager* p) { return p->MoveDevice(1, 1); }},
        {"UpdateDevice", [](DeviceManager* p) { return p->UpdateDevice(1); }},
        {"ManualLoginDevice", [](DeviceManager* p) { return p->ManualLoginDevice(1); }},
        {"ManualLogoutDevice", [](DeviceManager* p) { return p->ManualLogoutDevice(1); }},
        {"QueryFarvoyDevice", [](DeviceManager* p) { return p->QueryFarvoyDevice("a@b", "pw"); }},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.first);
        EXPECT_EQ(w.Result(request.second(w.Module())), 1);
    }
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty journal.
    EXPECT_TRUE(w.m_sim.Journal().empty()) << w.m_sim.Journal().front().strOperation;
}

// Notifications 1036 and 1039 reach the observers. The same codes sent as requests or responses
// get no answer, and neither an undefined stage nor the internal notification is passed on to the
// host.
TEST(DeviceManagerConcurrencyTest, OnlyRequestCodesAreHandledAndOnlyTheOwnBlockIsNotified) {
    World w;
    std::vector<uint32_t> vecIgnored;
    for (int iCode : {1035, 1036, 1037, 1038, 1039}) {
        for (int iStage : {EVENT_STAGE_REQUEST, EVENT_STAGE_RESPONSE})
            vecIgnored.push_back(w.Push(iCode, iStage));
    }
    w.Push(KelvoLogic::EventCode::DeviceManagerNotifyConnectStatus, EVENT_STAGE_NOTIFY);
    w.Push(KelvoLogic::EventCode::DeviceManagerNotifyDeviceLimit, EVENT_STAGE_NOTIFY);
    w.Push(KelvoLogic::EventCode::DeviceManagerLoad, 7);  // no such stage
    w.Push(KelvoLogic::EventCode::InternalNotifyDeviceChanged, EVENT_STAGE_NOTIFY);
    // The pushes are merely queued, so the bus has to work through them before their absence from
    // the recorder means anything.
    w.Drain();
    for (uint32_t uSequence : vecIgnored)
        EXPECT_EQ(w.m_recorder.ResponsesTo(static_cast<int>(uSequence)), 0u);
    std::vector<int> vecNotified;
    for (const auto& e : w.m_recorder.Events()) {
        if (e.iStage == EVENT_STAGE_NOTIFY) vecNotified.push_back(e.iCode);
    }
    // The comparison covers content and order, so a forwarded internal notification or a duplicate
    // would fail it as well.
    EXPECT_EQ(vecNotified, (std::vector<int>{1036, 1039}));
    EXPECT_EQ(w.m_recorder.Count([](const kelvotest::SeenEvent& e) {
        return e.iCode == KelvoLogic::EventCode::DeviceManagerLoad;
    }),
              0u);
}

// A module that parks a start-search request as the search handlers will, to see the SDK's answer fill it.
class SearchProbe : public DeviceManager {
public:
    using DeviceManager::DeviceManager;
    // Builds the request by hand, with a sequence number from the owner, and parks it together
    // with the call that starts the search. The result later comes through the SDK callback, which
    // has to find the parked message and fill in the search handle.
    int ParkSearch() {
        ozl::DRef<KelvoLogicMsg> msg(
            new KelvoLogicMsg(KelvoLogic::EventCode::DeviceManagerStartSearchDevice));
        msg->m_pEvent->m_uSequence = static_cast<uint32_t>(m_pOwner->NextSeq());
        // The number is copied before the message is parked, so the return value does not depend
        // on a message that may be completed by then.
        int iSequence = static_cast<int>(msg->m_pEvent->m_uSequence);
        Tarsdk::DeviceSubModule* pDevice =
            static_cast<Tarsdk::DeviceSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_DEVICE));
        // The pointer is captured by value, so the function stays usable after this method has
        // returned.
        ParkRequest(msg, [pDevice] { return pDevice->StartSearchDevice(); });
        return iSequence;
    }
};

TEST(DeviceManagerConcurrencyTest, AnswersCompleteParkedRequestsOnlyOnce) {
    World w;
    // The probe is created outside the module table, so the test must do by hand what a module
    // needs: join the bus, register with the SDK through Init and get an observer of its own.
    ozl::DRef<SearchProbe> probe(new SearchProbe(&w.m_impl, &w.m_sim, w.Dir().c_str()));
    w.m_impl.GetBus()->AddHandler(probe);
    probe->Init();
    dmtest::Recorder recorder;
    probe->AddObserver(&recorder);
    int iSequence = probe->ParkSearch();
    // Result 0 and a positive id show that the answer found its request and left the search handle
    // in the response.
    EXPECT_EQ(recorder.ResultOf(iSequence), 0);
    EXPECT_GT(recorder.IdOf(iSequence), 0) << "the search handle of the answer";

    // An answer nobody waits for, and an answer carrying a handle for a request that is no search.
    Tarsdk::SdkSearchStartedMsg stAnswer;
    // The answer is built by hand and fed straight into the callback. With a request id that is
    // not parked it returns -1; with kind 3 it is not treated as a response and returns 0, as does
    // a null message.
    stAnswer.iType = Tarsdk::SDK_MSG_SEARCH_STARTED;
    stAnswer.iKind = Tarsdk::SDK_MSG_RESPONSE;
    stAnswer.iRequestID = 987654;
    stAnswer.llSearchHandle = 5;
    EXPECT_EQ(DeviceManager::SdkCallback<DeviceManager>(0, &stAnswer, probe.Get()), -1);
    stAnswer.iKind = 3;
    EXPECT_EQ(DeviceManager::SdkCallback<DeviceManager>(0, &stAnswer, probe.Get()), 0);
    EXPECT_EQ(DeviceManager::SdkCallback<DeviceManager>(0, nullptr, probe.Get()), 0);

    // The recorder lives on the stack, so it is taken off while the probe still exists. The probe
    // then leaves the bus before UnInit ends its work.
    probe->DelObserver(&recorder);
    w.m_impl.GetBus()->DelHandler(probe->GetID());
    probe->UnInit();
}

// The lines the bus logs for a message to a handler it does not know.
std::vector<std::string> DroppedLines(orgtest::LogCapture& log) {
    // Keeps the matching lines in the order they were logged, which the callers use to check the
    // order of sending.
    std::vector<std::string> vec;
    for (const ozl::DLogLine& line : log.Lines()) {
        if (line.strText.find("message of type 1171 for unknown handler") != std::string::npos) {
            vec.push_back(line.strText);
        }
    }
    return vec;
}

// The dropped messages serve as evidence of sending, so the other modules need not react. Five
// modules are addressed, from LOGIC_MDL_MONITOR to LOGIC_MDL_ACCESS_CONTROL, and each must get the
// event once.
TEST(DeviceManagerConcurrencyTest, ADeviceChangeIsSentToEachOtherModule) {
    World w;
    std::vector<uint32_t> vecIds;
    for (int iType = LOGIC_MDL_MONITOR; iType <= LOGIC_MDL_ACCESS_CONTROL; ++iType) {
        // The module is asked for first, because a module is made on demand and its handler id is
        // needed in the next step.
        ASSERT_NE(w.m_impl.GetLogicMdl(iType), nullptr);
        vecIds.push_back(w.m_impl.GetHandlerID(iType));
    }
    // The modules leave the bus but keep their handler ids in the module table, so the bus names every
    // event addressed to them in its log instead of handing it over.
    for (uint32_t uID : vecIds) w.m_impl.GetBus()->DelHandler(uID);
    for (int iCode : {1016, 1017, 1037, 1018, 1036}) {
        SCOPED_TRACE(iCode);
        // A capture for each code keeps the lines of the previous code out of the count.
        orgtest::LogCapture log;
        w->NotifyDeviceChanged(iCode, 9, DEVICE_TYPE_NVR);
        // The lines are written when the bus handles the events, so the log is complete only after
        // the drain.
        w.Drain();
        std::vector<std::string> vecLines = DroppedLines(log);
        // A modified device and a changed connection status are not passed on to the other
        // modules.
        if (iCode == KelvoLogic::EventCode::DeviceManagerModifyDevice ||
            iCode == KelvoLogic::EventCode::DeviceManagerNotifyConnectStatus) {
            EXPECT_TRUE(vecLines.empty());
            continue;
        }
        // The count is asserted before the lines are indexed; five lines in the order of vecIds
        // also rule out duplicates.
        ASSERT_EQ(vecLines.size(), 5u);
        for (size_t i = 0; i < vecIds.size(); ++i) {
            EXPECT_NE(vecLines[i].find("handler " + std::to_string(vecIds[i]) + " dropped"),
                      std::string::npos)
                << vecLines[i];
        }
    }
}

// Two of the modules are created here and the others are not. Two lines in the log mean that the
// broadcast neither addresses the absent ones nor creates them on the way.
TEST(DeviceManagerConcurrencyTest, AChangeReachesOnlyTheModulesThatExist) {
    World w;
    ASSERT_NE(w.m_impl.GetLogicMdl(LOGIC_MDL_MONITOR), nullptr);
    ASSERT_NE(w.m_impl.GetLogicMdl(LOGIC_MDL_VIDEO_TALK), nullptr);
    uint32_t uMonitor = w.m_impl.GetHandlerID(LOGIC_MDL_MONITOR);
    uint32_t uTalk = w.m_impl.GetHandlerID(LOGIC_MDL_VIDEO_TALK);
    w.m_impl.GetBus()->DelHandler(uMonitor);
    w.m_impl.GetBus()->DelHandler(uTalk);
    orgtest::LogCapture log;
    w->NotifyDeviceChanged(1016, 3, DEVICE_TYPE_IPC);
    w.Drain();
    std::vector<std::string> vecLines = DroppedLines(log);
    ASSERT_EQ(vecLines.size(), 2u);
    // The space after the number keeps a short id from matching a longer one, such as 1 in
    // "handler 12".
    EXPECT_NE(vecLines[0].find("handler " + std::to_string(uMonitor) + " "), std::string::npos);
    EXPECT_NE(vecLines[1].find("handler " + std::to_string(uTalk) + " "), std::string::npos);
}

// One thread keeps switching the settings while the bus thread loads. Each load must succeed
// whichever values it meets; a data race would show under a thread sanitizer.
TEST(DeviceManagerConcurrencyTest, FlagsAndParametersMayBeSetFromTheHostWhileTheBusReadsThem) {
    World w;
    {
        dmtest::OrgFiles org(w.Dir());
        org.AddDevice("Ipc", "10.8.0.1", 37777);
        org.SaveTo(w.LiveIndex());
    }
    std::atomic<bool> bStop{false};
    // On even rounds automatic login is on, the device limit off and the default group called
    // "Everything"; odd rounds turn all three around, so the values keep changing during the
    // loads.
    std::thread host([&] {
        for (int i = 0; !bStop; ++i) {
            w->EnableAutoLogin(i % 2 == 0);
            w->EnableDeviceLimit(i % 2 == 1);
            w->SetParam("DefaultGroup", i % 2 == 0 ? "Everything" : "All");
        }
    });
    // Each load reads the auto-login flag and the default group's name on the bus thread.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    // The flag has to be set before the join, or the host thread would never leave its loop. The
    // checks in the load loop do not end the test early, since leaving with the thread still
    // joinable would terminate the program.
    bStop = true;
    host.join();
}

}  // namespace

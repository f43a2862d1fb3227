/*
 * Drives the video wall module against a simulated device SDK and checks the host's responses and
 * notifications, the stored walls and schemes, the channel tables and the calls that reach the
 * simulator. A typical test builds a WallRig, adds devices, posts a request through m_pWall and
 * passes the returned sequence number to m_observer.Response. UpdateSingleWall usually comes
 * first, because it fills the stored wall and the tables that turn output names into channels.
 * ClearJournal then empties the call log, so that TvWallCalls shows just what the step under test
 * sent. The module keeps layouts and schemes for local decoders itself and asks other devices for
 * theirs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VideoWall.h"
#include "VideoWallModuleSupport.h"
#include "VideoWallTestSupport.h"
#include "WaitUntil.h"

namespace {

using KelvoLogic::EventCode::VideoWallNotifySchemeTour;
using KelvoLogic::EventCode::VideoWallNotifyWindowTour;
using vwtest::SeenWall;
using vwtest::WallRig;

// Starting time in milliseconds for tests that fix the clock. The composite ids of a local wall
// are taken from the clock, so a fixed start makes them predictable: four screens get kClockStart
// to kClockStart + 3.
constexpr int64_t kClockStart = 1700000000000LL;

// Matches whole entries, not parts of them. A journal line has to be given with its arguments:
// "GetSplitCap 1" is found, while "GetSplitCap" alone would not match it.
bool Contains(const std::vector<std::string>& vec, const std::string& str) {
    return std::find(vec.begin(), vec.end(), str) != vec.end();
}

// Counts the entries that begin with the prefix, whatever follows it. compare clamps its length to
// the entry, so an entry shorter than the prefix compares unequal instead of failing. An empty
// prefix would count every entry.
size_t CountPrefix(const std::vector<std::string>& vec, const std::string& strPrefix) {
    return static_cast<size_t>(std::count_if(vec.begin(), vec.end(), [&](const std::string& s) {
        return s.compare(0, strPrefix.size(), strPrefix) == 0;
    }));
}

// A two-screen wall as the host describes one; the ids it carries are replaced by the module.
KelvoLogic::SingleWall HostWall(int32_t iFirstChannel) {
    KelvoLogic::SingleWall stWall = vwtest::Wall(0, 7, "host wall");
    stWall.layout.screens[0].idComposite = "host-1";
    // Just the first screen gets an output. Tests can then see both outcomes of a channel lookup:
    // HostWall(3) gives channel 3 for the first screen and -1 for the second.
    stWall.layout.screens[0].outputs = {{"HDMI", iFirstChannel}};
    stWall.layout.screens[1].idComposite = "host-2";
    return stWall;
}

TEST(VideoWallTest, UpdateOfLocalDecoderStoresTheDefaultWallOnceWithConsecutiveIds) {
    WallRig rig;
    const int64_t idDecoder = rig.AddLocalDecoder("10.20.0.1", 4);
    ASSERT_GT(idDecoder, 0);
    // The clock is fixed before the update, since the update draws the screen ids from it. Were it
    // left running, the ids compared below could not be known in advance.
    vwtest::ManualClock clock(kClockStart);
    rig.m_lib.m_sim.ClearJournal();

    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idDecoder)).iResult, 0);
    // Starts at the value that means not stored, so the 0 checked next has to come from Stored
    // itself. Elsewhere the variable starts at 0 for the same reason, when -1 is expected.
    int iFound = -1;
    KelvoLogic::SingleWall stWall = rig.Stored(idDecoder, 0, &iFound);
    ASSERT_EQ(iFound, 0);
    EXPECT_TRUE(stWall.bLocal);
    EXPECT_EQ(stWall.layout.name, "MonitorWall");
    EXPECT_EQ(stWall.layout.row, 24);
    EXPECT_EQ(stWall.layout.col, 24);
    ASSERT_EQ(stWall.layout.screens.size(), 4u);
    // Screen i of the default wall takes the single column i, shows the single output number i and
    // has the id kClockStart + i. For i = 2 that means left 2, right 2, output 2 and an id ending
    // in 2.
    for (int32_t i = 0; i < 4; ++i) {
        const KelvoLogic::WallScreen& stScreen = stWall.layout.screens[static_cast<size_t>(i)];
        EXPECT_EQ(stScreen.idComposite, std::to_string(kClockStart + i));
        EXPECT_EQ(stScreen.name, "Screen");
        EXPECT_EQ(stScreen.left, i);
        EXPECT_EQ(stScreen.right, i);
        ASSERT_EQ(stScreen.outputs.size(), 1u);
        EXPECT_EQ(stScreen.outputs[0].name, "Screen");
        EXPECT_EQ(stScreen.outputs[0].no, i);
        // The tables were rebuilt before the host saw the response.
        EXPECT_EQ(rig.m_pModule->GetDecoderChannel(idDecoder, stScreen.idComposite.c_str()), i);
        EXPECT_EQ(rig.m_pModule->GetOutputName(idDecoder, i), stScreen.idComposite);
    }
    // Window ids come from the decoder itself.
    EXPECT_EQ(rig.m_pModule->GetOutputValue(idDecoder, 2, 0), 1002);
    // The decoder listed no id for window 1 of this channel, and the table answers -1 for a pair
    // it does not hold.
    EXPECT_EQ(rig.m_pModule->GetOutputValue(idDecoder, 2, 1), -1);

    // A second update leaves the stored layout as it is.
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idDecoder)).iResult, 0);
    // Ids already handed out are not used again, so a rebuilt layout would start at kClockStart +
    // 4. Finding kClockStart here shows that the first layout was kept.
    EXPECT_EQ(rig.Stored(idDecoder, 0).layout.screens[0].idComposite, std::to_string(kClockStart));
    // The default wall is built by the module. A wall request in the journal would mean that the
    // local decoder had been asked for a layout.
    EXPECT_FALSE(Contains(rig.TvWallCalls(), "UpdateSingleWall"));

    // Within the same millisecond, a new wall gets ids after those already handed out.
    const SeenWall stAdded = rig.m_observer.Response(rig.m_pWall->AddSingleWall(idDecoder, nullptr));
    // The failed add uses up no ids: the next add, which succeeds, continues at kClockStart + 4.
    EXPECT_EQ(stAdded.iResult, 1);
    KelvoLogic::SingleWall stHost = HostWall(3);
    const SeenWall stAdd = rig.m_observer.Response(rig.m_pWall->AddSingleWall(idDecoder, &stHost));
    EXPECT_EQ(stAdd.iResult, 0);
    // A local decoder's wall is stored as layout 0, so the added wall takes the place of the
    // default one, and the screen count goes from four to two.
    EXPECT_EQ(stAdd.iLayoutID, 0);
    stWall = rig.Stored(idDecoder, 0);
    ASSERT_EQ(stWall.layout.screens.size(), 2u);
    EXPECT_EQ(stWall.layout.idLayout, 0);
    // The clock has not moved, yet the ids go on after the four of the default wall: + 4 and + 5.
    // The names "host-1" and "host-2" given by the host are dropped.
    EXPECT_EQ(stWall.layout.screens[0].idComposite, std::to_string(kClockStart + 4));
    EXPECT_EQ(stWall.layout.screens[1].idComposite, std::to_string(kClockStart + 5));
    // The response rebuilt the tables: the new first screen shows channel 3, the second has no output,
    // and the default wall's names are gone.
    EXPECT_EQ(rig.m_pModule->GetDecoderChannel(idDecoder, stWall.layout.screens[0].idComposite.c_str()), 3);
    EXPECT_EQ(rig.m_pModule->GetDecoderChannel(idDecoder, stWall.layout.screens[1].idComposite.c_str()), -1);
    EXPECT_EQ(rig.m_pModule->GetDecoderChannel(idDecoder, std::to_string(kClockStart).c_str()), -1);
    EXPECT_EQ(rig.m_pModule->FindWallByName(idDecoder, stWall.layout.screens[0].idComposite.c_str()), 3);
}

TEST(VideoWallTest, LocalDecoderWithoutOutputsGetsAnEmptyWall) {
    WallRig rig;
    const int64_t idDecoder = rig.AddLocalDecoder("10.20.0.2", 0);
    ASSERT_GT(idDecoder, 0);
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idDecoder)).iResult, 0);
    int iFound = -1;
    // A wall with no screens differs from no wall. The lookup reports 0, found, and the screen
    // list is empty, whereas a layout that is not stored reports -1.
    EXPECT_TRUE(rig.Stored(idDecoder, 0, &iFound).layout.screens.empty());
    EXPECT_EQ(iFound, 0);
}

// Requests that cannot be carried out are answered at once with result 1 and send nothing.
TEST(VideoWallTest, RequestsWithoutWhatTheyNeedFailAtOnce) {
    WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.20.0.3");
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.4");
    ASSERT_GT(idNvd, 0);
    ASSERT_GT(idLocal, 0);
    // Adding devices may leave calls in the journal. They are removed here, so that the empty
    // journal checked after the tables speaks for the requests alone.
    rig.m_lib.m_sim.ClearJournal();
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    // Keeps the request as a closure, so that it is posted inside the loop and a failed check can
    // print the name of its row.
    struct Case {
        const char* pszName;
        std::function<int()> fnPost;
    };
    // No update has run in this test, so neither device has a stored layout or window ids. That is
    // why layout 9, the local layout 0 and window 7 are all misses, while the other rows fail on
    // their null argument.
    const std::vector<Case> vecCases = {
        {"layout not stored, delete", [&] { return wall.DelSingleWall(idNvd, 9); }},
        {"layout not stored, enable", [&] { return wall.EnableSingleWall(idNvd, 9, true); }},
        {"layout not stored, clear scene", [&] { return wall.ClearScene(idNvd, 9); }},
        {"local layout not stored, scene", [&] { return wall.GetScene(idLocal, 0); }},
        {"no wall record, modify", [&] { return wall.ModifySingleWall(idNvd, nullptr, false); }},
        {"no composed wall record, add", [&] { return wall.AddMultipleWall(nullptr); }},
        {"no composed wall record, modify", [&] { return wall.ModifyMultipleWall(nullptr); }},
        {"no rectangle, move window", [&] { return wall.MoveWindow(idNvd, "Output 1", 0, nullptr); }},
        {"no source, window source", [&] { return wall.SetWindowSource(idNvd, "Output 1", 0, nullptr); }},
        {"no replay source, open replay", [&] { return wall.OpenReplay(idNvd, 5, nullptr); }},
        {"local layout not stored, save scheme", [&] { return wall.SaveScheme(idLocal, 0, "day"); }},
        {"decoder window without id, window tour", [&] { return wall.GetWindowTour(idNvd, "Output 1", 7); }},
    };
    for (const Case& c : vecCases) {
        // The post itself succeeds and yields a sequence number, and the failure arrives as a
        // response with result 1. A module that cannot post at all returns -1 instead, as the last
        // test shows.
        EXPECT_EQ(rig.m_observer.Response(c.fnPost()).iResult, 1) << c.pszName;
    }
    EXPECT_TRUE(rig.TvWallCalls().empty());

    // Without device management nothing that needs a device is tried.
    wall.SetDeviceManager(nullptr);
    // Having no device manager is not the same as having one that does not know the device. Here
    // the update fails without any call to the SDK, while an unknown id is still sent to it.
    EXPECT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idLocal)).iResult, 1);
    EXPECT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 1);
    EXPECT_EQ(rig.m_observer.Response(wall.GetScene(idNvd, 1)).iResult, 1);
    // Window tour and scheme requests take a different route for each kind of device. Without the
    // manager the kind cannot be looked up, so they fail for the local decoder and for the other
    // one alike, before anything is sent.
    const std::vector<Case> vecNoManager = {
        {"clear window tour", [&] { return wall.ClearWindowTour(idNvd, "Output 1", 0); }},
        {"get window tour", [&] { return wall.GetWindowTour(idNvd, "Output 1", 0); }},
        {"set window tour", [&] { return wall.SetWindowTour(idNvd, "Output 1", 0, {}); }},
        {"enable window tour", [&] { return wall.EnableWindowTour(idNvd, "Output 1", 0, true); }},
        {"window tour status", [&] { return wall.QueryWindowTourStatus(idNvd, "Output 1", 0); }},
        {"scheme names", [&] { return wall.GetSchemeNames(idLocal, 0); }},
        {"current scheme", [&] { return wall.GetCurrentScheme(idNvd, 1); }},
        {"load scheme", [&] { return wall.LoadScheme(idLocal, 0, "day"); }},
        {"save scheme", [&] { return wall.SaveScheme(idNvd, 1, "day"); }},
        {"rename scheme", [&] { return wall.RenameScheme(idNvd, 1, "day", "night"); }},
        {"delete scheme", [&] { return wall.DelScheme(idLocal, 0, "day"); }},
        {"scheme tour", [&] { return wall.GetSchemeTour(idNvd, 1); }},
        {"set scheme tour", [&] { return wall.SetSchemeTour(idLocal, 0, 5, {"day"}); }},
        {"enable scheme tour", [&] { return wall.EnableSchemeTour(idNvd, 1, true); }},
    };
    for (const Case& c : vecNoManager) {
        EXPECT_EQ(rig.m_observer.Response(c.fnPost()).iResult, 1) << c.pszName;
    }
    // Set to 0 so that the -1 below has to come from the lookup. The failed update must not leave
    // a default wall behind for the local decoder.
    int iFound = 0;
    rig.Stored(idLocal, 0, &iFound);
    EXPECT_EQ(iFound, -1);
    EXPECT_TRUE(rig.TvWallCalls().empty());
}

TEST(VideoWallTest, DecoderKeepingItsWallsIsAskedAndTheStoreFollowsItsAnswers) {
    WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.20.0.5", 3);
    ASSERT_GT(idNvd, 0);
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;

    // This decoder answers with its own layout, number 1, and the module stores the answer. The
    // wall is therefore not marked local, and its name comes from the device.
    EXPECT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 0);
    KelvoLogic::SingleWall stWall = rig.Stored(idNvd, 1);
    EXPECT_FALSE(stWall.bLocal);
    EXPECT_EQ(stWall.layout.name, "Wall 1");
    ASSERT_EQ(stWall.layout.screens.size(), 3u);
    // Channels count from 0 and the output names from 1, so "Output 2" is channel 1 and channel 2
    // is "Output 3". The tables have to agree in both directions.
    EXPECT_EQ(rig.m_pModule->GetDecoderChannel(idNvd, "Output 2"), 1);
    EXPECT_EQ(rig.m_pModule->GetOutputName(idNvd, 2), "Output 3");
    EXPECT_EQ(rig.m_pModule->GetOutputValue(idNvd, 1, 0), 1001);

    const SeenWall stStatus = rig.m_observer.Response(wall.QuerySingleWallStatus(idNvd));
    EXPECT_EQ(stStatus.iResult, 0);
    // bHasList tells an answer that carried a list from one that did not. An empty vector alone
    // could mean either, so the flag is checked before the contents.
    ASSERT_TRUE(stStatus.bHasList);
    ASSERT_EQ(stStatus.vecStatus.size(), 1u);
    EXPECT_EQ(stStatus.vecStatus[0].idLayout, 1);
    EXPECT_TRUE(stStatus.vecStatus[0].enable);

    KelvoLogic::SingleWall stHost = HostWall(0);
    const SeenWall stAdd = rig.m_observer.Response(wall.AddSingleWall(idNvd, &stHost));
    EXPECT_EQ(stAdd.iResult, 0);
    // The layout number in the response is 2, beside the decoder's existing layout 1. A local
    // decoder would give 0 here, as it has just the one layout.
    EXPECT_EQ(stAdd.iLayoutID, 2);
    int iFound = -1;
    stWall = rig.Stored(idNvd, 2, &iFound);
    ASSERT_EQ(iFound, 0);
    EXPECT_EQ(stWall.layout.name, "host wall");
    // The module replaces the host's composite ids for this kind of decoder too, so a caller has
    // to read the stored wall to learn the ids in use.
    EXPECT_NE(stWall.layout.screens[0].idComposite, "host-1");

    EXPECT_EQ(rig.m_observer.Response(wall.EnableSingleWall(idNvd, 2, false)).iResult, 0);
    // The store is changed by the successful answer, with no further update request needed to see
    // the new flag.
    EXPECT_FALSE(rig.Stored(idNvd, 2).layout.enable);

    // Works on the copy read from the store, not on stHost. Its layout number and composite ids
    // are the ones in use, so the modify request names the wall just added.
    stWall.layout.name = "renamed";
    EXPECT_EQ(rig.m_observer.Response(wall.ModifySingleWall(idNvd, &stWall, true)).iResult, 0);
    EXPECT_EQ(rig.Stored(idNvd, 2).layout.name, "renamed");

    EXPECT_EQ(rig.m_observer.Response(wall.DelSingleWall(idNvd, 2)).iResult, 0);
    // iFound still holds the 0 of the earlier lookup, so the -1 below shows that this call
    // reported the wall as gone.
    rig.Stored(idNvd, 2, &iFound);
    EXPECT_EQ(iFound, -1);
    const std::vector<std::string> vecCalls = rig.TvWallCalls();
    // The journal shows the wall's name at the time of each call. Enabling came before the rename
    // and shows "host wall", deleting came after it and shows "renamed", so the delete used the
    // updated record.
    EXPECT_TRUE(Contains(vecCalls, "EnableSingleWall host wall 0"));
    EXPECT_TRUE(Contains(vecCalls, "DelSingleWall renamed"));
}

TEST(VideoWallTest, LocalDecoderRefusesTheWallOperationsItDoesNotOffer) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.6");
    ASSERT_GT(idLocal, 0);
    // Goes past the module and asks the simulator directly, to pin down behaviour that other tests
    // build on. The cast has no run-time check; it relies on SDK_MODULE_TVWALL selecting the sub
    // module of this type.
    auto* pTvWall =
        static_cast<Tarsdk::TvWallSubModule*>(rig.m_lib.m_sim.GetSubModule(Tarsdk::SDK_MODULE_TVWALL));
    std::vector<Tarsdk::SdkWallOutput> vecOutputs;
    EXPECT_EQ(pTvWall->GetOutputs(idLocal, &vecOutputs), Tarsdk::SimSdk::kErrNotSupported);
    std::vector<Tarsdk::SdkWindowId> vecIds;
    // Listing outputs is refused, but window ids are still reported, four of them for a decoder
    // added without an output count. The module can therefore fill its window id table for a local
    // decoder.
    EXPECT_EQ(pTvWall->GetWindowIds(idLocal, &vecIds), 0);
    EXPECT_EQ(vecIds.size(), 4u);
}

TEST(VideoWallTest, SceneOfLocalDecoderIsReadByChannelAndNamedByComposite) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.7", 2);
    ASSERT_GT(idLocal, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);
    const KelvoLogic::SingleWall stWall = rig.Stored(idLocal, 0);
    ASSERT_EQ(stWall.layout.screens.size(), 2u);
    // Puts one window on channel 1 and leaves channel 0 empty, so a scene attached to the wrong
    // screen would show. UpdateDevice takes the simulator's own id, kept in m_idLastSim, not the
    // module's device id.
    rig.m_lib.m_sim.UpdateDevice(rig.m_idLastSim, [](Tarsdk::SimDeviceProfile& stProfile) {
        Tarsdk::SdkScene stScene;
        Tarsdk::SdkWindow stWindow;
        stWindow.idWindow = 5;
        stWindow.source.address.domain = "10.1.1.1";
        stScene.windows.push_back(stWindow);
        stProfile.mapChannelWindows[1] = stScene;
    });
    rig.m_lib.m_sim.ClearJournal();

    const SeenWall stScene = rig.m_observer.Response(rig.m_pWall->GetScene(idLocal, 0));
    EXPECT_EQ(stScene.iResult, 0);
    // There is one scene for each screen, in screen order, even where a channel shows nothing.
    // Callers can pair scene i with screen i, and the composite ids come from the stored wall.
    ASSERT_EQ(stScene.vecScenes.size(), 2u);
    EXPECT_EQ(stScene.vecScenes[0].idComposite, stWall.layout.screens[0].idComposite);
    EXPECT_TRUE(stScene.vecScenes[0].windows.empty());
    EXPECT_EQ(stScene.vecScenes[1].idComposite, stWall.layout.screens[1].idComposite);
    ASSERT_EQ(stScene.vecScenes[1].windows.size(), 1u);
    EXPECT_EQ(stScene.vecScenes[1].windows[0].idWindow, 5);
    EXPECT_EQ(stScene.vecScenes[1].windows[0].source.address.domain, "10.1.1.1");
    // Read by channel, and a local decoder gets none of the follow-ups.
    EXPECT_EQ(rig.TvWallCalls(), (std::vector<std::string>{"GetDecoderScene 0 1"}));

    rig.m_lib.m_sim.ClearJournal();
    // Clearing names both channels in a single call. The profile read back afterwards has no
    // channel entries left, so the request took effect on the device and not just in the response.
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->ClearScene(idLocal, 0)).iResult, 0);
    EXPECT_EQ(rig.TvWallCalls(), (std::vector<std::string>{"ClearDecoderScene 0 1"}));
    Tarsdk::SimDeviceProfile stProfile;
    rig.m_lib.m_sim.GetDevice(rig.m_idLastSim, &stProfile);
    EXPECT_TRUE(stProfile.mapChannelWindows.empty());
}

TEST(VideoWallTest, SceneFollowUpsDependOnTheKindOfDevice) {
    WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.20.0.8", 2);
    // A device of another kind that keeps walls of its own.
    Tarsdk::SimDeviceProfile stMatrix = Tarsdk::SimProfiles::Matrix("10.20.0.9", 2, 2);
    // Gives the matrix walls of its own while it remains a device that is not a decoder. Its
    // layout 3 has the composites "A" and "B", and the second has no output.
    stMatrix.bKeepsWalls = true;
    Tarsdk::SdkWallLayout stLayout;
    stLayout.idLayout = 3;
    stLayout.name = "matrix wall";
    stLayout.screens.resize(2);
    stLayout.screens[0].idComposite = "A";
    stLayout.screens[0].outputs = {{"Screen 1", 0}};
    stLayout.screens[1].idComposite = "B";
    stMatrix.vecWallLayouts.push_back(stLayout);
    const int64_t idMatrix = rig.m_lib.AddOnline(stMatrix);
    ASSERT_GT(idNvd, 0);
    ASSERT_GT(idMatrix, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idNvd)).iResult, 0);

    rig.m_lib.m_sim.ClearJournal();
    const SeenWall stNvd = rig.m_observer.Response(rig.m_pWall->GetScene(idNvd, 1));
    EXPECT_EQ(stNvd.iResult, 0);
    ASSERT_EQ(stNvd.vecScenes.size(), 2u);
    // Scenes carry the composite id of the screen, "screen-0", which differs from the output name
    // "Output 1" that window requests use for the same channel.
    EXPECT_EQ(stNvd.vecScenes[0].idComposite, "screen-0");
    // The whole list is compared, so the order counts: the scene is read first, and the follow-ups
    // come after its answer. A decoder gets the window and layout refreshes and no others.
    EXPECT_EQ(rig.TvWallCalls(),
              (std::vector<std::string>{"GetScene 1", "RefreshWindows", "RefreshLayout 1"}));

    rig.m_lib.m_sim.ClearJournal();
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->GetScene(idMatrix, 3)).iResult, 0);
    // A device that is not a decoder is also sent a device refresh and one channel refresh for
    // each screen. Both channels are -1 because no update has run for the matrix, so its tables
    // hold nothing for "A" and "B".
    EXPECT_EQ(rig.TvWallCalls(),
              (std::vector<std::string>{"GetScene 3", "RefreshDevice", "RefreshWindows", "RefreshChannel -1",
                                        "RefreshChannel -1", "RefreshLayout 3"}));

    // A decoder that keeps its walls still clears by channel: the composite names are not outputs, so
    // the channels sent are unknown and the decoder refuses.
    rig.m_lib.m_sim.ClearJournal();
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->ClearScene(idNvd, 1)).iResult, 1);
    EXPECT_EQ(rig.TvWallCalls(), (std::vector<std::string>{"ClearDecoderScene -1 -1"}));

    // A failed scene answer makes no follow-up.
    rig.m_lib.m_sim.ClearJournal();
    rig.m_lib.m_sim.Script("GetScene", Tarsdk::SimSdk::kAnyDevice, {7, 0, false, false, false, 1});
    // The scripted failure reaches the host as the plain result 1. The follow-ups hang on a
    // successful scene answer, so the journal ends with the request itself.
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->GetScene(idNvd, 1)).iResult, 1);
    EXPECT_EQ(rig.TvWallCalls(), (std::vector<std::string>{"GetScene 1"}));
}

TEST(VideoWallTest, AnswersOfAnotherTypeDuplicatesAndRefusalsAreHandledSafely) {
    WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.20.0.10", 2);
    ASSERT_GT(idNvd, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idNvd)).iResult, 0);
    // Takes the number of stored walls as a baseline. The call through a lambda keeps the count
    // const and drops the temporary list.
    const std::vector<KelvoLogic::SingleWall>::size_type nWalls = [&] {
        std::vector<KelvoLogic::SingleWall> vec;
        rig.m_pWall->GetDeviceWalls(idNvd, vec);
        return vec.size();
    }();

    // The scene request waits; an answer of the wall-list type reaches it: a failure, nothing copied.
    rig.m_lib.m_sim.Script("GetScene", Tarsdk::SimSdk::kAnyDevice, {0, 0, true, false, false, 1});
    // The script leaves this request unanswered, so the sequence number is kept and Response is
    // called after the test has pushed an answer of its own.
    const int iSequence = rig.m_pWall->GetScene(idNvd, 1);
    std::vector<int> vecIds;
    // The request reaches the simulator some time after the post returns, so its id is polled for.
    // The pushed answer needs that id, or the module could not match it to the request.
    ASSERT_TRUE(kelvotest::WaitUntil([&] {
        vecIds = rig.RequestIds("GetScene");
        return !vecIds.empty();
    }));
    ASSERT_EQ(vecIds.size(), 1u);
    auto pWrong = std::make_shared<Tarsdk::SdkWallLayoutsMsg>();
    // Everything but the type fits the pending request: the kind, the request id and the device.
    // The answer is therefore matched, and the type alone makes it a failure.
    pWrong->iType = Tarsdk::SDK_MSG_TVWALL_WALLS;
    pWrong->iKind = Tarsdk::SDK_MSG_RESPONSE;
    pWrong->iRequestID = vecIds[0];
    pWrong->llDeviceID = idNvd;
    ASSERT_TRUE(rig.m_lib.m_sim.Push(pWrong));
    const SeenWall stScene = rig.m_observer.Response(iSequence);
    EXPECT_EQ(stScene.iResult, 1);
    // No list is reported, so the host cannot mistake the foreign message for a scene answer that
    // happens to be empty.
    EXPECT_FALSE(stScene.bHasList);
    std::vector<KelvoLogic::SingleWall> vecAfter;
    rig.m_pWall->GetDeviceWalls(idNvd, vecAfter);
    EXPECT_EQ(vecAfter.size(), nWalls);  // the empty wall list was not applied

    // An add answer without its layout copies nothing: no layout id, nothing stored.
    rig.m_lib.m_sim.Script("AddSingleWall", Tarsdk::SimSdk::kAnyDevice, {0, 0, true, false, false, 1});
    KelvoLogic::SingleWall stHost = HostWall(0);
    const int iAdd = rig.m_pWall->AddSingleWall(idNvd, &stHost);
    std::vector<int> vecAddIds;
    ASSERT_TRUE(kelvotest::WaitUntil([&] {
        vecAddIds = rig.RequestIds("AddSingleWall");
        return !vecAddIds.empty();
    }));
    ASSERT_EQ(vecAddIds.size(), 1u);
    // The message names layout 9 but carries no layout. The number alone must not be passed on, so
    // the host gets -1 and the store gains no wall 9.
    auto pBare = std::make_shared<Tarsdk::SdkWallAddedMsg>();
    pBare->iType = Tarsdk::SDK_MSG_TVWALL_WALL_ADDED;
    pBare->iKind = Tarsdk::SDK_MSG_RESPONSE;
    pBare->iRequestID = vecAddIds[0];
    pBare->llDeviceID = idNvd;
    pBare->iLayoutID = 9;
    ASSERT_TRUE(rig.m_lib.m_sim.Push(pBare));
    EXPECT_EQ(rig.m_observer.Response(iAdd).iLayoutID, -1);
    int iFound = 0;
    rig.Stored(idNvd, 9, &iFound);
    EXPECT_EQ(iFound, -1);

    // A duplicated answer completes the request once.
    rig.m_lib.m_sim.Script("QuerySingleWallStatus", Tarsdk::SimSdk::kAnyDevice,
                           {0, 0, false, true, false, 1});
    const int iStatus = rig.m_pWall->QuerySingleWallStatus(idNvd);
    EXPECT_EQ(rig.m_observer.Response(iStatus).iResult, 0);
    // Waits until the second copy has been delivered as well. Counting earlier could find one
    // response simply because the duplicate had not yet arrived.
    ASSERT_TRUE(rig.m_lib.m_sim.WaitAllDelivered());
    EXPECT_EQ(rig.m_observer.Count(KelvoLogic::EVENT_STAGE_RESPONSE,
                                   KelvoLogic::EventCode::VideoWallQuerySingleWallStatus),
              1u);

    // A refused request is answered at once.
    rig.m_lib.m_sim.Script("UpdateSingleWall", Tarsdk::SimSdk::kAnyDevice, {0, 0, false, false, true, 1});
    // The request is turned down when it is sent, so no answer will follow from the device. The
    // host still gets its one response, with result 1.
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idNvd)).iResult, 1);
}

TEST(VideoWallTest, ComposedWallsAreKeptByTheStore) {
    WallRig rig;
    KelvoLogic::MultipleWall stWall = vwtest::Composed("hall", 5);
    const SeenWall stAdd = rig.m_observer.Response(rig.m_pWall->AddMultipleWall(&stWall));
    EXPECT_EQ(stAdd.iResult, 0);
    // No device has been added to this rig, so the request is served by the store, which gives the
    // first composed wall the id 1.
    EXPECT_EQ(stAdd.i64WallID, 1);
    // The id picks the record to change, so the one handed out by the add has to be copied in
    // before the modify request.
    stWall.id = stAdd.i64WallID;
    stWall.name = "hall 2";
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->ModifyMultipleWall(&stWall)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->EnableMultipleWall(1, false)).iResult, 0);
    KelvoLogic::MultipleWall stStored;
    ASSERT_EQ(rig.m_pWall->GetMultipleWall(1, stStored), 0);
    EXPECT_EQ(stStored.name, "hall 2");
    EXPECT_FALSE(stStored.enable);
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->DelMultipleWall(1)).iResult, 0);
    // GetMultipleWall reads the store directly and returns 0 or -1 at once. It is not a posted
    // request, so its value is not a sequence number and does not go through Response.
    EXPECT_EQ(rig.m_pWall->GetMultipleWall(1, stStored), -1);
}

TEST(VideoWallTest, WallFileRoundTripsThroughTheRequests) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.11", 2);
    ASSERT_GT(idLocal, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);
    const std::string strPath = rig.m_lib.m_dir.File("walls.xml");
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->SaveAllWall(strPath.c_str())).iResult, 0);
    // Removing the device empties its part of the store. Without this step the check after loading
    // would pass on the wall still in memory, even if the file had held nothing.
    rig.m_pWall->RemoveDevice(idLocal);
    int iFound = 0;
    rig.Stored(idLocal, 0, &iFound);
    EXPECT_EQ(iFound, -1);
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->LoadAllWall(strPath.c_str())).iResult, 0);
    EXPECT_EQ(rig.Stored(idLocal, 0, &iFound).layout.screens.size(), 2u);
    // A file that does not exist gives an ordinary response with result 1, like any other failed
    // request.
    EXPECT_EQ(
        rig.m_observer.Response(rig.m_pWall->LoadAllWall(rig.m_lib.m_dir.File("none.xml").c_str())).iResult,
        1);
}

TEST(VideoWallTest, DelSingleWallOfLocalDecoderDropsLayoutZeroAndTheNamedLayoutsSchemes) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.12", 2);
    ASSERT_GT(idLocal, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);
    // The scheme store is used directly, because layout 5 is not a stored wall and a posted
    // SaveScheme refuses a layout that is not stored.
    KelvoLogic::VideoWallTour& tour = *rig.m_pModule->GetTour();
    const KelvoLogic::SingleWall stWall = rig.Stored(idLocal, 0);
    const std::vector<std::string> vecComposites = {stWall.layout.screens[0].idComposite};
    ASSERT_EQ(tour.SaveScheme(idLocal, 5, "five", vecComposites), 0);
    ASSERT_EQ(tour.SaveScheme(idLocal, 0, "zero", vecComposites), 0);

    // The number given works in two ways. The wall that goes is the decoder's single layout 0,
    // whatever number was passed, while the schemes dropped are those kept under the number
    // itself. With 5, wall 0 and scheme "five" go and scheme "zero" stays.
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->DelSingleWall(idLocal, 5)).iResult, 0);
    int iFound = 0;
    rig.Stored(idLocal, 0, &iFound);
    EXPECT_EQ(iFound, -1);
    std::vector<std::string> vecNames;
    tour.GetSchemeNames(idLocal, 5, vecNames);
    EXPECT_TRUE(vecNames.empty());
    tour.GetSchemeNames(idLocal, 0, vecNames);
    EXPECT_EQ(vecNames, (std::vector<std::string>{"zero"}));
}

TEST(VideoWallTest, ModifyOfLocalDecoderClearsItsSchemesWhenAsked) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.13", 2);
    ASSERT_GT(idLocal, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);
    KelvoLogic::VideoWallTour& tour = *rig.m_pModule->GetTour();
    const std::vector<std::string> vecComposites = {rig.Stored(idLocal, 0).layout.screens[0].idComposite};
    // Saves three schemes under the one layout, so that clearing has to remove a whole list and
    // not just a single entry.
    for (const char* pszName : {"a", "b", "c"})
        ASSERT_EQ(tour.SaveScheme(idLocal, 0, pszName, vecComposites), 0);
    KelvoLogic::SingleWall stHost = HostWall(1);
    // The last argument asks for the layout's schemes to be cleared. They refer to screens by
    // composite id, and the new wall brings screens of its own.
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->ModifySingleWall(idLocal, &stHost, true)).iResult, 0);
    std::vector<std::string> vecNames;
    tour.GetSchemeNames(idLocal, 0, vecNames);
    EXPECT_TRUE(vecNames.empty());
    EXPECT_EQ(rig.Stored(idLocal, 0).layout.name, "host wall");
}

TEST(VideoWallTest, DeviceRemovalReachesBothStoresAndKeepsTheTables) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.14", 2);
    ASSERT_GT(idLocal, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);
    KelvoLogic::VideoWallTour& tour = *rig.m_pModule->GetTour();
    // The first composite id is copied before the removal, because the stored wall is gone
    // afterwards and the table check at the end needs the name.
    const std::string strFirst = rig.Stored(idLocal, 0).layout.screens[0].idComposite;
    ASSERT_EQ(tour.SaveScheme(idLocal, 0, "kept", {strFirst}), 0);

    // RemoveDevice acts at once and returns its result, 0, not a sequence number. The stores can
    // be read on the next lines without waiting for a response.
    EXPECT_EQ(rig.m_pWall->RemoveDevice(idLocal), 0);
    std::vector<KelvoLogic::SingleWall> vecWalls;
    rig.m_pWall->GetDeviceWalls(idLocal, vecWalls);
    EXPECT_TRUE(vecWalls.empty());
    std::vector<std::string> vecNames;
    tour.GetSchemeNames(idLocal, 0, vecNames);
    EXPECT_TRUE(vecNames.empty());
    // Removal empties the wall and scheme stores but leaves the channel tables alone, so the old
    // composite id still gives channel 0.
    EXPECT_EQ(rig.m_pModule->GetDecoderChannel(idLocal, strFirst.c_str()), 0);
}

// Schemes saved and loaded with the module's real channel tables, then a tour driven by the manual clock
// from the engine's timer through the decoder to the host.
TEST(VideoWallTest, SchemeTourRunsFromTimerToDecoderToHost) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.15", 2);
    ASSERT_GT(idLocal, 0);
    vwtest::ManualClock clock(kClockStart);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);
    const KelvoLogic::SingleWall stWall = rig.Stored(idLocal, 0);
    const std::vector<std::string> vecComposites = {stWall.layout.screens[0].idComposite,
                                                    stWall.layout.screens[1].idComposite};
    // Makes the simulated decoder show a single window on a single channel. The map is cleared
    // first, so windows from an earlier call do not end up in the scheme saved next.
    auto showOn = [&](int32_t iChannel, int32_t idWindow) {
        rig.m_lib.m_sim.UpdateDevice(rig.m_idLastSim, [&](Tarsdk::SimDeviceProfile& stProfile) {
            stProfile.mapChannelWindows.clear();
            Tarsdk::SdkScene stScene;
            Tarsdk::SdkWindow stWindow;
            stWindow.idWindow = idWindow;
            stScene.windows.push_back(stWindow);
            stProfile.mapChannelWindows[iChannel] = stScene;
        });
    };
    KelvoLogic::VideoWallTour& tour = *rig.m_pModule->GetTour();
    showOn(0, 11);
    // Saving reads what the decoder shows at that moment. "left" therefore holds window 11 on
    // channel 0, and "right", saved after the next showOn, holds window 22 on channel 1.
    ASSERT_EQ(tour.SaveScheme(idLocal, 0, "left", vecComposites), 0);
    showOn(1, 22);
    ASSERT_EQ(tour.SaveScheme(idLocal, 0, "right", vecComposites), 0);
    KelvoLogic::WallScheme stScheme;
    ASSERT_EQ(tour.FindScheme(idLocal, 0, "left", stScheme), 0);
    ASSERT_EQ(stScheme.scenes.size(), 2u);
    ASSERT_EQ(stScheme.scenes[0].windows.size(), 1u);  // channel 0 is the first composite's
    EXPECT_EQ(stScheme.scenes[0].windows[0].idWindow, 11);

    // Window 99 is in neither scheme, so what the decoder shows at the end has to come from the
    // tour and not from this preparation.
    showOn(0, 99);
    rig.m_lib.m_sim.ClearJournal();
    ASSERT_EQ(tour.SetSchemeTour(idLocal, 0, 5, {"left", "right"}), 0);
    ASSERT_EQ(tour.EnableSchemeTour(idLocal, 0, true), 0);  // the first step runs at once
    // The first step is awaited before the clock moves, so the advance is certain to belong to the
    // second step. The interval was set to 5 seconds, and the clock advances in milliseconds,
    // hence 5000.
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifySchemeTour, 1));
    ozl::DClock::Advance(5000);
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifySchemeTour, 2));
    // Stops the tour before the notifications are collected, so that their number can be compared
    // with the number of calls in the journal.
    tour.EnableSchemeTour(idLocal, 0, false);

    const std::vector<SeenWall> vecSteps = rig.m_observer.Notifies(VideoWallNotifySchemeTour);
    ASSERT_GE(vecSteps.size(), 2u);
    EXPECT_EQ(vecSteps[0].strText, "left");
    EXPECT_EQ(vecSteps[1].strText, "right");
    EXPECT_EQ(vecSteps[0].i64DeviceID, idLocal);
    EXPECT_EQ(vecSteps[0].iLayoutID, 0);
    // Each step sends one call that covers both channels, including the empty one. Sending the
    // empty channel is what removes the windows of the scheme before it.
    EXPECT_EQ(CountPrefix(rig.TvWallCalls(), "SetChannelWindows 0 1"), vecSteps.size());
    // The decoder shows the last scheme loaded.
    Tarsdk::SimDeviceProfile stProfile;
    rig.m_lib.m_sim.GetDevice(rig.m_idLastSim, &stProfile);
    ASSERT_EQ(stProfile.mapChannelWindows[1].windows.size(), 1u);
    EXPECT_EQ(stProfile.mapChannelWindows[1].windows[0].idWindow, 22);
    // The profile is a local copy, so operator[] may add a missing channel without touching the
    // device. The check holds both for a channel with an empty scene and for one with no entry.
    EXPECT_TRUE(stProfile.mapChannelWindows[0].windows.empty());
}

TEST(VideoWallTest, PushedTourStepsBecomeNotifications) {
    WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.20.0.16", 2);
    ASSERT_GT(idNvd, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idNvd)).iResult, 0);
    // Builds a message with neither a response kind nor a request id, so the module takes it as a
    // push and not as an answer. A failed ASSERT inside the lambda leaves the lambda, not the
    // test.
    auto windowStep = [&](int32_t iChannel, bool bSource) {
        auto pMsg = std::make_shared<Tarsdk::SdkWindowTourMsg>();
        pMsg->iType = Tarsdk::SDK_MSG_TVWALL_WINDOW_TOUR;
        pMsg->llDeviceID = idNvd;
        pMsg->iChannel = iChannel;
        pMsg->iWindow = 3;
        auto pSource = std::make_shared<Tarsdk::SdkSource>();
        pSource->address.domain = "10.3.3.3";
        pSource->no = 4;
        pMsg->pSource = bSource ? pSource.get() : nullptr;
        ASSERT_TRUE(rig.m_lib.m_sim.Push(pMsg));
        // The message holds a raw pointer to pSource, which is destroyed when the lambda returns.
        // Delivery has to finish first, or the module would read freed memory.
        ASSERT_TRUE(rig.m_lib.m_sim.WaitAllDelivered());
    };
    // Channel 1 is the second output, so the host should see the name "Output 2". Channel 7 does
    // not exist on this decoder, and its step still arrives, with an empty name and without a
    // source.
    windowStep(1, true);
    windowStep(7, false);
    auto pScheme = std::make_shared<Tarsdk::SdkSchemeTourMsg>();
    pScheme->iType = Tarsdk::SDK_MSG_TVWALL_SCHEME_TOUR;
    pScheme->llDeviceID = idNvd;
    pScheme->iLayoutID = 1;
    pScheme->strScheme = "night";
    ASSERT_TRUE(rig.m_lib.m_sim.Push(pScheme));
    auto pOther = std::make_shared<Tarsdk::SdkWallNameMsg>();
    pOther->iType = Tarsdk::SDK_MSG_TVWALL_WALL_DELETED;  // not a push the module reads
    ASSERT_TRUE(rig.m_lib.m_sim.Push(pOther));

    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifyWindowTour, 2));
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifySchemeTour, 1));
    const std::vector<SeenWall> vecWindow = rig.m_observer.Notifies(VideoWallNotifyWindowTour);
    // The sizes are compared exactly here and for the scheme steps below, so a notification made
    // from the third message would show as one too many.
    ASSERT_EQ(vecWindow.size(), 2u);
    EXPECT_EQ(vecWindow[0].strText, "Output 2");
    EXPECT_EQ(vecWindow[0].iWindow, 3);
    ASSERT_TRUE(vecWindow[0].bHasSource);
    EXPECT_EQ(vecWindow[0].stSource.address.domain, "10.3.3.3");
    EXPECT_EQ(vecWindow[0].stSource.no, 4);
    EXPECT_EQ(vecWindow[0].iResult, 0);
    EXPECT_EQ(vecWindow[1].strText, "");
    EXPECT_FALSE(vecWindow[1].bHasSource);
    const std::vector<SeenWall> vecScheme = rig.m_observer.Notifies(VideoWallNotifySchemeTour);
    ASSERT_EQ(vecScheme.size(), 1u);
    EXPECT_EQ(vecScheme[0].i64DeviceID, idNvd);
    EXPECT_EQ(vecScheme[0].iLayoutID, 1);
    EXPECT_EQ(vecScheme[0].strText, "night");
}

// A device that device management does not hold is not a decoder: the request goes to the device.
TEST(VideoWallTest, UpdateOfUnknownDeviceIsAskedOfTheSdk) {
    WallRig rig;
    // The response fails because no such device is there to answer. The journal shows that the
    // request did go out, so the module did not treat the unknown id as a local decoder and build
    // a default wall for it.
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(777)).iResult, 1);
    EXPECT_EQ(rig.TvWallCalls(), (std::vector<std::string>{"UpdateSingleWall"}));
    const SeenWall stStatus = rig.m_observer.Response(rig.m_pWall->QuerySingleWallStatus(777));
    EXPECT_EQ(stStatus.iResult, 1);
    EXPECT_FALSE(stStatus.bHasList);
}

// ---- Windows, window tours, schemes, replay, power and audio ----

KelvoLogic::WindowSource Source(const std::string& strDomain, const std::string& strPassword, int32_t iNo) {
    // Gives the numeric fields different values, such as 5 and 6 for the two extra ones, so that
    // fields swapped on the way to the device and back would show in the checks.
    KelvoLogic::WindowSource stSource;
    stSource.enable = true;
    stSource.address = {strDomain, 37777, "viewer", strPassword};
    stSource.iExtra1 = 5;
    stSource.no = iNo;
    stSource.stream = 1;
    stSource.iExtra2 = 6;
    return stSource;
}

// Takes the four edges, not a width and a height: Rect(960, 0, 1920, 540) is 960 wide and 540
// high.
KelvoLogic::WindowRect Rect(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom) {
    KelvoLogic::WindowRect stRect;
    stRect.left = iLeft;
    stRect.top = iTop;
    stRect.right = iRight;
    stRect.bottom = iBottom;
    return stRect;
}

// Searches inside each entry, unlike Contains, so a password is found even within a longer line.
// An empty list gives true, so a test using this should also check that the expected calls are
// present.
bool NoneContains(const std::vector<std::string>& vec, const std::string& strText) {
    return std::none_of(vec.begin(), vec.end(),
                        [&](const std::string& s) { return s.find(strText) != std::string::npos; });
}

TEST(VideoWallTest, WindowRequestsGoToTheOutputsChannelAndTheDecoderKeepsItsWindows) {
    WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.20.1.1", 2);
    ASSERT_GT(idNvd, 0);
    const Tarsdk::SimSdk::DeviceId idSim = rig.m_idLastSim;
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 0);
    rig.m_lib.m_sim.ClearJournal();

    SeenWall stSeen = rig.m_observer.Response(wall.GetSplitCap(idNvd, "Output 2"));
    EXPECT_EQ(stSeen.iResult, 0);
    // These are the split modes this decoder offers. Mode 4 is in the list and is accepted, mode 5
    // is not and fails, and the device stays at 4 after the refusal.
    EXPECT_EQ(stSeen.vecValues, (std::vector<int32_t>{1, 4, 9, 16}));
    EXPECT_EQ(rig.m_observer.Response(wall.SetSplitMode(idNvd, "Output 2", 4)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.SetSplitMode(idNvd, "Output 2", 5)).iResult, 1);
    EXPECT_EQ(rig.Sim(idSim).mapSplitMode[1], 4);

    stSeen = rig.m_observer.Response(
        wall.OpenWindows(idNvd, "Output 2", {7, 8}, {Rect(0, 0, 960, 540), Rect(960, 0, 1920, 540)}));
    EXPECT_EQ(stSeen.iResult, 0);
    ASSERT_EQ(stSeen.vecWindows.size(), 2u);
    // The response numbers the windows from 0 in the order of the rectangles. The second one is
    // window 1 at stacking position 1, although the request passed 8 for it, and later requests
    // have to use the new numbers.
    EXPECT_EQ(stSeen.vecWindows[1].idWindow, 1);
    EXPECT_EQ(stSeen.vecWindows[1].zOrder, 1);
    EXPECT_EQ(stSeen.vecWindows[1].left, 960);
    EXPECT_FALSE(stSeen.vecWindows[1].source.enable);

    const KelvoLogic::WindowRect stMoved = Rect(10, 20, 30, 40);
    stSeen = rig.m_observer.Response(wall.MoveWindow(idNvd, "Output 2", 1, &stMoved));
    EXPECT_EQ(stSeen.iResult, 0);
    ASSERT_TRUE(stSeen.bHasRect);
    EXPECT_EQ(stSeen.stRect.bottom, 40);

    stSeen = rig.m_observer.Response(wall.SetWindowTop(idNvd, "Output 2", 0));
    ASSERT_EQ(stSeen.vecOrder.size(), 2u);
    // Each entry pairs a window with its position in the stack. Of two windows, the top one has
    // position 1 and the bottom one position 0, so window 0 moves from 1 back to 0 in the next
    // request.
    EXPECT_EQ(stSeen.vecOrder[0].iValue1, 0);
    EXPECT_EQ(stSeen.vecOrder[0].iValue2, 1);  // window 0 now on top
    stSeen = rig.m_observer.Response(wall.SetWindowBottom(idNvd, "Output 2", 0));
    EXPECT_EQ(stSeen.vecOrder[0].iValue2, 0);

    const KelvoLogic::WindowSource stSource = Source("10.7.0.1", "window-secret", 3);
    EXPECT_EQ(rig.m_observer.Response(wall.SetWindowSource(idNvd, "Output 2", 1, &stSource)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.SetWindowWorkMode(idNvd, "Output 2", 1, 3)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.GetWindowWorkMode(idNvd, "Output 2", 1)).iValue, 3);
    // Closing window 0 leaves window 1 with its number. The scene below therefore has one window
    // whose id is 1, not 0.
    EXPECT_EQ(rig.m_observer.Response(wall.CloseWindow(idNvd, "Output 2", 0)).iResult, 0);

    // The scene read next shows what the window requests left: window 1 with its place and source.
    stSeen = rig.m_observer.Response(wall.GetScene(idNvd, 1));
    ASSERT_EQ(stSeen.vecScenes.size(), 2u);
    ASSERT_EQ(stSeen.vecScenes[1].windows.size(), 1u);
    const KelvoLogic::SchemeWindow& stWindow = stSeen.vecScenes[1].windows[0];
    EXPECT_EQ(stWindow.idWindow, 1);
    EXPECT_EQ(stWindow.left, 10);
    EXPECT_EQ(stWindow.source.address.password, "window-secret");  // sent as the host gave it
    EXPECT_EQ(stWindow.source.iExtra2, 6);
    EXPECT_TRUE(stSeen.vecScenes[0].windows.empty());

    const std::vector<std::string> vecCalls = rig.TvWallCalls();
    EXPECT_TRUE(Contains(vecCalls, "GetSplitCap 1"));
    EXPECT_TRUE(Contains(vecCalls, "SetSplitMode 1 4"));
    EXPECT_TRUE(Contains(vecCalls, "OpenWindows 1 0,0,960,540 960,0,1920,540"));
    // The journal prints *** in place of the password. Together with the scene check above, this
    // shows that the device gets the real value while the call log does not hold it.
    EXPECT_TRUE(Contains(vecCalls, "SetWindowSource 1 1 1 10.7.0.1 37777 viewer *** 3 1"));
    EXPECT_TRUE(Contains(vecCalls, "CloseWindow 1 0"));
    EXPECT_TRUE(NoneContains(vecCalls, "window-secret"));
}

// Window requests whose output, device management or window id is missing.
TEST(VideoWallTest, WindowCasesOfUnknownOutputsMissingManagerAndMissingWindowIds) {
    WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.20.1.2", 2);
    ASSERT_GT(idNvd, 0);
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 0);
    struct Case {
        const char* pszName;
        bool bWithManager;
        std::function<int()> fnPost;
        int iResult;
        const char* pszSent;  // the one TV-wall call it makes, or null for none
    };
    // An output that is not in the tables becomes channel -1, and the request still goes out for
    // the device to refuse. Plain window requests need the tables alone, so GetSplitCap succeeds
    // without the device manager. Window tours also need the kind of device, and for a decoder a
    // window id, so they stop before anything is sent.
    const std::vector<Case> vecCases = {
        {"unknown output goes out with channel -1", true,
         [&] { return wall.CloseWindow(idNvd, "HDMI 9", 0); }, 1, "CloseWindow -1 0"},
        {"unknown output without device management", false,
         [&] { return wall.CloseWindow(idNvd, "HDMI 9", 0); }, 1, "CloseWindow -1 0"},
        {"window request without device management", false,
         [&] { return wall.GetSplitCap(idNvd, "Output 1"); }, 0, "GetSplitCap 0"},
        {"work mode without device management", false,
         [&] { return wall.SetWindowWorkMode(idNvd, "Output 9", 0, 1); }, 1, "SetWindowWorkMode -1 0 1"},
        {"window tour without device management", false,
         [&] { return wall.GetWindowTour(idNvd, "Output 1", 0); }, 1, nullptr},
        {"decoder window without a window id", true,
         [&] { return wall.SetWindowTour(idNvd, "Output 1", 3, {Source("10.7.0.2", "pw", 1)}); }, 1, nullptr},
        {"decoder output unknown to the stored layout 0", true,
         [&] { return wall.EnableWindowTour(idNvd, "Output 1", 0, true); }, 1, nullptr},
    };
    for (const Case& c : vecCases) {
        // Set again for each row, because the rows mix both settings and one without the manager
        // must not affect the next.
        wall.SetDeviceManager(c.bWithManager ? rig.m_lib.m_pDeviceManager : nullptr);
        rig.m_lib.m_sim.ClearJournal();
        EXPECT_EQ(rig.m_observer.Response(c.fnPost()).iResult, c.iResult) << c.pszName;
        const std::vector<std::string> vecCalls = rig.TvWallCalls();
        if (c.pszSent == nullptr) {
            EXPECT_TRUE(vecCalls.empty()) << c.pszName;
        } else {
            EXPECT_EQ(vecCalls, (std::vector<std::string>{c.pszSent})) << c.pszName;
        }
    }
}

TEST(VideoWallTest, WindowToursAreSetAndReadBackByChannelAndByWindowId) {
    WallRig rig;
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    const std::vector<KelvoLogic::WindowSource> vecTour = {Source("10.7.1.1", "tour-secret", 1),
                                                           Source("10.7.1.2", "tour-secret", 2)};
    // Looks at the second source, so a tour cut to one entry or returned in another order fails.
    // The text names the route under test, since the same checks serve both the channel route and
    // the window id route.
    auto checkSources = [&](const SeenWall& stSeen, const char* pszWhat) {
        ASSERT_EQ(stSeen.vecSources.size(), 2u) << pszWhat;
        EXPECT_EQ(stSeen.vecSources[1].address.domain, "10.7.1.2") << pszWhat;
        EXPECT_EQ(stSeen.vecSources[1].address.password, "tour-secret") << pszWhat;
        EXPECT_EQ(stSeen.vecSources[1].no, 2) << pszWhat;
        EXPECT_EQ(stSeen.vecSources[1].iExtra1, 5) << pszWhat;
    };

    // A device of another type: by its output's channel and the window number.
    Tarsdk::SimDeviceProfile stMatrix = Tarsdk::SimProfiles::Matrix("10.20.1.3");
    stMatrix.bKeepsWalls = true;
    // Channel 0 carries the name "Out A", so requests for its window 2 should reach the device as
    // "0 2".
    stMatrix.vecVideoOutputs = {{0, 0, 0, "Out A"}};
    const int64_t idMatrix = rig.Add(stMatrix);
    ASSERT_GT(idMatrix, 0);
    const int64_t idLocal = rig.AddLocalDecoder("10.20.1.4", 2);
    ASSERT_GT(idLocal, 0);
    Tarsdk::SimDeviceProfile stNvd = Tarsdk::SimProfiles::Nvd("10.20.1.5", 2);
    // The simulated decoder's layout is normally number 1. The channel for a decoder's window tour
    // is looked up in stored layout 0, so the layout is renumbered to make the lookup at the end
    // of the test succeed.
    stNvd.vecWallLayouts[0].idLayout = 0;
    const int64_t idNvd = rig.Add(stNvd);
    ASSERT_GT(idNvd, 0);
    vwtest::ManualClock clock(kClockStart);  // devices are added on the real clock
    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idMatrix)).iResult, 0);
    rig.m_lib.m_sim.ClearJournal();
    EXPECT_EQ(rig.m_observer.Response(wall.SetWindowTour(idMatrix, "Out A", 2, vecTour)).iResult, 0);
    checkSources(rig.m_observer.Response(wall.GetWindowTour(idMatrix, "Out A", 2)), "by channel");
    EXPECT_EQ(rig.m_observer.Response(wall.EnableWindowTour(idMatrix, "Out A", 2, true)).iResult, 0);
    EXPECT_TRUE(rig.m_observer.Response(wall.QueryWindowTourStatus(idMatrix, "Out A", 2)).bFlag);
    std::vector<std::string> vecCalls = rig.TvWallCalls();
    EXPECT_TRUE(Contains(vecCalls, "GetWindowTour 0 2"));
    EXPECT_TRUE(Contains(vecCalls, "EnableWindowTour 0 2 1"));
    EXPECT_TRUE(NoneContains(vecCalls, "tour-secret"));
    // The matrix's tour is stopped before the clock is moved. Left running, it could add steps of
    // its own to the window tour notifications counted below.
    EXPECT_EQ(rig.m_observer.Response(wall.EnableWindowTour(idMatrix, "Out A", 2, false)).iResult, 0);

    // A local decoder: by the decoder's window id of (channel, window).
    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idLocal)).iResult, 0);
    // The second screen of a local wall is channel 1, and the decoder's id for window 0 of that
    // channel is 1001. That is the number expected in the calls below.
    const std::string strSecond = rig.Stored(idLocal, 0).layout.screens[1].idComposite;
    ASSERT_EQ(rig.m_observer.Response(wall.OpenWindows(idLocal, strSecond.c_str(), {0}, {Rect(0, 0, 1, 1)}))
                  .iResult,
              0);
    rig.m_lib.m_sim.ClearJournal();
    EXPECT_EQ(rig.m_observer.Response(wall.SetWindowTour(idLocal, strSecond.c_str(), 0, vecTour)).iResult, 0);
    checkSources(rig.m_observer.Response(wall.GetWindowTour(idLocal, strSecond.c_str(), 0)), "by window id");
    EXPECT_EQ(rig.m_observer.Response(wall.EnableWindowTour(idLocal, strSecond.c_str(), 0, true)).iResult, 0);
    EXPECT_TRUE(rig.m_observer.Response(wall.QueryWindowTourStatus(idLocal, strSecond.c_str(), 0)).bFlag);
    vecCalls = rig.TvWallCalls();
    EXPECT_TRUE(Contains(vecCalls, "GetDecoderWindowTour 1001"));
    EXPECT_TRUE(Contains(vecCalls, "EnableDecoderWindowTour 1001 1"));

    // The decoder's own tour switches on the base library's clock and tells the host each step.
    ozl::DClock::Advance(5000);
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifyWindowTour, 1));
    ozl::DClock::Advance(5000);
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifyWindowTour, 2));
    std::vector<SeenWall> vecSteps = rig.m_observer.Notifies(VideoWallNotifyWindowTour);
    EXPECT_EQ(vecSteps[0].i64DeviceID, idLocal);
    EXPECT_EQ(vecSteps[0].strText, strSecond);
    EXPECT_EQ(vecSteps[0].iWindow, 0);
    EXPECT_EQ(vecSteps[0].stSource.address.domain, "10.7.1.1");
    EXPECT_EQ(vecSteps[1].stSource.address.domain, "10.7.1.2");

    // Clearing is setting an empty list: the tour stops and reads back empty.
    rig.m_lib.m_sim.ClearJournal();
    EXPECT_EQ(rig.m_observer.Response(wall.ClearWindowTour(idLocal, strSecond.c_str(), 0)).iResult, 0);
    // The call ends after the window id, with no sources behind it. Clearing thus uses the same
    // decoder call as setting a tour.
    EXPECT_EQ(rig.TvWallCalls(), (std::vector<std::string>{"SetDecoderWindowTour 1001"}));
    const SeenWall stCleared = rig.m_observer.Response(wall.GetWindowTour(idLocal, strSecond.c_str(), 0));
    EXPECT_TRUE(stCleared.bHasList);
    EXPECT_TRUE(stCleared.vecSources.empty());
    EXPECT_FALSE(rig.m_observer.Response(wall.QueryWindowTourStatus(idLocal, strSecond.c_str(), 0)).bFlag);
    // Gives a tour that was still running the time for one more step, then waits for deliveries.
    // Without both, an unchanged count of 2 would prove little.
    ozl::DClock::Advance(5000);
    ASSERT_TRUE(rig.m_lib.m_sim.WaitAllDelivered());
    EXPECT_EQ(rig.m_observer.Notifies(VideoWallNotifyWindowTour).size(), 2u);

    // A decoder with its model flag set takes the channel from the stored layout 0's composite.
    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 0);
    // "screen-1" is a composite id and not an output name, so the channel table does not know it.
    // The tour request still works, because stored layout 0 places the screen on channel 1, which
    // leads to window id 1001.
    EXPECT_EQ(rig.m_pModule->GetDecoderChannel(idNvd, "screen-1"), -1);
    rig.m_lib.m_sim.ClearJournal();
    EXPECT_EQ(rig.m_observer.Response(wall.EnableWindowTour(idNvd, "screen-1", 0, false)).iResult, 0);
    EXPECT_EQ(rig.TvWallCalls(), (std::vector<std::string>{"EnableDecoderWindowTour 1001 0"}));
}

TEST(VideoWallTest, SchemesOfALocalDecoderAreKeptByTheSchemeStore) {
    WallRig rig;
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.1.6", 2);
    ASSERT_GT(idLocal, 0);
    vwtest::ManualClock clock(kClockStart);
    const Tarsdk::SimSdk::DeviceId idSim = rig.m_idLastSim;
    SeenWall stSeen = rig.m_observer.Response(wall.GetSchemeNames(idLocal, 0));
    EXPECT_EQ(stSeen.iResult, 0);  // nothing stored yet: an empty list, still a success
    EXPECT_TRUE(stSeen.bHasList);
    EXPECT_TRUE(stSeen.vecNames.empty());
    EXPECT_EQ(rig.m_observer.Response(wall.SaveScheme(idLocal, 0, "A")).iResult, 1);  // layout not stored

    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idLocal)).iResult, 0);
    const std::string strFirst = rig.Stored(idLocal, 0).layout.screens[0].idComposite;
    // Opens a window first, so that scheme "A" has something to restore. Its bottom edge, 4, is
    // looked for again once the scheme has been loaded.
    ASSERT_EQ(
        rig.m_observer.Response(wall.OpenWindows(idLocal, strFirst.c_str(), {0}, {Rect(1, 2, 3, 4)})).iResult,
        0);
    rig.m_lib.m_sim.ClearJournal();
    EXPECT_EQ(rig.m_observer.Response(wall.SaveScheme(idLocal, 0, "A")).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.SaveScheme(idLocal, 0, "B")).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.SaveScheme(idLocal, 0, "A")).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.GetSchemeNames(idLocal, 0)).vecNames,
              (std::vector<std::string>{"B", "A"}));  // saved again: moved last

    // A scheme loaded onto the decoder shows in the next scene read.
    ASSERT_EQ(rig.m_observer.Response(wall.CloseWindow(idLocal, strFirst.c_str(), 0)).iResult, 0);
    // Confirms that the channel is empty before "A" is loaded, so the window seen in the next
    // scene can only have come from the scheme.
    EXPECT_TRUE(rig.Sim(idSim).mapChannelWindows[0].windows.empty());
    EXPECT_EQ(rig.m_observer.Response(wall.LoadScheme(idLocal, 0, "A")).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.LoadScheme(idLocal, 0, "none")).iResult, 1);
    stSeen = rig.m_observer.Response(wall.GetScene(idLocal, 0));
    ASSERT_EQ(stSeen.vecScenes.size(), 2u);
    EXPECT_EQ(stSeen.vecScenes[0].idComposite, strFirst);
    ASSERT_EQ(stSeen.vecScenes[0].windows.size(), 1u);
    EXPECT_EQ(stSeen.vecScenes[0].windows[0].bottom, 4);

    EXPECT_EQ(rig.m_observer.Response(wall.RenameScheme(idLocal, 0, "A", "C")).iResult, 0);
    // The rename before this one moved the scheme to "C", so "A" no longer exists and a second
    // rename of it fails.
    EXPECT_EQ(rig.m_observer.Response(wall.RenameScheme(idLocal, 0, "A", "D")).iResult, 1);
    EXPECT_EQ(rig.m_observer.Response(wall.DelScheme(idLocal, 0, "B")).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.GetSchemeNames(idLocal, 0)).vecNames,
              (std::vector<std::string>{"C"}));

    stSeen = rig.m_observer.Response(wall.GetSchemeTour(idLocal, 0));
    EXPECT_EQ(stSeen.iResult, 0);  // no tour: still a success
    EXPECT_EQ(stSeen.iValue, 0);
    stSeen = rig.m_observer.Response(wall.GetCurrentScheme(idLocal, 0));
    EXPECT_EQ(stSeen.iResult, 0);
    EXPECT_EQ(stSeen.strText, "");
    EXPECT_FALSE(stSeen.bFlag);
    // A tour may name the same scheme twice. The repeat is kept as a step of its own and read
    // back, not merged.
    EXPECT_EQ(rig.m_observer.Response(wall.SetSchemeTour(idLocal, 0, 5, {"C", "C"})).iResult, 0);
    stSeen = rig.m_observer.Response(wall.GetSchemeTour(idLocal, 0));
    EXPECT_EQ(stSeen.iValue, 5);
    EXPECT_EQ(stSeen.vecNames, (std::vector<std::string>{"C", "C"}));
    EXPECT_EQ(rig.m_observer.Response(wall.EnableSchemeTour(idLocal, 0, true)).iResult, 0);
    // The first step runs as soon as the tour is enabled, so no clock advance is needed. It is
    // awaited because the current scheme is set by that step.
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifySchemeTour, 1));
    stSeen = rig.m_observer.Response(wall.GetCurrentScheme(idLocal, 0));
    EXPECT_EQ(stSeen.strText, "C");
    EXPECT_TRUE(stSeen.bFlag);
    EXPECT_EQ(rig.m_observer.Response(wall.EnableSchemeTour(idLocal, 0, false)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.EnableSchemeTour(idLocal, 3, true)).iResult, 1);  // no such tour

    // None of this asked the decoder for schemes of its own.
    for (const char* pszOp : {"GetSchemeNames", "SaveScheme", "LoadScheme", "RenameScheme", "DelScheme",
                              "GetSchemeTour", "SetSchemeTour", "EnableSchemeTour", "GetCurrentScheme"}) {
        // RequestIds is empty for each of these operations, so they were answered from the
        // module's own scheme store. Calls that put windows on the decoder are not in the list, as
        // loading a scheme does make those.
        EXPECT_TRUE(rig.RequestIds(pszOp).empty()) << pszOp;
    }
}

TEST(VideoWallTest, SchemesOfADecoderKeepingItsWallsAreAskedOfItAndItsTourPushesSteps) {
    WallRig rig;
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    const int64_t idNvd = rig.AddNvd("10.20.1.7", 2);
    ASSERT_GT(idNvd, 0);
    vwtest::ManualClock clock(kClockStart);
    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 0);
    ASSERT_EQ(rig.m_observer.Response(wall.OpenWindows(idNvd, "Output 1", {0}, {Rect(0, 0, 5, 5)})).iResult,
              0);
    rig.m_lib.m_sim.ClearJournal();

    // "day" is saved with a window open, "night" with none, then "day" again with the window
    // reopened. Saving a name again moves it to the end, which gives the order "night", "day"
    // below.
    EXPECT_EQ(rig.m_observer.Response(wall.SaveScheme(idNvd, 1, "day")).iResult, 0);
    ASSERT_EQ(rig.m_observer.Response(wall.CloseWindow(idNvd, "Output 1", 0)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.SaveScheme(idNvd, 1, "night")).iResult, 0);
    ASSERT_EQ(rig.m_observer.Response(wall.OpenWindows(idNvd, "Output 1", {0}, {Rect(0, 0, 5, 5)})).iResult,
              0);
    EXPECT_EQ(rig.m_observer.Response(wall.SaveScheme(idNvd, 1, "day")).iResult, 0);
    ASSERT_EQ(rig.m_observer.Response(wall.CloseWindow(idNvd, "Output 1", 0)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.GetSchemeNames(idNvd, 1)).vecNames,
              (std::vector<std::string>{"night", "day"}));
    // The wall store is not read first: a layout it does not hold is the decoder's to refuse.
    EXPECT_EQ(rig.m_observer.Response(wall.SaveScheme(idNvd, 9, "x")).iResult, 1);
    EXPECT_EQ(rig.m_observer.Response(wall.LoadScheme(idNvd, 1, "none")).iResult, 1);
    EXPECT_EQ(rig.m_observer.Response(wall.RenameScheme(idNvd, 1, "night", "dusk")).iResult, 0);

    EXPECT_EQ(rig.m_observer.Response(wall.SetSchemeTour(idNvd, 1, 2, {"dusk", "day"})).iResult, 0);
    SeenWall stSeen = rig.m_observer.Response(wall.GetSchemeTour(idNvd, 1));
    EXPECT_EQ(stSeen.iValue, 2);
    EXPECT_EQ(stSeen.vecNames, (std::vector<std::string>{"dusk", "day"}));
    EXPECT_FALSE(rig.m_observer.Response(wall.GetCurrentScheme(idNvd, 1)).bFlag);
    EXPECT_EQ(rig.m_observer.Response(wall.EnableSchemeTour(idNvd, 1, true)).iResult, 0);
    // This decoder runs its own tour and takes the first step after a full interval, not at once
    // as the module's tour does. With an interval of 2, each step needs an advance of 2000
    // milliseconds.
    ozl::DClock::Advance(2000);
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifySchemeTour, 1));
    ozl::DClock::Advance(2000);
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifySchemeTour, 2));
    const std::vector<SeenWall> vecSteps = rig.m_observer.Notifies(VideoWallNotifySchemeTour);
    EXPECT_EQ(vecSteps[0].strText, "dusk");
    EXPECT_EQ(vecSteps[1].strText, "day");
    EXPECT_EQ(vecSteps[1].iLayoutID, 1);
    // Two steps of the tour "dusk", "day" have run, so the decoder reports "day" as current and
    // the tour as active.
    stSeen = rig.m_observer.Response(wall.GetCurrentScheme(idNvd, 1));
    EXPECT_EQ(stSeen.strText, "day");
    EXPECT_TRUE(stSeen.bFlag);
    // "day" was saved with the window open: the step showed it, as the next scene read says.
    stSeen = rig.m_observer.Response(wall.GetScene(idNvd, 1));
    ASSERT_EQ(stSeen.vecScenes.size(), 2u);
    EXPECT_EQ(stSeen.vecScenes[0].windows.size(), 1u);
    EXPECT_EQ(rig.m_observer.Response(wall.EnableSchemeTour(idNvd, 1, false)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.DelScheme(idNvd, 1, "dusk")).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.GetSchemeNames(idNvd, 1)).vecNames,
              (std::vector<std::string>{"day"}));

    const std::vector<std::string> vecCalls = rig.TvWallCalls();
    EXPECT_TRUE(Contains(vecCalls, "SaveScheme 9 x"));
    EXPECT_TRUE(Contains(vecCalls, "SetSchemeTour 1 2 dusk day"));
    EXPECT_TRUE(Contains(vecCalls, "EnableSchemeTour 1 1"));
    EXPECT_TRUE(Contains(vecCalls, "RenameScheme 1 night dusk"));
    EXPECT_TRUE(rig.m_pModule->GetTour()->GetCurrentScheme(idNvd, 1).empty());  // the store was not used
}

TEST(VideoWallTest, ReplaySessionRunsThroughItsStatesAndAWrongStateFails) {
    WallRig rig;
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    const int64_t idNvd = rig.AddNvd("10.20.1.8", 2);
    ASSERT_GT(idNvd, 0);
    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 0);
    ASSERT_EQ(rig.m_observer.Response(wall.OpenWindows(idNvd, "Output 2", {0}, {Rect(0, 0, 5, 5)})).iResult,
              0);
    rig.m_lib.m_sim.ClearJournal();

    const int64_t i64Replay = rig.m_observer.Response(wall.GetReplayInstance(idNvd, "Output 2", 0)).i64Value;
    // A value above 0xFFFFFFFF does not fit in 32 bits, so an instance number cut to an int
    // anywhere on the way would fail here.
    EXPECT_GT(i64Replay, 0xFFFFFFFFLL);  // all 64 bits travel
    KelvoLogic::ReplaySource stSource;
    stSource.bFlag = true;
    stSource.strText = "camera 3";
    stSource.iValue1 = 11;
    stSource.address = {"10.7.2.1", 37777, "viewer", "replay-secret"};
    stSource.iValue2 = 22;
    stSource.iValue3 = 33;
    stSource.i64Value1 = 1700000000;
    stSource.i64Value2 = 1700003600;
    // One request with the result expected from the state that the rows above it have left, so
    // rows cannot be reordered or removed on their own.
    struct Step {
        const char* pszName;
        std::function<int()> fnPost;
        int iResult;
    };
    // Follows one session: open leaves it stopped, start makes it play, pause allows a single
    // step, and resume makes it play again. The rows expecting 1 ask for something the current
    // state or range does not allow, and they must leave the state as it was.
    const std::vector<Step> vecSteps = {
        {"start before open", [&] { return wall.StartReplay(idNvd, i64Replay); }, 1},
        {"status before open", [&] { return wall.GetReplayStatus(idNvd, i64Replay); }, 1},
        {"open", [&] { return wall.OpenReplay(idNvd, i64Replay, &stSource); }, 0},
        {"open again", [&] { return wall.OpenReplay(idNvd, i64Replay, &stSource); }, 1},
        {"pause while stopped", [&] { return wall.PauseReplay(idNvd, i64Replay); }, 1},
        {"start", [&] { return wall.StartReplay(idNvd, i64Replay); }, 0},
        {"step while playing", [&] { return wall.StepReplay(idNvd, i64Replay, true); }, 1},
        {"pause", [&] { return wall.PauseReplay(idNvd, i64Replay); }, 0},
        {"step", [&] { return wall.StepReplay(idNvd, i64Replay, true); }, 0},
        {"resume", [&] { return wall.ResumeReplay(idNvd, i64Replay); }, 0},
        {"seek", [&] { return wall.SeekReplay(idNvd, i64Replay, 500); }, 0},
        {"speed", [&] { return wall.SetReplaySpeed(idNvd, i64Replay, 2.5f); }, 0},
        {"volume", [&] { return wall.SetReplayVolume(idNvd, i64Replay, 30); }, 0},
        {"volume out of range", [&] { return wall.SetReplayVolume(idNvd, i64Replay, 300); }, 1},
        {"unknown instance", [&] { return wall.StartReplay(idNvd, -1); }, 1},
    };
    for (const Step& c : vecSteps) {
        EXPECT_EQ(rig.m_observer.Response(c.fnPost()).iResult, c.iResult) << c.pszName;
    }
    // Resume was the last change of state that succeeded, so the status is 2. The position is 500
    // from the seek, and stopping later brings the status to 1 and the position to 0.
    EXPECT_EQ(rig.m_observer.Response(wall.GetReplayStatus(idNvd, i64Replay)).iValue, 2);  // playing
    EXPECT_EQ(rig.m_observer.Response(wall.GetReplayTime(idNvd, i64Replay)).i64Value, 500);
    EXPECT_FLOAT_EQ(rig.m_observer.Response(wall.GetReplaySpeed(idNvd, i64Replay)).fValue, 2.5f);
    EXPECT_EQ(rig.m_observer.Response(wall.GetReplayVolume(idNvd, i64Replay)).iValue, 30);
    const SeenWall stList = rig.m_observer.Response(wall.GetReplayList(idNvd, i64Replay));
    ASSERT_EQ(stList.vecReplays.size(), 2u);
    // The second entry describes this session: status 2 for playing, 11 from the source's first
    // value, and channel 1 for "Output 2".
    EXPECT_EQ(stList.vecReplays[1].iValue1, 2);
    EXPECT_EQ(stList.vecReplays[1].iValue2, 11);
    EXPECT_EQ(stList.vecReplays[1].iValue7, 1);  // the window's channel
    EXPECT_EQ(rig.m_observer.Response(wall.StopReplay(idNvd, i64Replay)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.GetReplayStatus(idNvd, i64Replay)).iValue, 1);  // stopped
    EXPECT_EQ(rig.m_observer.Response(wall.GetReplayTime(idNvd, i64Replay)).i64Value, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.CloseReplay(idNvd, i64Replay)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.CloseReplay(idNvd, i64Replay)).iResult, 1);

    const std::vector<std::string> vecCalls = rig.TvWallCalls();
    EXPECT_TRUE(Contains(vecCalls, "GetReplayInstance 1 0"));
    EXPECT_TRUE(Contains(vecCalls,
                         "OpenReplay " + std::to_string(i64Replay) + " camera 3 10.7.2.1 37777 viewer ***"));
    EXPECT_TRUE(Contains(vecCalls, "StartReplay -1"));  // reaches the device even without an instance
    EXPECT_TRUE(Contains(vecCalls, "SeekReplay " + std::to_string(i64Replay) + " 500"));
    EXPECT_TRUE(NoneContains(vecCalls, "replay-secret"));
    // The device got the source whole, password included.
    Tarsdk::SimDeviceProfile stProfile = rig.Sim(rig.m_idLastSim);
    // The simulator still has the entry after the session is closed, so the source can be
    // inspected. count is checked first, because operator[] would insert an empty entry for a
    // missing key.
    ASSERT_EQ(stProfile.mapReplays.count(i64Replay), 1u);
    EXPECT_EQ(stProfile.mapReplays[i64Replay].stSource.address.password, "replay-secret");
    EXPECT_EQ(stProfile.mapReplays[i64Replay].stSource.i64Value2, 1700003600);
}

TEST(VideoWallTest, OutputScreensPowerAndAudioReachTheDecoder) {
    WallRig rig;
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    const int64_t idNvd = rig.AddNvd("10.20.1.9", 2);
    ASSERT_GT(idNvd, 0);
    ASSERT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 0);
    rig.m_lib.m_sim.ClearJournal();

    EXPECT_EQ(rig.m_observer.Response(wall.DisplayOutputScreen(idNvd, false)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(wall.ControlPower(idNvd, 3, "standby", 7, true)).iResult, 0);
    SeenWall stSeen = rig.m_observer.Response(wall.QueryAudioStatus(idNvd, "Output 2"));
    EXPECT_EQ(stSeen.iResult, 0);
    ASSERT_EQ(stSeen.vecAudio.size(), 1u);
    // Audio is off before the enable request, so the flag and the value 9 read back afterwards
    // come from that request and not from the device's starting state.
    EXPECT_FALSE(stSeen.vecAudio[0].bEnable);
    EXPECT_EQ(rig.m_observer.Response(wall.EnableAudio(idNvd, "Output 2", 9, true)).iResult, 0);
    stSeen = rig.m_observer.Response(wall.QueryAudioStatus(idNvd, "Output 2"));
    ASSERT_EQ(stSeen.vecAudio.size(), 1u);
    EXPECT_EQ(stSeen.vecAudio[0].iValue, 9);
    EXPECT_TRUE(stSeen.vecAudio[0].bEnable);
    // An unknown output is sent as channel -1 and refused by the device, as with the window
    // requests. The journal check at the end confirms that the call went out.
    EXPECT_EQ(rig.m_observer.Response(wall.QueryAudioStatus(idNvd, "no such output")).iResult, 1);

    const Tarsdk::SimDeviceProfile stProfile = rig.Sim(rig.m_idLastSim);
    EXPECT_FALSE(stProfile.bOutputsShown);
    EXPECT_EQ(stProfile.stPower.iParam1, 3);
    EXPECT_EQ(stProfile.stPower.strParam, "standby");
    EXPECT_EQ(stProfile.stPower.iParam2, 7);
    EXPECT_TRUE(stProfile.stPower.bFlag);
    // Counts the power commands the device received, so a request sent twice would fail even
    // though its values would look right.
    EXPECT_EQ(stProfile.stPower.iCommands, 1);
    const std::vector<std::string> vecCalls = rig.TvWallCalls();
    EXPECT_TRUE(Contains(vecCalls, "ControlPower 3 standby 7 1"));
    EXPECT_TRUE(Contains(vecCalls, "EnableAudio 1 9 1"));
    EXPECT_TRUE(Contains(vecCalls, "QueryAudioStatus -1"));
}

// A failed move still carries the place the decoder reports; an answer of another operation's type is a
// failure that fills nothing.
TEST(VideoWallTest, MoveAnswersCarryTheirPlaceOnFailureAndForeignTypesFillNothing) {
    WallRig rig;
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    const int64_t idNvd = rig.AddNvd("10.20.1.10", 2);
    ASSERT_GT(idNvd, 0);
    // Waits for the pending request of the given operation, then pushes pAnswer under its id with
    // the chosen type and error code. The script set before each use keeps the simulator from
    // answering first. A failed ASSERT ends the lambda only, not the test.
    auto answerOf = [&](const char* pszOperation, std::shared_ptr<Tarsdk::SdkDeviceMsg> pAnswer, int iType,
                        int iError) {
        std::vector<int> vecIds;
        ASSERT_TRUE(kelvotest::WaitUntil([&] {
            vecIds = rig.RequestIds(pszOperation);
            return !vecIds.empty();
        }));
        ASSERT_EQ(vecIds.size(), 1u);
        pAnswer->iType = iType;
        pAnswer->iKind = Tarsdk::SDK_MSG_RESPONSE;
        pAnswer->iRequestID = vecIds[0];
        pAnswer->iErrorCode = iError;
        pAnswer->llDeviceID = idNvd;
        ASSERT_TRUE(rig.m_lib.m_sim.Push(pAnswer));
    };
    rig.m_lib.m_sim.Script("MoveWindow", Tarsdk::SimSdk::kAnyDevice, {0, 0, true, false, false, 1});
    const KelvoLogic::WindowRect stRect = Rect(1, 1, 2, 2);
    const int iMove = wall.MoveWindow(idNvd, "Output 1", 0, &stRect);
    auto pMoved = std::make_shared<Tarsdk::SdkWindowRectMsg>();
    // The message keeps a plain pointer to this rectangle, so it has to live until the response
    // has been read. As a local of the test it does.
    const Tarsdk::SdkWindowRect stReported{5, 6, 7, 8};
    pMoved->pRect = &stReported;
    answerOf("MoveWindow", pMoved, Tarsdk::SDK_MSG_TVWALL_WINDOW_MOVED, 3);
    SeenWall stSeen = rig.m_observer.Response(iMove);
    EXPECT_EQ(stSeen.iResult, 1);
    ASSERT_TRUE(stSeen.bHasRect);
    // The rectangle is the one reported with the failure, 5 to 8, and not the one requested, so a
    // host can put the window back where the decoder says it is.
    EXPECT_EQ(stSeen.stRect.left, 5);
    EXPECT_EQ(stSeen.stRect.bottom, 8);

    rig.m_lib.m_sim.Script("GetSplitCap", Tarsdk::SimSdk::kAnyDevice, {0, 0, true, false, false, 1});
    const int iCap = wall.GetSplitCap(idNvd, "Output 1");
    auto pNames = std::make_shared<Tarsdk::SdkNamesMsg>();
    pNames->vecNames = {"not", "modes"};
    // The error code is 0 and the request id matches, so nothing but the type is wrong. That is
    // enough to give result 1, and the names are not passed on as split modes.
    answerOf("GetSplitCap", pNames, Tarsdk::SDK_MSG_TVWALL_SCHEME_NAMES, 0);
    stSeen = rig.m_observer.Response(iCap);
    EXPECT_EQ(stSeen.iResult, 1);
    EXPECT_FALSE(stSeen.bHasList);
}

TEST(VideoWallTest, ModuleOffTheBusPostsNothing) {
    // The module is created on its own, without the rig, and held by a reference-counted pointer.
    // The plain reference below is valid as long as pWall lives.
    ozl::DRef<KelvoLogic::VideoWall> pWall(new KelvoLogic::VideoWall(nullptr, nullptr, ""));
    KelvoLogic::VideoWall& wall = *pWall;
    EXPECT_EQ(wall.Init(), 0);
    // With nothing to post to, a request returns -1 in place of a sequence number, and no response
    // will follow. Callers have to test for this before waiting for an answer.
    EXPECT_EQ(wall.UpdateSingleWall(1), -1);
    EXPECT_EQ(wall.LoadAllWall("x"), -1);
    // The tables are empty, so lookups give their usual values for something not found: -1 for a
    // channel and an empty string for a name.
    EXPECT_EQ(wall.GetDecoderChannel(1, "a"), -1);
    EXPECT_EQ(wall.GetOutputName(1, 0), "");
    EXPECT_EQ(wall.RebuildSingleWall(1), -1);
    EXPECT_EQ(wall.RefreshWindowIds(1), -1);
    EXPECT_EQ(wall.UnInit(), 0);
}

}  // namespace

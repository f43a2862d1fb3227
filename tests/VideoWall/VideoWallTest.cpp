#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VideoWall.h"
#include "VideoWallModuleSupport.h"
#include "VideoWallTestSupport.h"

namespace {

using KelvoLogic::EventCode::VideoWallNotifySchemeTour;
using KelvoLogic::EventCode::VideoWallNotifyWindowTour;
using vwtest::SeenWall;
using vwtest::WallRig;

constexpr int64_t kClockStart = 1700000000000LL;

bool Contains(const std::vector<std::string>& vec, const std::string& str) {
    return std::find(vec.begin(), vec.end(), str) != vec.end();
}

size_t CountPrefix(const std::vector<std::string>& vec, const std::string& strPrefix) {
    return static_cast<size_t>(std::count_if(vec.begin(), vec.end(), [&](const std::string& s) {
        return s.compare(0, strPrefix.size(), strPrefix) == 0;
    }));
}

// A two-screen wall as the host describes one; the ids it carries are replaced by the module.
KelvoLogic::SingleWall HostWall(int32_t iFirstChannel) {
    KelvoLogic::SingleWall stWall = vwtest::Wall(0, 7, "host wall");
    stWall.layout.screens[0].idComposite = "host-1";
    stWall.layout.screens[0].outputs = {{"HDMI", iFirstChannel}};
    stWall.layout.screens[1].idComposite = "host-2";
    return stWall;
}

TEST(VideoWallTest, UpdateOfLocalDecoderStoresTheDefaultWallOnceWithConsecutiveIds) {
    WallRig rig;
    const int64_t idDecoder = rig.AddLocalDecoder("10.20.0.1", 4);
    ASSERT_GT(idDecoder, 0);
    vwtest::ManualClock clock(kClockStart);
    rig.m_lib.m_sim.ClearJournal();

    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idDecoder)).iResult, 0);
    int iFound = -1;
    KelvoLogic::SingleWall stWall = rig.Stored(idDecoder, 0, &iFound);
    ASSERT_EQ(iFound, 0);
    EXPECT_TRUE(stWall.bLocal);
    EXPECT_EQ(stWall.layout.name, "MonitorWall");
    EXPECT_EQ(stWall.layout.row, 24);
    EXPECT_EQ(stWall.layout.col, 24);
    ASSERT_EQ(stWall.layout.screens.size(), 4u);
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
    EXPECT_EQ(rig.m_pModule->GetOutputValue(idDecoder, 2, 1), -1);

    // A second update leaves the stored layout as it is.
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idDecoder)).iResult, 0);
    EXPECT_EQ(rig.Stored(idDecoder, 0).layout.screens[0].idComposite, std::to_string(kClockStart));
    EXPECT_FALSE(Contains(rig.TvWallCalls(), "UpdateSingleWall"));

    // Within the same millisecond, a new wall gets ids after those already handed out.
    const SeenWall stAdded = rig.m_observer.Response(rig.m_pWall->AddSingleWall(idDecoder, nullptr));
    EXPECT_EQ(stAdded.iResult, 1);
    KelvoLogic::SingleWall stHost = HostWall(3);
    const SeenWall stAdd = rig.m_observer.Response(rig.m_pWall->AddSingleWall(idDecoder, &stHost));
    EXPECT_EQ(stAdd.iResult, 0);
    EXPECT_EQ(stAdd.iLayoutID, 0);
    stWall = rig.Stored(idDecoder, 0);
    ASSERT_EQ(stWall.layout.screens.size(), 2u);
    EXPECT_EQ(stWall.layout.idLayout, 0);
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
    rig.m_lib.m_sim.ClearJournal();
    KelvoLogic::IVideoWall& wall = *rig.m_pWall;
    struct Case {
        const char* pszName;
        std::function<int()> fnPost;
    };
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
        EXPECT_EQ(rig.m_observer.Response(c.fnPost()).iResult, 1) << c.pszName;
    }
    EXPECT_TRUE(rig.TvWallCalls().empty());

    // Without device management nothing that needs a device is tried.
    wall.SetDeviceManager(nullptr);
    EXPECT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idLocal)).iResult, 1);
    EXPECT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 1);
    EXPECT_EQ(rig.m_observer.Response(wall.GetScene(idNvd, 1)).iResult, 1);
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

    EXPECT_EQ(rig.m_observer.Response(wall.UpdateSingleWall(idNvd)).iResult, 0);
    KelvoLogic::SingleWall stWall = rig.Stored(idNvd, 1);
    EXPECT_FALSE(stWall.bLocal);
    EXPECT_EQ(stWall.layout.name, "Wall 1");
    ASSERT_EQ(stWall.layout.screens.size(), 3u);
    EXPECT_EQ(rig.m_pModule->GetDecoderChannel(idNvd, "Output 2"), 1);
    EXPECT_EQ(rig.m_pModule->GetOutputName(idNvd, 2), "Output 3");
    EXPECT_EQ(rig.m_pModule->GetOutputValue(idNvd, 1, 0), 1001);

    const SeenWall stStatus = rig.m_observer.Response(wall.QuerySingleWallStatus(idNvd));
    EXPECT_EQ(stStatus.iResult, 0);
    ASSERT_TRUE(stStatus.bHasList);
    ASSERT_EQ(stStatus.vecStatus.size(), 1u);
    EXPECT_EQ(stStatus.vecStatus[0].idLayout, 1);
    EXPECT_TRUE(stStatus.vecStatus[0].enable);

    KelvoLogic::SingleWall stHost = HostWall(0);
    const SeenWall stAdd = rig.m_observer.Response(wall.AddSingleWall(idNvd, &stHost));
    EXPECT_EQ(stAdd.iResult, 0);
    EXPECT_EQ(stAdd.iLayoutID, 2);
    int iFound = -1;
    stWall = rig.Stored(idNvd, 2, &iFound);
    ASSERT_EQ(iFound, 0);
    EXPECT_EQ(stWall.layout.name, "host wall");
    EXPECT_NE(stWall.layout.screens[0].idComposite, "host-1");

    EXPECT_EQ(rig.m_observer.Response(wall.EnableSingleWall(idNvd, 2, false)).iResult, 0);
    EXPECT_FALSE(rig.Stored(idNvd, 2).layout.enable);

    stWall.layout.name = "renamed";
    EXPECT_EQ(rig.m_observer.Response(wall.ModifySingleWall(idNvd, &stWall, true)).iResult, 0);
    EXPECT_EQ(rig.Stored(idNvd, 2).layout.name, "renamed");

    EXPECT_EQ(rig.m_observer.Response(wall.DelSingleWall(idNvd, 2)).iResult, 0);
    rig.Stored(idNvd, 2, &iFound);
    EXPECT_EQ(iFound, -1);
    const std::vector<std::string> vecCalls = rig.TvWallCalls();
    EXPECT_TRUE(Contains(vecCalls, "EnableSingleWall host wall 0"));
    EXPECT_TRUE(Contains(vecCalls, "DelSingleWall renamed"));
}

TEST(VideoWallTest, LocalDecoderRefusesTheWallOperationsItDoesNotOffer) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.6");
    ASSERT_GT(idLocal, 0);
    auto* pTvWall =
        static_cast<Tarsdk::TvWallSubModule*>(rig.m_lib.m_sim.GetSubModule(Tarsdk::SDK_MODULE_TVWALL));
    std::vector<Tarsdk::SdkWallOutput> vecOutputs;
    EXPECT_EQ(pTvWall->GetOutputs(idLocal, &vecOutputs), Tarsdk::SimSdk::kErrNotSupported);
    std::vector<Tarsdk::SdkWindowId> vecIds;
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
    EXPECT_EQ(stNvd.vecScenes[0].idComposite, "screen-0");
    EXPECT_EQ(rig.TvWallCalls(),
              (std::vector<std::string>{"GetScene 1", "RefreshWindows", "RefreshLayout 1"}));

    rig.m_lib.m_sim.ClearJournal();
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->GetScene(idMatrix, 3)).iResult, 0);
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
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->GetScene(idNvd, 1)).iResult, 1);
    EXPECT_EQ(rig.TvWallCalls(), (std::vector<std::string>{"GetScene 1"}));
}

TEST(VideoWallTest, AnswersOfAnotherTypeDuplicatesAndRefusalsAreHandledSafely) {
    WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.20.0.10", 2);
    ASSERT_GT(idNvd, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idNvd)).iResult, 0);
    const std::vector<KelvoLogic::SingleWall>::size_type nWalls = [&] {
        std::vector<KelvoLogic::SingleWall> vec;
        rig.m_pWall->GetDeviceWalls(idNvd, vec);
        return vec.size();
    }();

    // The scene request waits; an answer of the wall-list type reaches it: only its outcome counts.
    rig.m_lib.m_sim.Script("GetScene", Tarsdk::SimSdk::kAnyDevice, {0, 0, true, false, false, 1});
    const int iSequence = rig.m_pWall->GetScene(idNvd, 1);
    std::vector<int> vecIds;
    for (int i = 0; i < 1000 && vecIds.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        vecIds = rig.RequestIds("GetScene");
    }
    ASSERT_EQ(vecIds.size(), 1u);
    auto pWrong = std::make_shared<Tarsdk::SdkWallLayoutsMsg>();
    pWrong->iType = Tarsdk::SDK_MSG_TVWALL_WALLS;
    pWrong->iKind = Tarsdk::SDK_MSG_RESPONSE;
    pWrong->iRequestID = vecIds[0];
    pWrong->llDeviceID = idNvd;
    ASSERT_TRUE(rig.m_lib.m_sim.Push(pWrong));
    const SeenWall stScene = rig.m_observer.Response(iSequence);
    EXPECT_EQ(stScene.iResult, 0);
    EXPECT_FALSE(stScene.bHasList);
    std::vector<KelvoLogic::SingleWall> vecAfter;
    rig.m_pWall->GetDeviceWalls(idNvd, vecAfter);
    EXPECT_EQ(vecAfter.size(), nWalls);  // the empty wall list was not applied

    // An add answer without its layout copies nothing: no layout id, nothing stored.
    rig.m_lib.m_sim.Script("AddSingleWall", Tarsdk::SimSdk::kAnyDevice, {0, 0, true, false, false, 1});
    KelvoLogic::SingleWall stHost = HostWall(0);
    const int iAdd = rig.m_pWall->AddSingleWall(idNvd, &stHost);
    std::vector<int> vecAddIds;
    for (int i = 0; i < 1000 && vecAddIds.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        vecAddIds = rig.RequestIds("AddSingleWall");
    }
    ASSERT_EQ(vecAddIds.size(), 1u);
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
    ASSERT_TRUE(rig.m_lib.m_sim.WaitAllDelivered());
    EXPECT_EQ(rig.m_observer.Count(KelvoLogic::EVENT_STAGE_RESPONSE,
                                   KelvoLogic::EventCode::VideoWallQuerySingleWallStatus),
              1u);

    // A refused request is answered at once.
    rig.m_lib.m_sim.Script("UpdateSingleWall", Tarsdk::SimSdk::kAnyDevice, {0, 0, false, false, true, 1});
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idNvd)).iResult, 1);
}

TEST(VideoWallTest, ComposedWallsAreKeptByTheStore) {
    WallRig rig;
    KelvoLogic::MultipleWall stWall = vwtest::Composed("hall", 5);
    const SeenWall stAdd = rig.m_observer.Response(rig.m_pWall->AddMultipleWall(&stWall));
    EXPECT_EQ(stAdd.iResult, 0);
    EXPECT_EQ(stAdd.i64WallID, 1);
    stWall.id = stAdd.i64WallID;
    stWall.name = "hall 2";
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->ModifyMultipleWall(&stWall)).iResult, 0);
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->EnableMultipleWall(1, false)).iResult, 0);
    KelvoLogic::MultipleWall stStored;
    ASSERT_EQ(rig.m_pWall->GetMultipleWall(1, stStored), 0);
    EXPECT_EQ(stStored.name, "hall 2");
    EXPECT_FALSE(stStored.enable);
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->DelMultipleWall(1)).iResult, 0);
    EXPECT_EQ(rig.m_pWall->GetMultipleWall(1, stStored), -1);
}

TEST(VideoWallTest, WallFileRoundTripsThroughTheRequests) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.11", 2);
    ASSERT_GT(idLocal, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);
    const std::string strPath = rig.m_lib.m_dir.File("walls.xml");
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->SaveAllWall(strPath.c_str())).iResult, 0);
    rig.m_pWall->RemoveDevice(idLocal);
    int iFound = 0;
    rig.Stored(idLocal, 0, &iFound);
    EXPECT_EQ(iFound, -1);
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->LoadAllWall(strPath.c_str())).iResult, 0);
    EXPECT_EQ(rig.Stored(idLocal, 0, &iFound).layout.screens.size(), 2u);
    EXPECT_EQ(
        rig.m_observer.Response(rig.m_pWall->LoadAllWall(rig.m_lib.m_dir.File("none.xml").c_str())).iResult,
        1);
}

TEST(VideoWallTest, DelSingleWallOfLocalDecoderDropsLayoutZeroAndTheNamedLayoutsSchemes) {
    WallRig rig;
    const int64_t idLocal = rig.AddLocalDecoder("10.20.0.12", 2);
    ASSERT_GT(idLocal, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idLocal)).iResult, 0);
    KelvoLogic::VideoWallTour& tour = *rig.m_pModule->GetTour();
    const KelvoLogic::SingleWall stWall = rig.Stored(idLocal, 0);
    const std::vector<std::string> vecComposites = {stWall.layout.screens[0].idComposite};
    ASSERT_EQ(tour.SaveScheme(idLocal, 5, "five", vecComposites), 0);
    ASSERT_EQ(tour.SaveScheme(idLocal, 0, "zero", vecComposites), 0);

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
    for (const char* pszName : {"a", "b", "c"})
        ASSERT_EQ(tour.SaveScheme(idLocal, 0, pszName, vecComposites), 0);
    KelvoLogic::SingleWall stHost = HostWall(1);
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
    const std::string strFirst = rig.Stored(idLocal, 0).layout.screens[0].idComposite;
    ASSERT_EQ(tour.SaveScheme(idLocal, 0, "kept", {strFirst}), 0);

    EXPECT_EQ(rig.m_pWall->RemoveDevice(idLocal), 0);
    std::vector<KelvoLogic::SingleWall> vecWalls;
    rig.m_pWall->GetDeviceWalls(idLocal, vecWalls);
    EXPECT_TRUE(vecWalls.empty());
    std::vector<std::string> vecNames;
    tour.GetSchemeNames(idLocal, 0, vecNames);
    EXPECT_TRUE(vecNames.empty());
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
    ASSERT_EQ(tour.SaveScheme(idLocal, 0, "left", vecComposites), 0);
    showOn(1, 22);
    ASSERT_EQ(tour.SaveScheme(idLocal, 0, "right", vecComposites), 0);
    KelvoLogic::WallScheme stScheme;
    ASSERT_EQ(tour.FindScheme(idLocal, 0, "left", stScheme), 0);
    ASSERT_EQ(stScheme.scenes.size(), 2u);
    ASSERT_EQ(stScheme.scenes[0].windows.size(), 1u);  // channel 0 is the first composite's
    EXPECT_EQ(stScheme.scenes[0].windows[0].idWindow, 11);

    showOn(0, 99);
    rig.m_lib.m_sim.ClearJournal();
    ASSERT_EQ(tour.SetSchemeTour(idLocal, 0, 5, {"left", "right"}), 0);
    ASSERT_EQ(tour.EnableSchemeTour(idLocal, 0, true), 0);  // the first step runs at once
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifySchemeTour, 1));
    ozl::DClock::Advance(5000);
    ASSERT_TRUE(rig.m_observer.WaitNotify(VideoWallNotifySchemeTour, 2));
    tour.EnableSchemeTour(idLocal, 0, false);

    const std::vector<SeenWall> vecSteps = rig.m_observer.Notifies(VideoWallNotifySchemeTour);
    ASSERT_GE(vecSteps.size(), 2u);
    EXPECT_EQ(vecSteps[0].strText, "left");
    EXPECT_EQ(vecSteps[1].strText, "right");
    EXPECT_EQ(vecSteps[0].i64DeviceID, idLocal);
    EXPECT_EQ(vecSteps[0].iLayoutID, 0);
    EXPECT_EQ(CountPrefix(rig.TvWallCalls(), "SetChannelWindows 0 1"), vecSteps.size());
    // The decoder shows the last scheme loaded.
    Tarsdk::SimDeviceProfile stProfile;
    rig.m_lib.m_sim.GetDevice(rig.m_idLastSim, &stProfile);
    ASSERT_EQ(stProfile.mapChannelWindows[1].windows.size(), 1u);
    EXPECT_EQ(stProfile.mapChannelWindows[1].windows[0].idWindow, 22);
    EXPECT_TRUE(stProfile.mapChannelWindows[0].windows.empty());
}

TEST(VideoWallTest, PushedTourStepsBecomeNotifications) {
    WallRig rig;
    const int64_t idNvd = rig.AddNvd("10.20.0.16", 2);
    ASSERT_GT(idNvd, 0);
    ASSERT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(idNvd)).iResult, 0);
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
        ASSERT_TRUE(rig.m_lib.m_sim.WaitAllDelivered());
    };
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
    EXPECT_EQ(rig.m_observer.Response(rig.m_pWall->UpdateSingleWall(777)).iResult, 1);
    EXPECT_EQ(rig.TvWallCalls(), (std::vector<std::string>{"UpdateSingleWall"}));
    const SeenWall stStatus = rig.m_observer.Response(rig.m_pWall->QuerySingleWallStatus(777));
    EXPECT_EQ(stStatus.iResult, 1);
    EXPECT_FALSE(stStatus.bHasList);
}

TEST(VideoWallTest, ModuleOffTheBusPostsNothing) {
    ozl::DRef<KelvoLogic::VideoWall> pWall(new KelvoLogic::VideoWall(nullptr, nullptr, ""));
    KelvoLogic::VideoWall& wall = *pWall;
    EXPECT_EQ(wall.Init(), 0);
    EXPECT_EQ(wall.UpdateSingleWall(1), -1);
    EXPECT_EQ(wall.LoadAllWall("x"), -1);
    EXPECT_EQ(wall.GetDecoderChannel(1, "a"), -1);
    EXPECT_EQ(wall.GetOutputName(1, 0), "");
    EXPECT_EQ(wall.RebuildSingleWall(1), -1);
    EXPECT_EQ(wall.RefreshWindowIds(1), -1);
    EXPECT_EQ(wall.UnInit(), 0);
}

}  // namespace

// The scheme and tour engine: stored schemes and tours, the exact scheme file and its load cases, the
// protected source passwords and their key file, pushing and capturing schemes on a simulated decoder,
// and the scheme tour stepping on the manual clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <tuple>

#include "OrganizationTestSupport.h"
#include "VideoWallTestSupport.h"
#include "ozl/DBase64.h"
#include "ozl/DTime.h"

namespace {

using namespace KelvoLogic;
using vwtest::ReadFile;
using vwtest::TourRig;
using vwtest::Window;
using vwtest::WriteFile;

// The expected scheme file further down spells this id out as 4242, so changing the rig's constant
// breaks that byte comparison.
constexpr int64_t kDecoder = TourRig::kDecoder;

// Returns the names in stored order so a test can compare them in one expression. Without pResult
// the result code is dropped, and an unknown device then looks the same as a layout with no
// schemes. Pass pResult where that difference matters.
std::vector<std::string> SchemeNames(VideoWallTour& tour, int64_t idDevice, int32_t idLayout,
                                     int* pResult = nullptr) {
    std::vector<std::string> vec;
    int iResult = tour.GetSchemeNames(idDevice, idLayout, vec);
    if (pResult != nullptr) *pResult = iResult;
    return vec;
}

// Shows two windows on channel 0 and one on channel 2 of the simulated decoder.
void ShowWindows(TourRig& rig, const std::string& strPassword) {
    Tarsdk::SdkScene first;
    // A captured scheme must carry the composite id its caller asked for. This different id makes
    // it visible if the decoder's own one leaks through.
    first.idComposite = "decoder's own";
    for (int32_t i = 0; i < 2; ++i) {
        Tarsdk::SdkWindow window;
        window.idWindow = i;
        window.zOrder = 5 - i;
        window.right = 960 * (i + 1);
        window.source.enable = true;
        window.source.address = {"10.1.1." + std::to_string(i), 37777, "viewer", strPassword};
        // Nonzero on purpose. A capture keeps the extra values, while a push sends them as 0 and
        // the scheme file does not hold them, so a 0 found later tells which path the window took.
        window.source.iExtra1 = 7;
        window.source.no = i;
        window.source.iExtra2 = 8;
        first.windows.push_back(window);
    }
    Tarsdk::SdkScene third;
    // One default window: source disabled, password empty. It counts as a window, yet adds no
    // protected value when a scheme holding it is saved.
    third.windows.resize(1);
    // Channels and scenes pair up by index: the first scene goes to channel 0, the third to
    // channel 2. Channel 1 is left alone.
    std::vector<int32_t> vecChannels = {0, 2};
    std::vector<Tarsdk::SdkScene> vecScenes = {first, third};
    // A failed ASSERT returns from the function it stands in, which is why this helper returns
    // void. It ends the helper, not the test that called it.
    ASSERT_EQ(rig.TvWall()->SetChannelWindows(kDecoder, &vecChannels, &vecScenes), 0);
}

// Follows one scheme through a capture, a change of the decoder's picture and a push back, then
// checks that failed calls leave the store alone.
TEST(VideoWallTourTest, CapturesAndPushesSchemesThroughTheDecoder) {
    TourRig rig;
    rig.AttachDecoder();
    rig.m_tour->Init(rig.TvWall(), rig.m_wall.Get());
    ShowWindows(rig, "pw-1");

    // The composites stand for channels 0, 2 and 1, in this order, and the scenes come back in the
    // order asked for, not in channel order. So scene 0 has the two windows, scene 1 the single
    // one and scene 2 none.
    ASSERT_EQ(rig.m_tour->SaveScheme(kDecoder, 0, "morning", {"S1", "S3", "S2"}), 0);
    WallScheme scheme;
    ASSERT_EQ(rig.m_tour->FindScheme(kDecoder, 0, "morning", scheme), 0);
    ASSERT_EQ(scheme.scenes.size(), 3u);
    EXPECT_EQ(scheme.scenes[0].idComposite, "S1");  // ours, not the decoder's
    EXPECT_FALSE(scheme.scenes[0].bExtra);
    ASSERT_EQ(scheme.scenes[0].windows.size(), 2u);
    EXPECT_EQ(scheme.scenes[0].windows[1].zOrder, 4);
    EXPECT_EQ(scheme.scenes[0].windows[1].source.address.password, "pw-1");
    EXPECT_EQ(scheme.scenes[0].windows[1].source.iExtra1, 7);  // kept as the decoder gave them
    EXPECT_EQ(scheme.scenes[1].windows.size(), 1u);
    EXPECT_TRUE(scheme.scenes[2].windows.empty());

    // Another picture on the decoder, then the stored scheme back onto it.
    ShowWindows(rig, "pw-2");
    // ShowWindows has just filled channel 2 again, so it is emptied here with one scene without
    // windows. Now both channels differ from the stored scheme, and the checks after LoadScheme
    // can pass only if the push really restored them.
    std::vector<int32_t> vecEmpty = {2};
    std::vector<Tarsdk::SdkScene> vecNone(1);
    ASSERT_EQ(rig.TvWall()->SetChannelWindows(kDecoder, &vecEmpty, &vecNone), 0);
    ASSERT_EQ(rig.m_tour->LoadScheme(kDecoder, 0, "morning"), 0);
    // The same channel order as in the capture, so vecNow lines up index by index with the scenes
    // of the stored scheme.
    std::vector<int32_t> vecChannels = {0, 2, 1};
    std::vector<Tarsdk::SdkScene> vecNow;
    ASSERT_EQ(rig.TvWall()->GetChannelWindows(kDecoder, &vecChannels, &vecNow), 0);
    ASSERT_EQ(vecNow.size(), 3u);
    ASSERT_EQ(vecNow[0].windows.size(), 2u);
    EXPECT_EQ(vecNow[0].idComposite, "S1");
    EXPECT_EQ(vecNow[0].windows[0].source.address.password, "pw-1");
    EXPECT_EQ(vecNow[0].windows[0].source.iExtra1, 0);  // sent as 0
    EXPECT_EQ(vecNow[0].windows[0].source.iExtra2, 0);
    EXPECT_EQ(vecNow[1].windows.size(), 1u);
    EXPECT_TRUE(vecNow[2].windows.empty());

    // The decoder's refusals come back unchanged and store nothing.
    EXPECT_EQ(rig.m_tour->SaveScheme(kDecoder, 0, "bad", {"S1", "unknown composite"}),
              Tarsdk::SimSdk::kErrBadArgument);
    // An unknown device and an unknown composite give different decoder codes, and SaveScheme
    // passes each on. The name list below proves that neither attempt left a "bad" scheme behind.
    EXPECT_EQ(rig.m_tour->SaveScheme(999, 0, "bad", {"S1"}), Tarsdk::SimSdk::kErrUnknownTarget);
    EXPECT_EQ(SchemeNames(*rig.m_tour, kDecoder, 0), (std::vector<std::string>{"morning"}));
    // Here the answer is the tour's own -1: the scheme is looked up by device, layout and name,
    // and "morning" exists under layout 0 only.
    EXPECT_EQ(rig.m_tour->LoadScheme(kDecoder, 0, "no such scheme"), -1);
    EXPECT_EQ(rig.m_tour->LoadScheme(kDecoder, 1, "morning"), -1);
}

// Callers reach sub-interface operations by position: the two window operations are slots 67 and 68.
template <class F>
size_t SlotOf(F pmf) {
    // A template because each operation has its own signature and so its own member pointer type.
    // The assertion guards the memcpy below, which reads one pointer-sized word from the start of
    // pmf.
    static_assert(sizeof(F) >= sizeof(uintptr_t), "Itanium member pointer");
    uintptr_t uRaw = 0;
    // memcpy reads the raw word without breaking the aliasing rules. For slot 67 with 8-byte
    // pointers that word is 1 + 67 * 8 = 537, and (537 - 1) / 8 gives 67 again.
    std::memcpy(&uRaw, &pmf, sizeof uRaw);
    return (uRaw - 1) / sizeof(void*);  // a virtual member's pointer holds 1 + its vtable offset
}

// A virtual function added, removed or moved ahead of slot 68 shifts the slots behind it, and
// callers that go by position would then reach the wrong operation. The checks are spread over the
// table, so the first one to fail narrows down where the shift began.
TEST(VideoWallTourTest, TvWallWindowOperationsSitInSlots67And68) {
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::RegisterCallback), 1u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::Reserved3), 3u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::UpdateSingleWall), 4u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::ClearDecoderScene), 13u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::GetSplitCap), 14u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::EnableAudio), 60u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::GetOutputs), 61u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::GetWindowIds), 62u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::RefreshChannel), 63u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::RefreshWindows), 66u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::GetChannelWindows), 67u);
    EXPECT_EQ(SlotOf(&Tarsdk::TvWallSubModule::SetChannelWindows), 68u);
}

// A refused call must change no channel at all, not even those listed before the bad one. The
// cases are run first and the whole decoder is read afterwards, so one leftover window from any of
// them would show.
TEST(VideoWallTourTest, TvWallSlotsOfTheSimulatedDecoderAnswerInTheCallAllOrNothing) {
    TourRig rig;
    rig.AttachDecoder();
    Tarsdk::TvWallSubModule& tvWall = *rig.TvWall();
    Tarsdk::SdkScene scene;
    scene.windows.resize(2);
    // This text is a search word: the last loop looks for "never" in each argument the simulated
    // decoder has journaled.
    scene.windows[0].source.address.password = "never journaled";
    const std::vector<Tarsdk::SdkScene> vecTwo = {scene, scene};
    // The scenes are held by pointer so that a case can pass null. The channels are a copy of each
    // case's own.
    struct Case {
        const char* pszName;
        int64_t llDevice;
        std::vector<int32_t> vecChannels;
        const std::vector<Tarsdk::SdkScene>* pScenes;
        int iResult;
    };
    // "fewer scenes than channels" pairs three channels with two scenes, and "one unknown channel"
    // puts the valid channel 0 first. An implementation that applied entries one at a time would
    // have changed channel 0 before it met the error.
    const Case cases[] = {
        {"unknown device", 1, {0, 1}, &vecTwo, Tarsdk::SimSdk::kErrUnknownTarget},
        {"fewer scenes than channels", kDecoder, {0, 1, 2}, &vecTwo, Tarsdk::SimSdk::kErrBadArgument},
        {"one unknown channel", kDecoder, {0, 9}, &vecTwo, Tarsdk::SimSdk::kErrBadArgument},
        {"channel -1", kDecoder, {-1, 0}, &vecTwo, Tarsdk::SimSdk::kErrBadArgument},
        {"no scenes", kDecoder, {0, 1}, nullptr, Tarsdk::SimSdk::kErrBadArgument},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tvWall.SetChannelWindows(c.llDevice, &c.vecChannels, c.pScenes), c.iResult) << c.pszName;
    }
    // Reads channels 0 to 3 in one call, so the result also shows that the cases above left none
    // of them half changed.
    std::vector<int32_t> vecAll = {0, 1, 2, 3};
    std::vector<Tarsdk::SdkScene> vecNow;
    ASSERT_EQ(tvWall.GetChannelWindows(kDecoder, &vecAll, &vecNow), 0);
    ASSERT_EQ(vecNow.size(), 4u);
    for (const Tarsdk::SdkScene& stScene : vecNow) EXPECT_TRUE(stScene.windows.empty());  // nothing changed
    EXPECT_EQ(tvWall.GetChannelWindows(kDecoder, &vecAll, nullptr), Tarsdk::SimSdk::kErrBadArgument);

    // Deliberately out of order, with channel 0 left out: windows must land on channels 3 and 1 as
    // listed, not on the first two channels.
    std::vector<int32_t> vecPair = {3, 1};
    ASSERT_EQ(tvWall.SetChannelWindows(kDecoder, &vecPair, &vecTwo), 0);
    // Emptied before it is used again, so the sizes checked below can come only from this read.
    vecNow.clear();
    ASSERT_EQ(tvWall.GetChannelWindows(kDecoder, &vecAll, &vecNow), 0);
    EXPECT_EQ(vecNow[1].windows.size(), 2u);
    EXPECT_EQ(vecNow[3].windows.size(), 2u);
    EXPECT_TRUE(vecNow[0].windows.empty());

    // Makes the simulated decoder answer GetChannelWindows with 6, the first value of the script.
    // The arguments are the ones that succeeded just before, so the 6 can come only from the
    // script.
    rig.m_sim.Script("GetChannelWindows", Tarsdk::SimSdk::kAnyDevice, {6, 0, false, false, false, 1});
    EXPECT_EQ(tvWall.GetChannelWindows(kDecoder, &vecAll, &vecNow), 6);
    // The scenes with the marked password went through successful and refused calls alike, and the
    // journal of all of them must be free of it.
    for (const Tarsdk::SimCall& call : rig.m_sim.Journal()) {
        for (const std::string& strArg : call.vecArgs) EXPECT_EQ(strArg.find("never"), std::string::npos);
    }
}

// A composite that has no channel is not filtered out on the way. The wall's -1 goes to the
// decoder as it is, and the decoder's refusal becomes the result of SaveScheme.
TEST(VideoWallTourTest, WithoutChannelTablesTheDecoderIsAskedForChannelMinusOne) {
    TourRig rig;
    rig.AttachDecoder();
    ozl::DRef<VideoWall> plain(new VideoWall(nullptr, nullptr, ""));
    EXPECT_EQ(plain->GetDecoderChannel(kDecoder, "S1"), -1);
    rig.m_tour->Init(rig.TvWall(), plain.Get());
    // Drops whatever attaching the decoder and setting up the tour may have journaled, so exactly
    // one entry has to remain after the save.
    rig.m_sim.ClearJournal();
    EXPECT_EQ(rig.m_tour->SaveScheme(kDecoder, 0, "x", {"S1"}), Tarsdk::SimSdk::kErrBadArgument);
    std::vector<Tarsdk::SimCall> vecJournal = rig.m_sim.Journal();
    ASSERT_EQ(vecJournal.size(), 1u);
    EXPECT_EQ(vecJournal[0].strOperation, "GetChannelWindows");
    EXPECT_EQ(vecJournal[0].vecArgs, (std::vector<std::string>{"-1"}));
}

// Saving under a name in use takes the old entry out and appends the new one. A, B, C, A therefore
// ends as B, C, A: one entry for each name, the last saved at the end.
TEST(VideoWallTourTest, SaveSchemeReplacesByNameAndMovesToTheEnd) {
    TourRig rig;
    rig.AttachDecoder();
    rig.m_tour->Init(rig.TvWall(), rig.m_wall.Get());
    ShowWindows(rig, "pw");
    for (const char* pszName : {"A", "B", "C", "A"})
        ASSERT_EQ(rig.m_tour->SaveScheme(kDecoder, 3, pszName, {"S1"}), 0);
    EXPECT_EQ(SchemeNames(*rig.m_tour, kDecoder, 3), (std::vector<std::string>{"B", "C", "A"}));
    // The decoder answers only for what was asked; extra scenes are not kept.
    EXPECT_EQ(rig.m_tour->SaveScheme(kDecoder, 3, "none", {}), 0);
    WallScheme scheme;
    ASSERT_EQ(rig.m_tour->FindScheme(kDecoder, 3, "none", scheme), 0);
    // Saving with no composites is valid and stores a scheme without scenes, which can be found by
    // name like the others.
    EXPECT_TRUE(scheme.scenes.empty());
}

// Runs the edits on one device in sequence. Each step builds on the state the one before it left,
// so reordering them changes the expected lists.
TEST(VideoWallTourTest, EditsOfSchemesAndToursAndTheirUnknownCases) {
    TourRig rig;
    rig.AttachDecoder();
    rig.m_tour->Init(rig.TvWall(), rig.m_wall.Get());
    ShowWindows(rig, "pw");
    for (const char* pszName : {"A", "B", "C"})
        ASSERT_EQ(rig.m_tour->SaveScheme(kDecoder, 0, pszName, {"S1"}), 0);
    VideoWallTour& tour = *rig.m_tour;
    // A tour may name the same scheme more than once. "B" stands first and last here so that the
    // deletion below has two occurrences to choose from.
    EXPECT_EQ(tour.SetSchemeTour(kDecoder, 0, 5, {"B", "A", "C", "B"}), 0);
    // Deleting a scheme also edits the tour of its layout: {B, A, C, B} becomes {A, C, B}. The
    // second "B" stays although no scheme of that name is left.
    EXPECT_EQ(tour.DelScheme(kDecoder, 0, "B"), 0);
    int32_t iInterval = 0;
    // The old element shows that GetSchemeTour replaces what the caller's vector held and does not
    // append to it.
    std::vector<std::string> vecTour = {"left over"};
    ASSERT_EQ(tour.GetSchemeTour(kDecoder, 0, iInterval, vecTour), 0);
    EXPECT_EQ(iInterval, 5);
    EXPECT_EQ(vecTour, (std::vector<std::string>{"A", "C", "B"}));  // only the first occurrence went
    EXPECT_EQ(SchemeNames(tour, kDecoder, 0), (std::vector<std::string>{"A", "C"}));

    // Holds results already computed: the calls run while the array is being filled. A braced list
    // is evaluated from left to right, so the successful rename comes last, after the failing
    // calls.
    struct Case {
        const char* pszWhat;
        int iResult;
        int iExpected;
    };
    // Deleting a scheme that does not exist counts as done and gives 0, while an unknown device or
    // layout gives -1. Renaming is stricter: there an unknown scheme is an error too.
    const Case cases[] = {
        {"rename unknown device", tour.RenameScheme(1, 0, "A", "Z"), -1},
        {"rename unknown layout", tour.RenameScheme(kDecoder, 9, "A", "Z"), -1},
        {"rename unknown scheme", tour.RenameScheme(kDecoder, 0, "Q", "Z"), -1},
        {"delete unknown device", tour.DelScheme(1, 0, "A"), -1},
        {"delete unknown layout", tour.DelScheme(kDecoder, 9, "A"), -1},
        {"delete unknown scheme", tour.DelScheme(kDecoder, 0, "Q"), 0},
        {"tour of unknown layout", tour.GetSchemeTour(kDecoder, 9, iInterval, vecTour), -1},
        {"names of unknown device", tour.GetSchemeNames(1, 0, vecTour), -1},
        {"remove unknown layout", tour.RemoveLayout(kDecoder, 9), -1},
        {"enable unknown tour", tour.EnableSchemeTour(kDecoder, 9, true), -1},
        {"rename", tour.RenameScheme(kDecoder, 0, "C", "C2"), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.iResult, c.iExpected) << c.pszWhat;
    // "C2" stands where "C" stood: unlike saving again, a rename keeps the position. The failed
    // calls above left no trace in the list.
    EXPECT_EQ(SchemeNames(tour, kDecoder, 0), (std::vector<std::string>{"A", "C2"}));

    EXPECT_EQ(tour.RemoveLayout(kDecoder, 0), 0);
    // Starts at a value that is neither 0 nor -1, so the check below proves the code was really
    // written.
    int iResult = -5;
    EXPECT_TRUE(SchemeNames(tour, kDecoder, 0, &iResult).empty());
    EXPECT_EQ(iResult, 0);  // the layout's empty entry stays
    // Removing the layout takes its tour away altogether, although the layout itself still answers
    // with an empty list of schemes.
    EXPECT_EQ(tour.GetSchemeTour(kDecoder, 0, iInterval, vecTour), -1);
    // Removing the device drops the emptied layout entry as well, so the same query now gives -1
    // instead of 0.
    tour.RemoveDevice(kDecoder);
    SchemeNames(tour, kDecoder, 0, &iResult);
    EXPECT_EQ(iResult, -1);
}

// Time moves only by Advance here, so each step falls due at a known moment. The events still
// travel over the bus, so the test waits for the probe's count before it looks at what was posted.
TEST(VideoWallTourTest, TourStepsOnTheManualClockAndRestartsAtTheFirstName) {
    // The inner block makes sure the rig, and the timer with it, is gone before the clock is
    // switched back to real time at the end.
    ozl::DClock::UseManual(1000000);
    {
        TourRig rig;
        VideoWallTour& tour = *rig.m_tour;
        tour.Init(rig.TvWall(), rig.m_wall.Get());
        // The interval is in seconds and the clock counts milliseconds: 10 here means one step for
        // each 10000 advanced.
        tour.SetSchemeTour(kDecoder, 1, 10, {"A", "B", "C"});
        // Storing a tour does not start it, so there is no current scheme before EnableSchemeTour.
        EXPECT_EQ(tour.GetCurrentScheme(kDecoder, 1), "");
        ASSERT_EQ(tour.EnableSchemeTour(kDecoder, 1, true), 0);
        // Enabling shows the first scheme at once and posts it, without waiting for an interval to
        // pass.
        ASSERT_TRUE(rig.m_probe->WaitFor(1));
        EXPECT_EQ(tour.GetCurrentScheme(kDecoder, 1), "A");
        EXPECT_EQ(tour.GetCurrentScheme(kDecoder, 2), "");  // another layout
        // One millisecond short of the interval, then the last one: 9999 + 1 = 10000, which brings
        // the step from "A" to "B".
        ozl::DClock::Advance(9999);
        ozl::DClock::Advance(1);
        ASSERT_TRUE(rig.m_probe->WaitFor(2));
        EXPECT_EQ(tour.GetCurrentScheme(kDecoder, 1), "B");
        // Three more intervals starting from "B": on to "C", around to "A", and to "B" again. With
        // the two earlier events that makes five.
        for (int i = 0; i < 3; ++i) ozl::DClock::Advance(10000);
        ASSERT_TRUE(rig.m_probe->WaitFor(5));
        EXPECT_EQ(rig.Posted(), (std::vector<std::string>{"A", "B", "C", "A", "B"}));

        // The posted event: stage 2, result 0, a fresh sequence number, the tour's layout.
        auto msgs = rig.m_probe->Messages();
        auto* pEvent = msgs.back()->EventAs<InternalNotifySchemeTourEvent>();
        EXPECT_EQ(pEvent->m_iStage, EVENT_STAGE_NOTIFY);
        EXPECT_EQ(pEvent->m_iResult, 0);
        EXPECT_EQ(pEvent->m_i64DeviceID, kDecoder);
        EXPECT_EQ(pEvent->m_iLayoutID, 1);
        // Compares the newest event with the very first one: each must have its own number, and
        // later events a higher one.
        EXPECT_GT(pEvent->m_uSequence, msgs.front()->m_pEvent->m_uSequence);

        // Edits do not reach the running tour; disabling stops it, whatever layout is named.
        tour.SetSchemeTour(kDecoder, 1, 10, {"X"});
        // The running tour works on the names it was started with. It stood at "B", so this step
        // goes to "C" although the stored tour now holds only "X".
        ozl::DClock::Advance(10000);
        ASSERT_TRUE(rig.m_probe->WaitFor(6));
        EXPECT_EQ(rig.Posted().back(), "C");
        // Only one tour runs at a time, so disabling needs no match: device 55 is unknown and the
        // call still stops the tour and gives 0.
        EXPECT_EQ(tour.EnableSchemeTour(55, 55, false), 0);
        EXPECT_EQ(tour.GetCurrentScheme(kDecoder, 1), "");
        // Time for three more steps, yet the count stays at six. With no tour running, a step made
        // by hand gives -1 and posts nothing.
        ozl::DClock::Advance(30000);
        EXPECT_EQ(rig.m_probe->Count(), 6u);
        EXPECT_EQ(tour.TourStep(), -1);

        // The tour was stopped at "C". Enabling it again begins at "A", so no position is carried
        // over from the earlier run.
        tour.SetSchemeTour(kDecoder, 1, 10, {"A", "B", "C"});
        ASSERT_EQ(tour.EnableSchemeTour(kDecoder, 1, true), 0);
        ASSERT_TRUE(rig.m_probe->WaitFor(7));
        EXPECT_EQ(rig.Posted().back(), "A");
    }
    ozl::DClock::UseReal();
}

// EnableSchemeTour has to check the new tour before it touches the running one. If it stopped the
// old tour first, each failing case here would leave the wall with none.
TEST(VideoWallTourTest, ToursThatCannotRunLeaveTheRunningOneAsItWas) {
    ozl::DClock::UseManual(1000000);
    {
        TourRig rig;
        VideoWallTour& tour = *rig.m_tour;
        tour.Init(rig.TvWall(), rig.m_wall.Get());
        tour.SetSchemeTour(kDecoder, 1, 2, {"A", "B"});
        ASSERT_EQ(tour.EnableSchemeTour(kDecoder, 1, true), 0);
        ASSERT_TRUE(rig.m_probe->WaitFor(1));
        struct Case {
            const char* pszName;
            int32_t iInterval;
            std::vector<std::string> names;
        };
        // The milliseconds must fit into 32 unsigned bits. 4294968 s is 4294968000 ms, above the
        // limit of 4294967295; cut to 32 bits it would be 704 ms, a tour stepping faster than once
        // a second. 2147483647 s would wrap to 4294966296 ms, which looks valid, so the range has
        // to be checked before multiplying.
        const Case cases[] = {
            {"no names", 5, {}},
            {"zero interval", 0, {"Z"}},
            {"negative interval", -3, {"Z"}},
            {"milliseconds overflow", 4294968, {"Z"}},
            {"largest interval", 2147483647, {"Z"}},
        };
        // SetSchemeTour stores whatever it is given; the limits apply only when the tour is to
        // run. Each case therefore expects 0 from storing and -1 from enabling.
        for (const Case& c : cases) {
            EXPECT_EQ(tour.SetSchemeTour(kDecoder, 2, c.iInterval, c.names), 0) << c.pszName;  // still stored
            EXPECT_EQ(tour.EnableSchemeTour(kDecoder, 2, true), -1) << c.pszName;
            EXPECT_EQ(tour.GetCurrentScheme(kDecoder, 1), "A") << c.pszName;
        }
        // The tour of layout 1 kept its own two-second timer through all the refusals, and no "Z"
        // was ever posted.
        ozl::DClock::Advance(2000);
        ASSERT_TRUE(rig.m_probe->WaitFor(2));
        EXPECT_EQ(rig.Posted(), (std::vector<std::string>{"A", "B"}));
        // The largest interval the timer can run is accepted.
        tour.SetSchemeTour(kDecoder, 2, 4294967, {"Z"});
        // 4294967 * 1000 = 4294967000, which is still within the 32-bit limit of 4294967295. One
        // second more is the overflow case above.
        EXPECT_EQ(tour.EnableSchemeTour(kDecoder, 2, true), 0);
    }
    ozl::DClock::UseReal();
}

// Posting an event and advancing the position are separate: with nobody to receive the event, the
// tour still has to move on.
TEST(VideoWallTourTest, StepsWithoutAVideoWallHandlerPostNothingButAdvance) {
    kelvotest::TempDir dir;
    KelvoLogicImpl impl(LibraryModules());
    impl.Init(nullptr, dir.Path().c_str());
    ozl::DRef<VideoWallTour> tour(new VideoWallTour(&impl));
    tour->Init(nullptr, nullptr);
    // This test runs on the real clock. A minute is far longer than the test takes, so the only
    // step is the one made by hand with TourStep.
    tour->SetSchemeTour(1, 1, 60, {"A", "B"});
    ASSERT_EQ(tour->EnableSchemeTour(1, 1, true), 0);
    EXPECT_EQ(tour->GetCurrentScheme(1, 1), "A");
    EXPECT_EQ(tour->TourStep(), 0);
    EXPECT_EQ(tour->GetCurrentScheme(1, 1), "B");
    EXPECT_EQ(tour->LoadScheme(1, 1, "A"), -1);  // no decoder interface
    // The tour was built with a pointer to impl, so it is shut down while impl is still
    // initialised.
    tour->UnInit();
    impl.UnInit();
}

// ---- The scheme file ----

// Two schemes of one device's two layouts, one of another device, and one tour.
void FillForFile(VideoWallTour& tour, TourRig& rig) {
    // The order matters: a scheme is captured from what the decoder shows, so the decoder has to
    // be attached, known to the tour and showing windows before the first SaveScheme.
    rig.AttachDecoder();
    tour.Init(rig.TvWall(), rig.m_wall.Get());
    // The markup characters test the round trip through XML, and the plain word "secret" is what
    // the tests search for in the file and the log.
    ShowWindows(rig, "secret&<pw>");
    // Layout 2 is saved before layout 0, and the tour of device -5 is set last. The file lists
    // them the other way round, which shows that it is sorted by device and layout, not by time of
    // entry.
    ASSERT_EQ(tour.SaveScheme(kDecoder, 2, "late", {"S1"}), 0);
    ASSERT_EQ(tour.SaveScheme(kDecoder, 0, "early \"one\"", {"S3"}), 0);
    // "late" belongs to layout 2, yet the tour of layout 0 may name it: tour names are stored
    // without being checked against the schemes of the layout.
    tour.SetSchemeTour(kDecoder, 0, 30, {"early \"one\"", "late"});
    tour.SetSchemeTour(-5, 1, 7, {});
}

TEST(VideoWallTourTest, WritesTheSchemeFileInKeyOrderWithProtectedPasswords) {
    TourRig rig;
    FillForFile(*rig.m_tour, rig);
    const std::string strPath = rig.m_dir.File("scheme.xml");
    // Has to exist before the save, so that the lines logged during it are caught and can be
    // searched for the password.
    orgtest::LogCapture log;
    ASSERT_EQ(rig.m_tour->SaveXml(strPath.c_str()), 0);
    std::string strText = ReadFile(strPath);
    EXPECT_EQ(strText.find("secret"), std::string::npos);

    // Every protected value is different; blank them to compare the rest byte for byte.
    std::string strShape = strText;
    size_t uAt = 0;
    int iSealed = 0;
    // password=" is 10 characters long, so uAt + 10 is where the value starts, and the next quote
    // ends it. The replacement covers both quotes. Moving on by 10 then lands on the "*", behind
    // the match just handled, so the loop makes progress each time.
    while ((uAt = strShape.find("password=\"kv1:", uAt)) != std::string::npos) {
        size_t uEnd = strShape.find('"', uAt + 10);
        strShape.replace(uAt, uEnd - uAt + 1, "password=\"*\"");
        ++iSealed;
        uAt += 10;
    }
    // Only the two windows of composite S1 have a password. The default window of S3 has an empty
    // one, which is written as an empty attribute and not protected.
    EXPECT_EQ(iSealed, 2);
    // Pins down the format: layout 0 before layout 2, device -5 before 4242, schemes before tours,
    // tabs for indentation, and a tour without names closing itself. The extra source values have
    // no attribute at all, which is why they come back as 0.
    EXPECT_EQ(strShape,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<VideoWall version=\"1.0\">\n"
              "\t<Scheme idDevice=\"4242\" idLayout=\"0\" name=\"early &quot;one&quot;\">\n"
              "\t\t<Scene idComposite=\"S3\">\n"
              "\t\t\t<Window idWindow=\"0\" zOrder=\"0\" left=\"0\" top=\"0\" right=\"0\" bottom=\"0\">\n"
              "\t\t\t\t<Source enable=\"false\" domain=\"\" port=\"0\" username=\"\" password=\"\" no=\"0\" "
              "stream=\"0\" />\n"
              "\t\t\t</Window>\n"
              "\t\t</Scene>\n"
              "\t</Scheme>\n"
              "\t<Scheme idDevice=\"4242\" idLayout=\"2\" name=\"late\">\n"
              "\t\t<Scene idComposite=\"S1\">\n"
              "\t\t\t<Window idWindow=\"0\" zOrder=\"5\" left=\"0\" top=\"0\" right=\"960\" bottom=\"0\">\n"
              "\t\t\t\t<Source enable=\"true\" domain=\"10.1.1.0\" port=\"37777\" username=\"viewer\" "
              "password=\"*\" no=\"0\" stream=\"0\" />\n"
              "\t\t\t</Window>\n"
              "\t\t\t<Window idWindow=\"1\" zOrder=\"4\" left=\"0\" top=\"0\" right=\"1920\" bottom=\"0\">\n"
              "\t\t\t\t<Source enable=\"true\" domain=\"10.1.1.1\" port=\"37777\" username=\"viewer\" "
              "password=\"*\" no=\"1\" stream=\"0\" />\n"
              "\t\t\t</Window>\n"
              "\t\t</Scene>\n"
              "\t</Scheme>\n"
              "\t<Tour idDevice=\"-5\" idLayout=\"1\" interval=\"7\" />\n"
              "\t<Tour idDevice=\"4242\" idLayout=\"0\" interval=\"30\">\n"
              "\t\t<Scheme name=\"early &quot;one&quot;\" />\n"
              "\t\t<Scheme name=\"late\" />\n"
              "\t</Tour>\n"
              "</VideoWall>\n");
    EXPECT_FALSE(log.Mentions("secret"));

    // Round trip: the passwords come back, extra values read as 0.
    ozl::DRef<VideoWallTour> reloaded(new VideoWallTour(nullptr));
    // The same key file the rig's tour used for its save. With any other key the passwords would
    // stay closed and read as empty.
    reloaded->SetKeyPath(rig.m_dir.File("scheme.key"));
    ASSERT_EQ(reloaded->LoadXml(strPath.c_str()), 0);
    WallScheme scheme;
    ASSERT_EQ(reloaded->FindScheme(kDecoder, 2, "late", scheme), 0);
    ASSERT_EQ(scheme.scenes.at(0).windows.size(), 2u);
    EXPECT_EQ(scheme.scenes[0].windows[1].source.address.password, "secret&<pw>");
    EXPECT_EQ(scheme.scenes[0].windows[1].source.iExtra1, 0);
    int32_t iInterval = 0;
    std::vector<std::string> vecNames;
    ASSERT_EQ(reloaded->GetSchemeTour(kDecoder, 0, iInterval, vecNames), 0);
    EXPECT_EQ(iInterval, 30);
    EXPECT_EQ(vecNames, (std::vector<std::string>{"early \"one\"", "late"}));
}

// A scheme file read and saved again is the very bytes pugixml writes for the same document, whatever the
// texts hold and however large or small the numbers are: the reader loses nothing it was given.
TEST(VideoWallTourTest, TheSchemeFileIsWhatPugixmlWritesForTheSameDocument) {
    std::string strEveryByte;
    // Starts at 1 because a zero byte would end the string at c_str(). The counter is an int since
    // an 8-bit one could not reach 256. The bytes from 128 up do not form valid UTF-8 in this
    // order, and they must survive all the same.
    for (int c = 1; c < 256; ++c) strEveryByte += static_cast<char>(c);
    namespace pugi = ozl::pugi;
    pugi::xml_document doc;
    // The declaration is added by hand because pugixml's automatic one carries no encoding
    // attribute, and the files are compared byte for byte.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("VideoWall");
    root.append_attribute("version") = "1.0";
    // In ascending order, with layout kMin before kMax below, because SaveXml writes in key order.
    // Any other order here would make the comparison fail without a value being lost.
    const int64_t kDevices[] = {std::numeric_limits<int64_t>::min(), -1, 0,
                                std::numeric_limits<int64_t>::max()};
    const int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    for (int64_t idDevice : kDevices) {
        pugi::xml_node scheme = root.append_child("Scheme");
        // pugixml overloads set_value by integer type, and int64_t may be long or long long
        // depending on the platform. The cast names the overload outright.
        scheme.append_attribute("idDevice") = static_cast<long long>(idDevice);
        scheme.append_attribute("idLayout") = kMin;
        scheme.append_attribute("name") = "no scenes";
        scheme = root.append_child("Scheme");
        scheme.append_attribute("idDevice") = static_cast<long long>(idDevice);
        scheme.append_attribute("idLayout") = kMax;
        scheme.append_attribute("name") = ("all " + strEveryByte).c_str();
        pugi::xml_node scene = scheme.append_child("Scene");
        scene.append_attribute("idComposite") = "";
        scene = scheme.append_child("Scene");
        scene.append_attribute("idComposite") = strEveryByte.c_str();
        for (int32_t iValue : {kMin, -7, 0, kMax}) {
            pugi::xml_node window = scene.append_child("Window");
            for (const char* pszName : {"idWindow", "zOrder", "left", "top", "right", "bottom"})
                window.append_attribute(pszName) = iValue;
            pugi::xml_node source = window.append_child("Source");
            // A disabled source is read back empty whatever its attributes say. The window with
            // value 0 therefore gets a blank source, since anything else written there would be
            // missing after the round trip.
            source.append_attribute("enable") = iValue != 0 ? "true" : "false";
            source.append_attribute("domain") = iValue != 0 ? strEveryByte.c_str() : "";
            source.append_attribute("port") = iValue != 0 ? iValue : 0;
            source.append_attribute("username") = iValue != 0 ? "<&\"'>" : "";
            // Left empty in each window: a password with content would be saved in protected form
            // and could not match what pugixml writes.
            source.append_attribute("password") = "";
            source.append_attribute("no") = iValue != 0 ? iValue : 0;
            source.append_attribute("stream") = iValue != 0 ? -iValue - 1 : 0;
        }
    }
    for (int64_t idDevice : kDevices) {
        pugi::xml_node tour = root.append_child("Tour");
        tour.append_attribute("idDevice") = static_cast<long long>(idDevice);
        tour.append_attribute("idLayout") = 0;
        // Intervals that could never run are still kept exactly as read. The first tour has no
        // names and the second holds an empty one, so both the self-closing form and an empty name
        // attribute are covered.
        tour.append_attribute("interval") = kMin;
        tour = root.append_child("Tour");
        tour.append_attribute("idDevice") = static_cast<long long>(idDevice);
        tour.append_attribute("idLayout") = 1;
        tour.append_attribute("interval") = kMax;
        for (const std::string& strName : {std::string(), strEveryByte})
            tour.append_child("Scheme").append_attribute("name") = strName.c_str();
    }
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("scheme.xml");
    ASSERT_TRUE(doc.save_file(strPath.c_str(), "\t", pugi::format_indent, pugi::encoding_utf8));
    const std::string strExpected = ReadFile(strPath);

    ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
    tour->SetKeyPath(dir.File("scheme.key"));
    ASSERT_EQ(tour->LoadXml(strPath.c_str()), 0);
    WallScheme scheme;
    // Looks up one name with every byte in it, so the texts are compared in memory as well and not
    // only as file contents.
    ASSERT_EQ(tour->FindScheme(-1, kMax, ("all " + strEveryByte).c_str(), scheme), 0);
    EXPECT_EQ(scheme.scenes.at(1).idComposite, strEveryByte);
    ASSERT_EQ(tour->SaveXml(dir.File("again.xml").c_str()), 0);
    EXPECT_EQ(ReadFile(dir.File("again.xml")), strExpected);

    // A layout whose schemes are all gone writes none; with nothing stored the root closes itself.
    for (int64_t idDevice : kDevices) {
        // The schemes sit in layouts kMin and kMax and the tours in 0 and 1, so this removes every
        // scheme and leaves all the tours. The reference document is cut down to the same state
        // before the files are compared.
        ASSERT_EQ(tour->RemoveLayout(idDevice, kMin), 0);
        ASSERT_EQ(tour->RemoveLayout(idDevice, kMax), 0);
    }
    while (root.child("Scheme")) root.remove_child("Scheme");
    ASSERT_TRUE(doc.save_file(strPath.c_str(), "\t", pugi::format_indent, pugi::encoding_utf8));
    ASSERT_EQ(tour->SaveXml(dir.File("tours.xml").c_str()), 0);
    EXPECT_EQ(ReadFile(dir.File("tours.xml")), ReadFile(strPath));
    // Removing a device takes its tours along too. After the loop nothing is stored, and only the
    // root is written.
    for (int64_t idDevice : kDevices) ASSERT_EQ(tour->RemoveDevice(idDevice), 0);
    ASSERT_EQ(tour->SaveXml(dir.File("empty.xml").c_str()), 0);
    EXPECT_EQ(ReadFile(dir.File("empty.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VideoWall version=\"1.0\" />\n");
}

// A load first drops what was held, schemes and tours alike, even if the file then turns out to be
// missing or broken. Callers that want to keep the old contents must not rely on a failed load.
TEST(VideoWallTourTest, LoadCasesOfTheSchemeFile) {
    // pszLog is the expected log line with %s where the path goes, or null where no line is
    // checked.
    struct Case {
        const char* pszName;
        const char* pszText;  // null: no file
        int iResult;
        size_t uSchemes;  // of device 1, layout 2
        const char* pszLog;
    };
    // Another version number is no error: the load gives 0 and takes nothing from the file.
    // Unknown elements are skipped. Two schemes of the same name are both kept, unlike in
    // SaveScheme, where the second would replace the first.
    const Case cases[] = {
        {"missing file", nullptr, -1, 0, "load_file %s failed."},
        {"broken", "<VideoWall version=\"1.0\"><Scheme", -1, 0, "load_file %s failed."},
        {"no root", "<Schemes version=\"1.0\"/>", -1, 0, "no root node."},
        {"other version", "<VideoWall version=\"1.1\"><Scheme idDevice=\"1\" idLayout=\"2\"/></VideoWall>", 0,
         0, nullptr},
        {"same name twice",
         "<VideoWall version=\"1.0\"><Scheme idDevice=\"1\" idLayout=\"2\" name=\"n\"/>"
         "<Junk/><Scheme idDevice=\"1\" idLayout=\"2\" name=\"n\"><Scene/></Scheme></VideoWall>",
         0, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        kelvotest::TempDir dir;
        const std::string strPath = dir.File("scheme.xml");
        if (c.pszText != nullptr) WriteFile(strPath, c.pszText);
        ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
        tour->SetKeyPath(dir.File("scheme.key"));
        // Stored in the very layout that is checked afterwards, so that GetSchemeTour giving -1
        // proves the load cleared it.
        tour->SetSchemeTour(1, 2, 5, {"held before"});
        orgtest::LogCapture log;
        EXPECT_EQ(tour->LoadXml(strPath.c_str()), c.iResult);
        int iNames = 0;
        EXPECT_EQ(SchemeNames(*tour, 1, 2, &iNames).size(), c.uSchemes);
        int32_t iInterval = 0;
        std::vector<std::string> vecNames;
        EXPECT_EQ(tour->GetSchemeTour(1, 2, iInterval, vecNames), -1);  // the tours went too
        if (c.pszLog != nullptr) {
            // Puts the real path in place of the two characters "%s". The "no root node." line has
            // no such mark and is searched for as it stands.
            std::string strText = c.pszLog;
            size_t uAt = strText.find("%s");
            if (uAt != std::string::npos) strText.replace(uAt, 2, strPath);
            const ozl::DLogLine* pLine = log.Find(6, strText);
            ASSERT_NE(pLine, nullptr);
            EXPECT_EQ(pLine->strFunction, "KelvoLogic::VideoWallTour::LoadXml");
        }
        // The first "n" has no scenes and the second has one, so an empty list tells which of the
        // two FindScheme picked.
        if (c.uSchemes == 2) {
            WallScheme scheme;
            ASSERT_EQ(tour->FindScheme(1, 2, "n", scheme), 0);
            EXPECT_TRUE(scheme.scenes.empty());  // the first of the two
        }
    }
}

// One file with several odd inputs at once; the checks below take them one after another.
TEST(VideoWallTourTest, WindowsReadTheirFirstChildAsSourceAndDisabledSourcesAsEmpty) {
    kelvotest::TempDir dir;
    char szB64[64];
    // The zero byte is there to catch code that treats the decoded password as a C string: it
    // would keep "a" and lose the rest.
    const unsigned char kPlain[] = {'a', 0, 'b'};  // a legacy password with a zero byte inside
    ASSERT_GT(ozl::DBase64::Encode(kPlain, sizeof kPlain, szB64, sizeof szB64), 0);
    // Window 1 has a disabled source full of values, window 2 no source and a zOrder that is not a
    // number, window 3 two sources of which the first counts, with enable given as "1". The layout
    // has two tours, and the second one has no interval and a child that is not called Scheme.
    WriteFile(
        dir.File("scheme.xml"),
        std::string("<VideoWall version=\"1.0\"><Scheme idDevice=\"1\" idLayout=\"2\" name=\"s\"><Scene "
                    "idComposite=\"S1\">"
                    "<Window idWindow=\"1\"><Source enable=\"false\" domain=\"d\" port=\"9\" username=\"u\" "
                    "password=\"cHc=\" no=\"3\" stream=\"4\"/></Window>"
                    "<Window idWindow=\"2\" zOrder=\"x\"/>"
                    "<Window idWindow=\"3\"><Source enable=\"1\" domain=\"d\" port=\"9\" username=\"u\" "
                    "password=\"") +
            szB64 +
            "\" no=\"3\" stream=\"4\"/><Source enable=\"0\"/></Window>"
            "</Scene></Scheme><Tour idDevice=\"1\" idLayout=\"2\" interval=\"3\"><Scheme name=\"a\"/></Tour>"
            "<Tour idDevice=\"1\" idLayout=\"2\"><Scheme/><X name=\"b\"/></Tour></VideoWall>");
    ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
    tour->SetKeyPath(dir.File("scheme.key"));
    ASSERT_EQ(tour->LoadXml(dir.File("scheme.xml").c_str()), 0);
    WallScheme scheme;
    ASSERT_EQ(tour->FindScheme(1, 2, "s", scheme), 0);
    ASSERT_EQ(scheme.scenes.at(0).windows.size(), 3u);
    // Covers both ways to an empty source: one switched off in window 1, one missing altogether in
    // window 2.
    for (int i = 0; i < 2; ++i) {
        const WindowSource& source = scheme.scenes[0].windows[static_cast<size_t>(i)].source;
        EXPECT_FALSE(source.enable) << i;
        EXPECT_TRUE(source.address.domain.empty() && source.address.username.empty() &&
                    source.address.password.empty())
            << i;
        // The file gives window 1 the values 9, 3 and 4, a sum of 16 if they were kept, so 0 means
        // that all three were dropped.
        EXPECT_EQ(source.address.port + source.no + source.stream, 0) << i;
    }
    EXPECT_EQ(scheme.scenes[0].windows[1].zOrder, 0);
    const WindowSource& shown = scheme.scenes[0].windows[2].source;
    EXPECT_TRUE(shown.enable);
    // The length has to be given: built from the bare literal, the expected string would end at
    // the zero byte and be just "a".
    EXPECT_EQ(shown.address.password, std::string("a\0b", 3));  // by the decoded length
    EXPECT_EQ(shown.no, 3);
    int32_t iInterval = -1;
    std::vector<std::string> vecNames;
    ASSERT_EQ(tour->GetSchemeTour(1, 2, iInterval, vecNames), 0);
    EXPECT_EQ(iInterval, 0);  // the second Tour of the layout
    // The later tour replaces the earlier one instead of adding to it, so "a" is gone. Its
    // children count whatever their element name is, and one without a name attribute gives an
    // empty name.
    EXPECT_EQ(vecNames, (std::vector<std::string>{"", "b"}));

    // The plain password is written back protected, and reads back the same.
    ASSERT_EQ(tour->SaveXml(dir.File("again.xml").c_str()), 0);
    const std::string strAgain = ReadFile(dir.File("again.xml"));
    // The old encoding of the password must be gone from the file after one save, and a protected
    // value has to stand in its place.
    EXPECT_EQ(strAgain.find(szB64), std::string::npos);
    EXPECT_NE(strAgain.find("password=\"kv1:"), std::string::npos);
    ASSERT_EQ(tour->LoadXml(dir.File("again.xml").c_str()), 0);
    ASSERT_EQ(tour->FindScheme(1, 2, "s", scheme), 0);
    EXPECT_EQ(scheme.scenes[0].windows[2].source.address.password, std::string("a\0b", 3));
}

// A protected value that does not open is kept as the text that was read, apart from the password,
// which stays empty. Writing that empty password instead would destroy it for the installation
// that does hold the key.
TEST(VideoWallTourTest, AValueUnderAnotherKeySurvivesLoadAndSaveByteForByte) {
    TourRig rig;
    FillForFile(*rig.m_tour, rig);
    const std::string strPath = rig.m_dir.File("scheme.xml");
    ASSERT_EQ(rig.m_tour->SaveXml(strPath.c_str()), 0);
    const std::string strFirst = ReadFile(strPath);

    // Another installation: its own key file.
    ozl::DRef<VideoWallTour> other(new VideoWallTour(nullptr));
    // A key path of its own, where no file exists yet, so none of the values in the file can be
    // opened here.
    other->SetKeyPath(rig.m_dir.File("other.key"));
    ASSERT_EQ(other->LoadXml(strPath.c_str()), 0);
    WallScheme scheme;
    ASSERT_EQ(other->FindScheme(kDecoder, 2, "late", scheme), 0);
    EXPECT_TRUE(scheme.scenes[0].windows[0].source.address.password.empty());  // never taken as a password
    EXPECT_EQ(other->SaveXml(rig.m_dir.File("other.xml").c_str()), 0);
    // The whole file is compared, so values that could not be opened also kept their place among
    // the schemes and windows.
    EXPECT_EQ(ReadFile(rig.m_dir.File("other.xml")), strFirst);
    // Renaming keeps what it could not open.
    ASSERT_EQ(other->RenameScheme(kDecoder, 2, "late", "later"), 0);
    ASSERT_EQ(other->SaveXml(rig.m_dir.File("renamed.xml").c_str()), 0);
    ozl::DRef<VideoWallTour> home(new VideoWallTour(nullptr));
    home->SetKeyPath(rig.m_dir.File("scheme.key"));
    ASSERT_EQ(home->LoadXml(rig.m_dir.File("renamed.xml").c_str()), 0);
    ASSERT_EQ(home->FindScheme(kDecoder, 2, "later", scheme), 0);
    // Proof that the kept text is still usable: after a load, a rename and a save under the wrong
    // key, the right key opens it.
    EXPECT_EQ(scheme.scenes[0].windows[0].source.address.password, "secret&<pw>");
}

// The protected values of a scheme file, in file order.
std::vector<std::string> SealedValues(const std::string& strText) {
    std::vector<std::string> vec;
    size_t uAt = 0;
    while ((uAt = strText.find("password=\"kv1:", uAt)) != std::string::npos) {
        // Steps over the attribute name, so the collected text begins with "kv1:" and ends before
        // the closing quote. Empty or plain passwords are not collected, so an index into the
        // result counts protected values only, not windows.
        uAt += std::strlen("password=\"");
        size_t uEnd = strText.find('"', uAt);
        vec.push_back(strText.substr(uAt, uEnd - uAt));
    }
    return vec;
}

// Sealing the same password twice gives different text, so equal text means it was kept and not
// sealed again. The test uses this to tell, value by value, what a save has renewed.
TEST(VideoWallTourTest, ASaveKeepsEverySealedPasswordNotSetAgainByteForByteAndEveryOneOpens) {
    TourRig rig;
    FillForFile(*rig.m_tour, rig);
    ASSERT_EQ(rig.m_tour->SaveScheme(kDecoder, 3, "copy", {"S1"}), 0);
    // A password of an older file is sealed at the first save and kept from then on too.
    const std::string strLegacy = rig.m_dir.File("legacy.xml");
    WriteFile(strLegacy,
              "<VideoWall version=\"1.0\"><Scheme idDevice=\"1\" idLayout=\"2\" name=\"s\"><Scene><Window>"
              "<Source enable=\"true\" password=\"cHc=\"/></Window></Scene></Scheme></VideoWall>");
    ozl::DRef<VideoWallTour> legacy(new VideoWallTour(nullptr));
    legacy->SetKeyPath(rig.m_dir.File("scheme.key"));
    ASSERT_EQ(legacy->LoadXml(strLegacy.c_str()), 0);
    ASSERT_EQ(legacy->SaveXml(strLegacy.c_str()), 0);
    const std::string strLegacyOnce = ReadFile(strLegacy);
    ASSERT_EQ(SealedValues(strLegacyOnce).size(), 1u);
    // Saved again without loading in between: the tour itself has to remember the sealed form it
    // made in the first save, otherwise the file would change each time.
    ASSERT_EQ(legacy->SaveXml(strLegacy.c_str()), 0);
    EXPECT_EQ(ReadFile(strLegacy), strLegacyOnce);

    // The same tour saving twice writes the same file.
    const std::string strFirst = rig.m_dir.File("first.xml");
    ASSERT_EQ(rig.m_tour->SaveXml(strFirst.c_str()), 0);
    const std::string strText = ReadFile(strFirst);
    ASSERT_EQ(rig.m_tour->SaveXml(rig.m_dir.File("again.xml").c_str()), 0);
    EXPECT_EQ(ReadFile(rig.m_dir.File("again.xml")), strText);
    const std::vector<std::string> vecFirst = SealedValues(strText);
    ASSERT_EQ(vecFirst.size(), 4u);  // "late" at layout 2, then "copy" at layout 3

    // Another tour under the same key opens the file, sets "late" again and renames "copy".
    ozl::DRef<VideoWallTour> next(new VideoWallTour(nullptr));
    next->SetKeyPath(rig.m_dir.File("scheme.key"));
    next->Init(rig.TvWall(), rig.m_wall.Get());
    ASSERT_EQ(next->LoadXml(strFirst.c_str()), 0);
    // Changes what the decoder shows, so the capture that follows sets "late" with a new password.
    // "copy" is not captured again and must keep its values.
    ShowWindows(rig, "new pw");
    ASSERT_EQ(next->SaveScheme(kDecoder, 2, "late", {"S1"}), 0);
    ASSERT_EQ(next->RenameScheme(kDecoder, 3, "copy", "renamed"), 0);
    const std::string strSecond = rig.m_dir.File("second.xml");
    ASSERT_EQ(next->SaveXml(strSecond.c_str()), 0);
    // The order is still layout 2, then layout 3: indexes 0 and 1 belong to "late", which was set
    // again, and 2 and 3 to the renamed scheme, whose sealed text moved along unchanged.
    const std::vector<std::string> vecSecond = SealedValues(ReadFile(strSecond));
    ASSERT_EQ(vecSecond.size(), 4u);
    EXPECT_NE(vecSecond[0], vecFirst[0]);
    EXPECT_NE(vecSecond[1], vecFirst[1]);
    EXPECT_EQ(vecSecond[2], vecFirst[2]);
    EXPECT_EQ(vecSecond[3], vecFirst[3]);
    // Shut down here because it was given the rig's decoder interface and wall, which must still
    // be there at that moment.
    next->UnInit();

    // Every password opens.
    ozl::DRef<VideoWallTour> reader(new VideoWallTour(nullptr));
    reader->SetKeyPath(rig.m_dir.File("scheme.key"));
    ASSERT_EQ(reader->LoadXml(strSecond.c_str()), 0);
    // Layout, scheme name and the password expected in both windows of its first scene.
    const std::vector<std::tuple<int32_t, const char*, const char*>> expected = {
        {2, "late", "new pw"}, {3, "renamed", "secret&<pw>"}};
    for (const auto& e : expected) {
        WallScheme scheme;
        ASSERT_EQ(reader->FindScheme(kDecoder, std::get<0>(e), std::get<1>(e), scheme), 0);
        ASSERT_EQ(scheme.scenes.at(0).windows.size(), 2u);
        for (const SchemeWindow& window : scheme.scenes[0].windows)
            EXPECT_EQ(window.source.address.password, std::get<2>(e)) << std::get<1>(e);
    }
    ASSERT_EQ(reader->LoadXml(strLegacy.c_str()), 0);
    WallScheme scheme;
    ASSERT_EQ(reader->FindScheme(1, 2, "s", scheme), 0);
    EXPECT_EQ(scheme.scenes.at(0).windows.at(0).source.address.password, "pw");

    // Under another key what opened before is sealed afresh, and opens under the new key.
    reader->SetKeyPath(rig.m_dir.File("new.key"));
    // The password was opened when the file was loaded, so it can be sealed under the new key.
    // This overwrites the legacy file; the comparison below uses the text kept in strLegacyOnce.
    ASSERT_EQ(reader->SaveXml(strLegacy.c_str()), 0);
    EXPECT_NE(SealedValues(ReadFile(strLegacy)), SealedValues(strLegacyOnce));
    ozl::DRef<VideoWallTour> moved(new VideoWallTour(nullptr));
    moved->SetKeyPath(rig.m_dir.File("new.key"));
    ASSERT_EQ(moved->LoadXml(strLegacy.c_str()), 0);
    ASSERT_EQ(moved->FindScheme(1, 2, "s", scheme), 0);
    EXPECT_EQ(scheme.scenes.at(0).windows.at(0).source.address.password, "pw");
}

// The sealed passwords of a file under the key read at its load, whatever happens to the key afterwards:
// one that opens, one of another installation and one changed on disk, in schemes used only after the
// key file is gone and the key path has moved.
TEST(VideoWallTourTest, LoadedPasswordsOpenUnderTheKeyOfTheLoadAndTheOthersStayAsRead) {
    // Passwords are opened at load with the key found then. Opening them only on first use would
    // fail here, because by that time the key file is deleted or the path points elsewhere.
    TourRig rig;
    FillForFile(*rig.m_tour, rig);
    ASSERT_EQ(rig.m_tour->SaveScheme(kDecoder, 3, "copy", {"S1"}), 0);
    const std::string strHome = rig.m_dir.File("home.xml");
    ASSERT_EQ(rig.m_tour->SaveXml(strHome.c_str()), 0);
    ozl::DRef<VideoWallTour> other(new VideoWallTour(nullptr));
    other->SetKeyPath(rig.m_dir.File("other.key"));
    // Works on the same simulated decoder and so captures the same windows, but seals them under
    // its own key. That gives a value which is well formed and still does not open with the home
    // key.
    other->Init(rig.TvWall(), rig.m_wall.Get());
    ASSERT_EQ(other->SaveScheme(kDecoder, 5, "foreign", {"S1"}), 0);
    const std::string strOther = rig.m_dir.File("other.xml");
    ASSERT_EQ(other->SaveXml(strOther.c_str()), 0);
    other->UnInit();
    const std::string strForeign = SealedValues(ReadFile(strOther)).at(0);

    // "late": opens, another key; "copy": changed, opens.
    std::vector<std::string> vecStored = SealedValues(ReadFile(strHome));
    ASSERT_EQ(vecStored.size(), 4u);
    // Indexes 0 and 1 are the windows of "late", 2 and 3 those of "copy". Each scheme ends up with
    // one value that opens and one that does not, so one failure must not spoil its neighbour.
    vecStored[1] = strForeign;
    // Position 10 lies behind the four characters of "kv1:", so the value is still recognised as
    // protected. Choosing between A and B makes sure that the character really changes.
    vecStored[2][10] = vecStored[2][10] == 'A' ? 'B' : 'A';
    const std::string strMixed = rig.m_dir.File("mixed.xml");
    {
        ozl::pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(strHome.c_str()));
        size_t uAt = 0;
        // The nodes come in document order, the same order SealedValues collects them in, so the
        // counter assigns each value to its own window. The check for four catches a file with a
        // different number of them.
        for (ozl::pugi::xpath_node found : doc.select_nodes("//Source[starts-with(@password, 'kv1:')]")) {
            found.node().attribute("password").set_value(vecStored.at(uAt++).c_str());
        }
        ASSERT_EQ(uAt, 4u);
        ASSERT_TRUE(doc.save_file(strMixed.c_str(), "\t", ozl::pugi::format_indent));
    }
    // Layout, scheme name, then the passwords expected in window 0 and window 1; an empty one
    // stands for a value that did not open.
    const std::vector<std::tuple<int32_t, const char*, const char*, const char*>> expected = {
        {2, "late", "secret&<pw>", ""}, {3, "copy", "", "secret&<pw>"}};
    auto expectOpened = [&](VideoWallTour& tour, const char* pszWhen) {
        for (const auto& e : expected) {
            WallScheme scheme;
            ASSERT_EQ(tour.FindScheme(kDecoder, std::get<0>(e), std::get<1>(e), scheme), 0);
            ASSERT_EQ(scheme.scenes.at(0).windows.size(), 2u);
            EXPECT_EQ(scheme.scenes[0].windows[0].source.address.password, std::get<2>(e)) << pszWhen;
            EXPECT_EQ(scheme.scenes[0].windows[1].source.address.password, std::get<3>(e)) << pszWhen;
        }
    };

    ozl::DRef<VideoWallTour> pushing(new VideoWallTour(nullptr));
    ozl::DRef<VideoWallTour> moving(new VideoWallTour(nullptr));
    // Two tours, one for each way of losing the key. Both load while scheme.key is still there,
    // since it is deleted right after this loop.
    for (VideoWallTour* pTour : {pushing.Get(), moving.Get()}) {
        pTour->SetKeyPath(rig.m_dir.File("scheme.key"));
        ASSERT_EQ(pTour->LoadXml(strMixed.c_str()), 0);
    }
    // The removal has to succeed, or the checks that follow would pass simply because the key
    // could still be read.
    ASSERT_EQ(std::remove(rig.m_dir.File("scheme.key").c_str()), 0);

    // Pushed to the decoder before any other use.
    pushing->Init(rig.TvWall(), rig.m_wall.Get());
    // The first use of the passwords is the push itself, so it cannot profit from an earlier
    // lookup having opened them.
    ASSERT_EQ(pushing->LoadScheme(kDecoder, 3, "copy"), 0);
    std::vector<int32_t> vecChannels = {0};
    std::vector<Tarsdk::SdkScene> vecNow;
    ASSERT_EQ(rig.TvWall()->GetChannelWindows(kDecoder, &vecChannels, &vecNow), 0);
    ASSERT_EQ(vecNow.at(0).windows.size(), 2u);
    // A value that did not open goes to the decoder as an empty password; its sealed text is not
    // sent in its place.
    EXPECT_EQ(vecNow[0].windows[0].source.address.password, "");
    EXPECT_EQ(vecNow[0].windows[1].source.address.password, "secret&<pw>");
    expectOpened(*pushing, "after the key file went");
    pushing->UnInit();

    // Moved to another key before any use: what opened is sealed afresh, the rest kept byte for byte.
    moving->SetKeyPath(rig.m_dir.File("new.key"));
    // No file exists at the new key path yet, so these passwords can only come from the load under
    // the old key.
    expectOpened(*moving, "after the key path moved");
    const std::string strMoved = rig.m_dir.File("moved.xml");
    ASSERT_EQ(moving->SaveXml(strMoved.c_str()), 0);
    const std::vector<std::string> vecMoved = SealedValues(ReadFile(strMoved));
    ASSERT_EQ(vecMoved.size(), 4u);
    // Values 0 and 3 were open and are sealed anew under the new key. Values 1 and 2 never opened,
    // so there was nothing to seal and their text is written back as it was read, the changed
    // character included.
    EXPECT_NE(vecMoved[0], vecStored[0]);
    EXPECT_EQ(vecMoved[1], vecStored[1]);
    EXPECT_EQ(vecMoved[2], vecStored[2]);
    EXPECT_NE(vecMoved[3], vecStored[3]);
    ozl::DRef<VideoWallTour> reader(new VideoWallTour(nullptr));
    reader->SetKeyPath(rig.m_dir.File("new.key"));
    ASSERT_EQ(reader->LoadXml(strMoved.c_str()), 0);
    // The same table holds under the new key: the renewed values open with it, and the two kept
    // ones still do not.
    expectOpened(*reader, "under the new key");
}

// Sets no key path, so this covers the default place of the key file. Paths are relative because
// the temporary directory is also the working directory.
TEST(VideoWallTourTest, KeyFileIsMadeOnceOwnerOnlyInTheSettingsDirectory) {
    kelvotest::TempDir dir(true);  // the settings directory resolves to the working directory
    ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
    WriteFile("legacy.xml",
              "<VideoWall version=\"1.0\"><Scheme idDevice=\"1\" idLayout=\"2\" name=\"s\"><Scene><Window>"
              "<Source enable=\"true\" password=\"cHc=\"/></Window></Scene></Scheme></VideoWall>");
    ASSERT_EQ(tour->LoadXml("legacy.xml"), 0);
    struct stat st {};
    EXPECT_NE(::stat(SchemeKeyFile::kFileName, &st), 0);  // loading makes no key
    // The first save with a password to protect is what creates the key file.
    ASSERT_EQ(tour->SaveXml("scheme.xml"), 0);
    ASSERT_EQ(::stat(SchemeKeyFile::kFileName, &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 16);
    const std::string strKey = ReadFile(SchemeKeyFile::kFileName);
    // The scheme file holds the source passwords: owner-only whatever the file it replaces allowed.
    ::chmod("scheme.xml", 0644);
    // The file was opened up to 0644 just before. Saving must not take over the mode of the file
    // it replaces, so 0600 has to come back.
    ASSERT_EQ(tour->SaveXml("scheme.xml"), 0);
    ASSERT_EQ(::stat("scheme.xml", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(tour->SaveXml("scheme2.xml"), 0);
    ozl::DRef<VideoWallTour> second(new VideoWallTour(nullptr));
    ASSERT_EQ(second->LoadXml("scheme.xml"), 0);
    // A new tour object finds the key file already there and has to use it. Making another would
    // leave the passwords in scheme.xml and scheme2.xml closed for good.
    ASSERT_EQ(second->SaveXml("scheme3.xml"), 0);
    EXPECT_EQ(ReadFile(SchemeKeyFile::kFileName), strKey);  // never made again
    WallScheme scheme;
    ASSERT_EQ(second->FindScheme(1, 2, "s", scheme), 0);
    EXPECT_EQ(scheme.scenes.at(0).windows.at(0).source.address.password, "pw");
}

// All passwords have to be sealed before the target file is touched. Starting to write first would
// leave a damaged scheme file when the key turns out to be unusable.
TEST(VideoWallTourTest, WithoutAUsableKeyTheSaveFailsAndKeepsTheOldFile) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("scheme.xml");
    WriteFile(strPath, "old");
    // Five bytes, while a key file is 16 bytes long: present and readable, but not usable as a
    // key.
    WriteFile(dir.File("bad.key"), "short");
    ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
    tour->SetKeyPath(dir.File("bad.key"));
    ASSERT_EQ(tour->LoadXml(strPath.c_str()), -1);
    // No password: nothing to protect, so the key is not needed.
    tour->SetSchemeTour(1, 1, 5, {"a"});
    ASSERT_EQ(tour->SaveXml(dir.File("no-passwords.xml").c_str()), 0);
    WriteFile(dir.File("legacy.xml"),
              "<VideoWall version=\"1.0\"><Scheme idDevice=\"1\" idLayout=\"2\" name=\"s\"><Scene><Window>"
              "<Source enable=\"true\" password=\"cHc=\"/></Window></Scene></Scheme></VideoWall>");
    // The load succeeds in spite of the bad key, because this password is not in protected form.
    // The key matters only once the password is to be sealed, which is at the save.
    ASSERT_EQ(tour->LoadXml(dir.File("legacy.xml").c_str()), 0);
    orgtest::LogCapture log;
    EXPECT_EQ(tour->SaveXml(strPath.c_str()), -1);
    EXPECT_TRUE(log.Has(6, "save_file " + strPath + " failed."));
    // The failed save left the earlier contents whole, neither emptied nor partly overwritten.
    EXPECT_EQ(ReadFile(strPath), "old");
    EXPECT_EQ(ReadFile(dir.File("bad.key")), "short");  // an existing key file is never replaced
}

}  // namespace

// The wall store: its operations and first-match rules, the composed-wall id counter, the exact wall file
// and the load cases of bad or foreign files; with the scheme file, a newer file kept, and the names with
// a NUL that the wall, scheme and settings stores refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "OrganizationTestSupport.h"
#include "TempDir.h"
#include "VideoTalkSettings.h"
#include "VideoWallManager.h"
#include "VideoWallTestSupport.h"
#include "VideoWallTour.h"

namespace {

using namespace KelvoLogic;
using vwtest::Composed;
using vwtest::ReadFile;
using vwtest::Wall;
using vwtest::WriteFile;

// Collects into a fresh vector, so the size and order checks in the tests see just what this one
// call put there.
std::vector<SingleWall> AllSingle(VideoWallManager& store) {
    std::vector<SingleWall> vec;
    store.GetAllSingleWall(vec);
    return vec;
}

std::vector<MultipleWall> AllMultiple(VideoWallManager& store) {
    std::vector<MultipleWall> vec;
    store.GetAllMultipleWall(vec);
    return vec;
}

// Keeps the order of the vector, so a comparison against the result checks the position of a wall
// as well as its presence.
std::vector<std::string> Names(const std::vector<SingleWall>& vec) {
    std::vector<std::string> names;
    for (const SingleWall& stWall : vec) names.push_back(stWall.layout.name);
    return names;
}

// The text is compared byte for byte, so tabs, attribute order and line ends all count. The device
// id 8589934593 is 2^33 + 1: cut to 32 bits it would be written as 1. The wall name holds an
// ampersand and quotes, which must come out escaped. A Screen with outputs gets a closing tag,
// while one without is closed in place. In the composed wall the first Layout has lost its device
// (-1) and the second still has device 6.
const char kExpectedFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<VideoWall version=\"1.0\">\n"
    "\t<Single>\n"
    "\t\t<Layout idDevice=\"8589934593\" idLayout=\"0\" enable=\"true\" name=\"Hall &amp; "
    "&quot;Lobby&quot;\" "
    "row=\"1\" col=\"2\">\n"
    "\t\t\t<Screen idComposite=\"S1\" name=\"left\" row=\"1\" col=\"1\" left=\"0\" top=\"0\" right=\"1920\" "
    "bottom=\"1080\">\n"
    "\t\t\t\t<Output name=\"HDMI1\" no=\"3\" />\n"
    "\t\t\t\t<Output name=\"HDMI2\" no=\"4\" />\n"
    "\t\t\t</Screen>\n"
    "\t\t\t<Screen idComposite=\"S2\" name=\"right\" row=\"0\" col=\"0\" left=\"1920\" top=\"0\" right=\"0\" "
    "bottom=\"0\" />\n"
    "\t\t</Layout>\n"
    "\t</Single>\n"
    "\t<Multiple idCount=\"1\">\n"
    "\t\t<Wall id=\"1\" enable=\"true\" name=\"Wall A\" row=\"2\" col=\"2\">\n"
    "\t\t\t<Layout idDevice=\"-1\" idLayout=\"0\" left=\"0\" top=\"0\" right=\"1\" bottom=\"1\" />\n"
    "\t\t\t<Layout idDevice=\"6\" idLayout=\"2\" left=\"1\" top=\"0\" right=\"2\" bottom=\"1\" />\n"
    "\t\t</Wall>\n"
    "\t</Multiple>\n"
    "</VideoWall>\n";

TEST(VideoWallManagerTest, WritesTheExactFileOfLocalWallsOnly) {
    kelvotest::TempDir dir;
    VideoWallManager store;
    store.Init();
    // The device id is given twice, as the key and inside the record; the tests pass the same
    // value in both places.
    store.AddSingleWall(8589934593LL, Wall(8589934593LL, 0, "Hall & \"Lobby\""));
    SingleWall stFromDecoder = Wall(5, 3, "from the decoder");
    // A wall that is not local belongs to the decoder, so the expected file has a single Layout
    // under Single, the one for the hall.
    stFromDecoder.bLocal = false;
    store.AddSingleWall(5, stFromDecoder);
    EXPECT_EQ(store.AddMultipleWall(Composed("Wall A", 5)), 1);
    store.RemoveDevice(5);  // the composed wall keeps its geometry with device -1
    ASSERT_EQ(store.SaveXml(dir.File("wall.xml").c_str()), 0);
    EXPECT_EQ(ReadFile(dir.File("wall.xml")), kExpectedFile);

    VideoWallManager reloaded;
    ASSERT_EQ(reloaded.LoadXml(dir.File("wall.xml").c_str()), 0);
    std::vector<SingleWall> vecSingle = AllSingle(reloaded);
    // An ASSERT rather than an EXPECT, because the lines below index into the vector and must not
    // run on an empty one.
    ASSERT_EQ(vecSingle.size(), 1u);
    EXPECT_TRUE(vecSingle[0].bLocal);
    EXPECT_EQ(vecSingle[0].layout.name, "Hall & \"Lobby\"");
    ASSERT_EQ(vecSingle[0].layout.screens.size(), 2u);
    EXPECT_EQ(vecSingle[0].layout.screens[0].outputs[1].no, 4);
    // The lost device has to come back as -1 too, so the attribute must be read as a signed number
    // and must not fall back to the default of 0.
    EXPECT_EQ(AllMultiple(reloaded)[0].layouts[0].idDevice, -1);
    // Saving what was loaded gives the same bytes.
    ASSERT_EQ(reloaded.SaveXml(dir.File("again.xml").c_str()), 0);
    EXPECT_EQ(ReadFile(dir.File("again.xml")), kExpectedFile);
}

TEST(VideoWallManagerTest, StoreOfDecoderWallsOnlySavesEmptyElements) {
    kelvotest::TempDir dir;
    VideoWallManager store;
    SingleWall stWall = Wall(5, 1, "decoder");
    stWall.bLocal = false;
    // Nothing removes device 5 in this test, so it is bLocal being false that keeps its wall out
    // of the file.
    store.SetDeviceWalls(5, {stWall});
    ASSERT_EQ(store.SaveXml(dir.File("wall.xml").c_str()), 0);
    // With nothing to write, both elements are still there, closed in place. The counter is 0
    // because no composed wall was ever added.
    EXPECT_EQ(ReadFile(dir.File("wall.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VideoWall version=\"1.0\">\n\t<Single />\n"
              "\t<Multiple idCount=\"0\" />\n</VideoWall>\n");
    VideoWallManager reloaded;
    ASSERT_EQ(reloaded.LoadXml(dir.File("wall.xml").c_str()), 0);
    // The decoder's wall does not come back from the file; after a restart it would have to be
    // fetched from the device again.
    EXPECT_TRUE(AllSingle(reloaded).empty());
}

TEST(VideoWallManagerTest, LoadCasesOfForeignAndBrokenFiles) {
    // Expected outcome of one load. The counts are what the store holds afterwards, not what was
    // added to it, since the store already has walls when the load begins.
    struct Case {
        const char* pszName;
        const char* pszText;  // null: no file at all
        int iResult;
        size_t uSingle;
        size_t uMultiple;
        const char* pszLog;  // level 6 line, or null
    };
    // Unreadable text and a wrong root give -1, while a missing or different version gives 0 and
    // an empty store. In "two Multiple" both elements are read past the unknown one between them:
    // one wall plus two is 3, with the repeated id 9 kept twice. In "any child name" the direct
    // children of both Single elements count whatever they are called, so Layout, X and Layout
    // make 3; the nested Y and Z add no wall.
    const Case cases[] = {
        {"missing file", nullptr, -1, 0, 0, "load_file %s failed."},
        {"not xml", "<VideoWall version=\"1.0\"><Single>", -1, 0, 0, "load_file %s failed."},
        {"empty file", "", -1, 0, 0, "load_file %s failed."},
        {"other root", "<Walls version=\"1.0\"/>", -1, 0, 0, "no root node."},
        {"version 2.0", "<VideoWall version=\"2.0\"><Single><Layout/></Single></VideoWall>", 0, 0, 0,
         nullptr},
        {"no version", "<VideoWall><Single><Layout/></Single></VideoWall>", 0, 0, 0, nullptr},
        {"two Multiple",
         "<VideoWall version=\"1.0\"><Multiple idCount=\"4\"><Wall id=\"4\"/></Multiple>"
         "<Other/><Multiple idCount=\"9\"><Wall id=\"9\"/><Wall id=\"9\"/></Multiple></VideoWall>",
         0, 0, 3, nullptr},
        {"any child name",
         "<VideoWall version=\"1.0\"><Single><Layout/><X idLayout=\"7\"><Y><Z/></Y></X>"
         "</Single><Single><Layout/></Single></VideoWall>",
         0, 3, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        kelvotest::TempDir dir;
        const std::string strPath = dir.File("wall.xml");
        if (c.pszText != nullptr) WriteFile(strPath, c.pszText);
        VideoWallManager store;
        // One wall of each kind is held before the load. An expected count of 0 therefore proves
        // that the load dropped the old content, even where it returns -1.
        store.AddSingleWall(1, Wall(1, 0, "held before"));
        store.AddMultipleWall(Composed("held before", 1));
        // Made after the two adds, so the line looked up below comes from the load itself.
        orgtest::LogCapture log;
        EXPECT_EQ(store.LoadXml(strPath.c_str()), c.iResult);
        EXPECT_EQ(AllSingle(store).size(), c.uSingle);
        EXPECT_EQ(AllMultiple(store).size(), c.uMultiple);
        if (c.pszLog != nullptr) {
            std::string strText = c.pszLog;
            // The path is known only once the case has its directory, so the table holds a %s and
            // it is filled in here. "no root node." has no %s and is compared as it stands.
            size_t uAt = strText.find("%s");
            if (uAt != std::string::npos) strText.replace(uAt, 2, strPath);
            const ozl::DLogLine* pLine = log.Find(6, strText);
            // Stops the test before the pointer is followed when no such line was logged.
            ASSERT_NE(pLine, nullptr);
            EXPECT_EQ(pLine->strFunction, "KelvoLogic::VideoWallManager::LoadXml");
            EXPECT_EQ(pLine->strTag, "");
        }
    }
}

TEST(VideoWallManagerTest, AttributeDefaultsAndTheCounterAfterLoad) {
    kelvotest::TempDir dir;
    // The first Layout leaves out its attributes and has a Screen whose row is no number; the
    // second gives an enable of "Yes" and a negative row. None of this makes the load fail.
    WriteFile(dir.File("wall.xml"),
              "<VideoWall version=\"1.0\"><Single><Layout><Screen row=\"x\"><Output/></Screen></Layout>"
              "<Layout idDevice=\"3\" enable=\"Yes\" row=\"-4\"/></Single><Multiple idCount=\"41\">"
              "<Wall id=\"41\" enable=\"0\"><Layout/></Wall></Multiple></VideoWall>");
    VideoWallManager store;
    ASSERT_EQ(store.LoadXml(dir.File("wall.xml").c_str()), 0);
    std::vector<SingleWall> vec = AllSingle(store);
    ASSERT_EQ(vec.size(), 2u);
    EXPECT_EQ(vec[0].idDevice, 0);
    EXPECT_EQ(vec[0].layout.idLayout, 0);
    // A missing enable reads as false, so a wall is off unless the file says otherwise.
    EXPECT_FALSE(vec[0].layout.enable);
    EXPECT_TRUE(vec[0].layout.name.empty());
    // The row "x" becomes 0. Using at() makes a lost screen or output throw, where an index would
    // read outside the vector.
    EXPECT_EQ(vec[0].layout.screens.at(0).row, 0);
    EXPECT_EQ(vec[0].layout.screens.at(0).outputs.at(0).no, 0);
    EXPECT_TRUE(vec[1].layout.enable);
    // Negative numbers are taken as they are; the load does not clamp them to 0.
    EXPECT_EQ(vec[1].layout.row, -4);
    // The file has idCount 41 and a wall with id 41, so the next id is 41 + 1 = 42.
    EXPECT_EQ(store.AddMultipleWall(Composed("next", 1)), 42);
}

TEST(VideoWallManagerTest, CounterOnlyGrowsAndSurvivesSaveAndLoad) {
    kelvotest::TempDir dir;
    VideoWallManager store;
    EXPECT_EQ(store.AddMultipleWall(Composed("a", 1)), 1);
    EXPECT_EQ(store.AddMultipleWall(Composed("b", 1)), 2);
    // Deleting the newest wall must not free its number: the next add gets 3, not 2 again.
    // Otherwise someone still holding id 2 would reach a different wall.
    store.DelMultipleWall(2);
    EXPECT_EQ(store.AddMultipleWall(Composed("c", 1)), 3);
    MultipleWall stOther = Composed("modified, not stored", 1);
    // No stored wall has id 77, so the modify below finds nothing to replace.
    stOther.id = 77;
    store.ModifyMultipleWall(stOther);  // appended; the counter stays
    ASSERT_EQ(store.SaveXml(dir.File("wall.xml").c_str()), 0);
    VideoWallManager reloaded;
    ASSERT_EQ(reloaded.LoadXml(dir.File("wall.xml").c_str()), 0);
    // Loaded, the counter is above every id in the file: 77 is never given a second time.
    EXPECT_EQ(reloaded.AddMultipleWall(Composed("d", 1)), 78);
    std::vector<int64_t> ids;
    for (const MultipleWall& stWall : AllMultiple(reloaded)) ids.push_back(stWall.id);
    // Order in the file is store order, and the gap at 2 left by the deletion stays after the
    // reload.
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 3, 77, 78}));
}

TEST(VideoWallManagerTest, SingleWallOperationsFollowFirstMatchAndMoveReplacedToTheEnd) {
    VideoWallManager store;
    SingleWall a = Wall(1, 0, "a");
    SingleWall b = Wall(1, 1, "b");
    // SetDeviceWalls takes the list as given and does not drop the second copy of the pair (1, 0).
    store.SetDeviceWalls(1, {a, b, a});  // a pair stored twice
    store.AddSingleWall(2, Wall(2, 0, "other device"));
    // Before this call the order is a, b, a, other device. Taking out both walls with the pair (1,
    // 0) leaves b and other device, and a2 goes behind them.
    store.AddSingleWall(1, Wall(1, 0, "a2"));  // both copies of (1, 0) go; the new one is last
    EXPECT_EQ(Names(AllSingle(store)), (std::vector<std::string>{"b", "other device", "a2"}));

    SingleWall stOut;
    // A marker, to show that a failed lookup leaves the caller's record alone instead of clearing
    // it.
    stOut.layout.name = "untouched";
    EXPECT_EQ(store.GetSingleWall(1, 9, stOut), -1);
    EXPECT_EQ(stOut.layout.name, "untouched");
    EXPECT_EQ(store.GetSingleWall(1, 1, stOut), 0);
    EXPECT_EQ(stOut.layout.name, "b");

    // One wall is switched by its layout id and the next by its name, so both ways of finding a
    // wall are used.
    store.EnableSingleWall(1, 1, false);
    store.EnableSingleWallByName(1, "a2", false);
    store.EnableSingleWall(1, 55, true);  // nothing matches: still 0
    std::vector<SingleWall> vecDevice;
    EXPECT_EQ(store.GetDeviceWalls(1, vecDevice), 0);
    // Device 1 has b and a2 left. Both must be off, one from each of the two calls above.
    ASSERT_EQ(vecDevice.size(), 2u);
    EXPECT_FALSE(vecDevice[0].layout.enable);
    EXPECT_FALSE(vecDevice[1].layout.enable);
    // The vector still holds the two walls of device 1, so the one wall of device 2 makes 3. A
    // caller who reuses a vector has to clear it first.
    store.GetDeviceWalls(2, vecDevice);  // appends
    EXPECT_EQ(vecDevice.size(), 3u);

    store.DelSingleWallByName(1, "b");
    store.DelSingleWallByName(1, "B");  // exact text only
    store.DelSingleWall(2, 0);
    EXPECT_EQ(Names(AllSingle(store)), (std::vector<std::string>{"a2"}));
}

TEST(VideoWallManagerTest, CallersGetCopiesNeverTheStoresRecords) {
    VideoWallManager store;
    store.AddMultipleWall(Composed("x", 1));
    MultipleWall stOut;
    ASSERT_EQ(store.GetMultipleWall(1, stOut), 0);
    // Damages the caller's copy. The second lookup must still give the name x and both layouts,
    // which it could not if the two shared storage.
    stOut.layouts.clear();
    stOut.name = "changed";
    ASSERT_EQ(store.GetMultipleWall(1, stOut), 0);
    EXPECT_EQ(stOut.name, "x");
    EXPECT_EQ(stOut.layouts.size(), 2u);
    store.EnableMultipleWall(1, false);
    EXPECT_FALSE(AllMultiple(store)[0].enable);
    // Only id 1 was given out, so 2 is unknown and the lookup returns -1.
    EXPECT_EQ(store.GetMultipleWall(2, stOut), -1);
    // UnInit empties the store, so a host that still needs the walls has to save them first.
    store.UnInit();
    EXPECT_TRUE(AllMultiple(store).empty());
}

TEST(VideoWallManagerTest, FailedSaveLeavesTheOldFileWhole) {
    kelvotest::TempDir dir;
    VideoWallManager store;
    store.AddSingleWall(1, Wall(1, 0, "kept"));
    const std::string strPath = dir.File("wall.xml");
    ASSERT_EQ(store.SaveXml(strPath.c_str()), 0);
    // Taken before the second wall is added, so it stands for the last good save that a failed one
    // has to leave in place.
    const std::string strOld = ReadFile(strPath);
    store.AddSingleWall(2, Wall(2, 0, "new"));
    // Mode 0500 lets the owner list and enter the directory but not create entries in it. The
    // existing wall.xml stays readable.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);  // no temporary file can be made beside it
    orgtest::LogCapture log;
    // Root is not held back by the mode bits, so as root the save can succeed and the checks on
    // its failure are left out.
    const bool bRoot = ::geteuid() == 0;
    // The result is kept and checked only after the directory is writable again, so a failing
    // check cannot leave it locked.
    int iResult = store.SaveXml(strPath.c_str());
    ::chmod(dir.Path().c_str(), 0700);
    if (!bRoot) {
        EXPECT_EQ(iResult, -1);
        EXPECT_TRUE(log.Has(6, "save_file " + strPath + " failed."));
        EXPECT_EQ(ReadFile(strPath), strOld);
    }
    // Here the parent folders do not exist, which makes the save fail for root as well.
    EXPECT_EQ(store.SaveXml(dir.File("no/such/folder/wall.xml").c_str()), -1);
    EXPECT_EQ(AllSingle(store).size(), 2u);  // the store is unchanged
}

// A wall or scheme file of another version loads as empty; the first save over it keeps it beside itself
// as "<file>.v<version>", and no later save replaces that copy.
TEST(VideoWallFilesTest, AFileOfAnotherVersionIsKeptBesideItselfBeforeTheFirstSave) {
    kelvotest::TempDir dir(true);  // the scheme key goes to the settings directory, here
    // The same steps serve the wall store and the scheme store; bScheme picks which one loads and
    // saves.
    struct Case {
        const char* pszName;
        bool bScheme;
        const char* pszVersion;
        const char* pszKept;  // the suffix the kept file gets
    };
    // The version text comes from the file and ends up in a file name. In "../x y" the slash and
    // the space turn into underscores while the dots stay, which gives ".v.._x_y" and keeps the
    // copy in the same directory.
    const Case cases[] = {
        {"newer wall file", false, "2.0", ".v2.0"},
        {"newer scheme file", true, "2.0", ".v2.0"},
        {"a version that is no file name", false, "../x y", ".v.._x_y"},
    };
    for (const Case& c : cases) {
        // The first and third cases share wall.xml in one directory, so the steps below write it
        // anew and remove any kept copy first.
        const std::string strPath = dir.File(std::string(c.bScheme ? "scheme" : "wall") + ".xml");
        // One text suits both loaders, with a composed wall for one and a scheme for the other.
        // The word "newer" marks both, so it can be searched for after the save.
        const std::string strNewer = std::string("<VideoWall version=\"") + c.pszVersion +
                                     "\"><Multiple idCount=\"4\"><Wall id=\"4\" name=\"newer\"/></Multiple>"
                                     "<Scheme idDevice=\"1\" idLayout=\"0\" name=\"newer\"/></VideoWall>";
        WriteFile(strPath, strNewer);
        ::unlink((strPath + c.pszKept).c_str());
        VideoWallManager walls;
        ozl::DRef<VideoWallTour> schemes(new VideoWallTour(nullptr));
        // The lambdas hide which of the two stores is under test and read the case through the
        // reference of the loop.
        auto load = [&] {
            return c.bScheme ? schemes->LoadXml(strPath.c_str()) : walls.LoadXml(strPath.c_str());
        };
        auto save = [&] {
            return c.bScheme ? schemes->SaveXml(strPath.c_str()) : walls.SaveXml(strPath.c_str());
        };
        // Another version is no error: the load returns 0, and it is the later save that has to
        // protect the file.
        ASSERT_EQ(0, load()) << c.pszName;
        EXPECT_TRUE(AllMultiple(walls).empty()) << c.pszName;
        {
            orgtest::LogCapture log;
            ASSERT_EQ(0, save()) << c.pszName;
            EXPECT_FALSE(log.Lines().empty()) << c.pszName << ": the keeping is logged";
        }
        EXPECT_EQ(strNewer, ReadFile(strPath + c.pszKept)) << c.pszName;
        // The new file is written from the empty store, so nothing of the other version's content
        // may show up in it.
        EXPECT_EQ(std::string::npos, ReadFile(strPath).find("newer")) << c.pszName;
        // Loaded again (now of this version) and saved: the kept file stays as it was.
        ASSERT_EQ(0, load()) << c.pszName;
        // For the wall cases this gives the second save new content, so the kept copy is compared
        // after a save that really changed the file.
        walls.AddMultipleWall(Composed("later", 1));
        ASSERT_EQ(0, save()) << c.pszName;
        EXPECT_EQ(strNewer, ReadFile(strPath + c.pszKept)) << c.pszName;
    }
}

// A name with a NUL would be written cut: every store that keeps it refuses it and writes nothing.
TEST(VideoWallFilesTest, NamesWithANulAreRefusedAndNothingIsWritten) {
    kelvotest::TempDir dir(true);
    // The length is given because a string built from the literal alone would end at the NUL and
    // be just "nu". The five characters are n, u, NUL, l and l.
    const std::string strNul("nu\0ll", 5);
    const std::string strWallFile = dir.File("wall.xml");
    VideoWallManager walls;
    ASSERT_EQ(1, walls.AddMultipleWall(Composed("kept", 1)));
    ASSERT_EQ(0, walls.AddSingleWall(1, Wall(1, 0, "kept")));
    ASSERT_EQ(0, walls.SaveXml(strWallFile.c_str()));
    // The bytes before any refusal. A refused call that still changed a store would show up as a
    // difference at the next save.
    const std::string strWalls = ReadFile(strWallFile);
    ozl::DRef<VideoWallTour> schemes(new VideoWallTour(nullptr));
    const std::string strSchemeFile = dir.File("scheme.xml");
    ASSERT_EQ(0, schemes->SetSchemeTour(1, 0, 10, {"kept"}));
    ASSERT_EQ(0, schemes->SaveXml(strSchemeFile.c_str()));
    const std::string strSchemes = ReadFile(strSchemeFile);

    SingleWall stScreenName = Wall(1, 1, "fine");
    // The layout name is fine and only a nested name is bad, so the check has to go down into the
    // screens, and for the next record into their outputs.
    stScreenName.layout.screens[0].name = strNul;
    SingleWall stOutputName = Wall(1, 1, "fine");
    stOutputName.layout.screens[1].outputs = {{strNul, 1}};
    MultipleWall stModified = Composed(strNul, 1);
    // Id 1 is the stored wall "kept", so if the change got through it would replace that wall and
    // alter the file.
    stModified.id = 1;
    struct Case {
        const char* pszName;
        // Returns true when the call was refused. It evens out the stores' results: the wall and
        // scheme stores return -1, the settings return false.
        std::function<bool()> refused;
    };
    const Case cases[] = {
        {"single wall name", [&] { return walls.AddSingleWall(1, Wall(1, 1, strNul)) == -1; }},
        {"screen name", [&] { return walls.AddSingleWall(1, stScreenName) == -1; }},
        {"output name",
         [&] {
             // The first wall of the list is good and the second is not. The call must refuse the
             // list as a whole: neither the good wall may be added nor the walls held for device 1
             // replaced.
             return walls.SetDeviceWalls(1, {Wall(1, 2, "fine"), stOutputName}) == -1;
         }},
        {"composed wall name", [&] { return walls.AddMultipleWall(Composed(strNul, 1)) == -1; }},
        {"modified composed wall", [&] { return walls.ModifyMultipleWall(stModified) == -1; }},
        {"tour scheme name",
         [&] {
             // A good name stands before the bad one, so the stored tour must not be replaced by
             // the first part of the list.
             return schemes->SetSchemeTour(1, 0, 10, {"fine", strNul}) == -1;
         }},
        {"intercom server address", [&] { return !VideoTalkSettings::Instance()->SetAddress(strNul); }},
    };
    const std::string strAddress = VideoTalkSettings::Instance()->GetAddress();
    for (const Case& c : cases) {
        orgtest::LogCapture log;
        EXPECT_TRUE(c.refused()) << c.pszName;
        // A refusal must leave a line in the log as well as return its error.
        EXPECT_FALSE(log.Lines().empty()) << c.pszName;
        // Both files are saved after each case, whichever store refused, so a side effect is
        // pinned on the case that caused it.
        ASSERT_EQ(0, walls.SaveXml(strWallFile.c_str())) << c.pszName;
        ASSERT_EQ(0, schemes->SaveXml(strSchemeFile.c_str())) << c.pszName;
        EXPECT_EQ(strWalls, ReadFile(strWallFile)) << c.pszName;
        EXPECT_EQ(strSchemes, ReadFile(strSchemeFile)) << c.pszName;
        EXPECT_EQ(strAddress, VideoTalkSettings::Instance()->GetAddress()) << c.pszName;
    }
    // The settings are a singleton shared by the whole process; dropping it keeps this test's
    // directory and address out of later tests.
    VideoTalkSettings::DestroyInstance();
}

// After a load the counter is above every id in the file, whatever idCount says or whether it is there.
TEST(VideoWallManagerTest, TheCounterAfterALoadIsAboveEveryLoadedId) {
    kelvotest::TempDir dir;
    struct Case {
        const char* pszName;
        const char* pszMultiple;
        int64_t i64Next;
    };
    // The next id is one above the larger of idCount and the highest id. Ids 1 and 5 without
    // idCount give 6; idCount 2 with ids 5 and 1 also gives 6, so neither the attribute nor the
    // last wall read decides alone; idCount 9 with id 5 gives 10; with no walls and no count it is
    // 1.
    const Case cases[] = {
        {"no idCount", "<Multiple><Wall id=\"1\"/><Wall id=\"5\"/></Multiple>", 6},
        {"idCount below an id", "<Multiple idCount=\"2\"><Wall id=\"5\"/><Wall id=\"1\"/></Multiple>", 6},
        {"idCount above every id", "<Multiple idCount=\"9\"><Wall id=\"5\"/></Multiple>", 10},
        {"no walls", "<Multiple/>", 1},
    };
    for (const Case& c : cases) {
        const std::string strPath = dir.File("wall.xml");
        WriteFile(strPath, std::string("<VideoWall version=\"1.0\">") + c.pszMultiple + "</VideoWall>");
        VideoWallManager store;
        ASSERT_EQ(0, store.LoadXml(strPath.c_str())) << c.pszName;
        EXPECT_EQ(c.i64Next, store.AddMultipleWall(Composed("new", 1))) << c.pszName;
        MultipleWall stWall;
        // Looks the wall up by its new id. Had the id been in use already, a first match could
        // return the loaded wall, whose name is empty, instead of "new".
        ASSERT_EQ(0, store.GetMultipleWall(c.i64Next, stWall)) << c.pszName;
        EXPECT_EQ("new", stWall.name) << c.pszName;
    }
}

}  // namespace

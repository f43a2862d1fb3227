// Safe replacement of the index (a "_bak" copy left by earlier versions is removed, none is written; the
// log lines), the damage check, and keeping the files of a folder whose load failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "OrganizationTestSupport.h"
#include "TempDir.h"

using namespace KelvoLogic;
using orgtest::Exists;
using orgtest::ReadFile;
using orgtest::Store;
using orgtest::WriteFile;

namespace {

// The function name under which the log lines are recorded; the tests use it to pick out the lines
// about the "_bak" file.
const char* const kBackupFunction = "KelvoLogic::OrganizationManager::SafeBackupFile";

// Writes a full set of files holding one added group and returns the path of the index. The checks
// here use EXPECT because googletest's ASSERT cannot be used in a function that returns a value.
std::string SaveFresh(const kelvotest::TempDir& dir, const char* pszName = "g") {
    Store s;
    s->AddGroup(-1, pszName);
    EXPECT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    return dir.File("Organization.xml");
}

TEST(OrganizationSafeFile, NormalSaveLogsTheBakRoadAndWritesNoBak) {
    kelvotest::TempDir dir;
    orgtest::LogCapture log;
    std::string strIndex = SaveFresh(dir);
    // The whole list is compared, so a "remove result" line would fail the test: with no "_bak"
    // file there is nothing to remove.
    std::vector<std::string> expected = {"In filename: " + strIndex, "Out result: 0"};
    EXPECT_EQ(expected, log.TextsOf(kBackupFunction));
    const ozl::DLogLine* pLine = log.Find(2, "In filename: " + strIndex);
    ASSERT_NE(nullptr, pLine);
    EXPECT_NE(std::string::npos, pLine->strFile.find("OrganizationManager"));
    EXPECT_FALSE(Exists(dir.File("Organization_bak.xml")));
    // The temporary name must not remain once the index is in place.
    EXPECT_FALSE(Exists(dir.File("Organization.xml.tmp")));
    EXPECT_NE(std::string::npos, ReadFile(strIndex).find("<Organization version=\"1.0\">"));
}

TEST(OrganizationSafeFile, StaleBakIsRemoved) {
    kelvotest::TempDir dir;
    WriteFile(dir.File("Organization_bak.xml"), "left by an interrupted run");
    orgtest::LogCapture log;
    std::string strIndex = SaveFresh(dir);
    // The line about the removal appears between the two others, and just when there was a file to
    // remove.
    std::vector<std::string> expected = {"In filename: " + strIndex, "remove result:[0]", "Out result: 0"};
    EXPECT_EQ(expected, log.TextsOf(kBackupFunction));
    EXPECT_FALSE(Exists(dir.File("Organization_bak.xml")));
}

TEST(OrganizationSafeFile, BakThatCannotBeRemovedLeavesTheNewIndex) {
    kelvotest::TempDir dir;
    // A folder that is not empty stands under the "_bak" name, so an ordinary file removal fails.
    orgtest::MakeDir(dir.File("Organization_bak.xml/occupied"));
    orgtest::LogCapture log;
    std::string strIndex = SaveFresh(dir, "fresh group");
    std::vector<std::string> texts = log.TextsOf(kBackupFunction);
    // Needed before texts.back(), which is undefined on an empty vector.
    ASSERT_FALSE(texts.empty());
    // The backup step reports -1, yet SaveFresh expects the save as a whole to return 0. A
    // leftover that cannot be removed is logged and does not undo the new index, which the load
    // below then reads.
    EXPECT_EQ("Out result: -1", texts.back());
    Store loaded;
    EXPECT_EQ(0, loaded->LoadOrganizationXml(strIndex.c_str()));
    GroupNode group;
    // The added group has id 2 even though SaveFresh creates no default group, as id 1 is not
    // handed out.
    ASSERT_EQ(0, loaded->GetGroup(2, group));
    EXPECT_EQ("fresh group", group.name);
}

// The "_bak" name comes from the file name alone: a '.' in a folder name does not count.
TEST(OrganizationSafeFile, BakNameIgnoresDotsInFolders) {
    kelvotest::TempDir dir;
    orgtest::MakeDir(dir.File("conf.d/store"));
    // The index name has no extension and the folder has a dot. Cutting the full path at its last
    // dot would give "conf_bak.xml", whereas the expected name is "Index_bak.xml" in the index's
    // own folder.
    std::string strIndex = dir.File("conf.d/store/Index");
    WriteFile(dir.File("conf.d/store/Index_bak.xml"), "stale");
    orgtest::LogCapture log;
    Store s;
    ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    EXPECT_TRUE(log.Has(2, "remove result:[0]"));
    EXPECT_FALSE(Exists(dir.File("conf.d/store/Index_bak.xml")));
    EXPECT_FALSE(Exists(dir.File("conf_bak.xml")));
    EXPECT_TRUE(log.Has(2, "Out result: 0"));
}

TEST(OrganizationSafeFile, FileExists) {
    kelvotest::TempDir dir;
    Store s;
    WriteFile(dir.File("src"), "bytes");
    // A null path is answered with false, like a missing file, so callers need no check of their
    // own.
    EXPECT_FALSE(OrganizationManagerTestAccess::FileExists(s.store, nullptr));
    EXPECT_FALSE(OrganizationManagerTestAccess::FileExists(s.store, dir.File("missing").c_str()));
    EXPECT_TRUE(OrganizationManagerTestAccess::FileExists(s.store, dir.File("src").c_str()));
}

TEST(OrganizationSafeFile, LoadXmlFileLogsItsOutcome) {
    kelvotest::TempDir dir;
    std::string strIndex = SaveFresh(dir);
    Store s;
    // Capturing starts after SaveFresh, so what the save logs is not mixed in. Success is looked
    // for at level 4 and failure at level 6.
    orgtest::LogCapture log;
    EXPECT_TRUE(OrganizationManagerTestAccess::LoadXmlFile(s.store, strIndex.c_str()));
    EXPECT_TRUE(log.Has(4, "loadXMLFile " + strIndex + " ok."));
    WriteFile(dir.File("bad.xml"), "<a");
    EXPECT_FALSE(OrganizationManagerTestAccess::LoadXmlFile(s.store, dir.File("bad.xml").c_str()));
    EXPECT_TRUE(log.Has(6, "load_file " + dir.File("bad.xml") + " failed."));
}

struct CheckCase {
    const char* pszName;
    const char* pszFile;  // the file to replace, or null
    // Null removes the file named by pszFile. It has no effect when pszFile is null too, which
    // stands for the set exactly as saved.
    const char* pszContent;
    bool bExpected;
};

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

// Well formed, with existing files, but without an Emap entry: the check must insist on the full
// set of kinds.
const char* const kFourKinds =
    "<Organization "
    "version=\"1.0\"><Group>OrganizationGroup.xml</Group><Region>OrganizationRegion.xml</Region>"
    "<Device>OrganizationDevice.xml</Device><Channel>OrganizationChannel.xml</Channel></Organization>";
// Five entries, but Channel appears twice and Emap is missing, so merely counting the entries
// would let it pass.
const char* const kKindTwice =
    "<Organization "
    "version=\"1.0\"><Group>OrganizationGroup.xml</Group><Region>OrganizationRegion.xml</Region>"
    "<Device>OrganizationDevice.xml</Device><Channel>OrganizationChannel.xml</Channel>"
    "<Channel>OrganizationChannel.xml</Channel></Organization>";
// Lists all five kinds and differs from a good index just in the group path, which leads out of
// the folder through "..".
const char* const kOutside =
    "<Organization "
    "version=\"1.0\"><Group>../OrganizationGroup.xml</Group><Region>OrganizationRegion.xml</Region>"
    "<Device>OrganizationDevice.xml</Device><Channel>OrganizationChannel.xml</Channel>"
    "<Emap>OrganizationEmap.xml</Emap></Organization>";

TEST_P(CheckTest, Check) {
    const CheckCase& c = GetParam();
    kelvotest::TempDir dir;
    // Each case starts from a set that passes and then alters at most one file, so a refusal can
    // be traced to that alteration. The store that runs the check has loaded nothing.
    std::string strIndex = SaveFresh(dir);
    if (c.pszFile != nullptr) {
        if (c.pszContent == nullptr) {
            boost::filesystem::remove(dir.File(c.pszFile));
        } else {
            WriteFile(dir.File(c.pszFile), c.pszContent);
        }
    }
    Store s;
    EXPECT_EQ(c.bExpected, s->CheckOrganizationXml(strIndex.c_str()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTest,
    ::testing::Values(CheckCase{"StoreWrittenSet", nullptr, nullptr, true},
                      CheckCase{"KindFileMissing", "OrganizationChannel.xml", nullptr, false},
                      CheckCase{"KindFileWithoutRoot", "OrganizationEmap.xml", "<OrganizationGroup/>", false},
                      CheckCase{"KindFileNotXml", "OrganizationDevice.xml", "<<<", false},
                      CheckCase{"KindListedTwice", "Organization.xml", kKindTwice, false},
                      CheckCase{"OnlyFourKinds", "Organization.xml", kFourKinds, false},
                      CheckCase{"KindFileOutsideTheFolder", "Organization.xml", kOutside, false},
                      CheckCase{"IndexNotXml", "Organization.xml", "plain text", false},
                      CheckCase{"IndexWithoutRoot", "Organization.xml", "<Other/>", false},
                      CheckCase{"IndexWithoutVersion", "Organization.xml", "<Organization/>", true},
                      CheckCase{"OtherIndexVersion", "Organization.xml", "<Organization version=\"2.0\"/>",
                                true},
                      CheckCase{"KindVersionNotExamined", "OrganizationGroup.xml",
                                "<OrganizationGroup version=\"9\" idCount=\"x\"/>", true}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.pszName); });

// Without a version attribute the index counts as the old form, and the files beside it are not
// looked at, so the garbage group file does not matter. A missing index and a null path still
// fail.
TEST(OrganizationSafeFile, CheckPassesForAnOldIndexWhateverElseIsThere) {
    kelvotest::TempDir dir;
    WriteFile(dir.File("Organization.xml"), "<Organization><Department/></Organization>");
    WriteFile(dir.File("OrganizationGroup.xml"), "garbage");
    Store s;
    EXPECT_TRUE(s->CheckOrganizationXml(dir.File("Organization.xml").c_str()));
    EXPECT_FALSE(s->CheckOrganizationXml(dir.File("missing.xml").c_str()));
    EXPECT_FALSE(s->CheckOrganizationXml(nullptr));
}

// Sibling folders named "<folder>.damaged-" and fourteen digits.
std::vector<std::string> DamagedFolders(const std::string& strParent, const std::string& strFolderName) {
    std::vector<std::string> vec;
    std::string strStart = strFolderName + ".damaged-";
    for (boost::filesystem::directory_iterator it(strParent), end; it != end; ++it) {
        std::string strName = it->path().filename().string();
        // The length is tested as well as the beginning, so a name with anything after the
        // fourteen characters is skipped. A shorter name is no problem for compare, which simply
        // finds it unequal.
        if (strName.compare(0, strStart.size(), strStart) != 0 || strName.size() != strStart.size() + 14)
            continue;
        if (strName.find_first_not_of("0123456789", strStart.size()) != std::string::npos) continue;
        vec.push_back(it->path().string());
    }
    return vec;
}

// What the user had survives a load that could not read it: the first write over the folder keeps a copy.
TEST(OrganizationSafeFile, DamagedFilesAreKeptBeforeTheFirstSave) {
    // A null pszContent removes the file, so damage by absence runs through the same steps as
    // damage by content.
    struct Case {
        const char* pszName;
        const char* pszFile;
        const char* pszContent;
    };
    const Case cases[] = {
        {"index not XML", "Organization.xml", "<Organization version=\"1.0\"><Gro"},
        {"index without root", "Organization.xml", "<Other/>"},
        {"kind file not XML", "OrganizationDevice.xml", "\x01\x02 broken"},
        {"kind file missing", "OrganizationChannel.xml", nullptr},
    };
    for (const Case& c : cases) {
        kelvotest::TempDir dir;
        std::string strFolder = dir.File("Organization");
        orgtest::MakeDir(strFolder);
        std::string strIndex = strFolder + "/Organization.xml";
        {
            Store s;
            s->AddDevice(1, "precious", "h", 1, "u", "p", 0, 0, 0);
            ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        }
        // Read before the damage is done. The group file is not the damaged one in any case, so
        // the copy must hold it unchanged: the whole folder is kept, not just the unreadable file.
        std::string strKeptGroups = ReadFile(strFolder + "/OrganizationGroup.xml");
        if (c.pszContent != nullptr) {
            WriteFile(strFolder + "/" + c.pszFile, c.pszContent);
        } else {
            boost::filesystem::remove(strFolder + "/" + c.pszFile);
        }
        // The old one-file store lies beside the folder. A load turns to it when the index is
        // missing; here the index is present in every case, even if unreadable, so device 9 must
        // not appear.
        WriteFile(dir.File("device1.xml"),
                  "<Organization><Department><Device id=\"9\" ip=\"old\"/></Department>"
                  "</Organization>");
        Store s;
        ASSERT_EQ(-1, s->LoadOrganizationXml(strIndex.c_str())) << c.pszName;
        DeviceNode old;
        EXPECT_EQ(-1, s->GetDevice(9, old)) << c.pszName << ": the old file is read only without an index";
        EXPECT_TRUE(DamagedFolders(dir.Path(), "Organization").empty()) << "a load writes nothing";
        orgtest::LogCapture log;
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str())) << c.pszName;
        // The copy is made by the save and not by the load, which is why the folder count is zero
        // before this point and one after it.
        std::vector<std::string> kept = DamagedFolders(dir.Path(), "Organization");
        ASSERT_EQ(1u, kept.size()) << c.pszName;
        if (c.pszContent != nullptr) {
            EXPECT_EQ(c.pszContent, ReadFile(kept[0] + "/" + c.pszFile)) << c.pszName;
        }
        EXPECT_EQ(strKeptGroups, ReadFile(kept[0] + "/OrganizationGroup.xml")) << c.pszName;
        bool bLogged = false;
        for (const ozl::DLogLine& line : log.Lines())
            bLogged |= line.strText.find("damaged") != std::string::npos;
        EXPECT_TRUE(bLogged) << c.pszName;
        // The first save has dealt with the damage, so a second save by the same store must not
        // make another copy.
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        EXPECT_EQ(1u, DamagedFolders(dir.Path(), "Organization").size())
            << "only the first write keeps a copy";
    }
}

// A channel whose device is missing is left out of the tree (logged), and the files as loaded are kept
// aside before the first save, as damaged files are.
TEST(OrganizationSafeFile, AChannelWithoutItsDeviceIsLeftOutAndTheFilesAreKept) {
    kelvotest::TempDir dir;
    std::string strFolder = dir.File("Organization");
    orgtest::MakeDir(strFolder);
    std::string strIndex = strFolder + "/Organization.xml";
    int64_t idRegion = 0, idKept = 0, idDangling = 0;
    {
        Store s;
        // The folder does not exist, so this load returns -1; it is called for the default nodes
        // it leaves.
        s->LoadOrganizationXml(dir.File("none/Organization.xml").c_str());  // the default group and region
        idRegion = s->AddRegion(-1, "hall");
        int64_t idDevice = s->AddDevice(1, "camera", "h", 1, "u", "p", 0, 0, 0);
        ASSERT_GT(idDevice, 0);
        idKept = s->AddChannel(idDevice, idRegion, "kept", 0, 1);
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        // A channel naming a device that is not in the device file.
        idDangling = s->AddChannel(idDevice + 100, idRegion, "dangling", 1, 1);
        ASSERT_GT(idDangling, 0);
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    }
    const std::string strChannels = ReadFile(strFolder + "/OrganizationChannel.xml");
    ASSERT_NE(std::string::npos, strChannels.find("dangling")) << strChannels;
    // The first round loads the faulty files, logs the channel and keeps a copy when saving. The
    // second loads what that save wrote: nothing is logged, and there is still just one copy.
    for (int iRound = 0; iRound < 2; ++iRound) {
        orgtest::LogCapture log;
        Store s;
        ASSERT_EQ(0, s->LoadOrganizationXml(strIndex.c_str()));
        ChannelNode channel;
        EXPECT_EQ(-1, s->GetChannel(idDangling, channel)) << iRound;
        EXPECT_EQ(0, s->GetChannel(idKept, channel)) << iRound;
        RegionNode region;
        ASSERT_EQ(0, s->GetRegion(idRegion, region));
        EXPECT_EQ((std::set<int64_t>{idKept}), region.channelIds) << iRound;
        EXPECT_EQ(iRound == 0,
                  log.Has(6, "channel " + std::to_string(idDangling) + " named no device; it is left out"))
            << iRound;
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        std::vector<std::string> kept = DamagedFolders(dir.Path(), "Organization");
        ASSERT_EQ(1u, kept.size()) << iRound << ": kept once, by the first save after the faulty load";
        // The copy must equal the channel file as it was before the first round's save, with the
        // dangling channel in it; the file in the folder itself no longer has it.
        EXPECT_EQ(strChannels, ReadFile(kept[0] + "/OrganizationChannel.xml"));
        EXPECT_EQ(std::string::npos, ReadFile(strFolder + "/OrganizationChannel.xml").find("dangling"));
    }
}

TEST(OrganizationSafeFile, TheCallersOwnCopyKeepsTheDamagedFilesFirst) {
    kelvotest::TempDir dir;
    std::string strFolder = dir.File("Organization");
    orgtest::MakeDir(strFolder);
    WriteFile(strFolder + "/Organization.xml", "broken");
    Store s;
    ASSERT_EQ(-1, s->LoadOrganizationXml((strFolder + "/Organization.xml").c_str()));
    // A call for a folder other than the one whose load failed returns 0 and keeps nothing, so the
    // 0 alone does not tell that a copy was made.
    EXPECT_EQ(0, s->PreserveDamagedFiles(dir.File("elsewhere").c_str()));
    EXPECT_TRUE(DamagedFolders(dir.Path(), "Organization").empty());
    // The trailing slash must not matter: the path is recognised as the folder of the failed load,
    // and its files are copied.
    EXPECT_EQ(0, s->PreserveDamagedFiles((strFolder + "/").c_str())) << "another spelling of the folder";
    std::vector<std::string> kept = DamagedFolders(dir.Path(), "Organization");
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ("broken", ReadFile(kept[0] + "/Organization.xml"));
}

// The load returns -1 here as it does for damaged files, but the folder is empty and there is
// nothing to keep. The return value alone therefore does not decide whether a copy is made.
TEST(OrganizationSafeFile, AFirstStartKeepsNothing) {
    kelvotest::TempDir dir;
    orgtest::MakeDir(dir.File("Organization"));
    Store s;
    ASSERT_EQ(-1, s->LoadOrganizationXml(dir.File("Organization/Organization.xml").c_str()));
    ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization/Organization.xml").c_str()));
    EXPECT_TRUE(DamagedFolders(dir.Path(), "Organization").empty());
}

TEST(OrganizationSafeFile, ASaveThatCannotKeepTheDamagedFilesWritesNothing) {
    kelvotest::TempDir dir;
    std::string strFolder = dir.File("Organization");
    orgtest::MakeDir(strFolder);
    WriteFile(strFolder + "/Organization.xml", "broken");
    Store s;
    ASSERT_EQ(-1, s->LoadOrganizationXml((strFolder + "/Organization.xml").c_str()));
    // A file where the copy's folder would go blocks the copy.
    char szStamp[32];
    // The folder name carries the time to the second, and the save reads the clock after this
    // loop. Blocking the names for several successive stamps keeps the test from failing when the
    // second changes in between.
    for (int i = 0; i < 3; ++i) {
        ozl::DTime t(ozl::DTime::Now() + i * 1000);
        std::snprintf(szStamp, sizeof(szStamp), "%04d%02d%02d%02d%02d%02d", t.m_nYear, t.m_nMonth, t.m_nDay,
                      t.m_nHour, t.m_nMinute, t.m_nSecond);
        WriteFile(strFolder + ".damaged-" + szStamp, "in the way");
    }
    orgtest::LogCapture log;
    // Keeping the copy comes before any writing. When it fails, the save gives up with -1, the
    // unreadable index keeps its bytes and no group file appears.
    EXPECT_EQ(-1, s->SaveOrganizationXml((strFolder + "/Organization.xml").c_str()));
    EXPECT_EQ("broken", ReadFile(strFolder + "/Organization.xml"));
    EXPECT_FALSE(Exists(strFolder + "/OrganizationGroup.xml"));
}

// Why a file could not be read follows the load's line about it, as "<path>: <reason>".
TEST(OrganizationSafeFile, ALoadThatFailsLogsWhyAfterItsLine) {
    struct Case {
        const char* pszName;
        const char* pszFile;     // written (or, with pszContent null, removed) after a save
        const char* pszContent;  // null: the file is removed
        // Compared as a whole line, so the final dot counts: the line for a kind file ends in
        // "failed" and the one for the index in "failed.".
        const char* pszLine;     // the load's existing line; %PATH% the file's path
        const char* pszReason;   // the start of the reason
    };
    const Case cases[] = {
        {"kind file missing", "OrganizationRegion.xml", nullptr, "load_file %PATH% failed", "no such file"},
        {"kind file damaged", "OrganizationDevice.xml", "<OrganizationDevice", "load_file %PATH% failed",
         "Error parsing"},
        {"kind file without root", "OrganizationEmap.xml", "<x/>", "no root node.",
         "no root element OrganizationEmap"},
        {"index damaged", "Organization.xml", "<Organization", "load_file %PATH% failed.", "Error parsing"},
        {"index without root", "Organization.xml", "<x/>", "no root node.", "no root element Organization"},
    };
    for (const Case& c : cases) {
        kelvotest::TempDir dir;
        const std::string strIndex = SaveFresh(dir);
        const std::string strPath = dir.File(c.pszFile);
        if (c.pszContent == nullptr) {
            ASSERT_EQ(0, std::remove(strPath.c_str())) << c.pszName;
        } else {
            WriteFile(strPath, c.pszContent);
        }
        orgtest::LogCapture log;
        Store s;
        EXPECT_EQ(-1, s->LoadOrganizationXml(strIndex.c_str())) << c.pszName;
        std::string strLine = c.pszLine;
        const size_t uAt = strLine.find("%PATH%");
        // The 6 is the length of "%PATH%". Lines without the mark, such as "no root node.", are
        // used unchanged.
        if (uAt != std::string::npos) strLine.replace(uAt, 6, strPath);
        const std::vector<ozl::DLogLine> lines = log.Lines();
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const ozl::DLogLine& line) { return line.strText == strLine; });
        ASSERT_NE(lines.end(), it) << c.pszName;
        // Has to come after the check above, since it + 1 is valid just when it is not already the
        // end.
        ASSERT_NE(lines.end(), it + 1) << c.pszName;
        EXPECT_EQ(6, (it + 1)->iLevel) << c.pszName;
        // Position 0 means that the line starts with this text; the parser may add details after
        // the reason.
        EXPECT_EQ(0u, (it + 1)->strText.find(strPath + ": " + c.pszReason))
            << c.pszName << ": " << (it + 1)->strText;
    }
}

// A missing index is told as missing before the old one-file store is tried; when that is missing too, both
// lines come with their reasons.
TEST(OrganizationSafeFile, AMissingIndexAndOldFileAreToldAsMissing) {
    kelvotest::TempDir dir;
    orgtest::MakeDir(dir.File("Organization"));
    const std::string strIndex = dir.File("Organization/Organization.xml");
    // The old file is looked for one level above the index's folder, beside it and not in it.
    const std::string strOld = dir.File("device1.xml");
    orgtest::LogCapture log;
    Store s;
    EXPECT_EQ(-1, s->LoadOrganizationXml(strIndex.c_str()));
    std::vector<std::string> texts;
    for (const ozl::DLogLine& line : log.Lines()) {
        // Keeps the lines of level 6, so that messages of other levels do not disturb the exact
        // order compared below: each failure is followed directly by its reason, the index before
        // the old file.
        if (line.iLevel == 6) texts.push_back(line.strText);
    }
    EXPECT_EQ((std::vector<std::string>{"load_file " + strIndex + " failed.", strIndex + ": no such file",
                                        "load_file " + strOld + " failed.", strOld + ": no such file"}),
              texts);
}

}  // namespace

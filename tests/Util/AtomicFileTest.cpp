// The atomic-file writer and the installation settings reader, through real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AtomicFile.h"
#include "InstallationSettings.h"
#include "OrganizationTestSupport.h"
#include "SharedWriters.h"
#include "TempDir.h"

using namespace KelvoLogic;
using orgtest::Exists;
using orgtest::ReadFile;
using orgtest::WriteFile;

namespace {

// Runs the atomic writer and the settings reader on real files in a fresh temporary folder per
// test, then checks content, leftover names and permission bits. ModeOf gives -1 when stat fails,
// which no expected mode equals, so a missing file fails the check. SaveText and IsOneWholeSave
// form a pair: a save can be rebuilt from its own first line, so a reader can tell a whole save
// from a mix without sharing state with the writers.
int ModeOf(const std::string& strPath) {
    struct stat st;
    return ::stat(strPath.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary) {
    kelvotest::TempDir dir;
    std::string strPath = dir.File("f.xml");
    // The leftover is longer than "first", so reusing it without truncation would show in the
    // content check.
    WriteFile(AtomicFile::TempPath(strPath), "stale temporary of a crashed run");
    ASSERT_EQ(0, AtomicFile::Replace(strPath, "first", 5));
    EXPECT_EQ("first", ReadFile(strPath));
    EXPECT_FALSE(Exists(strPath + ".tmp"));
    EXPECT_EQ(0600, ModeOf(strPath)) << "new files are private";
    ::chmod(strPath.c_str(), 0640);
    // A save of zero bytes is valid and empties the file. Mode 0640 differs from the 0600 of a new
    // file, so the check below tells kept permissions from reset ones.
    ASSERT_EQ(0, AtomicFile::Replace(strPath, "", 0));
    EXPECT_EQ("", ReadFile(strPath));
    EXPECT_EQ(0640, ModeOf(strPath)) << "a replaced file keeps its permissions";
}

TEST(AtomicFile, AFailureLeavesTheOldContent) {
    kelvotest::TempDir dir;
    std::string strPath = dir.File("f.xml");
    WriteFile(strPath, "old");
    // The lock's path becomes a directory with an entry in it, which can be neither opened for
    // writing nor unlinked, so Replace has to fail with the old content in place.
    orgtest::MakeDir(AtomicFile::LockPath(strPath) + "/x");
    EXPECT_EQ(-1, AtomicFile::Replace(strPath, "new", 3));
    EXPECT_EQ("old", ReadFile(strPath));
    EXPECT_EQ(-1, AtomicFile::Replace(dir.File("missing/f.xml"), "new", 3));
    std::string strTemp;
    {
        // The object goes out of scope without a commit, so its destructor has to clean up. The
        // temporary's path is copied out first because it is checked after the object is gone.
        AtomicFile file;
        ASSERT_EQ(0, file.Open(dir.File("g.xml")));
        ASSERT_EQ(0, file.Write("partial", 7));
        strTemp = file.TempFile();
        EXPECT_TRUE(Exists(strTemp));
    }
    EXPECT_FALSE(Exists(strTemp)) << "an abandoned file is dropped";
    EXPECT_FALSE(Exists(dir.File("g.xml")));
    EXPECT_FALSE(Exists(AtomicFile::LockPath(dir.File("g.xml"))));
}

// Writer w's save n: it names both and is long enough that a write takes a moment.
std::string SaveText(int iWriter, int64_t iRound) {
    std::string strText = "writer " + std::to_string(iWriter) + " save " + std::to_string(iRound) + "\n";
    // The length changes from one round to the next, so bytes left from a longer save would show.
    // Round 9 of writer 1 has 40000 + 2 * 5000 = 50000 letters 'b'.
    strText.append(40000 + static_cast<size_t>(iRound % 7) * 5000, static_cast<char>('a' + iWriter));
    return strText + "end\n";
}

bool IsOneWholeSave(const std::string& strText) {
    int iWriter = -1;
    long long iRound = -1;
    // Empty or cut text fails here or in the full comparison below, which rebuilds the save from
    // the two numbers read.
    if (std::sscanf(strText.c_str(), "writer %d save %lld\n", &iWriter, &iRound) != 2) return false;
    return iWriter >= 0 && iWriter < 2 && iRound >= 0 && strText == SaveText(iWriter, iRound);
}

std::vector<std::string> NamesIn(const std::string& strFolder) {
    std::vector<std::string> vecNames;
    boost::system::error_code ec;
    // With the error code overloads a folder that cannot be read gives an empty list instead of an
    // exception, and an error midway ends the loop.
    for (boost::filesystem::directory_iterator it(strFolder, ec), end; !ec && it != end; it.increment(ec)) {
        vecNames.push_back(it->path().filename().string());
    }
    return vecNames;
}

TEST(AtomicFile, TwoProcessesSavingOneFileLeaveOneWholeSave) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("Wall.xml");
    const std::string strFirst = SaveText(0, 0);
    ASSERT_EQ(0, AtomicFile::Replace(strPath, strFirst.data(), strFirst.size()));
    kelvotest::SharedWriters writers(
        [&strPath](int iWriter, int64_t iRound) {
            std::string strText = SaveText(iWriter, iRound);
            return AtomicFile::Replace(strPath, strText.data(), strText.size());
        },
        [&strPath] { return IsOneWholeSave(ReadFile(strPath)); });
    int iLoads = writers.RunConcurrent(std::chrono::milliseconds(1500));
    // The lower bounds prove that loads and saves really took place; without them, zero failures
    // could come from a run that did nothing.
    EXPECT_GT(iLoads, 100);
    EXPECT_GT(writers.Saves(0), 10);
    EXPECT_GT(writers.Saves(1), 10);
    EXPECT_EQ(0, writers.Failures());
    EXPECT_GE(writers.RunKills(150, std::chrono::seconds(15)), 40);
    // The next writer removes what the killed ones left: the folder holds the file alone.
    ASSERT_EQ(0, AtomicFile::Replace(strPath, strFirst.data(), strFirst.size()));
    EXPECT_EQ(std::vector<std::string>{"Wall.xml"}, NamesIn(dir.Path()));
    std::printf("loads %d, saves %lld\n", iLoads, static_cast<long long>(writers.Saves()));
}

TEST(AtomicFile, ACredentialFileIsOwnerOnlyWhateverItReplaces) {
    kelvotest::TempDir dir;
    std::string strPath = dir.File("Device.xml");
    WriteFile(strPath, "old");
    ::chmod(strPath.c_str(), 0644);
    // The last argument overrides the rule that a replaced file keeps its permissions: 0644
    // becomes 0600.
    ASSERT_EQ(0, AtomicFile::Replace(strPath, "secret", 6, true));
    EXPECT_EQ("secret", ReadFile(strPath));
    EXPECT_EQ(0600, ModeOf(strPath));
}

TEST(AtomicFile, WriteThroughResults) {
    kelvotest::TempDir dir;
    EXPECT_EQ(AtomicFile::WRITE_OK, AtomicFile::WriteThrough(dir.File("w"), "abc", 3));
    EXPECT_EQ("abc", ReadFile(dir.File("w")));
    // One byte over three must leave "z", not "zbc".
    EXPECT_EQ(AtomicFile::WRITE_OK, AtomicFile::WriteThrough(dir.File("w"), "z", 1));
    EXPECT_EQ("z", ReadFile(dir.File("w")));
    EXPECT_EQ(AtomicFile::WRITE_CREATE_FAILED, AtomicFile::WriteThrough(dir.File("no/such/dir"), "a", 1));
    // /dev/full opens normally but refuses data with a no-space error, which separates a failed
    // write from a failed create.
    EXPECT_EQ(AtomicFile::WRITE_FAILED, AtomicFile::WriteThrough("/dev/full", "a", 1));
}

TEST(AtomicFile, PathFits) {
    struct Case {
        std::string strPath;
        bool bFits;
    };
    // A Linux file name holds at most 255 bytes. 242 leaves 13 for a suffix such as
    // ".tmp.0a1b2c3d"; 243 would make 256. The rows of slashes test the length of the whole path
    // without any long name in it.
    const Case cases[] = {
        {"a", true},
        {"/x/" + std::string(242, 'n'), true},
        {"/x/" + std::string(243, 'n'), false},  // with the writer's temporary suffix past the name limit
        {"/" + std::string(256, 'd') + "/f", false},
        {std::string(4000, '/') + "f", true},
        {std::string(4100, '/') + "f", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bFits, AtomicFile::PathFits(c.strPath)) << c.strPath.size();
}

TEST(InstallationSettings, ValuesAndDefaults) {
    kelvotest::TempDir dir;
    std::string strPath = InstallationSettings::PathInDirectory(dir.Path());
    EXPECT_EQ(dir.File("Installation.xml"), strPath);
    EXPECT_EQ(dir.File("Installation.xml"), InstallationSettings::PathInDirectory(dir.Path() + "/"));
    EXPECT_EQ("def", InstallationSettings(strPath).Get("Key", "def")) << "no file: defaults";

    WriteFile(strPath,
              "<?xml version=\"1.0\"?><Installation version=\"1.0\"><Setting name=\"Key\" value=\"v&amp;1\"/>"
              "<Setting name=\"Empty\" value=\"\"/><Setting name=\"NoValue\"/></Installation>");
    InstallationSettings settings(strPath);
    EXPECT_EQ("v&1", settings.Get("Key", "def"));
    EXPECT_EQ("", settings.Get("Empty", "def"));
    // A setting without a value attribute counts as absent, so the caller's default applies.
    EXPECT_EQ("def", settings.Get("NoValue", "def"));
    EXPECT_EQ("def", settings.Get("Other", "def"));

    struct Case {
        const char* pszName;
        const char* pszContent;
    };
    // Each text carries a Key that would be returned if the file were accepted, so getting the
    // default proves the whole file was ignored.
    const Case ignored[] = {
        {"other version",
         "<Installation version=\"2.0\"><Setting name=\"Key\" value=\"SecretValue\"/></Installation>"},
        {"other root", "<Settings version=\"1.0\"><Setting name=\"Key\" value=\"SecretValue\"/></Settings>"},
        {"not XML", "<Installation version=\"1.0\"><Setting name=\"Key\" value=\"SecretValue\""},
    };
    for (const Case& c : ignored) {
        WriteFile(strPath, c.pszContent);
        orgtest::LogCapture log;
        EXPECT_EQ("def", InstallationSettings(strPath).Get("Key", "def")) << c.pszName;
        EXPECT_FALSE(log.Lines().empty()) << c.pszName;
        // The rejection has to be logged, but without quoting the file, since a setting's value
        // may be confidential.
        EXPECT_FALSE(log.Mentions("SecretValue")) << c.pszName;
    }
}

TEST(InstallationSettings, CurrentFollowsUseDirectory) {
    kelvotest::TempDir dir;
    WriteFile(InstallationSettings::PathInDirectory(dir.Path()),
              "<Installation version=\"1.0\"><Setting name=\"K\" value=\"from file\"/></Installation>");
    // The file exists already, yet its value is not seen until UseDirectory names the folder.
    EXPECT_EQ("d", InstallationSettings::Current()->Get("K", "d"));
    InstallationSettings::UseDirectory(dir.Path());
    auto pHeld = InstallationSettings::Current();
    EXPECT_EQ("from file", pHeld->Get("K", "d"));
    // The directory is shared by the whole process, so this call also keeps the temporary folder
    // from reaching tests that run later.
    InstallationSettings::UseDirectory("");
    EXPECT_EQ("d", InstallationSettings::Current()->Get("K", "d"));
    EXPECT_EQ("from file", pHeld->Get("K", "d")) << "a held object stays valid";
}

}  // namespace

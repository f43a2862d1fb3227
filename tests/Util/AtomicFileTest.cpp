// The atomic-file writer and the installation settings reader, through real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AtomicFile.h"
#include "InstallationSettings.h"
#include "OrganizationTestSupport.h"
#include "TempDir.h"

using namespace KelvoLogic;
using orgtest::Exists;
using orgtest::ReadFile;
using orgtest::WriteFile;

namespace {

// Gives the nine permission bits, or -1 when stat fails, which no real mode can equal.
int ModeOf(const std::string& strPath) {
    struct stat st;
    return ::stat(strPath.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary) {
    kelvotest::TempDir dir;
    std::string strPath = dir.File("f.xml");
    // A temporary left by an earlier run must be overwritten in full; it may neither block the
    // replacement nor leave its longer text behind the new content.
    WriteFile(AtomicFile::TempPath(strPath), "stale temporary of a crashed run");
    ASSERT_EQ(0, AtomicFile::Replace(strPath, "first", 5));
    EXPECT_EQ("first", ReadFile(strPath));
    EXPECT_FALSE(Exists(strPath + ".tmp"));
    EXPECT_EQ(0600, ModeOf(strPath)) << "new files are private";
    ::chmod(strPath.c_str(), 0640);
    // Zero bytes is a valid content and gives an empty file, not an error. The mode set just above
    // must also survive the replacement.
    ASSERT_EQ(0, AtomicFile::Replace(strPath, "", 0));
    EXPECT_EQ("", ReadFile(strPath));
    EXPECT_EQ(0640, ModeOf(strPath)) << "a replaced file keeps its permissions";
}

TEST(AtomicFile, AFailureLeavesTheOldContent) {
    kelvotest::TempDir dir;
    std::string strPath = dir.File("f.xml");
    WriteFile(strPath, "old");
    // A folder with a subfolder now occupies the temporary's path, so the temporary cannot be
    // created there, and a plain unlink or rmdir cannot clear the way. Replace has to fail before
    // it touches the target.
    orgtest::MakeDir(strPath + ".tmp/x");
    EXPECT_EQ(-1, AtomicFile::Replace(strPath, "new", 3));
    EXPECT_EQ("old", ReadFile(strPath));
    EXPECT_EQ(-1, AtomicFile::Replace(dir.File("missing/f.xml"), "new", 3));
    {
        // The inner scope ends without the file being put in place, so the destructor has to
        // remove the temporary. Until then the data exists only under the ".tmp" name.
        AtomicFile file;
        ASSERT_EQ(0, file.Open(dir.File("g.xml")));
        ASSERT_EQ(0, file.Write("partial", 7));
        EXPECT_TRUE(Exists(dir.File("g.xml.tmp")));
    }
    EXPECT_FALSE(Exists(dir.File("g.xml.tmp"))) << "an abandoned file is dropped";
    EXPECT_FALSE(Exists(dir.File("g.xml")));
}

TEST(AtomicFile, WriteThroughResults) {
    kelvotest::TempDir dir;
    EXPECT_EQ(AtomicFile::WRITE_OK, AtomicFile::WriteThrough(dir.File("w"), "abc", 3));
    EXPECT_EQ("abc", ReadFile(dir.File("w")));
    // The shorter second write must give "z" and not "zbc", so the old content has to be cut off
    // first.
    EXPECT_EQ(AtomicFile::WRITE_OK, AtomicFile::WriteThrough(dir.File("w"), "z", 1));
    EXPECT_EQ("z", ReadFile(dir.File("w")));
    EXPECT_EQ(AtomicFile::WRITE_CREATE_FAILED, AtomicFile::WriteThrough(dir.File("no/such/dir"), "a", 1));
    // On Linux /dev/full can be opened but refuses each write for lack of space, which separates a
    // failed write from a failed create.
    EXPECT_EQ(AtomicFile::WRITE_FAILED, AtomicFile::WriteThrough("/dev/full", "a", 1));
}

// A path fits only if its temporary fits too. With ".tmp" added, a name of 251 characters reaches
// 255, the usual Linux limit for one name, and 252 reaches 256. Folder names count as well, and
// the whole path is limited: 4001 characters pass, 4101 do not.
TEST(AtomicFile, PathFits) {
    struct Case {
        std::string strPath;
        bool bFits;
    };
    const Case cases[] = {
        {"a", true},
        {"/x/" + std::string(251, 'n'), true},
        {"/x/" + std::string(252, 'n'), false},  // with ".tmp" past the name limit
        {"/" + std::string(256, 'd') + "/f", false},
        {std::string(4000, '/') + "f", true},
        {std::string(4100, '/') + "f", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bFits, AtomicFile::PathFits(c.strPath)) << c.strPath.size();
}

TEST(InstallationSettings, ValuesAndDefaults) {
    kelvotest::TempDir dir;
    // PathInDirectory adds the separating slash only when the folder does not already end in one,
    // so both spellings lead to the same path.
    std::string strPath = InstallationSettings::PathInDirectory(dir.Path());
    EXPECT_EQ(dir.File("Installation.xml"), strPath);
    EXPECT_EQ(dir.File("Installation.xml"), InstallationSettings::PathInDirectory(dir.Path() + "/"));
    EXPECT_EQ("def", InstallationSettings(strPath).Get("Key", "def")) << "no file: defaults";

    WriteFile(strPath,
              "<?xml version=\"1.0\"?><Installation version=\"1.0\"><Setting name=\"Key\" value=\"v&amp;1\"/>"
              "<Setting name=\"Empty\" value=\"\"/><Setting name=\"NoValue\"/></Installation>");
    // The default stands in for a setting that is absent or has no value attribute. An empty value
    // attribute is a real value and comes back as an empty string.
    InstallationSettings settings(strPath);
    EXPECT_EQ("v&1", settings.Get("Key", "def"));
    EXPECT_EQ("", settings.Get("Empty", "def"));
    EXPECT_EQ("def", settings.Get("NoValue", "def"));
    EXPECT_EQ("def", settings.Get("Other", "def"));

    struct Case {
        const char* pszName;
        const char* pszContent;
    };
    // Each content would yield SecretValue if the version, the root name or the XML syntax were
    // not checked.
    const Case ignored[] = {
        {"other version",
         "<Installation version=\"2.0\"><Setting name=\"Key\" value=\"SecretValue\"/></Installation>"},
        {"other root", "<Settings version=\"1.0\"><Setting name=\"Key\" value=\"SecretValue\"/></Settings>"},
        {"not XML", "<Installation version=\"1.0\"><Setting name=\"Key\" value=\"SecretValue\""},
    };
    for (const Case& c : ignored) {
        WriteFile(strPath, c.pszContent);
        // A new capture for each row makes every ignored file log something of its own. The log
        // may say that the file was ignored but must not quote a value from it.
        orgtest::LogCapture log;
        EXPECT_EQ("def", InstallationSettings(strPath).Get("Key", "def")) << c.pszName;
        EXPECT_FALSE(log.Lines().empty()) << c.pszName;
        EXPECT_FALSE(log.Mentions("SecretValue")) << c.pszName;
    }
}

TEST(InstallationSettings, CurrentFollowsUseDirectory) {
    kelvotest::TempDir dir;
    WriteFile(InstallationSettings::PathInDirectory(dir.Path()),
              "<Installation version=\"1.0\"><Setting name=\"K\" value=\"from file\"/></Installation>");
    EXPECT_EQ("d", InstallationSettings::Current()->Get("K", "d"));
    InstallationSettings::UseDirectory(dir.Path());
    // Holding the returned pointer keeps this settings object alive. The next UseDirectory changes
    // what Current returns, while pHeld goes on answering from the values it has already read.
    auto pHeld = InstallationSettings::Current();
    EXPECT_EQ("from file", pHeld->Get("K", "d"));
    InstallationSettings::UseDirectory("");
    EXPECT_EQ("d", InstallationSettings::Current()->Get("K", "d"));
    EXPECT_EQ("from file", pHeld->Get("K", "d")) << "a held object stays valid";
}

}  // namespace

// The settings directory: the operating-system table, the base directory it leads to, full paths.
#include <gtest/gtest.h>

#include "SettingsDirectory.h"
#include "win/WinTestHooks.h"

namespace {

using KelvoLogic::SettingsDirectory;

// The hooks are static and outlive a test, so they are reset after each one, even when an
// assertion has ended it early.
class SettingsDirectoryTest : public ::testing::Test {
protected:
    void TearDown() override { WinTestHooks::Reset(); }
};

// The expected base for generations 1 to 4 when the program runs from drive C; kXpDir below is the
// one for generation 0.
const char kUsersDir[] = "C:/Users/Public/Veltrane Spanfield Manager";
const char kXpDir[] = "C:/Veltrane Spanfield Manager Settings/Veltrane Spanfield Manager";

TEST_F(SettingsDirectoryTest, OsTableAndBaseDirectory) {
    struct Case {
        DWORD dwMajor, dwMinor, dwPlatform;
        BYTE product;
        const char* pszExe;
        int iGeneration;
        const char* pszBase;
    };
    // Workstation versions 5.1, 6.1, 6.2 and 10.0 map to 0, 1, 2 and 3, and other versions or a
    // platform other than NT give 4. A server or domain controller gives 0 whatever its version.
    // The drive matters separately: a program outside drive C gets "." but keeps its generation,
    // as the last two rows show.
    const Case cases[] = {
        {5, 1, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, "C:\\app\\host.exe", 0, kXpDir},
        {6, 1, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, "C:\\app\\host.exe", 1, kUsersDir},
        {6, 2, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, "c:\\app\\host.exe", 2, kUsersDir},
        {10, 0, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, "c:/app/host.exe", 3, kUsersDir},
        {6, 1, VER_PLATFORM_WIN32_NT, VER_NT_SERVER, "C:\\app\\host.exe", 0, kXpDir},  // server edition
        {10, 0, VER_PLATFORM_WIN32_NT, VER_NT_DOMAIN_CONTROLLER, "C:\\h.exe", 0, kXpDir},
        {6, 0, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, "C:\\app\\host.exe", 4, kUsersDir},
        {6, 3, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, "C:\\app\\host.exe", 4, kUsersDir},
        {5, 1, VER_PLATFORM_WIN32_WINDOWS, VER_NT_WORKSTATION, "C:\\app\\host.exe", 4, kUsersDir},
        {10, 0, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, "D:\\app\\host.exe", 3, "."},
        {10, 0, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, "/usr/bin/host", 3, "."},
    };
    for (const Case& c : cases) {
        // Both hooks are set before the object is built, because the version is read during
        // construction.
        WinTestHooks::SetOsVersion({c.dwMajor, c.dwMinor, 1000, c.dwPlatform, c.product});
        WinTestHooks::SetModuleFileName(c.pszExe);
        SettingsDirectory dir;
        std::string strBase;
        dir.GetBaseDir(strBase);
        EXPECT_EQ(dir.GetOsGeneration(), c.iGeneration) << c.dwMajor << "." << c.dwMinor;
        EXPECT_EQ(strBase, c.pszBase) << c.dwMajor << "." << c.dwMinor << " " << c.pszExe;
    }
}

TEST_F(SettingsDirectoryTest, UnreadableVersionIsGenerationFour) {
    WinTestHooks::FailGetVersion(ERROR_INVALID_PARAMETER, false);
    WinTestHooks::SetModuleFileName("C:\\host.exe");
    // The capture spans only the constructor, so the message must come from there. The 87 in it is
    // the value of ERROR_INVALID_PARAMETER.
    testing::internal::CaptureStdout();
    SettingsDirectory dir;
    std::string strOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(dir.GetOsGeneration(), 4);
    EXPECT_EQ(strOut, "\tfailt to get system version, err 87\n");
    // Only the extended record failing: the plain one is read instead.
    WinTestHooks::Reset();
    WinTestHooks::SetOsVersion({5, 1, 2600, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION});
    // The second argument limits the failure to the extended record. Version 5.1 then still has to
    // give 0 from the plain record, not the 4 of an unreadable version.
    WinTestHooks::FailGetVersion(ERROR_INVALID_PARAMETER, true);
    SettingsDirectory xp;
    EXPECT_EQ(xp.GetOsGeneration(), 0);
}

TEST_F(SettingsDirectoryTest, FullPaths) {
    WinTestHooks::SetOsVersion({10, 0, 19045, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION});
    WinTestHooks::SetModuleFileName("C:\\Program Files\\host.exe");
    // GetFullPath turns backslashes into slashes and joins the result to the base with one slash,
    // dropping a leading ".\" or "/". It does not normalise further: a doubled separator stays
    // doubled and "../" is kept, so a path can lead above the base.
    SettingsDirectory dir;
    const std::string strBase = kUsersDir;
    EXPECT_EQ(dir.GetFullPath(".\\VideoTalk.db"), strBase + "/VideoTalk.db");
    EXPECT_EQ(dir.GetFullPath("/VideoTalk.db"), strBase + "/VideoTalk.db");
    EXPECT_EQ(dir.GetFullPath("a\\b\\\\c.xml"), strBase + "/a/b//c.xml");
    EXPECT_EQ(dir.GetFullPath("../up.xml"), strBase + "/../up.xml");
    EXPECT_EQ(dir.GetFullPath(""), strBase + "/");
    WinTestHooks::SetModuleFileName("D:\\host.exe");
    // A second object is built after the module path changed; with the program on drive D the base
    // is "." and the result is relative to the working directory.
    SettingsDirectory local;
    EXPECT_EQ(local.GetFullPath("VideoTalk.db"), "./VideoTalk.db");
}

// No hook is set here, so this checks the shared object without simulated values, and that
// Instance hands out the same object each time.
TEST_F(SettingsDirectoryTest, TheLibrarysObjectOnLinuxIsTheWorkingDirectory) {
    std::string strBase;
    SettingsDirectory::Instance()->GetBaseDir(strBase);
    EXPECT_EQ(strBase, ".");
    EXPECT_EQ(SettingsDirectory::Instance(), SettingsDirectory::Instance());
}

}  // namespace

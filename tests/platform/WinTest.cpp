/*
 * Checks the Windows-style system, folder and file calls against a real temporary folder on a Unix
 * host. Test hooks replace the version, the module path and the local time, and the fixture resets
 * them around each test because they outlive it. Files are prepared and inspected through the
 * standard library and Boost rather than the calls under test, so an error in one call cannot hide
 * an error in another. Many tests set the last error to a known value first, since a leftover code
 * could otherwise pass for a fresh one.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <time.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "win/WinApi.h"
#include "win/WinTestHooks.h"

namespace {

namespace fs = boost::filesystem;

// A file that cannot be opened reads as empty text without an error, so a missing file and an
// empty one look alike here.
std::string ReadWhole(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The stream is a temporary that closes at the end of the statement, so the content is in the file
// before the next call looks at it. An existing file is replaced.
void WriteWhole(const std::string& strPath, const std::string& strContent) {
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strContent;
}

// gtest builds a new fixture object for each test, so each has its own m_dir. The hooks belong to
// the process and are reset on both sides: before, against leftovers from elsewhere, and after,
// for whatever runs next.
class WinTest : public ::testing::Test {
protected:
    void SetUp() override { WinTestHooks::Reset(); }
    void TearDown() override { WinTestHooks::Reset(); }

    kelvotest::TempDir m_dir;
};

// ---- System ----

TEST_F(WinTest, VersionHookAnswersBothRecordSizes) {
    WinTestHooks::SetOsVersion({6, 1, 7601, VER_PLATFORM_WIN32_NT, VER_NT_SERVER});

    OSVERSIONINFOEXA ex;
    // The filling makes untouched fields visible. It also overwrites the size field, which
    // therefore has to be set afterwards.
    std::memset(&ex, 0x5A, sizeof(ex));
    // The caller announces through this field which of the two records it has passed; the pointer
    // type is the same for both.
    ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwOSVersionInfoSize, sizeof(OSVERSIONINFOEXA));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_EQ(ex.dwBuildNumber, 7601u);
    EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(ex.wProductType, VER_NT_SERVER);
    EXPECT_STREQ(ex.szCSDVersion, "");

    // The extended record announced as plain: only the plain part is written.
    std::memset(&ex, 0x5A, sizeof(ex));
    ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwBuildNumber, 7601u);
    // Still the filling: the product type lies behind the plain part, and writing it would overrun
    // a caller who really has the short record.
    EXPECT_EQ(ex.wProductType, 0x5A);

    // Sizes that match neither record are refused, zero included, and all with the same error
    // code.
    for (DWORD dwSize : {0u, 100u, 157u}) {
        OSVERSIONINFOEXA bad{};
        bad.dwOSVersionInfoSize = dwSize;
        SetLastError(0);
        EXPECT_FALSE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&bad))) << dwSize;
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << dwSize;
    }
}

TEST_F(WinTest, VersionFailureHookFailsTheChosenRecords) {
    // With bExtendedOnly a caller can fall back to the plain record after the extended one fails;
    // without it both requests fail.
    const struct {
        bool bExtendedOnly;
        bool bPlainSucceeds;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        WinTestHooks::SetOsVersion({10, 0, 19045, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION});
        WinTestHooks::FailGetVersion(1150, c.bExtendedOnly);
        OSVERSIONINFOEXA ex{};
        ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
        EXPECT_FALSE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
        EXPECT_EQ(GetLastError(), 1150u);
        OSVERSIONINFOA plain{};
        plain.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        SetLastError(0);
        EXPECT_EQ(GetVersionExA(&plain), c.bPlainSucceeds ? TRUE : FALSE) << c.bExtendedOnly;
        // A failed call leaves the record as it was, here zeroed.
        EXPECT_EQ(plain.dwMajorVersion, c.bPlainSucceeds ? 10u : 0u);
        // Success does not touch the last error: the 0 set above is still there.
        EXPECT_EQ(GetLastError(), c.bPlainSucceeds ? 0u : 1150u);
        WinTestHooks::Reset();
    }
}

TEST_F(WinTest, RealVersionIsTheKernelReleaseAsAnNtWorkstation) {
    // Installs a made-up version first, so the checks below also prove that Reset brings the real
    // one back.
    WinTestHooks::SetOsVersion({5, 1, 2600, VER_PLATFORM_WIN32_WINDOWS, VER_NT_SERVER});
    WinTestHooks::Reset();
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    unsigned int uMajor = 0, uMinor = 0;
    // Takes the first two numbers of the release and ignores the rest: a release starting with
    // 6.8.0 gives 6 and 8.
    ASSERT_EQ(std::sscanf(name.release, "%u.%u", &uMajor, &uMinor), 2);
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, uMajor);
    EXPECT_EQ(ex.dwMinorVersion, uMinor);
    EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
}

TEST_F(WinTest, ModuleFileNameIsTheExecutableUnlessHooked) {
    char szPath[MAX_PATH] = {};
    DWORD dwLen = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    ASSERT_GT(dwLen, 0u);
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(dwLen, std::strlen(szPath));
    EXPECT_EQ(szPath[0], '/');
    // Compares the files themselves and not the spelling of the paths, so a link on the way does
    // no harm.
    EXPECT_TRUE(fs::equivalent(szPath, "/proc/self/exe"));

    WinTestHooks::SetModuleFileName("D:/Program Files/Kelvo/kelvo.exe");
    dwLen = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    EXPECT_EQ(dwLen, 32u);
    EXPECT_STREQ(szPath, "D:/Program Files/Kelvo/kelvo.exe");

    char szShort[8];
    SetLastError(0);
    // The path is cut to seven characters and a zero, and the result is the buffer size. A result
    // equal to the size therefore means a cut path, as a whole one of 32 characters returns 32 in
    // a larger buffer.
    EXPECT_EQ(GetModuleFileNameA(nullptr, szShort, sizeof(szShort)), 8u);
    EXPECT_STREQ(szShort, "D:/Prog");
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // The address of a local variable serves as a handle that is not null and names no module.
    int iOtherModule = 0;
    EXPECT_EQ(GetModuleFileNameA(&iOtherModule, szPath, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    WinTestHooks::Reset();
    GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    EXPECT_TRUE(fs::equivalent(szPath, "/proc/self/exe"));
}

TEST_F(WinTest, LocalTimeIsNowUnlessHooked) {
    // Taken before and after the call so that the reported time can be held between the two.
    const time_t before = time(nullptr);
    SYSTEMTIME st{};
    GetLocalTime(&st);
    const time_t after = time(nullptr);
    EXPECT_GE(st.wMonth, 1);
    EXPECT_LE(st.wMonth, 12);
    EXPECT_LE(st.wHour, 23);
    EXPECT_LE(st.wMinute, 59);
    EXPECT_LE(st.wSecond, 59);
    EXPECT_LE(st.wMilliseconds, 999);
    struct tm local {};
    // struct tm counts years from 1900 and months from 0, while SYSTEMTIME holds the plain year
    // and months from 1.
    local.tm_year = st.wYear - 1900;
    local.tm_mon = st.wMonth - 1;
    local.tm_mday = st.wDay;
    local.tm_hour = st.wHour;
    local.tm_min = st.wMinute;
    local.tm_sec = st.wSecond;
    // Leaves it to mktime to find out whether summer time applies; a fixed 0 would be an hour off
    // for part of the year in some zones.
    local.tm_isdst = -1;
    const time_t seen = mktime(&local);
    // One second of slack on either side allows for clocks that are read with different precision.
    EXPECT_GE(seen, before - 1);
    EXPECT_LE(seen, after + 1);
    // mktime works out the weekday from the date, which gives a value independent of the call
    // under test.
    EXPECT_EQ(st.wDayOfWeek, local.tm_wday);

    // The weekday stands between month and day: this is Wednesday (3), 31 January 2024, one second
    // before midnight.
    const SYSTEMTIME fixed{2024, 1, 3, 31, 23, 59, 59, 0};
    WinTestHooks::SetLocalTime(fixed);
    GetLocalTime(&st);
    EXPECT_EQ(std::memcmp(&st, &fixed, sizeof(st)), 0);
    WinTestHooks::Reset();
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);
    EXPECT_NE(std::memcmp(&st, &fixed, sizeof(st)), 0);
}

// ---- Folders ----

TEST_F(WinTest, DirectoryCreationWithParents) {
    WriteWhole(m_dir.File("file.txt"), "x");
    const struct {
        const char* pszPath;
        int iResult;
    } cases[] = {
        {"a/b/c", ERROR_SUCCESS},
        {"a/b/c", ERROR_ALREADY_EXISTS},
        {"a/b/c/", ERROR_ALREADY_EXISTS},
        {"a/b/d", ERROR_SUCCESS},
        {"x//y///z/", ERROR_SUCCESS},
        {"file.txt", ERROR_FILE_EXISTS},
        {"file.txt/sub", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        const std::string strPath = m_dir.File(c.pszPath);
        SetLastError(12345);
        EXPECT_EQ(SHCreateDirectoryExA(nullptr, strPath.c_str(), nullptr), c.iResult) << c.pszPath;
        // The error is both returned and stored, and success stores 0 over the 12345.
        // GetVersionExA, by contrast, leaves the last error alone when it succeeds.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.iResult)) << c.pszPath;
        EXPECT_TRUE(fs::is_directory(strPath) || c.iResult != ERROR_SUCCESS) << c.pszPath;
    }
    // Doubled and trailing slashes add no levels: "x//y///z/" is x/y/z.
    EXPECT_TRUE(fs::is_directory(m_dir.File("x/y/z")));
    EXPECT_EQ(SHCreateDirectoryExA(nullptr, "", nullptr), static_cast<int>(ERROR_BAD_PATHNAME));
}

TEST_F(WinTest, DirectoryCreationAndRemovalOneLevel) {
    const std::string strNew = m_dir.File("new");
    // Creates a single level, so the parent must exist; the case "missing/child" below fails where
    // SHCreateDirectoryExA would have built both.
    EXPECT_TRUE(CreateDirectoryA(strNew.c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(strNew));
    const struct {
        std::string strPath;
        DWORD dwError;
    } failures[] = {
        {strNew, ERROR_ALREADY_EXISTS},
        {m_dir.File("missing/child"), ERROR_PATH_NOT_FOUND},
    };
    for (const auto& f : failures) {
        EXPECT_FALSE(CreateDirectoryA(f.strPath.c_str(), nullptr)) << f.strPath;
        EXPECT_EQ(GetLastError(), f.dwError) << f.strPath;
    }

    // One file inside is enough to make the folder refuse removal.
    WriteWhole(strNew + "/inside", "x");
    WriteWhole(m_dir.File("plain"), "x");
    const struct {
        std::string strPath;
        DWORD dwError;
    } removals[] = {
        {strNew, ERROR_DIR_NOT_EMPTY},
        {m_dir.File("plain"), ERROR_DIRECTORY},
        {m_dir.File("missing"), ERROR_FILE_NOT_FOUND},
    };
    // None of these may remove anything: the folder is needed again below, where it goes once its
    // file has been deleted.
    for (const auto& r : removals) {
        EXPECT_FALSE(RemoveDirectoryA(r.strPath.c_str())) << r.strPath;
        EXPECT_EQ(GetLastError(), r.dwError) << r.strPath;
    }
    fs::remove(strNew + "/inside");
    EXPECT_TRUE(RemoveDirectoryA(strNew.c_str()));
    EXPECT_FALSE(fs::exists(strNew));
}

TEST_F(WinTest, FindListsMatchingEntriesInNameOrder) {
    WriteWhole(m_dir.File("Organization.xml"), "<Organization/>");
    WriteWhole(m_dir.File("OrganizationDevice.xml"), "<d/>");
    WriteWhole(m_dir.File("notes.txt"), "n");
    WriteWhole(m_dir.File("noext"), "");
    fs::create_directory(m_dir.File("20240131235959"));

    const struct {
        const char* pszPattern;
        // The expected order is by byte value: dots, digits, capitals, then small letters. "noext"
        // precedes "notes.txt" because "e" comes before "t".
        std::vector<std::string> names;
    } cases[] = {
        {"*.*",
         {".", "..", "20240131235959", "Organization.xml", "OrganizationDevice.xml", "noext", "notes.txt"}},
        {"*.xml", {"Organization.xml", "OrganizationDevice.xml"}},
        {"Organization.xml", {"Organization.xml"}},
        {"n?tes.*", {"notes.txt"}},
    };
    // "*.*" also has to find names without a dot, such as "noext" and the folder, as it does on
    // Windows.
    for (const auto& c : cases) {
        const std::string strSearch = m_dir.Path() + "/" + c.pszPattern;
        WIN32_FIND_DATAA data;
        // The first match is already in data when this returns. The loop below therefore tests at
        // its end; asking for the next entry first would lose one.
        HANDLE hFind = FindFirstFileA(strSearch.c_str(), &data);
        ASSERT_NE(hFind, INVALID_HANDLE_VALUE) << c.pszPattern;
        std::vector<std::string> seen;
        do {
            seen.push_back(data.cFileName);
            const bool bFolder = fs::is_directory(m_dir.File(data.cFileName));
            EXPECT_EQ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, bFolder) << data.cFileName;
            if (!bFolder) {
                EXPECT_EQ(data.nFileSizeLow, fs::file_size(m_dir.File(data.cFileName))) << data.cFileName;
            }
        } while (FindNextFileA(hFind, &data));
        // Read at once, before FindClose or another call can change it. This code is what tells
        // the end of the list from a real failure.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(hFind));
        EXPECT_EQ(seen, c.names) << c.pszPattern;
    }

    // A folder without a match and a folder that does not exist give different errors. A search
    // that ends in a slash names no entry and counts as no match.
    const struct {
        std::string strSearch;
        DWORD dwError;
    } failures[] = {
        {m_dir.Path() + "/*.zzz", ERROR_FILE_NOT_FOUND},
        {m_dir.Path() + "/missing/*.*", ERROR_PATH_NOT_FOUND},
        {m_dir.Path() + "/", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& f : failures) {
        WIN32_FIND_DATAA data;
        EXPECT_EQ(FindFirstFileA(f.strSearch.c_str(), &data), INVALID_HANDLE_VALUE) << f.strSearch;
        EXPECT_EQ(GetLastError(), f.dwError) << f.strSearch;
    }
}

// ---- Files ----

TEST_F(WinTest, CopyFileHonoursTheOverwriteFlag) {
    std::string strSource(200 * 1024, '\0');
    // The pattern repeats every 251 bytes, a prime, so it does not line up with copy blocks of a
    // power of two; a repeated or misplaced block would show.
    for (size_t i = 0; i < strSource.size(); ++i) strSource[i] = static_cast<char>(i % 251);
    WriteWhole(m_dir.File("source"), strSource);
    // Longer than the source, so that a copy which overwrites without shortening the target would
    // leave a visible tail.
    const std::string strOld = "an older and longer target " + std::string(300 * 1024, 'o');

    const struct {
        bool bTargetExists;
        BOOL bFailIfExists;
        bool bCopied;
    } cases[] = {{false, FALSE, true}, {false, TRUE, true}, {true, FALSE, true}, {true, TRUE, false}};
    for (const auto& c : cases) {
        const std::string strTarget = m_dir.File("target");
        // Clears what the previous round copied; removing a path that does not exist is no error
        // here.
        fs::remove(strTarget);
        if (c.bTargetExists) WriteWhole(strTarget, strOld);
        SetLastError(0);
        EXPECT_EQ(CopyFileA(m_dir.File("source").c_str(), strTarget.c_str(), c.bFailIfExists),
                  c.bCopied ? TRUE : FALSE)
            << c.bTargetExists << c.bFailIfExists;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print hundreds of kilobytes on a
        // failure.
        EXPECT_TRUE(ReadWhole(strTarget) == (c.bCopied ? strSource : strOld))
            << c.bTargetExists << c.bFailIfExists;
        if (!c.bCopied) {
            EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
        }
    }

    EXPECT_FALSE(CopyFileA(m_dir.File("missing").c_str(), m_dir.File("target").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Source and target are one file. Opening the target for overwriting would empty the source,
    // so the call has to notice this first; the content is checked afterwards.
    EXPECT_FALSE(CopyFileA(m_dir.File("source").c_str(), m_dir.File("source").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(ReadWhole(m_dir.File("source")) == strSource);
}

TEST_F(WinTest, WriteThroughFileIsCreatedWrittenAndReadBack) {
    const std::string strPath = m_dir.File("Organization.xml");
    // Two rounds on one path: the first creates the file, the second finds it. Both calls succeed,
    // and only the last error tells whether the file was there before.
    for (DWORD dwExpectedError : {ERROR_SUCCESS, ERROR_ALREADY_EXISTS}) {
        SetLastError(12345);
        HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), dwExpectedError);
        // In the second round this shows that the 15 bytes of the first are gone as soon as the
        // file is opened, before anything is written.
        EXPECT_EQ(GetFileSize(hFile, nullptr), 0u) << "an existing file is truncated";
        DWORD dwWritten = 0;
        EXPECT_TRUE(WriteFile(hFile, "<Organization/>", 15, &dwWritten, nullptr));
        EXPECT_EQ(dwWritten, 15u);
        EXPECT_TRUE(FlushFileBuffers(hFile));
        EXPECT_TRUE(CloseHandle(hFile));
    }

    HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    // Starts at 7 to prove that the high half of the size is written even when it is 0.
    DWORD dwHigh = 7;
    EXPECT_EQ(GetFileSize(hFile, &dwHigh), 15u);
    EXPECT_EQ(dwHigh, 0u);
    // Zeroed because ReadFile delivers bare bytes; the 15 bytes are a string only through the
    // zeros behind them.
    char szBuffer[32] = {};
    DWORD dwRead = 0;
    EXPECT_TRUE(ReadFile(hFile, szBuffer, sizeof(szBuffer), &dwRead, nullptr));
    EXPECT_EQ(dwRead, 15u);
    EXPECT_STREQ(szBuffer, "<Organization/>");
    // At the end of the file the call succeeds with a count of 0, so a reading loop has to stop on
    // the count and not on the result.
    EXPECT_TRUE(ReadFile(hFile, szBuffer, sizeof(szBuffer), &dwRead, nullptr));
    EXPECT_EQ(dwRead, 0u) << "the end of the file is no failure";
    EXPECT_FALSE(WriteFile(hFile, "x", 1, &dwRead, nullptr)) << "opened for reading only";
    EXPECT_TRUE(CloseHandle(hFile));

    const struct {
        std::string strPath;
        DWORD dwDisposition;
        DWORD dwError;
    } failures[] = {
        {strPath, CREATE_NEW, ERROR_FILE_EXISTS},
        {m_dir.File("missing"), OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {m_dir.File("missing"), TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND},
        {m_dir.Path(), OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {m_dir.File("missing/file"), CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {strPath, 0, ERROR_INVALID_PARAMETER},
    };
    // Besides missing or existing targets, this covers a folder, which cannot be opened as a file,
    // and a disposition of 0, which is not a valid value.
    for (const auto& f : failures) {
        EXPECT_EQ(CreateFileA(f.strPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, f.dwDisposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  INVALID_HANDLE_VALUE)
            << f.strPath << " " << f.dwDisposition;
        EXPECT_EQ(GetLastError(), f.dwError) << f.strPath << " " << f.dwDisposition;
    }
    // The failed attempts, among them CREATE_NEW on this very file, must not have changed its
    // content.
    EXPECT_EQ(ReadWhole(strPath), "<Organization/>");
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinTest, MoveReplacesOnlyWhenAsked) {
    const struct {
        bool bTargetExists;
        DWORD dwFlags;
        bool bMoved;
    } cases[] = {
        {true, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, true},
        {true, MOVEFILE_REPLACE_EXISTING, true},
        {true, 0, false},
        {false, 0, true},
        {false, MOVEFILE_WRITE_THROUGH, true},
    };
    const std::string strTemp = m_dir.File("Organization.xml.tmp");
    const std::string strFinal = m_dir.File("Organization.xml");
    // Both files are set up afresh each round, since a refused move leaves the temporary file in
    // place and a successful one leaves the final file.
    for (const auto& c : cases) {
        fs::remove(strFinal);
        WriteWhole(strTemp, "new");
        if (c.bTargetExists) WriteWhole(strFinal, "old");
        SetLastError(0);
        EXPECT_EQ(MoveFileExA(strTemp.c_str(), strFinal.c_str(), c.dwFlags), c.bMoved ? TRUE : FALSE)
            << c.bTargetExists << " " << c.dwFlags;
        EXPECT_EQ(ReadWhole(strFinal), c.bMoved ? "new" : "old");
        // The temporary name disappears exactly when the move took place; a refusal must keep both
        // files as they were.
        EXPECT_EQ(fs::exists(strTemp), !c.bMoved);
        if (!c.bMoved) {
            // Another code than CopyFileA gives for an existing target, which is
            // ERROR_FILE_EXISTS; callers cannot share one check.
            EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        }
    }
    fs::remove(strTemp);
    // Permission to replace does not help when the source is missing.
    EXPECT_FALSE(MoveFileExA(strTemp.c_str(), strFinal.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinTest, DeleteFileRemovesFilesOnly) {
    WriteWhole(m_dir.File("file"), "x");
    fs::create_directory(m_dir.File("folder"));
    EXPECT_TRUE(DeleteFileA(m_dir.File("file").c_str()));
    EXPECT_FALSE(fs::exists(m_dir.File("file")));
    // "file" was deleted just above, so the second attempt finds nothing. A folder is refused with
    // another code and must still exist afterwards.
    const struct {
        const char* pszName;
        DWORD dwError;
    } failures[] = {{"file", ERROR_FILE_NOT_FOUND}, {"folder", ERROR_ACCESS_DENIED}};
    for (const auto& f : failures) {
        EXPECT_FALSE(DeleteFileA(m_dir.File(f.pszName).c_str())) << f.pszName;
        EXPECT_EQ(GetLastError(), f.dwError) << f.pszName;
    }
    EXPECT_TRUE(fs::is_directory(m_dir.File("folder")));
}

}  // namespace

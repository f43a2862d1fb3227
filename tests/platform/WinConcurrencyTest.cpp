/*
 * Runs the Windows-style calls from several threads to show what is kept per thread and what is
 * shared. The first test gives each thread error values of its own and counts readings that belong
 * to another. The second changes the shared hooks in one thread while another reads them, using
 * values that reveal a half-finished change.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "win/WinApi.h"
#include "win/WinTestHooks.h"

namespace {

TEST(WinConcurrencyTest, EachThreadKeepsItsOwnLastError) {
    kelvotest::TempDir dir;
    const std::string strMissing = dir.File("missing");
    const std::string strMissingFolder = dir.File("missing/file");
    std::atomic<int> iWrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, since the loop changes it while the thread is already running.
        threads.emplace_back([&, t] {
            // Half the threads fail one way, half the other, interleaved with set values of their own.
            const bool bFile = t % 2 == 0;
            const DWORD dwExpected = bFile ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
            for (int i = 0; i < 2000; ++i) {
                SetLastError(static_cast<DWORD>(10000 + t));
                // Gives the other threads a chance to overwrite the value between setting and
                // reading it.
                std::this_thread::yield();
                if (GetLastError() != static_cast<DWORD>(10000 + t)) ++iWrong;
                DeleteFileA(bFile ? strMissing.c_str() : strMissingFolder.c_str());
                std::this_thread::yield();
                if (GetLastError() != dwExpected) ++iWrong;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(iWrong.load(), 0);
}

TEST(WinConcurrencyTest, HookChangesAreSeenWhole) {
    const std::string paths[] = {"C:/Program Files/Kelvo/kelvo-host.exe", std::string(200, 'd')};
    auto setHooks = [&](int i) {
        WinTestHooks::SetModuleFileName(paths[i % 2]);
        // Major and minor are always equal, 5.5 or 6.6, so a reader that sees 5.6 has caught a
        // change halfway.
        WinTestHooks::SetOsVersion({static_cast<DWORD>(5 + i % 2), static_cast<DWORD>(5 + i % 2), 0,
                                    VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION});
    };
    // Set before the setter starts; otherwise the first reads could return the real path and count
    // as torn.
    setHooks(0);
    std::atomic<bool> bStop{false};
    std::thread setter([&] {
        for (int i = 1; !bStop; ++i) setHooks(i);
    });
    int iTorn = 0;
    for (int i = 0; i < 5000; ++i) {
        char szPath[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, szPath, MAX_PATH);
        if (szPath != paths[0] && szPath != paths[1]) ++iTorn;
        OSVERSIONINFOA version{};
        version.dwOSVersionInfoSize = sizeof(version);
        GetVersionExA(&version);
        if (version.dwMajorVersion != version.dwMinorVersion) ++iTorn;
    }
    // The setter must have ended before Reset, or it could install its hooks again afterwards.
    bStop = true;
    setter.join();
    WinTestHooks::Reset();
    EXPECT_EQ(iTorn, 0);
}

}  // namespace

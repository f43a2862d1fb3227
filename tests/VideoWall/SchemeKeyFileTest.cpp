// The scheme key file: made once with owner-only permissions, never over an existing file, and the same
// key for processes that race to make it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstring>
#include <thread>

#include "KillTimer.h"
#include "SchemeKeyFile.h"
#include "TempDir.h"
#include "VideoWallTestSupport.h"

namespace {

using KelvoLogic::SchemeKeyFile;

// The buffer is shared by all the cases and compared after the loop, so the "exact" row has to
// stay last: it is the one read that succeeds, and its 16 bytes are what the final comparison
// expects.
TEST(SchemeKeyFileTest, ReadCasesAndAnExistingFileIsNeverReplaced) {
    kelvotest::TempDir dir;
    unsigned char key[SchemeKeyFile::kKeyLen] = {};
    // A missing file gives -1 while a file of the wrong length gives -2, so a caller can tell "may
    // be created" from "present but unusable".
    EXPECT_EQ(SchemeKeyFile::Read(dir.File("none.key"), key), -1);
    struct Case {
        const char* pszName;
        std::string strContent;
        int iRead;
    };
    // Lengths 15 and 17 sit one byte on either side of the accepted 16, and 0 covers a file that
    // was created but never filled.
    const Case cases[] = {
        {"empty", "", -2},
        {"short", std::string(15, 'k'), -2},
        {"long", std::string(17, 'k'), -2},
        {"exact", std::string(16, 'k'), 0},
    };
    for (const Case& c : cases) {
        const std::string strPath = dir.File(std::string(c.pszName) + ".key");
        vwtest::WriteFile(strPath, c.strContent);
        EXPECT_EQ(SchemeKeyFile::Read(strPath, key), c.iRead) << c.pszName;
        // The -2 of Read becomes -1 here: a file of the wrong length makes the call fail, and the
        // next check shows that its content was left alone.
        EXPECT_EQ(SchemeKeyFile::ReadOrCreate(strPath, key), c.iRead == 0 ? 0 : -1) << c.pszName;
        EXPECT_EQ(vwtest::ReadFile(strPath), c.strContent) << c.pszName;
    }
    EXPECT_EQ(std::memcmp(key, std::string(16, 'k').data(), 16), 0);
    // The parent folder does not exist, so the key can be neither read nor created.
    EXPECT_EQ(SchemeKeyFile::ReadOrCreate(dir.File("no/folder.key"), key), -1);
}

TEST(SchemeKeyFileTest, RacingProcessesAllGetTheFirstKey) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("race.key");
    constexpr int kChildren = 8;
    for (int iRound = 0; iRound < 10; ++iRound) {
        ::unlink(strPath.c_str());
        // The children's writes must reach the parent. Ordinary memory would be copied on write
        // after fork, so the slots lie in a shared mapping of 8 times the key length.
        auto* pKeys =
            static_cast<unsigned char*>(mmap(nullptr, kChildren * SchemeKeyFile::kKeyLen,
                                             PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(pKeys, MAP_FAILED);
        pid_t aPid[kChildren];
        for (int i = 0; i < kChildren; ++i) {
            aPid[i] = fork();
            ASSERT_GE(aPid[i], 0);
            if (aPid[i] == 0) {
                // Child i writes only its own slot, and _exit leaves without running the parent's
                // destructors or the rest of the test in the child.
                _exit(SchemeKeyFile::ReadOrCreate(strPath, pKeys + i * SchemeKeyFile::kKeyLen) == 0 ? 0 : 1);
            }
        }
        for (int i = 0; i < kChildren; ++i) {
            int iStatus = 0;
            ASSERT_EQ(waitpid(aPid[i], &iStatus, 0), aPid[i]);
            EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << "child " << i;
        }
        const std::string strKey = vwtest::ReadFile(strPath);
        ASSERT_EQ(strKey.size(), SchemeKeyFile::kKeyLen);
        for (int i = 0; i < kChildren; ++i) {
            // Compared with the file, not with each other: a child that returned its own key after
            // losing the race would differ here.
            EXPECT_EQ(std::memcmp(pKeys + i * SchemeKeyFile::kKeyLen, strKey.data(), SchemeKeyFile::kKeyLen),
                      0)
                << "child " << i;
        }
        struct stat st {};
        ASSERT_EQ(::stat(strPath.c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        munmap(pKeys, kChildren * SchemeKeyFile::kKeyLen);
    }
    // Nothing but the key is left in the folder.
    int iEntries = 0;
    for (auto& entry : boost::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++iEntries;
    }
    EXPECT_EQ(iEntries, 1);
}

// A maker killed at any moment leaves no key bytes in another file: after the next ReadOrCreate the folder
// holds the key and nothing that holds it or another key (an earlier maker's "<key>.XXXXXX" included).
TEST(SchemeKeyFileTest, AMakerKilledLeavesNoKeyBytesElsewhere) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File(SchemeKeyFile::kFileName);
    // Two planted files with opposite fates: the six-character suffix matches a maker's temporary
    // and must be gone at the end, while the five-character ".notmp" must survive with its text.
    vwtest::WriteFile(strPath + ".Ab12Z9", std::string(16, 'k'));
    vwtest::WriteFile(strPath + ".notmp", "kept");
    auto* pMade = static_cast<int*>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pMade, MAP_FAILED);
    kelvotest::KillTimer timer(std::chrono::microseconds(2000));
    int iRounds = 0;
    int iWithout = 0;
    auto start = std::chrono::steady_clock::now();
    while (iRounds < 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
        *pMade = 0;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            unsigned char key[SchemeKeyFile::kKeyLen];
            for (;;) {
                ::unlink(strPath.c_str());
                // Counted after the call returned, so a value above 0 tells the parent that at
                // least one key was finished before the kill.
                if (SchemeKeyFile::ReadOrCreate(strPath, key) == 0) ++*pMade;
            }
        }
        std::this_thread::sleep_for(timer.Next());
        ASSERT_EQ(0, kill(pid, SIGKILL));
        // Reaping the child first means that nothing writes to the folder or the counter while the
        // parent looks at them.
        ASSERT_EQ(pid, waitpid(pid, nullptr, 0));
        timer.Landed(*pMade > 0);
        iWithout += vwtest::ReadFile(strPath).empty() ? 1 : 0;
        unsigned char key[SchemeKeyFile::kKeyLen];
        // This call has to come before the folder scan, since it is the one expected to clear what
        // the killed maker left.
        ASSERT_EQ(0, SchemeKeyFile::ReadOrCreate(strPath, key));
        ++iRounds;
        for (auto& entry : boost::filesystem::directory_iterator(dir.Path())) {
            const std::string strName = entry.path().filename().string();
            if (strName == SchemeKeyFile::kFileName ||
                strName == std::string(SchemeKeyFile::kFileName) + ".notmp") {
                continue;
            }
            // A lock file a killed maker held names temporaries, never a key.
            const std::string strText = vwtest::ReadFile(entry.path().string());
            ASSERT_EQ(strName, std::string(SchemeKeyFile::kFileName) + ".lock") << "round " << iRounds;
            // The length is given explicitly because a key may contain zero bytes, at which a
            // plain C string would end.
            EXPECT_EQ(strText.find(std::string(reinterpret_cast<char*>(key), sizeof key)), std::string::npos);
        }
    }
    std::printf("rounds %d, killed before the key was in place %d\n", iRounds, iWithout);
    // These two lower bounds keep the test from passing without having tried anything: enough
    // rounds ran, and some kills came before the key was in place.
    EXPECT_GE(iRounds, 50);
    EXPECT_GT(iWithout, 0);
    EXPECT_FALSE(boost::filesystem::exists(strPath + ".Ab12Z9"));
    EXPECT_EQ("kept", vwtest::ReadFile(strPath + ".notmp"));
    munmap(pMade, sizeof(int));
}

}  // namespace

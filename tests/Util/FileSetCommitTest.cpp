// FileSetCommit: sets of files replaced together. A child copying one of two sets over a folder again and
// again is killed at random moments; after every kill and Recover the folder holds one set whole. The
// commit record's reader takes only what the writer writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "FileSetCommit.h"
#include "TempDir.h"
#include "ozl/ozl.h"

using KelvoLogic::AtomicFile;
using KelvoLogic::FileSetCommit;

namespace {

const std::vector<std::string> kNames = {"Organization.xml",        "OrganizationGroup.xml",
                                         "OrganizationRegion.xml",  "OrganizationDevice.xml",
                                         "OrganizationChannel.xml", "OrganizationEmap.xml"};

std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The content of file i in set s: large enough that a write takes a moment.
std::string Content(int iSet, size_t i) {
    return "set " + std::to_string(iSet) + " file " + std::to_string(i) + "\n" +
           std::string(20000 + 3000 * i, static_cast<char>('a' + iSet));
}

int WriteSet(const std::string& strFolder, int iSet) {
    FileSetCommit commit(strFolder);
    for (size_t i = 0; i < kNames.size(); ++i) {
        AtomicFile* pFile = commit.Open(kNames[i]);
        if (pFile == nullptr) return -1;
        std::string strData = Content(iSet, i);
        if (pFile->Write(strData.data(), strData.size()) != 0) return -1;
    }
    return commit.Commit();
}

// The set the folder holds whole, or -1.
int SetIn(const std::string& strFolder) {
    for (int iSet = 0; iSet < 2; ++iSet) {
        bool bAll = true;
        for (size_t i = 0; i < kNames.size() && bAll; ++i) {
            bAll = ReadFile(strFolder + "/" + kNames[i]) == Content(iSet, i);
        }
        if (bAll) return iSet;
    }
    return -1;
}

TEST(FileSetCommit, EveryKillLeavesOneSetWhole) {
    kelvotest::TempDir dir;
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    ASSERT_EQ(0, WriteSet(dir.Path(), 0));
    auto* pCommits = static_cast<std::atomic<int64_t>*>(mmap(
        nullptr, sizeof(std::atomic<int64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(MAP_FAILED, static_cast<void*>(pCommits));
    new (pCommits) std::atomic<int64_t>(0);
    std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int iKills = 0;
    int aiSeen[2] = {0, 0};
    auto start = std::chrono::steady_clock::now();
    while (iKills < 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(12)) {
        int iBefore = SetIn(dir.Path());
        ASSERT_GE(iBefore, 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int iSet = 1 - iBefore;; iSet = 1 - iSet) {
                if (WriteSet(dir.Path(), iSet) != 0) _exit(3);
                ++*pCommits;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(0, kill(pid, SIGKILL));
        int iStatus = 0;
        ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
        ASSERT_TRUE(WIFSIGNALED(iStatus));
        ASSERT_EQ(0, FileSetCommit::Recover(dir.Path(), kNames));
        int iAfter = SetIn(dir.Path());
        ASSERT_GE(iAfter, 0) << "kill " << iKills << " left a mix";
        ++aiSeen[iAfter];
        EXPECT_FALSE(FileSetCommit::Pending(dir.Path()));
        for (const std::string& strName : kNames) {
            EXPECT_NE(0, ::access((dir.File(strName) + ".tmp").c_str(), F_OK)) << strName;
        }
        ++iKills;
    }
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
    std::printf("kills %d, commits %lld, set 0 after %d, set 1 after %d\n", iKills,
                static_cast<long long>(pCommits->load()), aiSeen[0], aiSeen[1]);
    EXPECT_GE(iKills, 50);
    EXPECT_GT(aiSeen[0], 0);
    EXPECT_GT(aiSeen[1], 0);
    munmap(pCommits, sizeof(std::atomic<int64_t>));
}

TEST(FileSetCommit, TheRecordReaderTakesOnlyWhatTheWriterWrites) {
    std::vector<std::string> vecNames;
    EXPECT_TRUE(FileSetCommit::ParseRecord(FileSetCommit::RecordText(kNames), vecNames));
    EXPECT_EQ(kNames, vecNames);
    std::string strSuffix;
    EXPECT_TRUE(
        FileSetCommit::ParseRecord(FileSetCommit::RecordText(kNames, ".tmp.0a1b2c3d"), vecNames, strSuffix));
    EXPECT_EQ(kNames, vecNames);
    EXPECT_EQ(".tmp.0a1b2c3d", strSuffix);
    const struct {
        const char* pszName;
        std::string strText;
    } kBad[] = {
        {"empty", ""},
        {"no trailer", "KelvoFileSet 1\nOrganization.xml\n"},
        {"cut in a line", "KelvoFileSet 1\nOrganization.xml\nend"},
        {"other header", "KelvoFileSet 2\nOrganization.xml\nend\n"},
        {"a path", "KelvoFileSet 1\n../etc/passwd\nend\n"},
        {"a folder name", "KelvoFileSet 1\nsub/Organization.xml\nend\n"},
        {"dot dot", "KelvoFileSet 1\n..\nend\n"},
        {"empty name", "KelvoFileSet 1\n\nend\n"},
        {"a name twice", "KelvoFileSet 1\na.xml\na.xml\nend\n"},
        {"the record itself", "KelvoFileSet 1\nOrganization.commit\nend\n"},
        {"a NUL", std::string("KelvoFileSet 1\na\0b\nend\n", 22)},
        {"huge name", "KelvoFileSet 1\n" + std::string(300, 'n') + "\nend\n"},
        {"a suffix that is a path", "KelvoFileSet 2\n/../x\na.xml\nend\n"},
        {"a suffix not of hex digits", "KelvoFileSet 2\n.tmp.zzzzzzzz\na.xml\nend\n"},
        {"a short suffix", "KelvoFileSet 2\n.tmp.0123456\na.xml\nend\n"},
    };
    for (const auto& c : kBad) {
        EXPECT_FALSE(FileSetCommit::ParseRecord(c.strText, vecNames)) << c.pszName;
        EXPECT_TRUE(vecNames.empty()) << c.pszName;
    }
}

// Without a record the new files are dropped; with one they are put in place; a record that does not
// read is dropped with its files.
TEST(FileSetCommit, RecoverFinishesOrDrops) {
    const struct {
        const char* pszName;
        const char* pszRecord;  // null: none
        const char* pszExpected;
    } kCases[] = {
        {"no record", nullptr, "old"},
        {"a record", "KelvoFileSet 1\na.xml\nb.xml\nend\n", "new"},
        {"an unreadable record", "garbage", "old"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        kelvotest::TempDir dir;
        for (const char* psz : {"a.xml", "b.xml"}) {
            std::ofstream(dir.File(psz)) << "old";
            std::ofstream(dir.File(psz) + ".tmp") << "new";
        }
        if (c.pszRecord != nullptr) std::ofstream(dir.File(FileSetCommit::RECORD_FILE)) << c.pszRecord;
        EXPECT_EQ(0, FileSetCommit::Recover(dir.Path(), {"a.xml", "b.xml"}));
        EXPECT_EQ(c.pszExpected, ReadFile(dir.File("a.xml")));
        EXPECT_EQ(c.pszExpected, ReadFile(dir.File("b.xml")));
        EXPECT_FALSE(FileSetCommit::Pending(dir.Path()));
        EXPECT_NE(0, ::access((dir.File("a.xml") + ".tmp").c_str(), F_OK));
    }
}

}  // namespace

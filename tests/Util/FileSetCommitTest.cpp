// FileSetCommit: sets of files replaced together. A child copying one of two sets over a folder again and
// again is killed at random moments; after every kill and Recover the folder holds one set whole. The
// commit record's reader takes only what the writer writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "FileSetCommit.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "ozl/ozl.h"

using KelvoLogic::AtomicFile;
using KelvoLogic::FileSetCommit;

namespace {

// WriteSet writes the files in this order, and Recover gets the same list to know which
// temporaries may be lying around.
const std::vector<std::string> kNames = {"Organization.xml",        "OrganizationGroup.xml",
                                         "OrganizationRegion.xml",  "OrganizationDevice.xml",
                                         "OrganizationChannel.xml", "OrganizationEmap.xml"};

// A file that cannot be opened reads as an empty string. That never equals a set's content, so a
// missing file counts as a mismatch.
std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The content of file i in set s: large enough that a write takes a moment. With bShared the even files
// have the same bytes in both sets, so a writer may keep them.
std::string Content(int iSet, size_t i, bool bShared = false) {
    if (bShared && i % 2 == 0) iSet = 2;
    return "set " + std::to_string(iSet) + " file " + std::to_string(i) + "\n" +
           std::string(20000 + 3000 * i, static_cast<char>('a' + iSet));
}

// Writes set iSet; with pStamps (what the writer's last commit gave back, updated here) the shared files
// that are still the writer's own are kept rather than written again, and pKept counts them.
int WriteSet(const std::string& strFolder, int iSet,
             std::map<std::string, KelvoLogic::FileStamp>* pStamps = nullptr,
             std::atomic<int64_t>* pKept = nullptr) {
    FileSetCommit commit(strFolder);
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (pStamps != nullptr && i % 2 == 0) {
            auto it = pStamps->find(kNames[i]);
            if (it != pStamps->end() && commit.Keep(kNames[i], it->second)) {
                if (pKept != nullptr) ++*pKept;
                continue;
            }
        }
        AtomicFile* pFile = commit.Open(kNames[i]);
        if (pFile == nullptr) return -1;
        std::string strData = Content(iSet, i, pStamps != nullptr);
        if (pFile->Write(strData.data(), strData.size()) != 0) return -1;
    }
    if (pStamps == nullptr) return commit.Commit();
    pStamps->clear();
    return commit.Commit(pStamps);
}

// The set the folder holds whole, or -1.
int SetIn(const std::string& strFolder, bool bShared = false) {
    for (int iSet = 0; iSet < 2; ++iSet) {
        bool bAll = true;
        for (size_t i = 0; i < kNames.size() && bAll; ++i) {
            bAll = ReadFile(strFolder + "/" + kNames[i]) == Content(iSet, i, bShared);
        }
        if (bAll) return iSet;
    }
    return -1;
}

// Also where the writer keeps the files it still owns: the record names only the files renamed, and a
// roll forward leaves the kept ones as they are.
TEST(FileSetCommit, EveryKillLeavesOneSetWhole) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    auto* pCounts =
        static_cast<std::atomic<int64_t>*>(mmap(nullptr, 2 * sizeof(std::atomic<int64_t>),
                                                PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(MAP_FAILED, static_cast<void*>(pCounts));
    for (bool bKeep : {false, true}) {
        SCOPED_TRACE(bKeep ? "keeping unchanged files" : "writing every file");
        kelvotest::TempDir dir;
        std::map<std::string, KelvoLogic::FileStamp> mapFirst;
        ASSERT_EQ(0, WriteSet(dir.Path(), 0, bKeep ? &mapFirst : nullptr));
        std::atomic<int64_t>* pCommits = new (pCounts) std::atomic<int64_t>(0);
        std::atomic<int64_t>* pKept = new (pCounts + 1) std::atomic<int64_t>(0);
        std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::uniform_int_distribution<int> delayUs(0, 20000);
        int iKills = 0;
        int aiSeen[2] = {0, 0};
        auto start = std::chrono::steady_clock::now();
        while (iKills < 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(12)) {
            int iBefore = SetIn(dir.Path(), bKeep);
            ASSERT_GE(iBefore, 0);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                std::map<std::string, KelvoLogic::FileStamp> mapStamps;
                for (int iSet = 1 - iBefore;; iSet = 1 - iSet) {
                    if (WriteSet(dir.Path(), iSet, bKeep ? &mapStamps : nullptr, pKept) != 0) _exit(3);
                    ++*pCommits;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
            ASSERT_EQ(0, kill(pid, SIGKILL));
            int iStatus = 0;
            ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
            ASSERT_TRUE(WIFSIGNALED(iStatus));
            ASSERT_EQ(0, FileSetCommit::Recover(dir.Path(), kNames));
            int iAfter = SetIn(dir.Path(), bKeep);
            ASSERT_GE(iAfter, 0) << "kill " << iKills << " left a mix";
            ++aiSeen[iAfter];
            EXPECT_FALSE(FileSetCommit::Pending(dir.Path()));
            for (const std::string& strName : kNames) {
                EXPECT_NE(0, ::access((dir.File(strName) + ".tmp").c_str(), F_OK)) << strName;
            }
            ++iKills;
        }
        std::printf("%s: kills %d, commits %lld, files kept %lld, set 0 after %d, set 1 after %d\n",
                    bKeep ? "keeping" : "writing all", iKills, static_cast<long long>(pCommits->load()),
                    static_cast<long long>(pKept->load()), aiSeen[0], aiSeen[1]);
        EXPECT_GE(iKills, 50);
        EXPECT_GT(aiSeen[0], 0);
        EXPECT_GT(aiSeen[1], 0);
        if (bKeep) {
            EXPECT_GT(pKept->load(), 0);
        }
    }
    ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink());
    munmap(pCounts, 2 * sizeof(std::atomic<int64_t>));
}

// A file is kept only while it is the one the stamp names, looked at with the folder's lock held; the
// lock stays held to the end of the commit, and the commit gives back the stamps of what it left in place.
TEST(FileSetCommit, AFileIsKeptOnlyWhileItIsTheOneItsStampNames) {
    kelvotest::TempDir dir;
    std::map<std::string, KelvoLogic::FileStamp> mapStamps;
    ASSERT_EQ(0, WriteSet(dir.Path(), 0, &mapStamps));
    ASSERT_EQ(kNames.size(), mapStamps.size());
    ASSERT_EQ(0, WriteSet(dir.Path(), 1, &mapStamps));
    ASSERT_EQ(1, SetIn(dir.Path(), true));
    const std::string strKept = kNames[0];
    const KelvoLogic::FileStamp stKept = mapStamps[strKept];
    {
        KelvoLogic::FileStamp stNow;
        ASSERT_TRUE(KelvoLogic::FileStamp::Of(dir.File(strKept), stNow));
        EXPECT_EQ(stKept, stNow) << "the kept file is the one the first commit left";
    }
    {
        FileSetCommit commit(dir.Path());
        ASSERT_TRUE(commit.Keep(strKept, stKept));
        // Held from the look to the end of the commit: nobody replaces the kept file meanwhile.
        KelvoLogic::FileLock other;
        EXPECT_EQ(KelvoLogic::FileLock::LOCK_BUSY, other.TryLock(FileSetCommit::LockPath(dir.Path())));
        std::map<std::string, KelvoLogic::FileStamp> mapAfter;
        ASSERT_EQ(0, commit.Commit(&mapAfter));
        EXPECT_EQ(stKept, mapAfter[strKept]);
        EXPECT_EQ(KelvoLogic::FileLock::LOCK_HELD, other.TryLock(FileSetCommit::LockPath(dir.Path())));
    }
    // Another writer's file, with the same bytes or rewritten in place keeping size and modification time,
    // is not the stamp's file.
    const std::string strBytes = ReadFile(dir.File(strKept));
    const struct {
        const char* pszName;
        std::function<void(const std::string&)> fnReplace;
    } kCases[] = {
        {"the same bytes renamed over it",
         [&strBytes](const std::string& strPath) {
             ASSERT_EQ(0, AtomicFile::Replace(strPath, strBytes.data(), strBytes.size()));
         }},
        {"rewritten in place, size and modification time kept",
         [&strBytes](const std::string& strPath) {
             struct stat st;
             ASSERT_EQ(0, ::stat(strPath.c_str(), &st));
             // The change time must be able to differ at the clock's grain.
             ASSERT_TRUE(kelvotest::WaitUntil([&st] {
                 struct timespec now;
                 ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
                 return now.tv_sec > st.st_ctim.tv_sec ||
                        (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec);
             }));
             std::string strOther(strBytes.size(), 'x');
             std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strOther;
             struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(0, ::utimensat(AT_FDCWD, strPath.c_str(), times, 0));
         }},
        {"removed", [](const std::string& strPath) { ASSERT_EQ(0, ::unlink(strPath.c_str())); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        mapStamps.clear();
        ASSERT_EQ(0, WriteSet(dir.Path(), 0, &mapStamps));
        const KelvoLogic::FileStamp stOwn = mapStamps[strKept];
        c.fnReplace(dir.File(strKept));
        FileSetCommit commit(dir.Path());
        EXPECT_FALSE(commit.Keep(strKept, stOwn));
    }
    // Names that are no file of the set, or opened already, are not kept.
    FileSetCommit commit(dir.Path());
    EXPECT_FALSE(commit.Keep("../x", stKept));
    ASSERT_NE(nullptr, commit.Open(kNames[1]));
    KelvoLogic::FileStamp stOpened;
    ASSERT_TRUE(KelvoLogic::FileStamp::Of(dir.File(kNames[1]), stOpened));
    EXPECT_FALSE(commit.Keep(kNames[1], stOpened));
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
            // Every case starts from the same state, old files with complete new ones beside them,
            // so the record alone decides the outcome. Each stream is a temporary and is closed at
            // the end of its statement, before Recover reads the folder.
            std::ofstream(dir.File(psz)) << "old";
            std::ofstream(dir.File(psz) + ".tmp") << "new";
        }
        if (c.pszRecord != nullptr) std::ofstream(dir.File(FileSetCommit::RECORD_FILE)) << c.pszRecord;
        // Dropping the new files counts as a successful recovery too, so all three cases return 0.
        EXPECT_EQ(0, FileSetCommit::Recover(dir.Path(), {"a.xml", "b.xml"}));
        EXPECT_EQ(c.pszExpected, ReadFile(dir.File("a.xml")));
        EXPECT_EQ(c.pszExpected, ReadFile(dir.File("b.xml")));
        EXPECT_FALSE(FileSetCommit::Pending(dir.Path()));
        EXPECT_NE(0, ::access((dir.File("a.xml") + ".tmp").c_str(), F_OK));
    }
}

}  // namespace

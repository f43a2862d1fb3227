// Two processes adding rows to one store file at once, as two clients sharing a configuration do: each
// opens the store on its own connection, both start together, then each asks for its additions one by
// one. The store tests of new ids use it. Forks; one test body at a time.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "WaitUntil.h"
#include "ozl/ozl.h"

namespace kelvotest {

// Adds row iRow of its writer: the answer (the new row's id, or -1 when refused).
using AddRow = std::function<int64_t(int iRow)>;

// Not answered at all (the writer died first).
constexpr int64_t kNotAnswered = -2;

// What the two writers were answered, by writer (0, 1) and row, and how many failures they logged: a key
// refused (an id another row has) or a lock held past the wait.
struct TwoAdderAnswers {
    std::vector<std::vector<int64_t>> vecIds;
    int iKeyRefusals = 0;
    int iLockRefusals = 0;
};

// open(writer) runs in the writer's process and gives the call that adds its rows.
inline TwoAdderAnswers RunTwoAdders(int iRows, const std::function<AddRow(int)>& fnOpen) {
    struct Shared {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::atomic<int> keyRefusals{0};
        std::atomic<int> lockRefusals{0};
    };
    const size_t uSize = sizeof(Shared) + 2 * static_cast<size_t>(iRows) * sizeof(int64_t);
    void* pMem = mmap(nullptr, uSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    TwoAdderAnswers answers;
    answers.vecIds.assign(2, std::vector<int64_t>(iRows, kNotAnswered));
    if (pMem == MAP_FAILED) {
        ADD_FAILURE() << "no shared memory";
        return answers;
    }
    Shared* pShared = new (pMem) Shared();
    int64_t* pIds = reinterpret_cast<int64_t*>(static_cast<char*>(pMem) + sizeof(Shared));
    for (int i = 0; i < 2 * iRows; ++i) pIds[i] = kNotAnswered;

    pid_t aPid[2] = {-1, -1};
    for (int iWriter = 0; iWriter < 2; ++iWriter) {
        aPid[iWriter] = fork();
        if (aPid[iWriter] != 0) continue;
        ozl::DPrintLog::instance()->SetSink([pShared](const ozl::DLogLine& line) {
            if (line.strText.find("constraint failed") != std::string::npos) ++pShared->keyRefusals;
            if (line.strText.find("database is locked") != std::string::npos) ++pShared->lockRefusals;
        });
        {
            AddRow fnAdd = fnOpen(iWriter);
            ++pShared->ready;
            while (!pShared->go) std::this_thread::yield();
            for (int i = 0; i < iRows; ++i) pIds[iWriter * iRows + i] = fnAdd(i);
        }
        _exit(0);
    }
    EXPECT_TRUE(WaitUntil([&] { return pShared->ready == 2; }, 30000)) << "a writer did not open its store";
    pShared->go = true;
    for (int iWriter = 0; iWriter < 2; ++iWriter) {
        if (aPid[iWriter] < 0) {
            ADD_FAILURE() << "fork failed";
            continue;
        }
        int iStatus = 0;
        EXPECT_EQ(aPid[iWriter], waitpid(aPid[iWriter], &iStatus, 0));
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << "writer " << iWriter;
    }
    for (int iWriter = 0; iWriter < 2; ++iWriter) {
        for (int i = 0; i < iRows; ++i) answers.vecIds[iWriter][i] = pIds[iWriter * iRows + i];
    }
    answers.iKeyRefusals = pShared->keyRefusals;
    answers.iLockRefusals = pShared->lockRefusals;
    munmap(pMem, uSize);
    return answers;
}

// Every addition answered with an id has an id of its own, and the stored rows (id to name) are exactly
// the answered ones: row iRow of writer iWriter under its id with the name name(writer, row). No addition
// was refused for its id; one may fail only for a lock the other writer held past the wait (a loaded
// machine), and most must succeed.
inline void ExpectEveryRowWithItsOwnId(const TwoAdderAnswers& answers,
                                       const std::map<int64_t, std::string>& mapStored,
                                       const std::function<std::string(int, int)>& fnName) {
    std::set<int64_t> setIds;
    int iRefused = 0;
    size_t uAsked = 0;
    for (size_t w = 0; w < answers.vecIds.size(); ++w) {
        for (size_t i = 0; i < answers.vecIds[w].size(); ++i) {
            ++uAsked;
            const int64_t i64ID = answers.vecIds[w][i];
            const std::string strName = fnName(static_cast<int>(w), static_cast<int>(i));
            EXPECT_NE(kNotAnswered, i64ID) << strName;
            if (i64ID <= 0) {
                ++iRefused;
                continue;
            }
            EXPECT_TRUE(setIds.insert(i64ID).second) << strName << ": id " << i64ID << " answered twice";
            auto it = mapStored.find(i64ID);
            if (it == mapStored.end()) {
                ADD_FAILURE() << strName << ": answered id " << i64ID << " but not stored";
            } else {
                EXPECT_EQ(strName, it->second) << "id " << i64ID;
            }
        }
    }
    EXPECT_EQ(0, answers.iKeyRefusals) << "additions refused for an id another row has";
    if (iRefused > 0) {
        EXPECT_GT(answers.iLockRefusals, 0) << iRefused << " additions refused, not for a lock";
        std::printf("%d of %zu additions refused (logged: %d refused keys, %d locks held past the wait)\n",
                    iRefused, uAsked, answers.iKeyRefusals, answers.iLockRefusals);
    }
    EXPECT_GE(setIds.size() * 2, uAsked) << "most additions must succeed";
    EXPECT_EQ(setIds.size(), mapStored.size()) << "rows stored that were not answered";
}

// The name of row iRow of writer iWriter.
inline std::string AdderName(int iWriter, int iRow) {
    return "w" + std::to_string(iWriter) + "-" + std::to_string(iRow);
}

// Id to name of each record.
template <class Record>
std::map<int64_t, std::string> NamesByID(const std::vector<Record>& vecRecords) {
    std::map<int64_t, std::string> mapStored;
    for (const Record& record : vecRecords) mapStored[record.ID] = record.Name;
    return mapStored;
}

// A kind of row a store makes ids for: how a row named so is added, and id to name of every row stored.
template <class Store>
struct AddedKind {
    const char* pszName;
    int64_t (*fnAdd)(Store&, const std::string&);
    std::map<int64_t, std::string> (*fnStored)(Store&);
};

// Both writers open a Store on the file and add iRows rows of the kind; then every addition must have been
// answered with an id of its own under which the file holds it, and nothing else.
template <class Store>
void ExpectTwoAddersGetOwnIds(const std::string& strPath, int iRows, const AddedKind<Store>& kind) {
    auto vecAnswers = RunTwoAdders(iRows, [&](int iWriter) -> AddRow {
        auto pStore = std::make_shared<Store>(strPath);
        return [pStore, iWriter, &kind](int iRow) { return kind.fnAdd(*pStore, AdderName(iWriter, iRow)); };
    });
    Store store(strPath);
    ExpectEveryRowWithItsOwnId(vecAnswers, kind.fnStored(store), AdderName);
}

}  // namespace kelvotest

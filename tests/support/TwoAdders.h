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

// open(writer) runs in the writer's process and gives the call that adds its rows. The answers, by
// writer (0, 1) and row.
inline std::vector<std::vector<int64_t>> RunTwoAdders(int iRows, const std::function<AddRow(int)>& fnOpen) {
    struct Shared {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
    };
    const size_t uSize = sizeof(Shared) + 2 * static_cast<size_t>(iRows) * sizeof(int64_t);
    void* pMem = mmap(nullptr, uSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    std::vector<std::vector<int64_t>> vecAnswers(2, std::vector<int64_t>(iRows, kNotAnswered));
    if (pMem == MAP_FAILED) {
        ADD_FAILURE() << "no shared memory";
        return vecAnswers;
    }
    Shared* pShared = new (pMem) Shared();
    int64_t* pAnswers = reinterpret_cast<int64_t*>(static_cast<char*>(pMem) + sizeof(Shared));
    for (int i = 0; i < 2 * iRows; ++i) pAnswers[i] = kNotAnswered;

    pid_t aPid[2] = {-1, -1};
    for (int iWriter = 0; iWriter < 2; ++iWriter) {
        aPid[iWriter] = fork();
        if (aPid[iWriter] != 0) continue;
        ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
        {
            AddRow fnAdd = fnOpen(iWriter);
            ++pShared->ready;
            while (!pShared->go) std::this_thread::yield();
            for (int i = 0; i < iRows; ++i) pAnswers[iWriter * iRows + i] = fnAdd(i);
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
        for (int i = 0; i < iRows; ++i) vecAnswers[iWriter][i] = pAnswers[iWriter * iRows + i];
    }
    munmap(pMem, uSize);
    return vecAnswers;
}

// Every addition was answered with an id of its own, and the stored rows (id to name) are exactly the
// answered ones: row iRow of writer iWriter under its id with the name name(writer, row).
inline void ExpectEveryRowWithItsOwnId(const std::vector<std::vector<int64_t>>& vecAnswers,
                                       const std::map<int64_t, std::string>& mapStored,
                                       const std::function<std::string(int, int)>& fnName) {
    std::set<int64_t> setIds;
    int iRefused = 0;
    for (size_t w = 0; w < vecAnswers.size(); ++w) {
        for (size_t i = 0; i < vecAnswers[w].size(); ++i) {
            const int64_t i64ID = vecAnswers[w][i];
            const std::string strName = fnName(static_cast<int>(w), static_cast<int>(i));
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
    EXPECT_EQ(0, iRefused) << "additions refused or not answered";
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

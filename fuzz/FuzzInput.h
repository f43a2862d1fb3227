// Helpers of the file fuzz targets: the input written as a file of its own under /tmp (one per fuzzing
// process, the library's log silenced), and for seed programs a fresh SQLite file with small pages, which
// keeps a seed small so the fuzzer's changes land in the parts that matter. Single-threaded.
#pragma once

#include <stdint.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "SqliteDatabase.h"
#include "ozl/DPrintLog.h"

namespace kelvofuzz {

inline void SilenceLog() {
    static bool s_bSilenced = [] {
        ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
        return true;
    }();
    (void)s_bSilenced;
}

// "/tmp/<name>-<pid><suffix>" holding the bytes (and no SQLite journal beside it); false when it cannot be
// written.
inline bool WriteInput(const std::string& strPath, const uint8_t* pData, size_t uSize) {
    SilenceLog();
    std::remove((strPath + "-journal").c_str());
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr) return false;
    std::fwrite(pData, 1, uSize, pFile);
    std::fclose(pFile);
    return true;
}
inline std::string InputPath(const char* pszName, const char* pszSuffix) {
    return std::string("/tmp/") + pszName + "-" + std::to_string(getpid()) + pszSuffix;
}

inline bool MakeSmallPageDatabase(const std::string& strPath) {
    SilenceLog();
    KelvoLogic::SqliteDatabase db;
    return db.Open(strPath) == 0 &&
           db.Execute("PRAGMA page_size = 512; CREATE TABLE Seed(x); DROP TABLE Seed") == 0;
}

}  // namespace kelvofuzz

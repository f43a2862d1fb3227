/*
 * Three threads keep overwriting the one shared config path while the test's own thread reads it
 * 20000 times. A read that equals none of the three written strings counts as torn.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/CGlobalDataCenter.h"

namespace {

using Common::CGlobalDataCenter;
using Common::CSingleton;

TEST(CommonConcurrencyTest, ReadersSeeOnlyWholeValuesWhileWritersSet) {
    // The lengths 300, 6 and 1000 differ widely, so a half-replaced string matches none of them.
    const std::vector<std::string> values = {std::string(300, 'a'), "/short", std::string(1000, 'z')};
    // Set before the loop, or early reads could return an older path and count as torn.
    CSingleton<CGlobalDataCenter>::GetInstance()->SetConfigDirPath(values[0]);
    std::atomic<bool> bStop{false};
    std::vector<std::thread> writers;
    for (size_t w = 0; w < values.size(); ++w) {
        writers.emplace_back([&, w] {
            while (!bStop) CSingleton<CGlobalDataCenter>::GetInstance()->SetConfigDirPath(values[w]);
        });
    }
    int iTorn = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string strSeen = CSingleton<CGlobalDataCenter>::GetInstance()->GetConfigDirPath();
        if (strSeen != values[0] && strSeen != values[1] && strSeen != values[2]) ++iTorn;
    }
    bStop = true;
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(iTorn, 0);
    CSingleton<CGlobalDataCenter>::GetInstance()->SetConfigDirPath("");
}

}  // namespace

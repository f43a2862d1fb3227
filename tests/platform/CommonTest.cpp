/*
 * Checks that repeated GetInstance calls for one type give the same object, then that the config
 * path reads back as last set. State lives in the singletons and outlasts a test.
 */
#include <gtest/gtest.h>

#include "common/CGlobalDataCenter.h"
#include "common/CSingleton.h"

namespace {

using Common::CGlobalDataCenter;
using Common::CSingleton;

struct Counter {
    int iValue = 0;
};

TEST(CommonTest, SingletonGivesOneObjectPerType) {
    EXPECT_EQ(CSingleton<Counter>::GetInstance(), CSingleton<Counter>::GetInstance());
    CSingleton<Counter>::GetInstance()->iValue = 7;
    EXPECT_EQ(CSingleton<Counter>::GetInstance()->iValue, 7);
    EXPECT_EQ(CSingleton<CGlobalDataCenter>::GetInstance(), CSingleton<CGlobalDataCenter>::GetInstance());
}

TEST(CommonTest, ConfigDirPathIsWhatWasLastSet) {
    CGlobalDataCenter* pData = CSingleton<CGlobalDataCenter>::GetInstance();
    // Holds only while nothing earlier in the process has left a path set.
    EXPECT_EQ(pData->GetConfigDirPath(), "");
    pData->SetConfigDirPath("/tmp/kelvo config");
    EXPECT_EQ(pData->GetConfigDirPath(), "/tmp/kelvo config");
    pData->SetConfigDirPath("relative/dir");
    EXPECT_EQ(pData->GetConfigDirPath(), "relative/dir");
    // Puts back the empty path that the first check here relies on.
    pData->SetConfigDirPath("");
}

}  // namespace

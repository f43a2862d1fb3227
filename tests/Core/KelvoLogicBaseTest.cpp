// The module base's parameters: the latest value of a key, pointers that stay valid, and one stored copy
// per distinct value of a key however often it is set.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "KelvoLogicImpl.h"
#include "TestModule.h"

namespace {

using namespace KelvoLogic;
using kelvotest::TestModule;

TEST(KelvoLogicBase, ParameterSetInALoopKeepsOneCopyPerDistinctValue) {
    KelvoLogicImpl impl;
    ozl::DRef<TestModule> module(new TestModule(&impl, nullptr, ""));
    const char* pszKey = "SnapshotDir";
    module->SetParam(pszKey, "a");
    const char* pszA = module->GetParam(pszKey);
    module->SetParam(pszKey, "b");
    const char* pszB = module->GetParam(pszKey);
    // Cases: the same value again, values that alternate, a huge one, an empty one.
    const std::string strHuge(1 << 16, 'x');
    std::set<const char*> seen;
    for (int i = 0; i < 100000; ++i) {
        module->SetParam(pszKey, i % 2 == 0 ? "a" : "b");
        seen.insert(module->GetParam(pszKey));
        module->SetParam(pszKey, strHuge.c_str());
        seen.insert(module->GetParam(pszKey));
        module->SetParam(pszKey, "");
        seen.insert(module->GetParam(pszKey));
    }
    EXPECT_EQ(seen.size(), 4u) << "each distinct value is stored once and reused";
    EXPECT_TRUE(seen.count(pszA) == 1 && seen.count(pszB) == 1);
    // Pointers handed out earlier still read their own value.
    EXPECT_STREQ(pszA, "a");
    EXPECT_STREQ(pszB, "b");
    EXPECT_STREQ(module->GetParam(pszKey), "");
    // Keys are apart: the same value under another key is that key's own copy.
    module->SetParam("Other", "a");
    EXPECT_STREQ(module->GetParam("Other"), "a");
    EXPECT_STREQ(module->GetParam(pszKey), "");
    const char* pszAbsent = "Absent";
    EXPECT_EQ(module->GetParam(pszAbsent), pszAbsent);
}

}  // namespace

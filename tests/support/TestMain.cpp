#include <gtest/gtest.h>

#include "LibraryModules.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Every module's event rows, for tests that build messages without a library core.
    KelvoLogic::LibraryModules();
    return RUN_ALL_TESTS();
}

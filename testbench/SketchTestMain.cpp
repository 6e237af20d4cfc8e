// The main of a program of sketch tests (norv_add_sketch_test): GoogleTest's, less the line
// that gtest_main prints, which each test's own process would print again.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The main of a program of sketch tests (norv_add_sketch_test): GoogleTest's, less the line
// that gtest_main prints, which each test's own process would print again.
#include <gtest/gtest.h>

#include "Halted.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // A board never runs the sketch's destructors; the host runs them after main, and what
    // they do to the board must not show after the tests.
    fflush(stdout);
    norv::halt();
    return status;
}

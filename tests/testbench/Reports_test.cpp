// Tests that print, fail, crash, exit and skip on purpose: the program runs each in a process of
// its own and must report what happened there as the test's result. CMake runs them by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "SketchTest.h"

void setup() {}
void loop() {}

namespace {

SKETCH_TEST(Reports, AFailure) {
    std::printf("printed by the test\n");
    EXPECT_EQ(1 + 1, 3) << "a failure in the test's process";
}

SKETCH_TEST(Reports, AFatalFailure) {
    ASSERT_TRUE(false) << "a fatal failure in the test's process";
    std::printf("not reached\n");
}

SKETCH_TEST(Reports, ACrash) {
    std::abort();
}

SKETCH_TEST(Reports, AnExitBeforeTheEnd) {
    std::exit(0);
}

// Status 1 after the end is a failure, unless the test had failed.
SKETCH_TEST(Reports, AnExitWithOneAfterAPass) {
    std::atexit([] { std::_Exit(1); });
}

SKETCH_TEST(Reports, ASkip) {
    GTEST_SKIP() << "skipped in the test's process";
}

SKETCH_TEST(Reports, APass) {
    SUCCEED();
}

using Misused = norv::testbench::SketchTest;
TEST_F(Misused, AsTestF) {}

}  // namespace

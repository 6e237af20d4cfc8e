// Every test of a sketch starts it afresh: two tests that each count from the start, whatever
// ran before them (CTest also runs the program with --gtest_repeat and --gtest_shuffle).
#include <gtest/gtest.h>

#include "Arduino.h"
#include "SketchTest.h"

extern unsigned long passes;

namespace {

using norv::testbench::Printed;

void countsFromTheStart(norv::testbench::Bench& bench) {
    EXPECT_EQ(passes, 0u);
    setup();
    loop();
    loop();
    EXPECT_EQ(passes, 2u);
    EXPECT_TRUE(Printed(bench.serial(), "1\r\n2\r\n"));
}

SKETCH_TEST(Fresh, TheFirstTestFindsTheSketchAsItStarts) {
    countsFromTheStart(bench);
}

SKETCH_TEST(Fresh, SoDoesTheSecond) {
    countsFromTheStart(bench);
}

}  // namespace

// A sketch whose global's destructor uses the board, under test: the destructor runs when the
// test's process ends, after the test, and nothing it does may reach the output.
#include <gtest/gtest.h>

#include "Arduino.h"
#include "SketchTest.h"

namespace {

SKETCH_TEST(AfterTheRun, TheDestructorsShowNothing) {
    bench.runSketch(
        setup, [] {}, norv::testbench::ms(1));
    loop();
    EXPECT_TRUE(norv::testbench::Printed(bench.serial(), "hello\r\nloop\r\n"));
}

}  // namespace

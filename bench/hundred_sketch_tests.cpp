// A hundred tests of one sketch (tests/testbench/Counter.ino), for the benchmark's row of a
// process per test: each runs the sketch for 10 ms of board time and checks that it counted.
// They pass in processes of their own and in one process alike.
#include "Arduino.h"
#include "SketchTest.h"

extern unsigned long passes;

namespace {

void runTenMilliseconds(norv::testbench::Bench& bench) {
    const unsigned long before = passes;
    bench.runSketch(setup, loop, norv::testbench::ms(10));
    EXPECT_GT(passes, before);
    EXPECT_TRUE(norv::testbench::Printed(bench.serial(), "\r\n"));
}

// clang-format off
#define NORV_ONE(name) \
    SKETCH_TEST(Hundred, name) { \
        runTenMilliseconds(bench); \
    }
#define NORV_TEN(d) \
    NORV_ONE(T##d##0) NORV_ONE(T##d##1) NORV_ONE(T##d##2) NORV_ONE(T##d##3) NORV_ONE(T##d##4) \
    NORV_ONE(T##d##5) NORV_ONE(T##d##6) NORV_ONE(T##d##7) NORV_ONE(T##d##8) NORV_ONE(T##d##9)
// clang-format on
NORV_TEN(0)
NORV_TEN(1)
NORV_TEN(2)
NORV_TEN(3)
NORV_TEN(4)
NORV_TEN(5)
NORV_TEN(6)
NORV_TEN(7)
NORV_TEN(8)
NORV_TEN(9)

}  // namespace

// The counter on the bench: a press whose contacts bounce counts once, a glitch shorter than the
// settling time not at all.
#include "Arduino.h"
#include "SketchTest.h"

using namespace norv::testbench;

SKETCH_TEST(Counter, CountsEachBouncingPressOnce) {
    bench.pin(2).set(HIGH).sequence({{ms(100), LOW},
                                     {ms(100) + 300, HIGH},
                                     {ms(100) + 500, LOW},  // bounced, then held
                                     {ms(300), HIGH},
                                     {ms(500), LOW},
                                     {ms(500) + 200, HIGH},
                                     {ms(500) + 400, LOW}});
    bench.runSketch(setup, loop, seconds(1));
    EXPECT_EQ(bench.serial().text(), "press 1\r\npress 2\r\n");
}

SKETCH_TEST(Counter, IgnoresAGlitch) {
    bench.pin(2).set(HIGH).sequence({{ms(100), LOW}, {ms(105), HIGH}});  // 5 ms, under 20
    bench.runSketch(setup, loop, seconds(1));
    EXPECT_EQ(bench.serial().text(), "");
}

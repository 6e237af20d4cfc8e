// The AskNumber sketch on the bench: an answer in time, none, and one that comes late.
#include <gtest/gtest.h>

#include <string>

#include "Arduino.h"
#include "SketchTest.h"

namespace {

using norv::testbench::ms;
using norv::testbench::Printed;
using norv::testbench::seconds;

SKETCH_TEST(AskNumber, AnswersANumberGivenInTime) {
    bench.serial().feedLineAt(ms(1200), "12");
    bench.run(setup);
    bench.run(loop);
    EXPECT_EQ(bench.serial().text(), "number?\r\n12 squared is 144\r\n");
    // At 9600 baud the line's three bytes arrive by 3125 us after it was sent; the answer goes
    // into the transmit buffer without a wait.
    EXPECT_GE(bench.now(), ms(1200) + 3125);
    EXPECT_LT(bench.now(), ms(1204));
}

SKETCH_TEST(AskNumber, SaysSoWhenNothingComes) {
    bench.run(setup);
    bench.run(loop);
    EXPECT_EQ(bench.serial().text(), "number?\r\nno answer\r\n");
    EXPECT_GE(bench.now(), seconds(5));
    EXPECT_LT(bench.now(), seconds(5) + ms(1));
}

// An answer after the 5 s are up belongs to the next question.
SKETCH_TEST(AskNumber, TakesALateAnswerForTheNextQuestion) {
    bench.serial().feedLineAt(ms(5500), "-3");
    bench.run(setup);
    bench.run(loop);
    bench.run(loop);
    EXPECT_EQ(bench.serial().text(), "number?\r\nno answer\r\nnumber?\r\n-3 squared is 9\r\n");
    const auto written = bench.serial().written();
    ASSERT_FALSE(written.empty());
    EXPECT_GE(written.back().first, ms(5500));
}

}  // namespace

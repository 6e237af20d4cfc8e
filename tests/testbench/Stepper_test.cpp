// A stepper on the bench: its pins step through the library's sequence at the speed it was set
// to, on board time.
#include "Stepper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"

namespace {

using Steppers = norv::testbench::BenchTest;

// The levels of the pins after each change of the last pin written, as "1010" strings.
std::string levels(norv::testbench::Bench& bench, const std::vector<uint8_t>& pins) {
    std::string s;
    for (const uint8_t p : pins) {
        s += static_cast<char>('0' + bench.pin(p).level());
    }
    return s;
}

TEST_F(Steppers, FourWiresStepThroughTheSequenceAtTheSpeedSet) {
    Stepper motor(200, 8, 9, 10, 11);
    EXPECT_EQ(bench.pin(8).mode(), OUTPUT);
    EXPECT_EQ(bench.pin(11).mode(), OUTPUT);
    motor.setSpeed(60);  // a revolution a second: a step every 5 ms
    std::vector<std::string> seen;
    for (int k = 0; k < 5; ++k) {
        motor.step(1);
        seen.push_back(levels(bench, {8, 9, 10, 11}));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0110", "0101", "1001", "1010", "0110"}));
    EXPECT_NEAR(static_cast<double>(bench.now()), 25000.0, 20.0);
    motor.step(-2);
    EXPECT_EQ(levels(bench, {8, 9, 10, 11}), "1001") << "back two: step 3 of the sequence";
}

TEST_F(Steppers, TwoWiresAndNoSpeedSet) {
    Stepper motor(48, 4, 5);
    std::vector<std::string> seen;
    for (int k = 0; k < 4; ++k) {
        motor.step(1);
        seen.push_back(levels(bench, {4, 5}));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"11", "10", "00", "01"}));
    EXPECT_LT(bench.now(), 1000u) << "without a speed the steps do not wait";
}

TEST_F(Steppers, BackwardsFromTheStartWrapsAround) {
    Stepper motor(200, 8, 9, 10, 11);
    motor.step(-1);  // step 199, phase 3
    EXPECT_EQ(levels(bench, {8, 9, 10, 11}), "1001");
}

}  // namespace

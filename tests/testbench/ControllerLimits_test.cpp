// The ControllerLimits sketch with a heater behind its pins: PWM pin 9 heats it, A0 reads its
// temperature at 10 mV a degree, and a button on pin 2 switches to manual mode and back.
#include <gtest/gtest.h>

#include <algorithm>

#include "Arduino.h"
#include "SketchTest.h"
#include "heater.h"

namespace {

using norv::testbench::Entry;
using norv::testbench::seconds;

double degrees(int reading) {
    return reading * (500.0 / 1023.0);
}

SKETCH_TEST(ControllerLimits, ReachesTheSetPointOffItsLimitAndHandsOverWithoutABump) {
    // Full duty heats from 20 towards 220 degrees with a time constant of 20 s: far more than
    // the set point needs, so the heater starts on its upper limit and the integral would wind
    // up.
    Heater heater(20.0, 200.0, 20.0);
    const auto& pwm = bench.pin(9);
    bench.pin(A0).followAnalog([&](uint64_t t) {
        return static_cast<int>(heater.temperature(t, std::max(pwm.duty(), 0)) * 1023.0 / 500.0);
    });
    // Pressed for a second at 120 s (manual), again at 150 s (automatic).
    bench.pin(2).sequence(
        {{seconds(120), LOW}, {seconds(121), HIGH}, {seconds(150), LOW}, {seconds(151), HIGH}});
    bench.runSketch(setup, loop, seconds(180));

    const auto readings = bench.pin(A0).history(Entry::Analog);
    const auto duties = pwm.history(Entry::Pwm);
    ASSERT_FALSE(readings.empty());
    ASSERT_FALSE(duties.empty());
    EXPECT_EQ(duties.front().second, 255) << "the heater starts on its upper limit";
    // Automatic until 120 s: up from 20 degrees off the upper limit, no overshoot beyond one
    // step of the sensor (0.49 degrees), then held within a degree.
    double highest = 0.0;
    for (const auto& r : readings) {
        if (r.first < seconds(120)) {
            highest = std::max(highest, degrees(r.second));
        }
        if (r.first >= seconds(60) && r.first < seconds(120)) {
            EXPECT_NEAR(degrees(r.second), 60.0, 1.0) << "at " << r.first << " us";
        }
    }
    EXPECT_LE(highest, 60.5);
    // Manual from the press at 120 s (the next pass of loop()) to the one at 150 s: the duty
    // stays where it was, and the heater drifts above the set point. Back in automatic the
    // duty moves on from where it was held. Without the hand-over, the integral from before
    // and the proportional answer to 12 degrees too many would drop it to 0 at once; with it,
    // it moves by no more than a step of the sensor gives through the filtered derivative.
    int held = -1;
    int resumed = -1;
    for (const auto& d : duties) {
        EXPECT_GE(d.second, 0);
        EXPECT_LE(d.second, 255);
        if (d.first <= seconds(120) + 200000) {
            held = d.second;
        } else if (d.first < seconds(150)) {
            ADD_FAILURE() << "the duty changed in manual mode, at " << d.first << " us";
        } else if (resumed < 0) {
            resumed = d.second;
        }
    }
    ASSERT_GE(resumed, 0);
    EXPECT_NEAR(resumed, held, 40);
    EXPECT_TRUE(norv::testbench::Printed(bench.serial(), "manual\r\nautomatic\r\n"));
}

}  // namespace

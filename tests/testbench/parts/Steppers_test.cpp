// The stepper motor driven by the board's stepper library on four pins, and through the A4988
// by STEP pulses as the common sketches give them (a high of a few microseconds, DIR first).
#include <gtest/gtest.h>

#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "Stepper.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/Steppers.h"

namespace norv::testbench {
namespace {

using SteppersTest = BenchTest;

TEST_F(SteppersTest, TheStepperLibraryOnFourPinsTurnsTheMotorAFullStepAStep) {
    // Both motors hang on the same four pins, so they receive identical coil patterns and differ
    // only by the gear ratio.
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-stepper-motor", "id": "m" })",
             R"({ "type": "wokwi-stepper-motor", "id": "geared", "attrs": { "gearRatio": "2:1" } })"},
            {R"([ "m:A+", "uno:8", "" ])", R"([ "m:A-", "uno:9", "" ])",
             R"([ "m:B+", "uno:10", "" ])", R"([ "m:B-", "uno:11", "" ])",
             R"([ "geared:A+", "uno:8", "" ])", R"([ "geared:A-", "uno:9", "" ])",
             R"([ "geared:B+", "uno:10", "" ])", R"([ "geared:B-", "uno:11", "" ])"}),
        "m.json");
    const auto& m = circuit.part<StepperMotor>("m");
    Stepper stepper(200, 8, 9, 10, 11);
    // 60 turns a minute at 200 steps a turn is 5 ms a step. step() blocks until its last step is
    // made, so the position can be checked right after it.
    stepper.setSpeed(60);
    stepper.step(50);
    EXPECT_DOUBLE_EQ(m.steps(), 49);  // the first step energizes the coils: no way to go yet
    // The coils are already energized, so all ten steps count this time: 49 - 10 = 39.
    stepper.step(-10);
    EXPECT_DOUBLE_EQ(m.steps(), 39);
    EXPECT_NEAR(m.angle(), 39 * 1.8, 1e-9);
    // The 2:1 gear halves the shaft's turn, from 1.8 to 0.9 degrees a step.
    EXPECT_NEAR(circuit.part<StepperMotor>("geared").angle(), 39 * 0.9, 1e-9);
    // 39 - 40 leaves the motor one step behind its start; angle() wraps into one turn and gives
    // 358.2, not -1.8.
    stepper.step(-40);
    EXPECT_NEAR(m.angle(), 360 - 1.8, 1e-9);
    EXPECT_THROW(
        Circuit(
            bench,
            circuitText(
                {R"({ "type": "wokwi-stepper-motor", "id": "x", "attrs": { "gearRatio": "fast" } })"},
                {}),
            "m.json"),
        FormatError);
}

// RESET and SLEEP are tied to each other and to no board pin. MS3 is left unwired, so the tests
// choose among the modes that MS1 and MS2 give.
const std::string kDriven =
    circuitText({R"({ "type": "wokwi-a4988", "id": "drv" })",
                 R"({ "type": "wokwi-stepper-motor", "id": "m" })"},
                {R"([ "drv:STEP", "uno:3", "" ])", R"([ "drv:DIR", "uno:4", "" ])",
                 R"([ "drv:MS1", "uno:5", "" ])", R"([ "drv:MS2", "uno:6", "" ])",
                 R"([ "drv:ENABLE", "uno:7", "" ])", R"([ "drv:RESET", "drv:SLEEP", "" ])",
                 R"([ "drv:2A", "m:A+", "" ])", R"([ "drv:2B", "m:A-", "" ])",
                 R"([ "drv:1A", "m:B+", "" ])", R"([ "drv:1B", "m:B-", "" ])"});

// The driver samples DIR at the rising edge of STEP, so DIR is set before the first pulse. Pins 3
// and 4 must already be outputs.
void pulses(int n, bool clockwise) {
    digitalWrite(4, clockwise ? HIGH : LOW);
    for (int i = 0; i < n; ++i) {
        digitalWrite(3, HIGH);
        delayMicroseconds(2);
        digitalWrite(3, LOW);
        delayMicroseconds(800);
    }
}

TEST_F(SteppersTest, TheDriverStepsByItsMicrostepModeAndShowsHalfSteps) {
    Circuit circuit(bench, kDriven, "drv.json");
    const auto& m = circuit.part<StepperMotor>("m");
    const auto& drv = circuit.part<A4988>("drv");
    for (uint8_t p : {3, 4}) {
        pinMode(p, OUTPUT);
    }
    EXPECT_TRUE(drv.enabled());  // ENABLE pulled down, RESET held up through SLEEP
    EXPECT_EQ(drv.microsteps(), 1);
    pulses(200, true);
    EXPECT_EQ(m.halfSteps(), 400);
    // The position counts sixteenths of a step whatever the mode: 200 full steps are 200 * 16 =
    // 3200.
    EXPECT_EQ(drv.position(), 3200);
    pinMode(5, OUTPUT);
    digitalWrite(5, HIGH);  // half steps
    pulses(3, false);
    // Each half-step pulse moves the position by 8, so three back give 3200 - 24 = 3176, and 3176
    // / 8 = 397 half steps.
    EXPECT_EQ(m.halfSteps(), 397);
    pinMode(6, OUTPUT);
    digitalWrite(6, HIGH);  // 1/8: a half step every four pulses
    pulses(3, true);
    // An eighth step adds 2 to the position: 3176 + 6 = 3182 has not reached the next multiple of
    // 8, so the motor shows no movement. The fourth pulse reaches 3184, which is half step 398.
    EXPECT_EQ(m.halfSteps(), 397);
    pulses(1, true);
    EXPECT_EQ(m.halfSteps(), 398);
    EXPECT_EQ(drv.microsteps(), 8);
    // The count takes every pulse whatever its direction or mode: 200 + 3 + 3 + 1.
    EXPECT_EQ(drv.pulses(), 207u);
}

TEST_F(SteppersTest, DisabledTheMotorStaysWhileTheTranslatorCounts) {
    Circuit circuit(bench, kDriven, "drv.json");
    const auto& m = circuit.part<StepperMotor>("m");
    const auto& drv = circuit.part<A4988>("drv");
    for (uint8_t p : {3, 4, 7}) {
        pinMode(p, OUTPUT);
    }
    pulses(5, true);
    // ENABLE is active low: high lets go of the coil outputs but does not stop the translator from
    // taking pulses.
    digitalWrite(7, HIGH);
    EXPECT_FALSE(circuit.level("m:A+").driven);
    pulses(1, true);
    // The motor keeps the 10 half steps of the first five pulses, while the sixth has moved the
    // translator on to 96 sixteenths.
    EXPECT_EQ(m.halfSteps(), 10);
    EXPECT_EQ(drv.position(), 6 * 16);
    digitalWrite(7, LOW);  // the rotor snaps to the translator's phase
    // 96 / 8 = 12: the step made while disabled shows up as soon as the coils are driven again,
    // without a new pulse.
    EXPECT_EQ(m.halfSteps(), 12);
}

}  // namespace
}  // namespace norv::testbench

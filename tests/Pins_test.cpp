// The pin interface beside the stubs: the host board's numbers, recorded interrupts, pulses,
// shift registers and tones.
#include "Pins.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "capture.h"

namespace {

// Each LineRow pairs a test name and a call with the exact text that call must print. The test
// compares the whole capture, so an extra or missing line fails as surely as a wrong one.
class PinLines : public testing::TestWithParam<LineRow> {};

TEST_P(PinLines, PrintWhatTheyWereAskedToDo) {
    {
        // The inner block ends this capture before the silencing one below begins.
        StdoutCapture capture;
        GetParam().call();
        EXPECT_EQ(capture.text(), GetParam().printed);
    }
    // The console's tone generator is the process's: a row's tone must not hold it for the next.
    StdoutCapture silence;
    // Tone rows use pins 8 and 9 only, and noTone on a pin that is not playing stops nothing, so
    // both are called. A row that leaves a tone on another pin would need its own call here.
    noTone(8);
    noTone(9);
}

// Data on pin 4, clock on pin 5: the data line, then a clock pulse, per bit.
std::string shiftLines(const char* bits) {
    // The string lists the bits in the order they are clocked out, whichever end of the byte they
    // come from.
    std::string out;
    for (const char* b = bits; *b != '\0'; ++b) {
        out += std::string("Set pin[4] value to ") + *b + "\n";
        out += "Set pin[5] value to 1\nSet pin[5] value to 0\n";
    }
    return out;
}

// The clock pulses around each read; the data pin is only read, so it prints nothing.
std::string shiftInLines() {
    std::string out;
    for (int k = 0; k < 8; ++k) {
        out += "Set pin[5] value to 1\nSet pin[5] value to 0\n";
    }
    return out;
}

// 0xB2 is 10110010 in binary, and read from its lowest bit it is 01001101. The rows take c_str()
// of these strings, which stay valid because the strings live at namespace scope for the whole
// run.
const std::string kMsbFirst = shiftLines("10110010");
const std::string kLsbFirst = shiftLines("01001101");
const std::string kShiftIn = shiftInLines();

INSTANTIATE_TEST_SUITE_P(
    Pins, PinLines,
    testing::Values(
        LineRow{"Tone", [] { tone(8, 440); }, "Set pin[8] tone to 440 Hz\n"},
        LineRow{"ToneForAWhile", [] { tone(8, 2000, 250); },
                "Set pin[8] tone to 2000 Hz for 250 ms\n"},
        LineRow{"ToneOfZeroDurationLasts", [] { tone(9, 1, 0); }, "Set pin[9] tone to 1 Hz\n"},
        LineRow{"NoTone", [] { noTone(8); }, "Set pin[8] tone off\n"},
        // One tone at a time, as a board's one timer plays them.
        LineRow{"ASecondPinWaitsForNoToneOnTheFirst",
                [] {
                    tone(8, 440);
                    tone(9, 880);  // not made, so not printed
                    noTone(9);     // not the playing pin: pin 8 plays on
                    // Still refused, since pin 8 keeps the generator until the next line. That is
                    // why the expected text has a single 880 Hz line, the one from the last call.
                    tone(9, 880);
                    noTone(8);
                    tone(9, 880);
                },
                "Set pin[8] tone to 440 Hz\nSet pin[9] tone off\nSet pin[8] tone off\n"
                "Set pin[9] tone to 880 Hz\n"},
        LineRow{"ThePlayingPinChangesItsTone",
                [] {
                    // The playing pin needs no noTone in between: its second call replaces the
                    // tone and is printed.
                    tone(8, 440);
                    tone(8, 880, 10);
                },
                "Set pin[8] tone to 440 Hz\nSet pin[8] tone to 880 Hz for 10 ms\n"},
        LineRow{"ShiftOutMsbFirst", [] { shiftOut(4, 5, MSBFIRST, 0xB2); }, kMsbFirst.c_str()},
        LineRow{"ShiftOutLsbFirst", [] { shiftOut(4, 5, LSBFIRST, 0xB2); }, kLsbFirst.c_str()},
        LineRow{"ShiftInPulsesTheClock", [] { EXPECT_EQ(shiftIn(4, 5, MSBFIRST), 0); },
                kShiftIn.c_str()},
        LineRow{"PulseInIsSilent", [] { EXPECT_EQ(pulseIn(7, HIGH), 0u); }, ""},
        LineRow{"InterruptsAreSilent",
                [] {
                    attachInterrupt(0, nullptr, RISING);
                    detachInterrupt(0);
                    noInterrupts();
                    // Ends the row with interrupts enabled, the state TheFlagFollowsTheLastCall
                    // expects to start from.
                    interrupts();
                },
                ""}),
    [](const testing::TestParamInfo<LineRow>& info) { return std::string(info.param.name); });

TEST(Pins, TheHostBoardsNumbers) {
    static_assert(LOW == 0 && HIGH == 1 && LED_BUILTIN == 13, "the board's values");
    const byte analog[] = {A0, A1, A2, A3, A4, A5, A6, A7};
    // An ASSERT, not an EXPECT, because the loop below indexes the array up to NUM_ANALOG_INPUTS.
    // A byte has size 1, so sizeof is the element count.
    ASSERT_EQ(sizeof analog, static_cast<size_t>(NUM_ANALOG_INPUTS));
    for (int k = 0; k < NUM_ANALOG_INPUTS; ++k) {
        EXPECT_EQ(analog[k], 14 + k) << "A" << k << " follows the digital pins 0..13";
        EXPECT_LT(analog[k], NUM_DIGITAL_PINS);
    }
#ifndef LED_BUILTIN
    ADD_FAILURE() << "LED_BUILTIN is testable with #ifdef";
#endif
}

TEST(Pins, InterruptModesAreDistinctFromTheLevels) {
    const int modes[] = {LOW, HIGH, CHANGE, FALLING, RISING};
    // Starting b at a + 1 compares each of the ten pairs once and no mode with itself.
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b) {
            EXPECT_NE(modes[a], modes[b]) << a << " " << b;
        }
    }
}

TEST(Pins, EveryPinHasAnInterruptOfItsNumber) {
    // The counter is an int because a byte would wrap from 255 to 0 and never reach 256.
    for (int pin = 0; pin < 256; ++pin) {
        const int expected = pin < NUM_DIGITAL_PINS ? pin : NOT_AN_INTERRUPT;
        EXPECT_EQ(digitalPinToInterrupt(static_cast<byte>(pin)), expected) << pin;
    }
    static_assert(digitalPinToInterrupt(A7) == 21, "usable in constant expressions");
}

// The handlers add different amounts, 1 and 10, so a nonzero total would hint at which one ran.
int fired = 0;
void isrA() {
    ++fired;
}
void isrB() {
    fired += 10;
}

// Attached handlers and the enable flag outlive a single test, so TearDown clears every interrupt
// number and enables interrupts again. It runs after a failed assertion too, so one failing test
// doesn't spoil the starting state of the next.
class Interrupts : public testing::Test {
  protected:
    void TearDown() override {
        for (int n = 0; n < NUM_DIGITAL_PINS; ++n) {
            detachInterrupt(static_cast<byte>(n));
        }
        interrupts();
    }
};

TEST_F(Interrupts, AttachRecordsDetachClears) {
    // Holds only if no earlier test left a handler on interrupt 2.
    EXPECT_EQ(norv::attachedInterrupt(2).isr, nullptr);
    attachInterrupt(digitalPinToInterrupt(2), isrA, FALLING);
    attachInterrupt(digitalPinToInterrupt(3), isrB, CHANGE);
    EXPECT_EQ(norv::attachedInterrupt(2).isr, &isrA);
    EXPECT_EQ(norv::attachedInterrupt(2).mode, FALLING);
    EXPECT_EQ(norv::attachedInterrupt(3).isr, &isrB);
    EXPECT_EQ(norv::attachedInterrupt(3).mode, CHANGE);
    EXPECT_EQ(fired, 0) << "nothing fires on the host by itself";

    attachInterrupt(2, isrB, RISING);  // replaces
    EXPECT_EQ(norv::attachedInterrupt(2).isr, &isrB);
    EXPECT_EQ(norv::attachedInterrupt(2).mode, RISING);
    detachInterrupt(2);
    EXPECT_EQ(norv::attachedInterrupt(2).isr, nullptr);
    EXPECT_EQ(norv::attachedInterrupt(3).isr, &isrB) << "other interrupts keep theirs";
}

TEST_F(Interrupts, NumbersWithoutAnInterruptAreIgnored) {
    const int last = NUM_DIGITAL_PINS - 1;
    // The highest valid number must still be recorded. Without this check, a table that ignored
    // every call would pass the rest of the test.
    attachInterrupt(static_cast<byte>(last), isrA, LOW);
    EXPECT_EQ(norv::attachedInterrupt(last).isr, &isrA);
    // NOT_AN_INTERRUPT narrows to 255 on the way in.
    attachInterrupt(static_cast<byte>(digitalPinToInterrupt(200)), isrA, LOW);
    attachInterrupt(NUM_DIGITAL_PINS, isrA, LOW);
    detachInterrupt(255);
    // Covers both sides of the range: -1 lies below it, NUM_DIGITAL_PINS is the first number past
    // the end, 255 is the narrowed NOT_AN_INTERRUPT, and 1000 does not fit in a byte.
    for (const int n : {-1, static_cast<int>(NUM_DIGITAL_PINS), 255, 1000}) {
        EXPECT_EQ(norv::attachedInterrupt(n).isr, nullptr) << n;
    }
}

TEST_F(Interrupts, TheFlagFollowsTheLastCall) {
    EXPECT_TRUE(norv::interruptsEnabled());
    noInterrupts();
    EXPECT_FALSE(norv::interruptsEnabled());
    // The flag is not a nesting count: two noInterrupts() calls are undone by the one interrupts()
    // below.
    noInterrupts();
    EXPECT_FALSE(norv::interruptsEnabled());
    interrupts();
    EXPECT_TRUE(norv::interruptsEnabled());
}

TEST(Pins, PulseInAnswersAtOnce) {
    // A board would wait out the time-out; a host pin never changes, so the answer is known.
    const unsigned long start = millis();
    EXPECT_EQ(pulseIn(2, HIGH), 0u);
    // The time-out is in microseconds, so this one is five seconds. Waiting it out would break the
    // 100 ms limit below.
    EXPECT_EQ(pulseIn(2, LOW, 5000000UL), 0u);
    EXPECT_EQ(pulseInLong(2, HIGH, 10), 0u);
    // Unsigned subtraction gives the right elapsed time even if millis() wraps between the two
    // readings.
    EXPECT_LT(millis() - start, 100u);
}

}  // namespace

// The host board's ports and cycle macros, and the registers on the console: a write reaches
// its pin, printed, at the next board call; the board functions show in the registers.
#include "Ports.h"

#include <gtest/gtest.h>

#include <string>

#include "Arduino.h"
#include "capture.h"

namespace {

#if microsecondsToClockCycles(1000) != 16000
#error "the cycle macros work in #if, as a board's"
#endif

// At 16 cycles per microsecond, 250 us is 4000 cycles and 4000 cycles are 250 us again. Fifteen
// cycles are less than one microsecond, and the division cuts them to 0.
TEST(Ports, CycleMacrosCountTheHostBoardsClock) {
    EXPECT_EQ(clockCyclesPerMicrosecond(), 16);
    const unsigned long us = 250;
    EXPECT_EQ(microsecondsToClockCycles(us), 4000u);
    EXPECT_EQ(clockCyclesToMicroseconds(4000u), 250u);
    EXPECT_EQ(clockCyclesToMicroseconds(15), 0) << "integer arithmetic, as on a board";
}

TEST(Ports, TheHostBoardHasPortsOfEightPins) {
    struct Row {
        byte pin;
        uint8_t port;
        uint8_t mask;
    };
    // Pins fill the ports eight at a time, counted from port 1. Pin 13 is bit 13 - 8 = 5 of port
    // 2, mask 0x20, and pin 21 is bit 21 - 16 = 5 of port 3. Pins 22 and 255 have no port and an
    // empty mask.
    for (const Row& r : {Row{0, 1, 0x01}, Row{7, 1, 0x80}, Row{13, 2, 0x20}, Row{A0, 2, 0x40},
                         Row{21, 3, 0x20}, Row{22, NOT_A_PIN, 0}, Row{255, NOT_A_PIN, 0}}) {
        // int{} makes a failure show the pin as a number, not as a character.
        EXPECT_EQ(digitalPinToPort(r.pin), r.port) << int{r.pin};
        EXPECT_EQ(digitalPinToBitMask(r.pin), r.mask) << int{r.pin};
    }
    static_assert(NOT_A_PIN == 0, "the board's value");
    static_assert(NOT_A_PORT == 0, "the board's value");
#if !defined(NOT_A_PIN) || !defined(portInputRegister) || !defined(digitalPinToPort)
    ADD_FAILURE() << "the names are testable with #ifdef";
#endif
}

TEST(Ports, WritesReachThePinsAtTheNextBoardCall) {
    volatile uint8_t* const out = portOutputRegister(digitalPinToPort(13));
    volatile uint8_t* const mode = portModeRegister(digitalPinToPort(13));
    const uint8_t bit = digitalPinToBitMask(13);
    {
        // Other tests of this process may have left pin 13 an output.
        StdoutCapture earlier;
        // The expected text below needs pin 13 to start as a low input, since only changes from
        // that state are printed.
        pinMode(13, INPUT);
        digitalWrite(13, LOW);
    }
    StdoutCapture capture;
    *mode |= bit;
    *out |= bit;
    *out &= static_cast<uint8_t>(~bit);  // overwritten before any board call: never seen
    *out |= bit;
    // This marker comes out first although the register writes precede it, which shows that the
    // writes alone print nothing.
    printf("-\n");  // not a board call
    millis();
    *out &= static_cast<uint8_t>(~bit);
    *mode &= static_cast<uint8_t>(~bit);
    // The mode line comes before the value line here too, though the output bit was cleared first:
    // the order printed is not the order written.
    millis();
    EXPECT_EQ(capture.text(),
              "-\nSet pin[13] mode to o\nSet pin[13] value to 1\nSet pin[13] mode to z\n"
              "Set pin[13] value to 0\n");
}

TEST(Ports, TheBoardFunctionsShowInTheRegisters) {
    const volatile uint8_t* const out = portOutputRegister(digitalPinToPort(12));
    const volatile uint8_t* const mode = portModeRegister(digitalPinToPort(12));
    const uint8_t bit = digitalPinToBitMask(12);
    StdoutCapture capture;
    pinMode(12, OUTPUT);
    digitalWrite(12, HIGH);
    EXPECT_EQ(*mode & bit, bit);
    EXPECT_EQ(*out & bit, bit);
    // A pull-up input has its mode bit clear and its output bit set, so the bit left by the HIGH
    // write stays.
    pinMode(12, INPUT_PULLUP);
    EXPECT_EQ(*mode & bit, 0);
    EXPECT_EQ(*out & bit, bit) << "the pull-up is the output bit of an input";
    pinMode(12, INPUT);
    // Gives any register change not yet printed a chance to appear, so the text below would show a
    // duplicate.
    millis();
    EXPECT_EQ(*out & bit, 0);
    EXPECT_EQ(*portInputRegister(digitalPinToPort(12)), 0) << "the console's pins read 0";
    EXPECT_EQ(capture.text(),
              "Set pin[12] mode to o\nSet pin[12] value to 1\nSet pin[12] mode to Z\n"
              "Set pin[12] mode to z\n")
        << "nothing is printed twice";
}

TEST(Ports, NoPortIsAByteOfNoPin) {
    StdoutCapture capture;
    *portOutputRegister(NOT_A_PORT) = 0xFF;
    *portModeRegister(200) = 0xFF;
    // The board call that would print the two writes if either byte belonged to a pin.
    millis();
    EXPECT_EQ(capture.text(), "");
}

}  // namespace

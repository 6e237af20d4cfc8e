// A program built for a board profile (BOARD atmega328p or atmega2560): the board's identity macros
// and pin map at compile time, and the same map at run time, where the bench fires interrupts and
// reads analog channels by it. Built once per profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"

namespace {

struct BoardMap {
    const char* name;
    int digitalPins;
    int analogInputs;
    byte a0;
    byte lastAnalog;
    byte ss, mosi, miso, sck, sda, scl;
    std::vector<std::pair<byte, int>> interrupts;  // pin, interrupt number
};

#if defined(NORV_BOARD_ATMEGA328P)
const BoardMap kBoard{"atmega328p", 20, 6, 14, A5, 10, 11, 12, 13, 18, 19, {{2, 0}, {3, 1}}};
#ifndef ARDUINO_AVR_UNO
#error "the 328P board's profile defines its board macro"
#endif
#elif defined(NORV_BOARD_ATMEGA2560)
const BoardMap kBoard{"atmega2560", 70, 16, 54,
                      A15,          53, 51, 50,
                      52,           20, 21, {{2, 0}, {3, 1}, {21, 2}, {20, 3}, {19, 4}, {18, 5}}};
#ifndef ARDUINO_AVR_MEGA2560
#error "the 54-pin board's profile defines its board macro"
#endif
#else
#error "built for a board profile"
#endif

// Those send libraries to the chip's registers, which the host has not.
#if defined(ARDUINO_ARCH_AVR) || defined(__AVR__) || defined(__AVR_ATmega328P__) || \
    defined(__AVR_ATmega2560__)
#error "no architecture macros"
#endif
static_assert(F_CPU == 16000000L && LED_BUILTIN == 13, "the board's clock and LED");

TEST(BoardProfile, PinMapIsTheBoards) {
    SCOPED_TRACE(kBoard.name);
    EXPECT_EQ(NUM_DIGITAL_PINS, kBoard.digitalPins);
    EXPECT_EQ(NUM_ANALOG_INPUTS, kBoard.analogInputs);
    EXPECT_EQ(A0, kBoard.a0);
    EXPECT_EQ(kBoard.lastAnalog, kBoard.a0 + kBoard.analogInputs - 1);
    EXPECT_EQ((std::vector<int>{SS, MOSI, MISO, SCK, SDA, SCL}),
              (std::vector<int>{kBoard.ss, kBoard.mosi, kBoard.miso, kBoard.sck, kBoard.sda,
                                kBoard.scl}));
}

int fired[8];
template <int N>
void count() {
    ++fired[N];
}
void (*const kCounters[8])() = {count<0>, count<1>, count<2>, count<3>,
                                count<4>, count<5>, count<6>, count<7>};

using BoardRun = norv::testbench::BenchTest;

// attachInterrupt takes the board's numbers: 0 is pin 2 on both boards, as their sketches
// assume when they attach interrupt 0 by number.
TEST_F(BoardRun, InterruptsFireByTheBoardsNumbers) {
    for (size_t n = 0; n < kBoard.interrupts.size(); ++n) {
        attachInterrupt(static_cast<byte>(n), kCounters[n], RISING);
    }
    // Each pin in turn rises: exactly its interrupt fires, if it has one.
    for (int pin = 0; pin < NUM_DIGITAL_PINS; ++pin) {
        int expected = NOT_AN_INTERRUPT;
        for (const auto& [p, n] : kBoard.interrupts) {
            expected = p == pin ? n : expected;
        }
        EXPECT_EQ(digitalPinToInterrupt(static_cast<byte>(pin)), expected) << pin;
        std::fill(std::begin(fired), std::end(fired), 0);
        bench.pin(static_cast<uint8_t>(pin)).set(HIGH);
        for (int n = 0; n < 8; ++n) {
            EXPECT_EQ(fired[n], n == expected ? 1 : 0) << "interrupt " << n << ", pin " << pin;
        }
    }
}

TEST_F(BoardRun, AnalogChannelsReadTheBoardsAnalogPins) {
    for (int k = 0; k < NUM_ANALOG_INPUTS; ++k) {
        bench.pin(static_cast<uint8_t>(A0 + k)).setAnalog(100 + k);
    }
    for (int k = 0; k < NUM_ANALOG_INPUTS; ++k) {
        EXPECT_EQ(analogRead(static_cast<byte>(k)), 100 + k) << k;
        EXPECT_EQ(analogRead(static_cast<byte>(A0 + k)), 100 + k) << k;
    }
    // The number just past the last channel is that pin's own, as on the board.
    bench.pin(NUM_ANALOG_INPUTS).setAnalog(7);
    bench.pin(static_cast<uint8_t>(A0 + NUM_ANALOG_INPUTS)).setAnalog(9);
    EXPECT_EQ(analogRead(NUM_ANALOG_INPUTS), 7);
}

}  // namespace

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

struct PortBit {
    byte pin;
    uint8_t port;  // by letter, from A = 1
    uint8_t mask;
};

struct BoardMap {
    const char* name;
    std::vector<PortBit> ports;
    int digitalPins;
    int analogInputs;
    byte a0;
    byte lastAnalog;
    byte ss, mosi, miso, sck, sda, scl;
    std::vector<std::pair<byte, int>> interrupts;  // pin, interrupt number
};

#if defined(NORV_BOARD_ATMEGA328P)
const BoardMap kBoard{"atmega328p",
                      // PD2, PB5, PC0, PC5; A6 is an analog input only
                      {{2, 4, 0x04}, {13, 2, 0x20}, {A0, 3, 0x01}, {A5, 3, 0x20}, {A6, 0, 0}},
                      20,
                      6,
                      14,
                      A5,
                      10,
                      11,
                      12,
                      13,
                      18,
                      19,
                      {{2, 0}, {3, 1}}};
#ifndef ARDUINO_AVR_UNO
#error "the 328P board's profile defines its board macro"
#endif
#elif defined(NORV_BOARD_ATMEGA2560)
const BoardMap kBoard{"atmega2560",
                      // PE0, PE4, PB7, PA0, PC7, PL0, PF0, PK7
                      {{0, 5, 0x01},
                       {2, 5, 0x10},
                       {13, 2, 0x80},
                       {22, 1, 0x01},
                       {30, 3, 0x80},
                       {49, 12, 0x01},
                       {A0, 6, 0x01},
                       {A15, 11, 0x80},
                       {70, 0, 0}},
                      70,
                      16,
                      54,
                      A15,
                      53,
                      51,
                      50,
                      52,
                      20,
                      21,
                      {{2, 0}, {3, 1}, {21, 2}, {20, 3}, {19, 4}, {18, 5}}};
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
static_assert(clockCyclesPerMicrosecond() == 16 && microsecondsToClockCycles(2) == 32,
              "the cycle macros count F_CPU");

TEST(BoardProfile, EachPinHasItsChipsPortAndBit) {
    for (const PortBit& p : kBoard.ports) {
        EXPECT_EQ(digitalPinToPort(p.pin), p.port) << kBoard.name << " pin " << int{p.pin};
        EXPECT_EQ(digitalPinToBitMask(p.pin), p.mask) << kBoard.name << " pin " << int{p.pin};
    }
}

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

// A library's fast pin access on the bench: a register write reaches the pin, and the trace, at
// the next board call; the input register shows a scripted level once a board call has come
// after it, as a loop that polls micros() has.
TEST_F(BoardRun, PortRegistersMeetThePinsAtEachBoardCall) {
    const uint8_t bit = digitalPinToBitMask(13);
    volatile uint8_t* const out = portOutputRegister(digitalPinToPort(13));
    *portModeRegister(digitalPinToPort(13)) |= bit;
    *out |= bit;
    delayMicroseconds(10);
    *out &= static_cast<uint8_t>(~bit);
    delayMicroseconds(10);
    EXPECT_TRUE(norv::testbench::Changed(bench.pin(13), {{0, 1}, {10, 0}}));
    EXPECT_EQ(bench.pin(13).mode(), OUTPUT);

    const uint8_t in = digitalPinToBitMask(2);
    const volatile uint8_t* const pins = portInputRegister(digitalPinToPort(2));
    bench.pin(2).setAt(bench.now() + 100, HIGH);
    const unsigned long start = micros();
    while ((*pins & in) == 0 && micros() - start < 1000) {
    }
    EXPECT_NE(*pins & in, 0);
    EXPECT_NEAR(static_cast<double>(micros() - start), 100.0, 30.0);
    bench.pin(2).set(LOW);  // the test's doing, not a board call
    EXPECT_NE(*pins & in, 0) << "memory does not change between board calls";
    millis();
    EXPECT_EQ(*pins & in, 0);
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
    if (A0 + NUM_ANALOG_INPUTS < norv::boardPinCount()) {  // the 54-pin board has no pin 70
        bench.pin(static_cast<uint8_t>(A0 + NUM_ANALOG_INPUTS)).setAnalog(9);
    }
    EXPECT_EQ(analogRead(NUM_ANALOG_INPUTS), 7);
}

}  // namespace

// The board stubs: the lines they print, the readings they give and the clock.
#include "Arduino.h"

#include <gtest/gtest.h>
#include <time.h>

#include <bitset>
#include <functional>
#include <string>

#include "capture.h"

namespace {

class Lines : public testing::TestWithParam<LineRow> {};

TEST_P(Lines, PrintTheirLineOnStandardOutput) {
    StdoutCapture capture;
    GetParam().call();
    EXPECT_EQ(capture.text(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Board, Lines,
    testing::Values(
        LineRow{"PinModeOutput", [] { pinMode(13, OUTPUT); }, "Set pin[13] mode to o\n"},
        LineRow{"PinModePullup", [] { pinMode(2, INPUT_PULLUP); }, "Set pin[2] mode to Z\n"},
        LineRow{"PinModeInput", [] { pinMode(0, INPUT); }, "Set pin[0] mode to z\n"},
        LineRow{"DigitalWriteHighPin", [] { digitalWrite(255, 1); }, "Set pin[255] value to 1\n"},
        LineRow{"AnalogWriteLooksLikeDigital", [] { analogWrite(3, 200); },
                "Set pin[3] value to 200\n"},
        LineRow{"ServoWrite", [] { Servo().write(90); }, "Servo -> 90\n"},
        LineRow{"ServoWriteNegative", [] { Servo().write(-5); }, "Servo -> -5\n"},
        LineRow{"OtherServoCallsAreSilent",
                [] {
                    Servo s;
                    s.attach(9);
                    s.attach(9, 1000, 2000);
                    s.writeMicroseconds(1500);
                    s.read();
                    s.readMicroseconds();
                    s.attached();
                    s.detach();
                },
                ""},
        LineRow{"InOrderOfTheCalls",
                [] {
                    pinMode(1, OUTPUT);
                    digitalWrite(1, 0);
                },
                "Set pin[1] mode to o\nSet pin[1] value to 0\n"}),
    [](const testing::TestParamInfo<LineRow>& info) { return std::string(info.param.name); });

TEST(Board, ReadingsAreZeroAndTenBit) {
    for (int pin = 0; pin < 256; ++pin) {
        EXPECT_EQ(digitalRead(static_cast<byte>(pin)), 0);
    }
    // Every one of the 1024 readings turns up, the top one and the odd ones among them; with
    // this many draws a missing value means the range is wrong, not bad luck.
    std::bitset<1024> seen;
    for (int k = 0; k < 100000; ++k) {
        const unsigned short reading = analogRead(0);
        ASSERT_LE(reading, 1023);
        seen.set(reading);
    }
    EXPECT_TRUE(seen.all()) << seen.count() << " of 1024 readings seen";
}

TEST(Board, ServoQueriesAreZero) {
    Servo s;
    EXPECT_EQ(s.attach(3), 0);
    EXPECT_EQ(s.attach(3, 10, 20), 0);
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.readMicroseconds(), 0);
    EXPECT_FALSE(s.attached());
}

// Spins until the processor clock has advanced by at least `ms` milliseconds.
void burn(clock_t ms) {
    const clock_t start = clock();
    while (clock() - start < ms * (CLOCKS_PER_SEC / 1000)) {
    }
}

TEST(Board, MillisCountsProcessorMilliseconds) {
    const unsigned long m0 = millis();
    const clock_t c0 = clock();
    burn(50);
    const unsigned long m1 = millis();
    const clock_t c1 = clock();
    const double elapsedMs = static_cast<double>(c1 - c0) * 1000.0 / CLOCKS_PER_SEC;
    EXPECT_NEAR(static_cast<double>(m1 - m0), elapsedMs, 2.0);
    EXPECT_GE(m1 - m0, 49u);
}

TEST(Board, MillisNeverGoesBack) {
    unsigned long last = millis();
    for (int k = 0; k < 100000; ++k) {
        const unsigned long now = millis();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace

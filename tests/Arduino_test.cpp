// The board stubs: the lines they print, the readings they give and the clock.
#include "Arduino.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <bitset>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "capture.h"

namespace {

// Runs one board call per row and compares everything it prints with the row's text, so a call
// that should be silent has an empty expectation.
class Lines : public testing::TestWithParam<LineRow> {};

TEST_P(Lines, PrintTheirLineOnStandardOutput) {
    // The capture has to exist before the call, or the line would go to the real output and be
    // missed.
    StdoutCapture capture;
    GetParam().call();
    EXPECT_EQ(capture.text(), GetParam().printed);
}

// The last argument turns each row's name into the test's name. GoogleTest wants these unique and
// made of letters, digits and underscores, so a new row needs such a name.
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
                    // Only write prints for a servo. Every other call used in this suite is made
                    // here on one object, so a line from any of them fails the row.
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
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would never end.
    for (int pin = 0; pin < 256; ++pin) {
        EXPECT_EQ(digitalRead(static_cast<byte>(pin)), 0);
    }
    // Every one of the 1024 readings turns up, the top one and the odd ones among them; with
    // this many draws a missing value means the range is wrong, not bad luck.
    std::bitset<1024> seen;
    // With even draws a given value is missed with probability (1023/1024)^100000, about 4e-43, so
    // even over all 1024 values a chance failure is out of the question.
    for (int k = 0; k < 100000; ++k) {
        const unsigned short reading = analogRead(0);
        // Stops the test before the bitset is indexed, since set throws for a position of 1024 or
        // more. The reading is unsigned, so no lower bound is needed.
        ASSERT_LE(reading, 1023);
        seen.set(reading);
    }
    EXPECT_TRUE(seen.all()) << seen.count() << " of 1024 readings seen";
}

// Attaching leaves no trace: both forms return 0 and attached stays false afterwards. Code that
// waits for a servo to report itself attached would wait forever on these stubs.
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
    // The loop has to spin, because clock counts processor time and a sleep would hardly advance
    // it. With a million ticks a second, burn(50) runs for 50 * 1000 = 50000 ticks.
    const clock_t start = clock();
    while (clock() - start < ms * (CLOCKS_PER_SEC / 1000)) {
    }
}

TEST(Board, MillisCountsProcessorMilliseconds) {
    // The two clocks are read next to each other at both ends, so that the intervals they measure
    // are nearly the same.
    const unsigned long m0 = millis();
    const clock_t c0 = clock();
    burn(50);
    const unsigned long m1 = millis();
    const clock_t c1 = clock();
    const double elapsedMs = static_cast<double>(c1 - c0) * 1000.0 / CLOCKS_PER_SEC;
    // Whole milliseconds can differ from the exact time by up to one, and the rest of the
    // tolerance covers the gap between the paired calls.
    EXPECT_NEAR(static_cast<double>(m1 - m0), elapsedMs, 2.0);
    // A lower bound that does not depend on the second clock reading: 50 ms were burnt between the
    // two calls, with one allowed for rounding.
    EXPECT_GE(m1 - m0, 49u);
}

TEST(Board, MillisNeverGoesBack) {
    unsigned long last = millis();
    for (int k = 0; k < 100000; ++k) {
        const unsigned long now = millis();
        // Equal readings are fine, as many calls fall within one millisecond; only a step back
        // fails. The assertion ends the loop at the first one instead of reporting it up to 100000
        // times.
        ASSERT_GE(now, last);
        last = now;
    }
}

// Each name that a board header defines as a macro, visible to #ifdef, with its value (a
// helper's: the result of a call). A name missing from the table is one #ifdef does not see.
namespace macros {

// Data for the pgm_read rows below. kTablePtr is itself an object to be read, so its row passes
// the address of the pointer and not that of the table.
const byte kTable[] PROGMEM = {7};
const uint16_t kWords[] PROGMEM = {0x1234, 0x5678};
const float kHalf PROGMEM = 0.5f;
const byte* const kTablePtr PROGMEM = kTable;

// One row per macro that was found. Integers, characters, floats and truth values all go into long
// double, so a single comparison serves them all.
struct MacroRow {
    const char* name;
    long double value;
    long double expected;
};

// Builds a row for each macro the preprocessor sees. The guards keep the file compiling when one
// is gone: its row drops out here, and the test notices because the name is still in kNames. A new
// macro therefore needs an entry in both places.
std::vector<MacroRow> rows() {
    unsigned v = 3;  // bitSet, bitClear and bitWrite change it in turn: 3, 2, 10
    std::vector<MacroRow> r;
#ifdef INPUT
    r.push_back({"INPUT", static_cast<long double>(INPUT), 'z'});
#endif
#ifdef INPUT_PULLUP
    r.push_back({"INPUT_PULLUP", static_cast<long double>(INPUT_PULLUP), 'Z'});
#endif
#ifdef OUTPUT
    r.push_back({"OUTPUT", static_cast<long double>(OUTPUT), 'o'});
#endif
#ifdef LOW
    r.push_back({"LOW", static_cast<long double>(LOW), 0});
#endif
#ifdef HIGH
    r.push_back({"HIGH", static_cast<long double>(HIGH), 1});
#endif
#ifdef DEC
    r.push_back({"DEC", static_cast<long double>(DEC), 10});
#endif
#ifdef HEX
    r.push_back({"HEX", static_cast<long double>(HEX), 16});
#endif
#ifdef OCT
    r.push_back({"OCT", static_cast<long double>(OCT), 8});
#endif
#ifdef BIN
    r.push_back({"BIN", static_cast<long double>(BIN), 2});
#endif
#ifdef PARSE_TIMEOUT
    r.push_back({"PARSE_TIMEOUT", static_cast<long double>(PARSE_TIMEOUT), 1000});
#endif
#ifdef NO_SKIP_CHAR
    r.push_back({"NO_SKIP_CHAR", static_cast<long double>(NO_SKIP_CHAR), 1});
#endif
#ifdef CHANGE
    r.push_back({"CHANGE", static_cast<long double>(CHANGE), 2});
#endif
#ifdef FALLING
    r.push_back({"FALLING", static_cast<long double>(FALLING), 3});
#endif
#ifdef RISING
    r.push_back({"RISING", static_cast<long double>(RISING), 4});
#endif
#ifdef NOT_AN_INTERRUPT
    // The value must stay negative through the cast; an unsigned constant would turn up as a large
    // positive number.
    r.push_back({"NOT_AN_INTERRUPT", static_cast<long double>(NOT_AN_INTERRUPT), -1});
#endif
#ifdef LSBFIRST
    r.push_back({"LSBFIRST", static_cast<long double>(LSBFIRST), 0});
#endif
#ifdef MSBFIRST
    r.push_back({"MSBFIRST", static_cast<long double>(MSBFIRST), 1});
#endif
#ifdef LED_BUILTIN
    r.push_back({"LED_BUILTIN", static_cast<long double>(LED_BUILTIN), 13});
#endif
#ifdef NUM_DIGITAL_PINS
    r.push_back({"NUM_DIGITAL_PINS", static_cast<long double>(NUM_DIGITAL_PINS), 22});
#endif
#ifdef NUM_ANALOG_INPUTS
    r.push_back({"NUM_ANALOG_INPUTS", static_cast<long double>(NUM_ANALOG_INPUTS), 8});
#endif
#ifdef PI
    r.push_back({"PI", static_cast<long double>(PI), 3.1415926535897932384626433832795});
#endif
#ifdef HALF_PI
    r.push_back({"HALF_PI", static_cast<long double>(HALF_PI), 1.5707963267948966192313216916398});
#endif
#ifdef TWO_PI
    r.push_back({"TWO_PI", static_cast<long double>(TWO_PI), 6.283185307179586476925286766559});
#endif
#ifdef DEG_TO_RAD
    r.push_back(
        {"DEG_TO_RAD", static_cast<long double>(DEG_TO_RAD), 0.017453292519943295769236907684886});
#endif
#ifdef RAD_TO_DEG
    r.push_back(
        {"RAD_TO_DEG", static_cast<long double>(RAD_TO_DEG), 57.295779513082320876798154814105});
#endif
#ifdef EULER
    r.push_back({"EULER", static_cast<long double>(EULER), 2.718281828459045235360287471352});
#endif
#ifdef min
    r.push_back({"min", static_cast<long double>(min(3, -2)), -2});
#endif
#ifdef max
    r.push_back({"max", static_cast<long double>(max(3, -2)), 3});
#endif
#ifdef constrain
    r.push_back({"constrain", static_cast<long double>(constrain(12, 0, 10)), 10});
#endif
#ifdef sq
    r.push_back({"sq", static_cast<long double>(sq(-3)), 9});
#endif
#ifdef radians
    // The expected value is the board's own PI, and the product may miss it in the last bits, so
    // this row is compared with a tolerance.
    r.push_back({"radians", static_cast<long double>(radians(180.0)), PI});
#endif
#ifdef degrees
    r.push_back({"degrees", static_cast<long double>(degrees(PI)), 180});
#endif
#ifdef abs
    r.push_back({"abs", static_cast<long double>(abs(-4)), 4});
#endif
#ifdef round
    // Halves go away from zero, giving 3; rounding to even would give 2.
    r.push_back({"round", static_cast<long double>(round(2.5)), 3});
#endif
#ifdef bit
    r.push_back({"bit", static_cast<long double>(bit(4)), 16});
#endif
#ifdef bitRead
    r.push_back({"bitRead", static_cast<long double>(bitRead(0x10, 4)), 1});
#endif
#ifdef bitSet
    // Bit 1 of 3 is set already, so the value stays 3.
    r.push_back({"bitSet", static_cast<long double>(bitSet(v, 1)), 3});
#endif
#ifdef bitClear
    // Clearing bit 0 takes 3 to 2.
    r.push_back({"bitClear", static_cast<long double>(bitClear(v, 0)), 2});
#endif
#ifdef bitWrite
    // Adds 8 to the 2 left by bitClear. The order of these rows matters: without the clearing the
    // result would be 11.
    r.push_back({"bitWrite", static_cast<long double>(bitWrite(v, 3, true)), 10});
#endif
#ifdef lowByte
    r.push_back({"lowByte", static_cast<long double>(lowByte(0x1234)), 0x34});
#endif
#ifdef highByte
    r.push_back({"highByte", static_cast<long double>(highByte(0x1234)), 0x12});
#endif
#ifdef word
    r.push_back({"word", static_cast<long double>(word(0x12, 0x34)), 0x1234});
#endif
#ifdef digitalPinToInterrupt
    r.push_back({"digitalPinToInterrupt", static_cast<long double>(digitalPinToInterrupt(2)), 2});
#endif
#ifdef interrupts
    // The comma operator finishes the call before the state is read, so the row records the effect
    // of the macro, which yields no number of its own.
    r.push_back(
        {"interrupts", static_cast<long double>((interrupts(), norv::interruptsEnabled())), 1});
#endif
#ifdef noInterrupts
    // Leaves interrupts disabled, which the end of the function undoes.
    r.push_back(
        {"noInterrupts", static_cast<long double>((noInterrupts(), norv::interruptsEnabled())), 0});
#endif
#ifdef pgm_read_byte
    r.push_back({"pgm_read_byte", static_cast<long double>(pgm_read_byte(kTable)), 7});
#endif
#ifdef pgm_read_word
    r.push_back({"pgm_read_word", static_cast<long double>(pgm_read_word(kWords)), 0x1234});
#endif
#ifdef pgm_read_dword
    // Reads both words as one value. The first word becomes the low half, 0x5678 above 0x1234,
    // which holds on a little-endian host.
    r.push_back({"pgm_read_dword", static_cast<long double>(pgm_read_dword(kWords)), 0x56781234});
#endif
#ifdef pgm_read_float
    r.push_back({"pgm_read_float", static_cast<long double>(pgm_read_float(&kHalf)), 0.5});
#endif
#ifdef pgm_read_ptr
    // A pointer cannot be converted to long double, so the comparison is stored: 1 when the
    // pointer read back is the table's address.
    r.push_back({"pgm_read_ptr", static_cast<long double>(pgm_read_ptr(&kTablePtr) == kTable), 1});
#endif
#ifdef F
    r.push_back({"F", static_cast<long double>(F("") != nullptr), 1});
#endif
#ifdef PSTR
    r.push_back({"PSTR", static_cast<long double>(PSTR("x")[0]), 'x'});
#endif
    // The enabled state outlives this function, so it is restored for whatever runs next in the
    // same process.
    interrupts();
    return r;
}

// The names expected to be macros, kept apart from rows() because a missing macro removes its row
// there. A row whose name is not listed here is never checked.
const char* const kNames[] = {
    "INPUT",
    "INPUT_PULLUP",
    "OUTPUT",
    "LOW",
    "HIGH",
    "DEC",
    "HEX",
    "OCT",
    "BIN",
    "PARSE_TIMEOUT",
    "NO_SKIP_CHAR",
    "CHANGE",
    "FALLING",
    "RISING",
    "NOT_AN_INTERRUPT",
    "LSBFIRST",
    "MSBFIRST",
    "LED_BUILTIN",
    "NUM_DIGITAL_PINS",
    "NUM_ANALOG_INPUTS",
    "PI",
    "HALF_PI",
    "TWO_PI",
    "DEG_TO_RAD",
    "RAD_TO_DEG",
    "EULER",
    "min",
    "max",
    "constrain",
    "sq",
    "radians",
    "degrees",
    "abs",
    "round",
    "bit",
    "bitRead",
    "bitSet",
    "bitClear",
    "bitWrite",
    "lowByte",
    "highByte",
    "word",
    "digitalPinToInterrupt",
    "interrupts",
    "noInterrupts",
    "pgm_read_byte",
    "pgm_read_word",
    "pgm_read_dword",
    "pgm_read_float",
    "pgm_read_ptr",
    "F",
    "PSTR",
};

// Goes by the list of names and not by the rows found, so an absent macro is reported as a
// failure. Failures do not stop the loop, and one run shows every macro that is missing or wrong.
TEST(BoardMacros, AreDefinedWithTheirValues) {
    const std::vector<MacroRow> found = rows();
    for (const char* name : kNames) {
        // Compares as strings, since == on two const char pointers would compare addresses.
        const auto row = std::find_if(found.begin(), found.end(), [name](const MacroRow& m) {
            return std::string(m.name) == name;
        });
        if (row == found.end()) {
            ADD_FAILURE() << name << " is no macro";
        } else if (std::string(name) == "radians" || std::string(name) == "degrees") {
            // These two multiply by a rounded constant, so a few units in the last place are
            // allowed. All other rows must match exactly.
            EXPECT_DOUBLE_EQ(static_cast<double>(row->value), static_cast<double>(row->expected))
                << name;
        } else {
            EXPECT_EQ(row->value, row->expected) << name;
        }
    }
}

// The constants keep the type they have as constants: the macro changes nothing but #ifdef.
static_assert(std::is_same_v<decltype(INPUT_PULLUP), const byte>);
// On a plain name decltype gives the declared type, const included. A macro that expanded to a
// literal would give a type without const and fail here.
static_assert(std::is_same_v<decltype(OUTPUT), const byte>);
static_assert(std::is_same_v<decltype(HEX), const int>);

}  // namespace macros

}  // namespace

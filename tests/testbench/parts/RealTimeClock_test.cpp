// The DS1307 as the clock libraries drive it over Wire: the register pointer, then seven BCD
// bytes read or written; the RAM; the square wave on SQW.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "Wire.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/RealTimeClock.h"

namespace norv::testbench {
namespace {

using RealTimeClockTest = BenchTest;

// initTime is pasted unescaped between JSON quotes, so it must hold no quote or backslash. SQW is
// wired to pin 2 in every circuit, though only the square wave test reads it.
std::string rtc(const std::string& initTime) {
    return circuitText({R"({ "type": "wokwi-ds1307", "id": "rtc", "attrs": { "initTime": ")" +
                        initTime + R"(" } })"},
                       {R"([ "rtc:SDA", "uno:A4", "" ])", R"([ "rtc:SCL", "uno:A5", "" ])",
                        R"([ "rtc:SQW", "uno:2", "" ])"});
}

// The write carries only the pointer byte, so it moves the register pointer and changes no
// register; the read then starts there and advances a byte at a time. If fewer than n bytes arrive
// the result is shorter, and the callers' comparisons fail.
std::vector<uint8_t> readRegisters(uint8_t from, uint8_t n) {
    Wire.beginTransmission(0x68);
    Wire.write(from);
    Wire.endTransmission();
    Wire.requestFrom(static_cast<uint8_t>(0x68), n);
    std::vector<uint8_t> out;
    while (Wire.available() > 0) {
        out.push_back(static_cast<uint8_t>(Wire.read()));
    }
    return out;
}

// The first byte sets the pointer and the rest land in successive registers, so an update can
// touch the seconds alone and leave the other registers as they were.
void writeRegisters(uint8_t from, const std::vector<uint8_t>& bytes) {
    Wire.beginTransmission(0x68);
    Wire.write(from);
    for (uint8_t b : bytes) {
        Wire.write(b);
    }
    Wire.endTransmission();
}

TEST_F(RealTimeClockTest, CountsOnBoardTimeFromItsStartThroughALeapDay) {
    Circuit circuit(bench, rtc("2024-02-28T23:59:58Z"), "rtc.json");
    Wire.begin();
    // ss mm hh dow dd mm yy: a Wednesday.
    EXPECT_EQ(readRegisters(0, 7), (std::vector<uint8_t>{0x58, 0x59, 0x23, 4, 0x28, 0x02, 0x24}));
    delay(3000);
    EXPECT_EQ(readRegisters(0, 7), (std::vector<uint8_t>{0x01, 0x00, 0x00, 5, 0x29, 0x02, 0x24}));
    EXPECT_EQ(circuit.part<RealTimeClock>("rtc").time(), "2024-02-29T00:00:01");
}

TEST_F(RealTimeClockTest, AWrittenTimeIsKeptAndTheHaltBitStopsIt) {
    Circuit circuit(bench, rtc("0"), "rtc.json");
    const RealTimeClock& clock = circuit.part<RealTimeClock>("rtc");
    Wire.begin();
    // Leaves the clock 700 ms into a second. If the write below did not restart the second, the
    // next tick would come after 300 ms and the check at 999 ms would fail.
    delay(700);
    // 2031-12-31 11:59:59 PM in 12-hour mode, a Wednesday.
    writeRegisters(0, {0x59, 0x59, 0x40 | 0x20 | 0x11, 4, 0x31, 0x12, 0x31});
    EXPECT_EQ(clock.time(), "2031-12-31T23:59:59");
    delay(999);  // the second restarted at the write
    EXPECT_EQ(readRegisters(0, 1), std::vector<uint8_t>{0x59});
    delay(1);
    // Midnight in 12-hour mode reads as 12 with the PM bit (0x20) clear, so the hour is 0x52. The
    // same tick carries through day, month and year: 31-12-31 becomes 01-01-32.
    EXPECT_EQ(readRegisters(0, 7),
              (std::vector<uint8_t>{0x00, 0x00, 0x40 | 0x12, 5, 0x01, 0x01, 0x32}));
    writeRegisters(0, {0x80});  // halt, at 00 seconds
    delay(5000);
    EXPECT_TRUE(clock.halted());
    EXPECT_EQ(readRegisters(0, 2), (std::vector<uint8_t>{0x80, 0x00}));
    // Bit 7 of the seconds register is the halt bit, so writing 0x30 both sets 30 seconds and
    // starts the clock again.
    writeRegisters(0, {0x30});
    delay(2000);
    EXPECT_EQ(readRegisters(0, 1), std::vector<uint8_t>{0x32});
}

TEST_F(RealTimeClockTest, RamKeepsItsBytesAndThePointerWrapsAtTheEnd) {
    Circuit circuit(bench, rtc("2025-06-01T08:00:00"), "rtc.json");
    Wire.begin();
    writeRegisters(0x3E, {0xAB, 0xCD});
    writeRegisters(0x08, {0x11});
    // 0x3F is the last address, so the third byte comes from register 0. It is 0x00 because less
    // than a second has passed since 08:00:00.
    EXPECT_EQ(readRegisters(0x3E, 3), (std::vector<uint8_t>{0xAB, 0xCD, 0x00}));  // then seconds
    EXPECT_EQ(circuit.part<RealTimeClock>("rtc").ram(0), 0x11);
    EXPECT_EQ(readRegisters(7, 1), std::vector<uint8_t>{0x03});  // the control register's reset
}

TEST_F(RealTimeClockTest, SqwHoldsOutOrGivesTheSquareWave) {
    Circuit circuit(bench, rtc("0"), "rtc.json");
    Wire.begin();
    // SQW is open-drain and can only pull low; the pull-up supplies the high level.
    pinMode(2, INPUT_PULLUP);
    // With the square wave bit (0x10) clear, bit 7 alone sets the level SQW holds.
    writeRegisters(7, {0x80});
    EXPECT_EQ(digitalRead(2), HIGH);
    writeRegisters(7, {0x00});
    EXPECT_EQ(digitalRead(2), LOW);
    writeRegisters(7, {0x10});  // 1 Hz
    EXPECT_EQ(circuit.part<RealTimeClock>("rtc").squareWave(), 1u);
    EXPECT_EQ(pulseIn(2, HIGH, 3000000), 500000u);
    writeRegisters(7, {0x11});  // 4.096 kHz
    // A 4096 Hz period is about 244.1 µs, so the high half is about 122 µs; the bounds allow 2 µs
    // either way.
    const unsigned long high = pulseIn(2, HIGH);
    EXPECT_GE(high, 120u);
    EXPECT_LE(high, 124u);
}

// The cases are a text that is no date, a month of 13, a year before 2000 and a zone offset. Each
// must throw while the circuit is being built.
TEST_F(RealTimeClockTest, AMalformedStartTimeIsRefused) {
    for (const char* bad :
         {"yesterday", "2024-13-01T00:00:00", "1999-12-31T23:59:59", "2024-01-01T10:00:00+02"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Circuit(bench, rtc(bad), "rtc.json"), FormatError);
    }
}

}  // namespace
}  // namespace norv::testbench

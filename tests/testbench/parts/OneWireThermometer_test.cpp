// The DS18B20 as the one-wire library bit-bangs it: pinMode to pull the line low or let it go
// (a 4.7 kOhm pull-up on the circuit), delayMicroseconds for the datasheet's slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/OneWireThermometer.h"

namespace norv::testbench {
namespace {

using OneWireThermometerTest = BenchTest;

// Bit-bangs the master's side of the one-wire bus on one pin and checks how the simulated sensors
// answer in content and in timing. A transaction goes in a fixed order: a reset, a ROM command
// that picks the sensors (0xCC for all, 0x55 and eight bytes for one), then a function command
// such as 0x44 to convert or 0xBE to read the scratchpad. The next reset starts afresh. The
// helpers hold no bus state beyond the pin's level and mode, so each test must keep this order
// itself.
const uint8_t kPin = 2;

struct OneWire {
    // The output level is set low once, and from then on pinMode alone drives the line: OUTPUT
    // pulls it low, INPUT lets the pull-up raise it.
    OneWire() { digitalWrite(kPin, LOW); }
    // The line is sampled 70 us after its release, while a sensor holds it low to show its
    // presence. The last 410 us let that pulse end before the first slot.
    bool reset() {
        pinMode(kPin, OUTPUT);
        delayMicroseconds(480);
        pinMode(kPin, INPUT);
        delayMicroseconds(70);
        const bool present = digitalRead(kPin) == LOW;
        delayMicroseconds(410);
        return present;
    }
    // A sensor samples the line some 15 to 60 us after the falling edge, so a 1 must be released
    // well before that (10 us low) and a 0 held through it (65 us low).
    void writeBit(bool bit) {
        pinMode(kPin, OUTPUT);
        delayMicroseconds(bit ? 10 : 65);
        pinMode(kPin, INPUT);
        delayMicroseconds(bit ? 55 : 5);
    }
    // The sample falls 13 us after the falling edge, within the 15 us for which a sensor's bit is
    // valid. If no sensor pulls the line low, the pull-up makes the bit a 1.
    bool readBit() {
        pinMode(kPin, OUTPUT);
        delayMicroseconds(3);
        pinMode(kPin, INPUT);
        delayMicroseconds(10);
        const bool bit = digitalRead(kPin) == HIGH;
        delayMicroseconds(53);
        return bit;
    }
    void write(uint8_t b) {
        for (int i = 0; i < 8; ++i) {
            writeBit(((b >> i) & 1) != 0);
        }
    }
    uint8_t read() {
        uint8_t b = 0;
        for (int i = 0; i < 8; ++i) {
            b = static_cast<uint8_t>(b | (readBit() ? 1u << i : 0u));
        }
        return b;
    }
    // The caller must already have reset the bus and picked a single sensor. The ninth byte is the
    // CRC of the first eight.
    std::vector<uint8_t> scratchpad() {
        write(0xBE);
        std::vector<uint8_t> s(9);
        for (uint8_t& b : s) {
            b = read();
        }
        return s;
    }
    // The ROMs on the line, by the search algorithm of the ROM search's description.
    std::vector<std::vector<uint8_t>> search() {
        std::vector<std::vector<uint8_t>> found;
        std::vector<uint8_t> rom(8, 0);
        // The position of the last fork where the 0 branch was taken and the 1 branch is still to
        // be tried. At -1 the first pass takes 0 at every fork.
        int lastDiscrepancy = -1;
        for (;;) {
            if (!reset()) {
                return found;
            }
            write(0xF0);
            int discrepancy = -1;
            for (int i = 0; i < 64; ++i) {
                // Every sensor still taking part sends its bit and then the complement, and a low
                // from one overrides the others. Two zeros therefore mean that the sensors
                // disagree at this position.
                const bool bit = readBit();
                const bool complement = readBit();
                if (bit && complement) {
                    return found;  // nobody answered
                }
                bool direction = bit;
                if (!bit && !complement) {
                    const bool previous = ((rom[static_cast<size_t>(i / 8)] >> (i % 8)) & 1) != 0;
                    // Before the last fork the earlier path is repeated, at it the 1 branch is
                    // taken, and after it 0 again. For serial bytes 0xA1 and 0xB2 the fork is at i
                    // = 8: the first pass takes 0 and finds 0xB2, the second takes 1 and finds
                    // 0xA1.
                    direction = i < lastDiscrepancy ? previous : i == lastDiscrepancy;
                    if (!direction) {
                        discrepancy = i;
                    }
                }
                uint8_t& byte = rom[static_cast<size_t>(i / 8)];
                byte = static_cast<uint8_t>(direction ? byte | 1u << (i % 8)
                                                      : byte & ~(1u << (i % 8)));
                // Sensors whose bit differs from the one written drop out until the next reset,
                // which is why each pass begins with one.
                writeBit(direction);
            }
            found.push_back(rom);
            if (discrepancy < 0) {
                return found;
            }
            lastDiscrepancy = discrepancy;
        }
    }
};

std::string sensors(const std::vector<std::string>& parts) {
    std::vector<std::string> all = parts;
    all.push_back(R"({ "type": "wokwi-resistor", "id": "r", "attrs": { "value": "4700" } })");
    std::vector<std::string> wires = {R"([ "r:1", "uno:2", "" ])", R"([ "r:2", "uno:5V", "" ])"};
    for (const std::string& p : parts) {
        // The search text is 7 characters long, so the id starts right after it; the parts' JSON
        // must keep exactly this spacing.
        const size_t at = p.find("\"id\": \"") + 7;
        wires.push_back("[ \"" + p.substr(at, p.find('"', at) - at) + ":DQ\", \"uno:2\", \"\" ]");
    }
    return circuitText(all, wires);
}

// Sixteenths of a degree, low byte first. The cast restores the sign: -3 degrees is 0xFFD0, which
// is -48.
int16_t temperatureOf(const std::vector<uint8_t>& s) {
    return static_cast<int16_t>(s[0] | s[1] << 8);
}

TEST_F(OneWireThermometerTest, AConversionTakesItsTimeAndTheScratchpadCarriesItsCrc) {
    Circuit circuit(bench, sensors({R"({ "type": "wokwi-ds18b20", "id": "t" })"}), "t.json");
    OneWire bus;
    ASSERT_TRUE(bus.reset());
    bus.write(0xCC);
    std::vector<uint8_t> s = bus.scratchpad();
    EXPECT_EQ(temperatureOf(s), 85 * 16);  // the power-on value
    EXPECT_EQ(s[8], oneWireCrc(s.data(), 8));
    EXPECT_EQ(s[4], 0x7F);  // 12 bits

    ASSERT_TRUE(bus.reset());
    bus.write(0xCC);
    bus.write(0x44);
    const unsigned long start = micros();
    // A converting sensor answers read slots with 0 and then with 1 once it is done. The loop can
    // notice this one slot late, about 66 us, which the tolerance of 200 covers.
    while (!bus.readBit()) {
    }
    EXPECT_NEAR(static_cast<double>(micros() - start), 750000, 200);
    ASSERT_TRUE(bus.reset());
    bus.write(0xCC);
    s = bus.scratchpad();
    EXPECT_EQ(temperatureOf(s), 22 * 16);
    EXPECT_EQ(s[8], oneWireCrc(s.data(), 8));

    // Nine bits: a quarter of the time, the last three bits cleared.
    circuit.part("t").setControl("temperature", -10.1875);
    ASSERT_TRUE(bus.reset());
    bus.write(0xCC);
    bus.write(0x4E);
    // The three bytes are the two alarm bytes and the configuration, where 0x1F selects nine bits;
    // the first comes back as s[2].
    for (uint8_t b : {0x50, 0x00, 0x1F}) {
        bus.write(b);
    }
    ASSERT_TRUE(bus.reset());
    bus.write(0xCC);
    bus.write(0x44);
    // Each bit fewer halves the conversion: 750 ms at twelve bits is 93.75 ms at nine.
    delay(94);
    EXPECT_TRUE(bus.readBit());
    ASSERT_TRUE(bus.reset());
    bus.write(0xCC);
    s = bus.scratchpad();
    EXPECT_EQ(temperatureOf(s), -168);  // -10.5: -163 with its three low bits cleared
    EXPECT_EQ(circuit.part<OneWireThermometer>("t").resolution(), 9);
    EXPECT_EQ(s[2], 0x50);
}

TEST_F(OneWireThermometerTest, TwoSensorsOnOneLineAreFoundBySearchAndAddressedByMatch) {
    Circuit circuit(
        bench,
        sensors(
            {R"({ "type": "wokwi-ds18b20", "id": "a", "attrs": { "deviceID": "0000000000A1", "temperature": "20.5" } })",
             R"({ "type": "wokwi-ds18b20", "id": "b", "attrs": { "deviceID": "0000000000B2", "temperature": "-3" } })"}),
        "t.json");
    OneWire bus;
    const std::vector<std::vector<uint8_t>> roms = bus.search();
    ASSERT_EQ(roms.size(), 2u);
    const auto& a = circuit.part<OneWireThermometer>("a").rom();
    const auto& b = circuit.part<OneWireThermometer>("b").rom();
    // The search takes the 0 branch first: b's serial ends in a 0 bit where a's has a 1.
    EXPECT_EQ(roms[0], std::vector<uint8_t>(b.begin(), b.end()));
    EXPECT_EQ(roms[1], std::vector<uint8_t>(a.begin(), a.end()));
    EXPECT_EQ(a[0], 0x28);
    // The serial is sent low byte first, so the last two digits of deviceID come right after the
    // family code.
    EXPECT_EQ(a[1], 0xA1);
    EXPECT_EQ(a[7], oneWireCrc(a.data(), 7));

    ASSERT_TRUE(bus.reset());
    bus.write(0xCC);  // both convert at once
    bus.write(0x44);
    delay(800);
    for (const auto& rom : roms) {
        ASSERT_TRUE(bus.reset());
        // Only the sensor whose ROM matches all eight bytes goes on to answer, so the two
        // scratchpads do not mix on the line.
        bus.write(0x55);
        for (uint8_t x : rom) {
            bus.write(x);
        }
        const std::vector<uint8_t> s = bus.scratchpad();
        EXPECT_EQ(temperatureOf(s), rom[1] == 0xA1 ? 328 : -48);
        EXPECT_EQ(s[8], oneWireCrc(s.data(), 8));
    }
    // Read ROM with two on the line: the bits of both, ANDed.
    ASSERT_TRUE(bus.reset());
    bus.write(0x33);
    EXPECT_EQ(bus.read(), 0x28);
    EXPECT_EQ(bus.read(), 0xA1 & 0xB2);
}

TEST_F(OneWireThermometerTest, OnlyALongEnoughLowIsAReset) {
    Circuit circuit(bench, sensors({R"({ "type": "wokwi-ds18b20", "id": "t" })"}), "t.json");
    OneWire bus;
    // The bus object must exist by now, as its constructor set the level that OUTPUT drives. The
    // line is then sampled at the same 70 us as in reset(), where a presence pulse would show.
    pinMode(kPin, OUTPUT);
    delayMicroseconds(400);
    pinMode(kPin, INPUT);
    delayMicroseconds(70);
    EXPECT_EQ(digitalRead(kPin), HIGH);
    EXPECT_EQ(circuit.part<OneWireThermometer>("t").resets(), 0u);
    EXPECT_TRUE(bus.reset());
    EXPECT_THROW(
        Circuit(
            bench,
            sensors({R"({ "type": "wokwi-ds18b20", "id": "u", "attrs": { "deviceID": "12" } })"}),
            "t.json"),
        FormatError);
}

}  // namespace
}  // namespace norv::testbench

// The thermocouple converter model against its part's behaviour: sixteen bits a selection in
// quarter degrees, the open input's flag, and a conversion that the chip select stops and starts.
#include "devices/ThermocoupleConverter.h"

#include <gtest/gtest.h>
#include <math.h>

#include "Arduino.h"
#include "BenchTest.h"
#include "SPI.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::ThermocoupleConverter;

using Thermocouple = BenchTest;

constexpr uint8_t kSelect = 10;

uint16_t readBits() {
    digitalWrite(kSelect, LOW);
    const uint8_t high = SPI.transfer(0);
    const uint8_t low = SPI.transfer(0);
    digitalWrite(kSelect, HIGH);
    return static_cast<uint16_t>(high << 8 | low);
}

TEST_F(Thermocouple, GivesQuarterDegreesAndTheOpenInputsFlag) {
    const struct {
        const char* name;
        double celsius;
        uint16_t bits;
    } cases[] = {{"room", 25.0, 100 << 3},     {"quarter", 0.25, 1 << 3},
                 {"rounded", 20.1, 80 << 3},   {"below the range", -5.0, 0},
                 {"most", 1023.75, 4095 << 3}, {"beyond the range", 2000.0, 4095 << 3},
                 {"open input", NAN, 0x0004}};
    pinMode(kSelect, OUTPUT);
    digitalWrite(kSelect, HIGH);
    SPI.begin();
    for (const auto& c : cases) {
        ThermocoupleConverter converter([&c](uint64_t) { return c.celsius; });
        bench.attachSpi(kSelect, converter);
        bench.advance(220000);
        EXPECT_EQ(readBits(), c.bits) << c.name;
        bench.detachSpi(kSelect);
    }
}

TEST_F(Thermocouple, ASelectionTooSoonGivesThePreviousConversion) {
    // One degree a millisecond: a conversion reads the temperature as it ends.
    ThermocoupleConverter converter([](uint64_t t) { return static_cast<double>(t) / 1000.0; });
    pinMode(kSelect, OUTPUT);
    digitalWrite(kSelect, HIGH);
    bench.attachSpi(kSelect, converter);
    SPI.begin();
    EXPECT_EQ(readBits(), 0) << "the first conversion has not ended";
    bench.setTime(300000);
    EXPECT_EQ(readBits(), 220 * 4 << 3) << "it ended at 220 ms, as the read stopped the next";
    bench.advance(1000);
    EXPECT_EQ(readBits(), 220 * 4 << 3) << "the conversion started at the last read has not ended";
    EXPECT_EQ(converter.conversions(), 1u);
}

}  // namespace

// The temperature sensor model against its part's behaviour: the register format, conversions
// in board time, shutdown.
#include "devices/TemperatureSensor.h"

#include <gtest/gtest.h>

#include "Arduino.h"
#include "BenchTest.h"
#include "Wire.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::TemperatureSensor;

using Sensor = BenchTest;

uint16_t readTemperature() {
    Wire.beginTransmission(0x48);
    Wire.write(0);
    Wire.endTransmission();
    Wire.requestFrom(0x48, 2);
    const int high = Wire.read();
    return static_cast<uint16_t>(high << 8 | Wire.read());
}

TEST_F(Sensor, TheRegisterHoldsHalfDegreesInTwosComplement) {
    const struct {
        const char* name;
        double celsius;
        uint16_t reg;
    } cases[] = {{"most", 125.0, 0x7D00},       {"beyond the range", 150.0, 0x7D00},
                 {"room", 25.0, 0x1900},        {"half", 0.5, 0x0080},
                 {"zero", 0.0, 0x0000},         {"minus half", -0.5, 0xFF80},
                 {"minus 25.5", -25.5, 0xE680}, {"least", -55.0, 0xC900},
                 {"rounded up", 20.3, 0x1480},  {"rounded down", 20.2, 0x1400}};
    for (const auto& c : cases) {
        TemperatureSensor sensor([&c](uint64_t) { return c.celsius; }, 1000);
        bench.attachI2c(0x48, sensor);
        bench.advance(1000);
        EXPECT_EQ(readTemperature(), c.reg) << c.name;
    }
}

TEST_F(Sensor, AReadGivesTheLatestConversionAndShutdownHoldsIt) {
    // One degree a second from 20; a conversion each 100 ms.
    TemperatureSensor sensor([](uint64_t t) { return 20.0 + static_cast<double>(t) / 1e6; });
    bench.attachI2c(0x48, sensor);
    bench.setTime(50000);
    EXPECT_EQ(readTemperature(), 0x0000);  // the first conversion has not ended
    bench.setTime(1550000);
    EXPECT_EQ(readTemperature(), 0x1580);  // 21.5 degrees, from the conversion at 1.5 s
    // Shut down: the value stays.
    Wire.beginTransmission(0x48);
    Wire.write(1);
    Wire.write(1);
    Wire.endTransmission();
    bench.setTime(5000000);
    EXPECT_EQ(readTemperature(), 0x1580);
    // Awake: a conversion starts, and its value comes 100 ms later.
    Wire.beginTransmission(0x48);
    Wire.write(1);
    Wire.write(0);
    Wire.endTransmission();
    const uint64_t woke = bench.now();
    EXPECT_EQ(readTemperature(), 0x1580);
    bench.setTime(woke + 100000);
    EXPECT_EQ(readTemperature(), 0x1900);  // 25 degrees at 5.1 s, rounded down from 25.1
}

TEST_F(Sensor, TheLimitsKeepNineBitsAndTheConfigurationReadsBack) {
    TemperatureSensor sensor([](uint64_t) { return 0.0; });
    bench.attachI2c(0x48, sensor);
    Wire.beginTransmission(0x48);
    const uint8_t limit[] = {3, 0x55, 0xFF};
    Wire.write(limit, 3);
    Wire.endTransmission();
    Wire.requestFrom(0x48, 3);
    EXPECT_EQ(Wire.read(), 0x55);
    EXPECT_EQ(Wire.read(), 0x80);
    EXPECT_EQ(Wire.read(), 0x55);  // the pointer stays: the register again
    Wire.beginTransmission(0x48);
    Wire.write(2);
    Wire.endTransmission();
    Wire.requestFrom(0x48, 2);
    EXPECT_EQ(Wire.read(), 75);  // the hysteresis after power-on
}

}  // namespace

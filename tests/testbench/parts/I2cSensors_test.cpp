// The register-pointer sensors on I2C as their common libraries read them: the pointer, then a
// burst of bytes; the barometer's conversion started, waited for, read and compensated by the
// datasheet's formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "Wire.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/I2cSensors.h"

namespace norv::testbench {
namespace {

using I2cSensorsTest = BenchTest;

std::vector<uint8_t> readRegisters(uint8_t address, uint8_t from, uint8_t n) {
    Wire.beginTransmission(address);
    Wire.write(from);
    Wire.endTransmission(false);
    Wire.requestFrom(address, n);
    std::vector<uint8_t> out;
    while (Wire.available() > 0) {
        out.push_back(static_cast<uint8_t>(Wire.read()));
    }
    return out;
}

void writeRegister(uint8_t address, uint8_t reg, uint8_t value) {
    Wire.beginTransmission(address);
    Wire.write(reg);
    Wire.write(value);
    Wire.endTransmission();
}

int16_t be16(const std::vector<uint8_t>& b, size_t i) {
    return static_cast<int16_t>(b[i] << 8 | b[i + 1]);
}

TEST_F(I2cSensorsTest, AnImuAsleepUntilWokenThenScaledByItsRanges) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-mpu6050", "id": "imu", "attrs": { "accelX": "0.5", "rotationZ": "-90", "temperature": "30" } })"},
            {R"([ "imu:AD0", "uno:5V", "" ])", R"([ "imu:SDA", "uno:A4", "" ])"}),
        "imu.json");
    auto& imu = circuit.part<Mpu6050>("imu");
    Wire.begin();
    EXPECT_EQ(imu.address(), 0x69);
    EXPECT_EQ(readRegisters(0x69, 0x75, 1), std::vector<uint8_t>{0x68});
    EXPECT_EQ(readRegisters(0x69, 0x3B, 14), std::vector<uint8_t>(14, 0));  // asleep
    writeRegister(0x69, 0x6B, 0x00);
    std::vector<uint8_t> b = readRegisters(0x69, 0x3B, 14);
    EXPECT_EQ(be16(b, 0), 8192);        // 0.5 g at +-2 g
    EXPECT_EQ(be16(b, 4), 16384);       // 1 g
    EXPECT_EQ(be16(b, 6), -2220);       // (30 - 36.53) x 340, rounded
    EXPECT_EQ(be16(b, 12), -11790);     // -90 deg/s at 131 LSB
    writeRegister(0x69, 0x1C, 3 << 3);  // +-16 g
    writeRegister(0x69, 0x1B, 1 << 3);  // +-500 deg/s
    circuit.part("imu").setControl("accelY", -2);
    b = readRegisters(0x69, 0x3B, 14);
    EXPECT_EQ(be16(b, 0), 1024);
    EXPECT_EQ(be16(b, 2), -4096);
    EXPECT_EQ(be16(b, 12), -5895);
    EXPECT_THROW(circuit.part("imu").setControl("accelW", 1), std::invalid_argument);
    writeRegister(0x69, 0x6B, 0x80);  // reset: asleep, the ranges back to their least
    EXPECT_TRUE(imu.asleep());
    EXPECT_EQ(readRegisters(0x69, 0x1C, 1), std::vector<uint8_t>{0});
}

// As the barometer's libraries read it: a temperature conversion, then a pressure one, each
// waited for by its datasheet time, then the datasheet's compensation.
struct Barometer {
    int32_t ut = 0;
    int32_t temperature() {
        writeRegister(0x77, 0xF4, 0x2E);
        delayMicroseconds(4500);
        const std::vector<uint8_t> b = readRegisters(0x77, 0xF6, 2);
        ut = b[0] << 8 | b[1];
        return Bmp180::compensatedTemperature(ut);
    }
    int32_t pressure(int oss) {
        static const unsigned kWait[] = {4500, 7500, 13500, 25500};
        writeRegister(0x77, 0xF4, static_cast<uint8_t>(0x34 | oss << 6));
        delayMicroseconds(kWait[oss]);
        const std::vector<uint8_t> b = readRegisters(0x77, 0xF6, 3);
        const int32_t up = (b[0] << 16 | b[1] << 8 | b[2]) >> (8 - oss);
        return Bmp180::compensatedPressure(ut, up, oss);
    }
};

TEST_F(I2cSensorsTest, ABarometerGivesItsTemperatureAndPressureThroughTheCompensation) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "board-bmp180", "id": "bmp", "attrs": { "temperature": "15" } })"},
            {R"([ "bmp:SDA", "uno:A4", "" ])"}),
        "bmp.json");
    Wire.begin();
    EXPECT_EQ(readRegisters(0x77, 0xD0, 1), std::vector<uint8_t>{0x55});
    EXPECT_EQ(readRegisters(0x77, 0xAA, 2), (std::vector<uint8_t>{0x01, 0x98}));  // AC1 408
    // The datasheet's worked example: UT 27898 is 15.0 C.
    EXPECT_EQ(Bmp180::compensatedTemperature(27898), 150);
    EXPECT_EQ(Bmp180::compensatedPressure(27898, 23843, 0), 69964);
    Barometer b;
    EXPECT_EQ(b.temperature(), 150);
    for (int oss = 0; oss < 4; ++oss) {
        SCOPED_TRACE(oss);
        EXPECT_NEAR(b.pressure(oss), 101325, 1);
    }
    circuit.part("bmp").setControl("temperature", -12.3);
    circuit.part("bmp").setControl("pressure", 85000);
    EXPECT_EQ(b.temperature(), -123);
    EXPECT_NEAR(b.pressure(3), 85000, 1);
    // Read too early, the registers still hold the last reading, and 0xF4 says busy.
    writeRegister(0x77, 0xF4, 0x2E);
    EXPECT_EQ(readRegisters(0x77, 0xF4, 1)[0] & 0x20, 0x20);
    delay(5);
    EXPECT_EQ(readRegisters(0x77, 0xF4, 1)[0] & 0x20, 0);
    EXPECT_EQ(circuit.part<Bmp180>("bmp").conversions(), 8u);
}

}  // namespace
}  // namespace norv::testbench

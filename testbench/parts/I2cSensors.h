// The sensors that answer on I2C through a register pointer.
//
// Mpu6050 (0x68, 0x69 with AD0 high): accelerometer, gyroscope and temperature in big-endian
// 16-bit registers 0x3B..0x48, scaled by the full-scale ranges of ACCEL_CONFIG and GYRO_CONFIG
// (16384 LSB/g at +-2 g .. 2048 at +-16 g; 131 LSB per deg/s .. 16.4), temperature as
// (T - 36.53) x 340; WHO_AM_I (0x75) 0x68; it wakes asleep (PWR_MGMT_1 0x40), its data held
// until the program clears the sleep bit; bit 7 there resets the registers. The attributes and
// controls accelX, accelY, accelZ (g), rotationX, rotationY, rotationZ (deg/s), temperature.
//
// Bmp180 (0x77): chip id 0x55 at 0xD0, the datasheet's example calibration at 0xAA..0xBF;
// writing 0x2E (temperature) or 0x34 | oss << 6 (pressure) to 0xF4 starts a conversion that
// takes its datasheet time (4.5 ms; 4.5, 7.5, 13.5 or 25.5 ms by oversampling), with bit 5 of
// 0xF4 set meanwhile; then 0xF6..0xF8 hold the raw reading that the datasheet's compensation
// turns into the `temperature` (C) and `pressure` (Pa) that the attributes and controls say.
// 0xB6 written to 0xE0 resets it.
#ifndef NORV_TESTBENCH_PARTS_I2CSENSORS_H
#define NORV_TESTBENCH_PARTS_I2CSENSORS_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "Bus.h"
#include "parts/Part.h"

namespace norv::testbench {

class Mpu6050 final : public Part {
  public:
    Mpu6050(Circuit& circuit, const PartSpec& def);
    ~Mpu6050() override;
    // accel (g) and rotation (deg/s) for axes 0..2, temperature (C).
    double accel(int axis) const { return accel_[static_cast<size_t>(axis)]; }
    double rotation(int axis) const { return rotation_[static_cast<size_t>(axis)]; }
    double temperature() const { return temperature_; }
    bool asleep() const { return (map_.get(0x6B) & 0x40u) != 0; }
    uint8_t address() const { return address_; }
    // The raw reading of a register pair, as the program would read it now.
    int16_t raw(uint8_t reg) const;
    void started() override;
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override;
    std::string state() const override;

  private:
    void reset();
    RegisterMap map_{256};
    std::array<double, 3> accel_{};
    std::array<double, 3> rotation_{};
    double temperature_;
    std::array<uint8_t, 14> held_{};  // the data registers while asleep
    Terminal ad0_;
    uint8_t address_ = 0;
    bool attached_ = false;
};

class Bmp180 final : public Part {
  public:
    Bmp180(Circuit& circuit, const PartSpec& def);
    ~Bmp180() override;
    double temperature() const { return temperature_; }
    double pressure() const { return pressure_; }
    void setTemperature(double c) { temperature_ = c; }
    void setPressure(double pa) { pressure_ = pa; }
    size_t conversions() const { return conversions_; }
    // The datasheet's compensation: 0.1 C from UT, Pa from UP at an oversampling.
    static int32_t compensatedTemperature(int32_t ut);
    static int32_t compensatedPressure(int32_t ut, int32_t up, int oss);
    void setControl(const std::string& name, double value) override;
    std::vector<std::string> controls() const override { return {"temperature", "pressure"}; }
    std::string state() const override;

  private:
    void convert(uint8_t command);
    int32_t rawTemperature() const;
    RegisterMap map_{256};
    double temperature_;
    double pressure_;
    uint32_t generation_ = 0;
    size_t conversions_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_I2CSENSORS_H

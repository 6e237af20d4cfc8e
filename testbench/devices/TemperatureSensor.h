// A digital temperature sensor on I2C, as the common 75-type parts behave: a pointer register
// selects temperature (0), configuration (1), hysteresis (2) or over-temperature (3); the
// temperature is 9 bits of two's complement, left-justified in 16, 0.5 degrees a step. The part
// converts continuously, one conversion each `conversion` of board time, so a read gives the
// temperature at the end of the latest conversion (0 before the first ends). Bit 0 of the
// configuration shuts it down: no conversions, the last value stays. The temperature it measures
// is a function of board time.
#ifndef NORV_TESTBENCH_DEVICES_TEMPERATURESENSOR_H
#define NORV_TESTBENCH_DEVICES_TEMPERATURESENSOR_H

#include <stdint.h>

#include <functional>

#include "Bus.h"

namespace norv::testbench {

class TemperatureSensor final : public Device {
  public:
    // Degrees Celsius at board time t; 100 ms a conversion unless given.
    explicit TemperatureSensor(std::function<double(uint64_t t)> celsius,
                               uint64_t conversion = 100000);

    // The register's value as the part holds it now.
    uint16_t temperatureRegister();
    size_t conversions() const { return conversions_; }

    bool start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;

  private:
    void convert();
    uint16_t registerValue();

    std::function<double(uint64_t)> celsius_;
    uint64_t conversion_;
    uint64_t nextEnd_;
    uint16_t temperature_ = 0;
    uint8_t config_ = 0;
    uint16_t hysteresis_ = 75 << 8;
    uint16_t overTemperature_ = 80 << 8;
    uint8_t pointer_ = 0;
    int written_ = 0;   // bytes of this write, the pointer's included
    bool low_ = false;  // the next byte read is the low byte
    size_t conversions_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_DEVICES_TEMPERATURESENSOR_H

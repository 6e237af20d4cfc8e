// A thermocouple-to-digital converter on SPI, as the common 6675-type parts behave: read-only,
// sixteen bits a selection, the high byte first: bit 15 is 0, bits 14..3 the temperature in
// quarter degrees (0 to 1023.75), bit 2 set while the thermocouple is open, bits 1 and 0 are 0.
// Taking the chip select low stops a conversion under way and gives the latest finished one;
// raising it starts the next, which takes `conversion` of board time (the first starts at
// power-on). The temperature it measures is a function of board time; NaN is an open input.
#ifndef NORV_TESTBENCH_DEVICES_THERMOCOUPLECONVERTER_H
#define NORV_TESTBENCH_DEVICES_THERMOCOUPLECONVERTER_H

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include "Bus.h"

namespace norv::testbench {

class ThermocoupleConverter final : public Device {
  public:
    // Degrees Celsius at board time t; 220 ms a conversion unless given.
    explicit ThermocoupleConverter(std::function<double(uint64_t t)> celsius,
                                   uint64_t conversion = 220000);

    // The sixteen bits the next selection gives.
    uint16_t result() const { return result_; }
    size_t conversions() const { return conversions_; }

    bool start(bool read) override;
    bool write(uint8_t) override { return true; }
    uint8_t transfer(uint8_t out) override;
    void stop() override;

  private:
    std::function<double(uint64_t)> celsius_;
    uint64_t conversion_;
    uint64_t started_ = 0;  // of the conversion under way
    bool converting_ = true;
    uint16_t result_ = 0;
    int sent_ = 0;  // bytes of this selection
    size_t conversions_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_DEVICES_THERMOCOUPLECONVERTER_H

// An eight-bit I2C port expander with quasi-bidirectional pins, as the common 8574-type parts
// behave: each byte the board writes sets the eight pins; a read gives their levels, where a pin
// written high is an input that reads what drives it (high when nothing does). Whatever is wired
// to the pins hears each write and may drive them.
#ifndef NORV_TESTBENCH_DEVICES_PORTEXPANDER_H
#define NORV_TESTBENCH_DEVICES_PORTEXPANDER_H

#include <stdint.h>

#include <functional>

#include "Bus.h"

namespace norv::testbench {

class PortExpander final : public Device {
  public:
    // The pins after power-on: all high.
    uint8_t pins() const { return pins_; }
    // Called with the pins after each byte written.
    void onOutput(std::function<void(uint8_t pins)> fn) { output_ = std::move(fn); }
    // The levels of whatever drives the pins, read when the board reads (all high unless set).
    void inputs(std::function<uint8_t()> fn) { inputs_ = std::move(fn); }

    bool write(uint8_t byte) override;
    uint8_t read() override;

  private:
    uint8_t pins_ = 0xFF;
    std::function<void(uint8_t)> output_;
    std::function<uint8_t()> inputs_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_DEVICES_PORTEXPANDER_H

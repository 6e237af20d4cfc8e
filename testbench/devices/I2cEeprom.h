// A serial EEPROM on I2C, as the common 24-series parts behave: two address bytes, page writes
// that wrap within the page, and a write cycle after each write during which the part does not
// acknowledge its address (so a driver polls for the end). Reads go on from the address
// counter, wrapping at the end of the memory. Erased cells read 0xFF.
#ifndef NORV_TESTBENCH_DEVICES_I2CEEPROM_H
#define NORV_TESTBENCH_DEVICES_I2CEEPROM_H

#include <stddef.h>
#include <stdint.h>

#include <utility>
#include <vector>

#include "Bus.h"

namespace norv::testbench {

class I2cEeprom final : public Device {
  public:
    // 32 KiB in 64-byte pages with a 5 ms write cycle unless given; the size and the page are
    // powers of two.
    explicit I2cEeprom(size_t size = 32768, size_t page = 64, uint64_t writeCycle = 5000);

    uint8_t at(size_t address) const { return memory_[address & mask_]; }
    void load(size_t address, const std::vector<uint8_t>& bytes);
    size_t size() const { return memory_.size(); }
    // Whether a write cycle is under way (the part does not answer).
    bool busy() const { return now() < busyUntil_; }
    size_t writeCycles() const { return cycles_; }

    bool start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;
    void stop() override;

  private:
    std::vector<uint8_t> memory_;
    size_t mask_;
    size_t page_;
    uint64_t writeCycle_;
    uint64_t busyUntil_ = 0;
    size_t address_ = 0;
    int addressBytes_ = 0;                             // of the current write, up to 2
    std::vector<std::pair<size_t, uint8_t>> latched_;  // the page buffer, written at the stop
    size_t cycles_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_DEVICES_I2CEEPROM_H

#include "devices/I2cEeprom.h"

namespace norv::testbench {

namespace {

size_t powerOfTwo(size_t n) {
    size_t p = 1;
    while (p < n) {
        p <<= 1;
    }
    return p;
}

}  // namespace

I2cEeprom::I2cEeprom(size_t size, size_t page, uint64_t writeCycle)
    : memory_(powerOfTwo(size == 0 ? 1 : size), 0xFF),
      mask_(memory_.size() - 1),
      page_(powerOfTwo(page == 0 ? 1 : page)),
      writeCycle_(writeCycle) {}

void I2cEeprom::load(size_t address, const std::vector<uint8_t>& bytes) {
    for (const uint8_t b : bytes) {
        memory_[address++ & mask_] = b;
    }
}

bool I2cEeprom::start(bool read) {
    if (busy()) {
        return false;
    }
    if (!read) {
        addressBytes_ = 0;
        latched_.clear();
    }
    return true;
}

bool I2cEeprom::write(uint8_t byte) {
    if (addressBytes_ == 0) {
        address_ = (static_cast<size_t>(byte) << 8) & mask_;
        ++addressBytes_;
        return true;
    }
    if (addressBytes_ == 1) {
        address_ = (address_ | byte) & mask_;
        ++addressBytes_;
        return true;
    }
    // Within the page the counter wraps: a write past its end starts over at its beginning.
    const size_t base = address_ & ~(page_ - 1) & mask_;
    latched_.emplace_back(address_, byte);
    address_ = base | ((address_ + 1) & (page_ - 1));
    return true;
}

uint8_t I2cEeprom::read() {
    const uint8_t b = memory_[address_];
    address_ = (address_ + 1) & mask_;
    return b;
}

void I2cEeprom::stop() {
    if (latched_.empty()) {
        return;  // an address only: a read follows from it
    }
    // A page buffer that wrapped keeps the last byte written to each cell.
    for (const auto& cell : latched_) {
        memory_[cell.first] = cell.second;
    }
    latched_.clear();
    busyUntil_ = now() + writeCycle_;
    ++cycles_;
}

}  // namespace norv::testbench

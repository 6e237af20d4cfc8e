// What the bench saw happen, in board-time order: pin outputs and inputs, serial bytes both ways,
// bus transactions.
// It is bounded: once full it keeps the entries it has and counts what it drops, so a report can
// say exactly what is missing.
#ifndef NORV_TESTBENCH_TRACE_H
#define NORV_TESTBENCH_TRACE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace norv::testbench {

struct Entry {
    enum Kind : uint8_t {
        Mode,     // pinMode: value is the mode byte
        Digital,  // an output level written: 0 or 1
        Pwm,      // an analogWrite duty: 0..255
        Servo,    // a servo position written; `where` is the servo's pin
        Input,    // a digital input level the test set: 0 or 1
        Analog,   // an analog input value the test set: 0..1023
        Tx,       // a byte the program wrote to a serial port; `where` is the port
        Rx,       // a byte that arrived at a serial port
        Tone,     // a tone's frequency in Hz; 0 when it ends
        // The buses (Bus.h). I2C: `where` is the 7-bit address; SPI: the chip-select pin.
        I2cStart,  // a start: 0 write, 1 read; +2 when the address was not acknowledged
        I2cTx,     // a byte the board wrote; +256 when it was not acknowledged
        I2cRx,     // a byte the board read
        I2cEnd,    // the end: the status (0 done, 2, 3, 4); +256 when the bus is kept (no stop)
        Spi,       // a byte each way: sent * 256 + received; `where` 255 when none is selected
        // A software serial port (SoftwareSerial.h), a port on two pins: `where` is the pin.
        PinTx,  // a byte the program sent on its transmit pin
        PinRx,  // a byte that arrived on its receive pin
        // A circuit's part (circuit/Circuit.h): `where` is its number (Trace::partName), the
        // value its observable state as the part's header gives it.
        Part,
    };
    uint64_t time;  // board microseconds
    Kind kind;
    uint8_t where;  // pin, port, I2C address or chip-select pin
    int32_t value;

    bool operator==(const Entry& o) const {
        return time == o.time && kind == o.kind && where == o.where && value == o.value;
    }
};

class Trace {
  public:
    explicit Trace(size_t capacity) : capacity_(capacity) {}

    // Keeps the entry if there is room; otherwise counts it as dropped and remembers when the
    // first drop happened.
    void add(const Entry& e) {
        if (entries_.size() < capacity_) {
            entries_.push_back(e);
            return;
        }
        if (dropped_ == 0) {
            firstDrop_ = e.time;
        }
        ++dropped_;
    }

    const std::vector<Entry>& entries() const { return entries_; }
    size_t capacity() const { return capacity_; }
    // The bound applies from the next entry on; entries already kept stay.
    void setCapacity(size_t capacity) { capacity_ = capacity; }
    size_t dropped() const { return dropped_; }
    // Board time of the first entry that was dropped; meaningful when dropped() > 0.
    uint64_t firstDrop() const { return firstDrop_; }
    // The name of part number `where`, for the files; "part<where>" unless set.
    void setPartName(uint8_t where, const std::string& name) {
        if (partNames_.size() <= where) {
            partNames_.resize(where + size_t{1});
        }
        partNames_[where] = name;
    }
    std::string partName(uint8_t where) const {
        return where < partNames_.size() && !partNames_[where].empty()
                   ? partNames_[where]
                   : "part" + std::to_string(where);
    }

    // Counts `count` entries as dropped, the first at `first`, as a trace read back from a file
    // that says it lost them.
    void noteDropped(size_t count, uint64_t first) {
        if (dropped_ == 0) {
            firstDrop_ = first;
        }
        dropped_ += count;
    }
    void clear() {
        entries_.clear();
        dropped_ = 0;
    }

  private:
    std::vector<Entry> entries_;
    size_t capacity_;
    size_t dropped_ = 0;
    uint64_t firstDrop_ = 0;
    std::vector<std::string> partNames_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_TRACE_H

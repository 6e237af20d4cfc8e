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

// A trace's entries and counts in one block of memory (TraceStore::bytes(capacity) long), so
// that it can live where another process reads it: a supervisor that writes the trace file
// after the program has ended, however it ended.
struct TraceStore {
    uint64_t capacity;
    uint64_t size;
    uint64_t dropped;
    uint64_t firstDrop;
    char partNames[256][32];  // the parts' names, as setPartName gives them; "" unset
    static size_t bytes(size_t capacity) { return sizeof(TraceStore) + capacity * sizeof(Entry); }
    Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
    const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
};

// The entries a trace holds, in order.
class Entries {
  public:
    using value_type = Entry;
    using iterator = const Entry*;
    using const_iterator = const Entry*;
    Entries(const Entry* begin, const Entry* end) : begin_(begin), end_(end) {}
    bool operator==(const Entries& o) const {
        if (size() != o.size()) {
            return false;
        }
        for (size_t k = 0; k < size(); ++k) {
            if (!(begin_[k] == o.begin_[k])) {
                return false;
            }
        }
        return true;
    }
    const Entry* begin() const { return begin_; }
    const Entry* end() const { return end_; }
    size_t size() const { return static_cast<size_t>(end_ - begin_); }
    bool empty() const { return begin_ == end_; }
    const Entry& operator[](size_t k) const { return begin_[k]; }
    const Entry& front() const { return *begin_; }
    const Entry& back() const { return end_[-1]; }

  private:
    const Entry* begin_;
    const Entry* end_;
};

class Trace {
  public:
    explicit Trace(size_t capacity) : capacity_(capacity) { reserve(); }

    // Keeps the entry if there is room; otherwise counts it as dropped and remembers when the
    // first drop happened.
    void add(const Entry& e) {
        if (store_ != nullptr) {
            addToStore(e);
            return;
        }
        if (entries_.size() < capacity_) {
            entries_.push_back(e);
            return;
        }
        if (dropped_ == 0) {
            firstDrop_ = e.time;
        }
        ++dropped_;
    }

    Entries entries() const {
        if (store_ != nullptr) {
            const uint64_t n = store_->size < store_->capacity ? store_->size : store_->capacity;
            return Entries(store_->entries(), store_->entries() + n);
        }
        return Entries(entries_.data(), entries_.data() + entries_.size());
    }
    size_t capacity() const { return store_ != nullptr ? store_->capacity : capacity_; }
    // The bound applies from the next entry on; entries already kept stay. A trace in a store
    // keeps the store's bound.
    void setCapacity(size_t capacity) {
        capacity_ = capacity;
        reserve();
    }
    size_t dropped() const { return store_ != nullptr ? store_->dropped : dropped_; }
    // Board time of the first entry that was dropped; meaningful when dropped() > 0.
    uint64_t firstDrop() const { return store_ != nullptr ? store_->firstDrop : firstDrop_; }
    // The name of part number `where`, for the files; "part<where>" unless set.
    void setPartName(uint8_t where, const std::string& name) {
        if (store_ != nullptr) {
            char* kept = store_->partNames[where];
            const size_t n = name.size() < sizeof store_->partNames[0] - 1
                                 ? name.size()
                                 : sizeof store_->partNames[0] - 1;
            name.copy(kept, n);
            kept[n] = '\0';
        }
        if (partNames_.size() <= where) {
            partNames_.resize(where + size_t{1});
        }
        partNames_[where] = name;
    }
    std::string partName(uint8_t where) const {
        if (store_ != nullptr && store_->partNames[where][0] != '\0') {
            const char* kept = store_->partNames[where];
            size_t n = 0;
            while (n < sizeof store_->partNames[0] && kept[n] != '\0') {
                ++n;
            }
            return std::string(kept, n);
        }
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
        if (store_ != nullptr) {
            store_->size = 0;
            store_->dropped = 0;
        }
    }
    // From now on the entries go to `store` (nullptr: back to this object's own memory); those
    // kept so far stay where they are.
    void useStore(TraceStore* store) { store_ = store; }

  private:
    // The memory of the entries is taken when the bound is set, up to kReserved of them, so
    // that recording allocates nothing (pages are only touched as entries come); a larger
    // bound grows beyond that as the entries come.
    static constexpr size_t kReserved = size_t{1} << 20;
    void reserve() { entries_.reserve(capacity_ < kReserved ? capacity_ : kReserved); }
    void addToStore(const Entry& e) {
        if (store_->size < store_->capacity) {
            store_->entries()[store_->size] = e;
            ++store_->size;
            return;
        }
        if (store_->dropped == 0) {
            store_->firstDrop = e.time;
        }
        ++store_->dropped;
    }

    std::vector<Entry> entries_;
    size_t capacity_;
    size_t dropped_ = 0;
    uint64_t firstDrop_ = 0;
    TraceStore* store_ = nullptr;
    std::vector<std::string> partNames_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_TRACE_H

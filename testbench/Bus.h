// The buses on the bench: devices a test attaches to an I2C address or behind an SPI chip-select
// pin, the transactions of the program's Wire and SPI calls with them in board time, and the
// device interface a model implements.
//
// Each byte takes board time at the bus clock: nine bit times on I2C (eight bits and the
// acknowledge; the address byte too), eight on SPI. Every transaction is in the trace (Trace.h)
// and reads back as a list of Transactions.
#ifndef NORV_TESTBENCH_BUS_H
#define NORV_TESTBENCH_BUS_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Time.h"
#include "Trace.h"

namespace norv::testbench {

// A device on a bus, as a model writes it: the bench calls it as a transaction goes by. On I2C a
// transaction is start(read), then write() for each byte the board sends or read() for each
// byte it asks for, then stop() at a stop condition (a repeated start is a second start(), with
// no stop() between). On SPI, start(false) when the chip select goes low, transfer() per byte,
// stop() when it goes high.
//
// A callback that throws ends the transaction with an error (Wire's status 4; the bytes read
// before it are delivered), and the error is in Bench::report().
class Buses;

class Device {
  public:
    Device() = default;
    // Detaches it from the buses it is attached to, so that none keeps pointing at it.
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Whether the device acknowledges its address (I2C); on SPI the answer is ignored.
    virtual bool start(bool read) {
        (void)read;
        return true;
    }
    // Before an I2C read's start: how many bytes the board will ask for.
    virtual void expect(size_t count) { (void)count; }
    // A byte the board wrote; whether it is acknowledged (I2C).
    virtual bool write(uint8_t byte) = 0;
    // The next byte the device sends.
    virtual uint8_t read() { return 0xFF; }
    // SPI's byte each way: by default the answer is read(), then the byte is written.
    virtual uint8_t transfer(uint8_t out) {
        const uint8_t in = read();
        write(out);
        return in;
    }
    // A run of SPI bytes (SPI.transfer(buffer, n)), each replaced by the answer: transfer() a
    // byte at a time unless the model takes the run at once.
    virtual void transferBytes(uint8_t* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            bytes[i] = transfer(bytes[i]);
        }
    }
    virtual void stop() {}

  protected:
    // Board time, for a model whose state changes with it (0 before it is attached).
    uint64_t now() const { return clock_ != nullptr ? clock_->now() : 0; }
    const Clock* boardClock() const { return clock_; }

  private:
    friend class Buses;
    const Clock* clock_ = nullptr;
    Buses* buses_ = nullptr;  // where it is attached, if anywhere
};

// A device whose bytes go through a register pointer: the first byte the board writes after a
// start sets the pointer, further bytes written go to the registers, and reads come from them;
// the pointer moves on by one after each byte, wrapping at the map's size. On SPI the first byte
// of a selection is the register with bit 7 set for a read, as most such parts take it.
class RegisterMap : public Device {
  public:
    explicit RegisterMap(size_t size = 256);

    uint8_t get(uint8_t reg) const { return regs_[reg % regs_.size()]; }
    RegisterMap& set(uint8_t reg, uint8_t value);
    // Writes to it are acknowledged and ignored.
    RegisterMap& readOnly(uint8_t reg);
    // Reads of it give 0.
    RegisterMap& writeOnly(uint8_t reg);
    // Its value is fn(board time) when the board reads it.
    RegisterMap& follow(uint8_t reg, std::function<uint8_t(uint64_t)> fn);
    // Called after each byte the board writes to a register (a read-only one too).
    RegisterMap& onWrite(std::function<void(uint8_t reg, uint8_t value)> fn);
    uint8_t pointer() const { return pointer_; }

    bool start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;
    uint8_t transfer(uint8_t out) override;

  private:
    enum Access : uint8_t { ReadWrite, ReadOnly, WriteOnly };
    void next() { pointer_ = static_cast<uint8_t>((pointer_ + 1u) % regs_.size()); }

    std::vector<uint8_t> regs_;
    std::vector<Access> access_;
    std::vector<std::function<uint8_t(uint64_t)>> follow_;
    std::function<void(uint8_t, uint8_t)> onWrite_;
    uint8_t pointer_ = 0;
    bool first_ = true;
    bool spiRead_ = false;
};

// A transaction as the trace shows it. I2C: `read` says the direction, `bytes` what passed
// (written or read), `status` Wire's (0, 2, 3, 4), `stop` whether it ended with a stop. SPI:
// `bytes` what the board sent and `answer` what it received while the chip select was low.
struct Transaction {
    uint64_t start = 0;  // board time of the start (I2C) or first byte (SPI)
    uint64_t end = 0;    // and of the end
    uint8_t where = 0;   // address or chip-select pin
    bool read = false;
    bool acknowledged = true;  // I2C: the address
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> answer;
    int status = 0;
    bool stop = true;
};
std::vector<Transaction> i2cTransactions(const Trace& trace, uint8_t address);
std::vector<Transaction> spiTransactions(const Trace& trace, uint8_t chipSelect);

// Both buses, with the program's side of each Wire and SPI call.
class Buses {
  public:
    Buses(Clock& clock, Trace& trace);
    ~Buses();
    Buses(const Buses&) = delete;
    Buses& operator=(const Buses&) = delete;

    // The bench does not own the devices; each stays alive while attached. Another device at
    // the same place replaces the first; nullptr detaches.
    void attachI2c(uint8_t address, Device* device);
    void attachSpi(uint8_t chipSelect, Device* device);
    // The device attached at an address, or nullptr.
    Device* attachedI2c(uint8_t address) const;
    // Takes the device out of every place it is attached.
    void detach(const Device* device);

    // The device that answers at addresses with none attached: the other boards on a bus
    // joined to theirs (network/Link.h). nullptr: none, as on a bus of its own.
    void joinI2c(uint8_t address, Device* others) { joined_[address & 0x7F] = bind(others); }
    uint32_t i2cClock() const { return i2cClock_; }
    void i2cSetClock(uint32_t hz) {
        i2cClock_ = hz != 0 ? hz : 100000;
        i2cByteNs_ = byteNs(9, i2cClock_);
    }
    // The board's own address as a target (Wire.begin(address)); -1 as the controller.
    void i2cOwnAddress(int address) { ownAddress_ = address; }
    // A controller on the bus, played by the test, writes to the board or reads up to `n`
    // bytes from it: status 2 (and nothing read) when the board is not a target there.
    int toBoard(uint8_t address, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> fromBoard(uint8_t address, size_t n);
    uint8_t i2cWrite(uint8_t address, const uint8_t* data, size_t n, bool stop);
    size_t i2cRead(uint8_t address, uint8_t* data, size_t n, bool stop);
    void spiSettings(uint32_t clock) {
        spiClock_ = clock != 0 ? clock : 4000000;
        spiByteNs_ = byteNs(8, spiClock_);
    }
    uint8_t spiTransfer(uint8_t out);
    // A run of bytes, each replaced by the answer; one device selected takes it at once.
    void spiTransfer(uint8_t* bytes, size_t n);
    // The program wrote a pin: a chip select selects its device when low.
    void pinWritten(uint8_t pin, int level) {
        if (spi_[pin] != nullptr) {
            chipSelect(pin, level);
        }
    }

    // The buses' lines of Bench::report(): device errors, I2C addresses that nothing answers,
    // SPI bytes with several devices selected, chip selects left low.
    void report(std::string& out) const;

  private:
    // The nanoseconds `bits` bit times take at `hz`, worked out when a clock is set rather than
    // at each byte.
    static uint64_t byteNs(unsigned bits, uint32_t hz) { return uint64_t{bits} * 1000000000u / hz; }
    // A byte of `ns` passes: board time moves on, with the fractions of a microsecond carried
    // to the next byte.
    void passNs(uint64_t ns) {
        carryNs_ += ns;
        const uint64_t whole = carryNs_ / 1000u;
        carryNs_ %= 1000u;
        clock_.moveTo(clock_.now() + whole);
    }
    void record(Entry::Kind kind, uint8_t where, int32_t value) {
        trace_.add(Entry{clock_.now(), kind, where, value});
    }
    void releaseHeld(uint8_t address);
    Device* i2cDevice(uint8_t address) const {
        return i2c_[address] != nullptr ? i2c_[address] : joined_[address];
    }
    void reportUnanswered(std::string& out) const;
    void chipSelect(uint8_t pin, int level);
    void failed(const char* bus, uint8_t where, const char* what);
    Device* bind(Device* device);

    Clock& clock_;
    Trace& trace_;
    std::array<Device*, 128> i2c_{};
    std::array<Device*, 128> joined_{};
    std::array<Device*, 256> spi_{};
    std::vector<uint8_t> spiPins_;  // the chip selects with a device
    std::array<bool, 256> selected_{};
    std::array<uint64_t, 256> selectedAt_{};
    uint32_t i2cClock_ = 100000;
    uint32_t spiClock_ = 4000000;
    uint64_t i2cByteNs_ = byteNs(9, 100000);   // nine bits at i2cClock_
    uint64_t spiByteNs_ = byteNs(8, 4000000);  // eight bits at spiClock_
    uint64_t carryNs_ = 0;
    // The address of a transaction that ended without a stop: the bus is still held.
    int held_ = -1;
    int ownAddress_ = -1;
    size_t contention_ = 0;
    std::array<size_t, 128> unanswered_{};  // starts to an address without a device
    std::vector<std::string> errors_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_BUS_H

// The I2C bus of the board interface: TwoWire, and Wire, the board's one bus. The board is the
// controller (begin()) or a target at an address (begin(address)). Bytes to send wait in a
// 32-byte buffer until endTransmission; requestFrom fills a 32-byte receive buffer that read()
// empties. The bus itself is the active backend's (Backend.h): on the console no device answers.
#ifndef NORV_LINUX_WIRE_H
#define NORV_LINUX_WIRE_H

#include <stddef.h>
#include <stdint.h>

#include "Arduino.h"

// The size of each buffer, as on the board.
#define BUFFER_LENGTH 32
// Macros libraries test for the newer parts of the interface.
#define WIRE_HAS_END 1
#define WIRE_HAS_TIMEOUT 1

class TwoWire : public Stream {
  public:
    constexpr TwoWire() {}

    void begin();
    void begin(uint8_t address);
    void begin(int address) { begin(static_cast<uint8_t>(address)); }
    void end();
    void setClock(uint32_t hz);
    // A transaction that takes longer than `timeout` microseconds (0: none) ends with status 5
    // and raises the flag; `reset` is accepted for the board's signature.
    void setWireTimeout(uint32_t timeout = 25000, bool reset = false);
    bool getWireTimeoutFlag() const { return timeoutFlag_; }
    void clearWireTimeoutFlag() { timeoutFlag_ = false; }

    // Starts collecting bytes for the target at `address` (7 bits).
    void beginTransmission(uint8_t address);
    void beginTransmission(int address) { beginTransmission(static_cast<uint8_t>(address)); }
    // Sends what was collected: 0 done, 1 more was written than the buffer holds (nothing is
    // sent), 2 address not acknowledged, 3 data not acknowledged, 4 other error, 5 time-out.
    // `stop` 0 keeps the bus for a repeated start.
    uint8_t endTransmission(uint8_t stop);
    uint8_t endTransmission() { return endTransmission(true); }

    // Reads up to `quantity` bytes (at most 32) from the target into the receive buffer and
    // returns how many came: 0 when the address is not acknowledged. The form with `iaddress`
    // first writes its `isize` low bytes (at most 3, most significant first) without a stop.
    uint8_t requestFrom(uint8_t address, uint8_t quantity, uint32_t iaddress, uint8_t isize,
                        uint8_t stop);
    uint8_t requestFrom(uint8_t address, uint8_t quantity, uint8_t stop) {
        return requestFrom(address, quantity, 0, 0, stop);
    }
    uint8_t requestFrom(uint8_t address, uint8_t quantity) {
        return requestFrom(address, quantity, uint8_t{1});
    }
    uint8_t requestFrom(int address, int quantity, int stop) {
        return requestFrom(static_cast<uint8_t>(address), static_cast<uint8_t>(quantity),
                           static_cast<uint8_t>(stop != 0));
    }
    uint8_t requestFrom(int address, int quantity) { return requestFrom(address, quantity, 1); }

    // Collects a byte for the transmission (or, as a target in onRequest, for the answer);
    // 0 when the buffer is full, which also sets the write error. Here, so that a sketch's
    // byte-by-byte writes cost no call.
    size_t write(uint8_t c) override {
        if (txLength_ >= BUFFER_LENGTH) {
            overflow_ = transmitting_;
            setWriteError();
            return 0;
        }
        tx_[txLength_++] = c;
        return 1;
    }
    size_t write(const uint8_t* data, size_t n) override;
    // Integers are written as their low byte, so that write(0) means the byte 0.
    size_t write(int n) { return write(static_cast<uint8_t>(n)); }
    size_t write(unsigned int n) { return write(static_cast<uint8_t>(n)); }
    size_t write(long n) { return write(static_cast<uint8_t>(n)); }
    size_t write(unsigned long n) { return write(static_cast<uint8_t>(n)); }
    using Print::write;
    // The receive buffer.
    int available() override;
    int read() override;
    int peek() override;
    void flush() override {}

    // As a target: called with the count of the bytes the controller wrote (read() gives them),
    // and when the controller reads (the handler write()s the answer).
    void onReceive(void (*handler)(int)) { onReceive_ = handler; }
    void onRequest(void (*handler)()) { onRequest_ = handler; }
    // The controller's side of a transaction with this board as the target, for a host tool
    // that plays the controller: bytes written to the board, and a read of up to `n` bytes
    // from it (the count that came).
    void targetReceive(const uint8_t* data, size_t n);
    size_t targetRequest(uint8_t* data, size_t n);

  private:
    uint8_t rx_[BUFFER_LENGTH] = {};
    uint8_t rxLength_ = 0;
    uint8_t rxIndex_ = 0;
    uint8_t tx_[BUFFER_LENGTH] = {};
    uint8_t txLength_ = 0;
    uint8_t txAddress_ = 0;
    bool transmitting_ = false;
    bool overflow_ = false;
    bool timeoutFlag_ = false;
    void (*onReceive_)(int) = nullptr;
    void (*onRequest_)() = nullptr;
};

extern TwoWire Wire;

#endif  // NORV_LINUX_WIRE_H

/*
 * Carries both roles of an I2C board over to the active backend. As the controller,
 * beginTransmission opens a collection, write fills tx_ and endTransmission hands it over, while
 * requestFrom refills rx_ for read and peek. As the target, targetReceive and targetRequest use
 * the same two buffers around the sketch's handlers, so a new transaction replaces what the last
 * one left there.
 */
#include "Wire.h"

#include <string.h>

#include "Backend.h"

// The constexpr constructor lets it be initialised before other globals' constructors run.
TwoWire Wire;

void TwoWire::begin() {
    rxLength_ = rxIndex_ = txLength_ = 0;
    transmitting_ = false;
    norv::backend().i2cBegin(-1);
}

void TwoWire::begin(uint8_t address) {
    rxLength_ = rxIndex_ = txLength_ = 0;
    transmitting_ = false;
    norv::backend().i2cBegin(address & 0x7F);
}

void TwoWire::end() {
    norv::backend().i2cEnd();
}

void TwoWire::setClock(uint32_t hz) {
    norv::backend().i2cSetClock(hz);
}

void TwoWire::setWireTimeout(uint32_t timeout, bool /*reset*/) {
    timeoutFlag_ = false;
    norv::backend().i2cSetTimeout(timeout);
}

void TwoWire::beginTransmission(uint8_t address) {
    transmitting_ = true;
    overflow_ = false;
    txAddress_ = address & 0x7F;
    txLength_ = 0;
}

uint8_t TwoWire::endTransmission(uint8_t stop) {
    // The state is copied and cleared first, so every outcome, overflow included, leaves the
    // buffer empty for the next transmission.
    const bool overflow = overflow_;
    const uint8_t n = txLength_;
    transmitting_ = false;
    overflow_ = false;
    txLength_ = 0;
    if (overflow) {
        return 1;
    }
    const uint8_t status = norv::backend().i2cWrite(txAddress_, tx_, n, stop != 0);
    if (status == 5) {
        timeoutFlag_ = true;
    }
    return status;
}

uint8_t TwoWire::requestFrom(uint8_t address, uint8_t quantity, uint32_t iaddress, uint8_t isize,
                             uint8_t stop) {
    if (isize > 0) {
        beginTransmission(address);
        if (isize > 3) {
            isize = 3;
        }
        while (isize-- > 0) {
            // With isize 2 and iaddress 0x1234 the shifts are 8 and 0, sending 0x12 and then 0x34.
            write(static_cast<uint8_t>(iaddress >> (isize * 8)));
        }
        endTransmission(false);
    }
    if (quantity > BUFFER_LENGTH) {
        quantity = BUFFER_LENGTH;
    }
    const size_t n = norv::backend().i2cRead(address & 0x7F, rx_, quantity, stop != 0);
    rxIndex_ = 0;
    rxLength_ = static_cast<uint8_t>(n < quantity ? n : quantity);
    return rxLength_;
}

size_t TwoWire::write(const uint8_t* data, size_t n) {
    size_t written = 0;
    for (size_t k = 0; k < n; ++k) {
        // A full buffer doesn't end the loop: with 30 bytes waiting, writing 5 returns 2 and marks
        // the overflow.
        written += write(data[k]);
    }
    return written;
}

int TwoWire::available() {
    return rxLength_ - rxIndex_;
}

int TwoWire::read() {
    return rxIndex_ < rxLength_ ? rx_[rxIndex_++] : -1;
}

int TwoWire::peek() {
    return rxIndex_ < rxLength_ ? rx_[rxIndex_] : -1;
}

void TwoWire::targetReceive(const uint8_t* data, size_t n) {
    if (n > BUFFER_LENGTH) {
        n = BUFFER_LENGTH;
    }
    memcpy(rx_, data, n);
    // Length and index are set before the handler runs, so it can read() at once; 40 bytes arrive
    // as 32.
    rxIndex_ = 0;
    rxLength_ = static_cast<uint8_t>(n);
    if (onReceive_ != nullptr) {
        onReceive_(static_cast<int>(n));
    }
}

size_t TwoWire::targetRequest(uint8_t* data, size_t n) {
    txLength_ = 0;
    // With this false, a handler that writes too much gets its answer cut at the buffer's size,
    // without marking an overflow.
    transmitting_ = false;
    if (onRequest_ != nullptr) {
        onRequest_();
    }
    const size_t m = txLength_ < n ? txLength_ : n;
    memcpy(data, tx_, m);
    txLength_ = 0;
    return m;
}

#include "SoftwareSerial.h"

#include "Backend.h"

namespace {

// The one port that listens, as the board's library keeps it.
SoftwareSerial* listener = nullptr;

}  // namespace

SoftwareSerial::SoftwareSerial(uint8_t receivePin, uint8_t transmitPin, bool /*inverseLogic*/)
    : rx_(receivePin), tx_(transmitPin) {}

SoftwareSerial::~SoftwareSerial() {
    if (listener == this) {
        listener = nullptr;
    }
}

// The backend names the port by its pins at each call, so a port made before a test bench
// was installed finds the bench's.
uint8_t SoftwareSerial::port() const {
    return norv::backend().softwareSerialPort(rx_, tx_);
}

void SoftwareSerial::begin(long speed) {
    norv::backend().serialBegin(port(), speed > 0 ? static_cast<unsigned long>(speed) : 0);
    listen();
}

void SoftwareSerial::end() {
    stopListening();
    norv::backend().serialEnd(port());
}

// The backend hears of it even when this port listened already: a test bench installed since
// has its own record.
bool SoftwareSerial::listen() {
    SoftwareSerial* const previous = listener;
    const bool replaced = previous != nullptr && previous != this;
    if (replaced) {
        norv::backend().serialListen(previous->port(), false);
    }
    listener = this;
    norv::backend().serialListen(port(), true);
    return replaced;
}

bool SoftwareSerial::isListening() {
    return listener == this;
}

bool SoftwareSerial::stopListening() {
    if (listener != this) {
        return false;
    }
    listener = nullptr;
    norv::backend().serialListen(port(), false);
    return true;
}

bool SoftwareSerial::overflow() {
    return norv::backend().serialOverflow(port());
}

size_t SoftwareSerial::write(uint8_t c) {
    return norv::backend().serialWrite(port(), c);
}

int SoftwareSerial::available() {
    return isListening() ? norv::backend().serialAvailable(port()) : 0;
}

int SoftwareSerial::read() {
    return isListening() ? norv::backend().serialRead(port()) : -1;
}

int SoftwareSerial::peek() {
    return isListening() ? norv::backend().serialPeek(port()) : -1;
}

void SoftwareSerial::flush() {}

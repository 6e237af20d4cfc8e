#include "Backend.h"

#include "Arduino.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

namespace norv {

namespace {

// The console emulation is the base class's own behaviour.
class DefaultBackend final : public Backend {};

DefaultBackend defaultBackend;

}  // namespace

namespace detail {
Backend* activeBackend = &defaultBackend;
}  // namespace detail

Backend* setBackend(Backend* b) {
    Backend* const previous = detail::activeBackend;
    detail::activeBackend = b != nullptr ? b : &defaultBackend;
    return previous;
}

namespace {

// The processor clock in units of 1 / perSecondUnits s, or `last` when clock() fails. clock()
// counts CLOCKS_PER_SEC ticks a second (a million on Linux); whole seconds and the rest are
// scaled apart, so no intermediate product can overflow.
unsigned long clockIn(unsigned long perSecondUnits, unsigned long& last) {
    const clock_t ticks = clock();
    if (ticks == static_cast<clock_t>(-1)) {
        return last;
    }
    const unsigned long perSecond = static_cast<unsigned long>(CLOCKS_PER_SEC);
    const unsigned long t = static_cast<unsigned long>(ticks);
    last = t / perSecond * perSecondUnits + t % perSecond * perSecondUnits / perSecond;
    return last;
}

}  // namespace

unsigned long Backend::millis() {
    static unsigned long last = 0;
    return clockIn(1000UL, last);
}

unsigned long Backend::micros() {
    static unsigned long last = 0;
    return clockIn(1000000UL, last);
}

void Backend::delay(unsigned long ms) {
    const unsigned long start = millis();
    while (millis() - start < ms) {
        yield();
    }
}

void Backend::delayMicroseconds(unsigned int us) {
    const unsigned long start = micros();
    while (micros() - start < us) {
    }
}

void Backend::pinMode(uint8_t pin, uint8_t mode) {
    printf("Set pin[%d] mode to %c\n", pin, mode);
}

void Backend::digitalWrite(uint8_t pin, uint8_t value) {
    printf("Set pin[%d] value to %d\n", pin, value);
}

int Backend::digitalRead(uint8_t /*pin*/) {
    return 0;
}

int Backend::analogRead(uint8_t /*pin*/) {
    return abs(rand()) & 0x3FF;
}

void Backend::analogWrite(uint8_t pin, int value) {
    printf("Set pin[%d] value to %d\n", pin, value);
}

// The console's pins never change, so no pulse arrives: 0, at once.
unsigned long Backend::pulseIn(uint8_t /*pin*/, uint8_t /*state*/, unsigned long /*timeout*/) {
    return 0;
}

int Backend::pinLevel(uint8_t /*pin*/) {
    return 0;
}

void Backend::tone(uint8_t pin, unsigned int frequency, unsigned long duration) {
    // A board ignores it: no line, as nothing happens.
    if (!tone_.start(pin, micros(), duration)) {
        return;
    }
    if (duration == 0) {
        printf("Set pin[%d] tone to %u Hz\n", pin, frequency);
    } else {
        printf("Set pin[%d] tone to %u Hz for %lu ms\n", pin, frequency, duration);
    }
}

void Backend::noTone(uint8_t pin) {
    tone_.stop(pin);
    printf("Set pin[%d] tone off\n", pin);
}

void Backend::attachInterrupt(uint8_t interrupt, void (*isr)(), int mode) {
    attached_[interrupt] = Interrupt{isr, mode};
}

void Backend::detachInterrupt(uint8_t interrupt) {
    attached_[interrupt] = Interrupt{nullptr, 0};
}

void Backend::interrupts() {
    interruptsOn_ = true;
}

void Backend::noInterrupts() {
    interruptsOn_ = false;
}

void Backend::servoAttach(const void* /*servo*/, int /*pin*/) {}

void Backend::servoDetach(const void* /*servo*/) {}

void Backend::servoWrite(const void* /*servo*/, int value) {
    printf("Servo -> %d\n", value);
}

// Serial is the console; the other ports lead nowhere: what they are given counts as sent, and
// nothing ever arrives.
size_t Backend::serialWrite(uint8_t port, uint8_t c) {
    if (port != 0) {
        return 1;
    }
    return putchar(c) == EOF ? 0 : 1;
}

int Backend::serialAvailable(uint8_t /*port*/) {
    return 0;
}

int Backend::serialRead(uint8_t /*port*/) {
    return -1;
}

int Backend::serialPeek(uint8_t /*port*/) {
    return -1;
}

// Standard output is not flushed: its text stays in call order with the pin lines.
void Backend::serialFlush(uint8_t /*port*/) {}

void Backend::serialBegin(uint8_t /*port*/, unsigned long /*baud*/) {}

void Backend::serialEnd(uint8_t /*port*/) {}

// The console never fills: as much as a board's empty transmit buffer takes.
int Backend::serialAvailableForWrite(uint8_t /*port*/) {
    return 64;
}

uint8_t Backend::softwareSerialPort(uint8_t /*rx*/, uint8_t /*tx*/) {
    return kSerialPorts;
}

void Backend::serialListen(uint8_t /*port*/, bool /*on*/) {}

bool Backend::serialOverflow(uint8_t /*port*/) {
    return false;
}

// The console has no devices on its buses: no address is acknowledged, and SPI reads the idle
// level of its data line, 0xFF.
void Backend::i2cBegin(int ownAddress) {
    if (ownAddress < 0) {
        printf("Set I2C to controller\n");
    } else {
        printf("Set I2C to target at 0x%02X\n", ownAddress);
    }
}

void Backend::i2cEnd() {
    printf("Set I2C off\n");
}

void Backend::i2cSetClock(uint32_t hz) {
    printf("Set I2C clock to %lu Hz\n", static_cast<unsigned long>(hz));
}

void Backend::i2cSetTimeout(uint32_t us) {
    printf("Set I2C time-out to %lu us\n", static_cast<unsigned long>(us));
}

uint8_t Backend::i2cWrite(uint8_t address, const uint8_t* /*data*/, size_t n, bool /*stop*/) {
    printf("I2C write to 0x%02X of %zu bytes: address not acknowledged\n", address, n);
    return 2;
}

size_t Backend::i2cRead(uint8_t address, uint8_t* /*data*/, size_t n, bool /*stop*/) {
    printf("I2C read from 0x%02X of %zu bytes: address not acknowledged\n", address, n);
    return 0;
}

void Backend::spiBegin() {
    printf("Set SPI on\n");
}

void Backend::spiEnd() {
    printf("Set SPI off\n");
}

void Backend::spiBeginTransaction(uint32_t clock, uint8_t bitOrder, uint8_t dataMode) {
    printf("Set SPI to %lu Hz, %s first, mode %d\n", static_cast<unsigned long>(clock),
           bitOrder == LSBFIRST ? "LSB" : "MSB", dataMode >> 2);
}

void Backend::spiEndTransaction() {
    printf("Set SPI transaction end\n");
}

uint8_t Backend::spiTransfer(uint8_t out) {
    printf("SPI transfer 0x%02X: read 0xFF\n", out);
    return 0xFF;
}

void Backend::spiTransferBytes(uint8_t* bytes, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        bytes[k] = spiTransfer(bytes[k]);
    }
}

}  // namespace norv

/*
 * Stands between the sketch and the console emulation while it is installed as the backend. Each
 * board call first runs enter(), which records the call's name, beats the watchdog, tells the
 * beacon and throws StopRequest if a stop was asked for, so a stopped call never reaches the
 * console. Then the Backend version is called by its qualified name, because a plain call would
 * come back to the override. Calls that may print end with output::note(). When the beats stop for
 * too long, the watchdog runs lastWords() on its own thread.
 */
#include "ConsoleGuard.h"

#include <stdio.h>

#include <utility>

#include "Output.h"

namespace norv {
namespace sketch {

// A null beacon is replaced by the guard's own, so enter() can write to it without a test. The
// watchdog is the last member: the prefix and the hook its callback uses are ready before it is
// built, and it is destroyed before they are.
ConsoleGuard::ConsoleGuard(testbench::Beacon* beacon, std::chrono::milliseconds limit,
                           std::string prefix, void (*atHang)())
    : beacon_(beacon != nullptr ? beacon : &ownBeacon_),
      prefix_(std::move(prefix)),
      atHang_(atHang),
      previous_(setBackend(this)),
      watchdog_([this] { lastWords(); }, testbench::kHangStatus) {
    watchdog_.setLimit(limit);
}

// Puts back the backend found at construction, so nested guards must go in the reverse order of
// their creation. This runs before the members are destroyed, so new board calls have already
// stopped reaching the watchdog when it goes.
ConsoleGuard::~ConsoleGuard() {
    setBackend(previous_);
}

// Runs while the sketch's thread may still be stuck, which is why the last call is read from an
// atomic. The name is stored on entry to a call, so with "delay()" shown, the hang may be inside
// delay() or in the code that followed it. Relaxed order is enough because the pointer leads to a
// string literal, which never changes or goes away.
void ConsoleGuard::lastWords() const {
    fflush(stdout);
    fprintf(stderr,
            "%sboard code hung: a guarded section went %lld ms of wall time without a board "
            "call; last board call: %s (the process ends here, with status %d)\n",
            prefix_.c_str(), static_cast<long long>(watchdog_.limit().count()),
            lastCall_.load(std::memory_order_relaxed), testbench::kHangStatus);
    // The message goes out before the hook runs, so it is not lost if the hook itself gets stuck.
    fflush(stderr);
    if (atHang_ != nullptr) {
        atHang_();
    }
}

// Each call goes to the console as it would without the guard.

unsigned long ConsoleGuard::millis() {
    // A loop that polls the clock beats the watchdog on each turn, so busy waiting of this kind
    // does not count as a hang.
    enter("millis()");
    return Backend::millis();
}

unsigned long ConsoleGuard::micros() {
    enter("micros()");
    return Backend::micros();
}

void ConsoleGuard::delay(unsigned long ms) {
    // Comes before the wait, so a stop already asked for ends the call without waiting out `ms`.
    enter("delay()");
    Backend::delay(ms);
}

void ConsoleGuard::delayMicroseconds(unsigned int us) {
    enter("delayMicroseconds()");
    Backend::delayMicroseconds(us);
}

void ConsoleGuard::pinMode(uint8_t pin, uint8_t mode) {
    enter("pinMode()");
    Backend::pinMode(pin, mode);
    // Comes after the console has acted, so that anything the call printed is covered.
    testbench::output::note();
}

void ConsoleGuard::digitalWrite(uint8_t pin, uint8_t value) {
    enter("digitalWrite()");
    Backend::digitalWrite(pin, value);
    testbench::output::note();
}

int ConsoleGuard::digitalRead(uint8_t pin) {
    // Pin and serial reads beat the watchdog like other calls but have no output to note.
    enter("digitalRead()");
    return Backend::digitalRead(pin);
}

int ConsoleGuard::analogRead(uint8_t pin) {
    enter("analogRead()");
    return Backend::analogRead(pin);
}

void ConsoleGuard::analogWrite(uint8_t pin, int value) {
    enter("analogWrite()");
    Backend::analogWrite(pin, value);
    testbench::output::note();
}

unsigned long ConsoleGuard::pulseIn(uint8_t pin, uint8_t state, unsigned long timeout) {
    enter("pulseIn()");
    return Backend::pulseIn(pin, state, timeout);
}

void ConsoleGuard::tone(uint8_t pin, unsigned int frequency, unsigned long duration) {
    enter("tone()");
    Backend::tone(pin, frequency, duration);
    testbench::output::note();
}

void ConsoleGuard::noTone(uint8_t pin) {
    enter("noTone()");
    Backend::noTone(pin);
    testbench::output::note();
}

void ConsoleGuard::attachInterrupt(uint8_t interrupt, void (*isr)(), int mode) {
    // This call and the three after it deal with interrupts only and leave out the note.
    enter("attachInterrupt()");
    Backend::attachInterrupt(interrupt, isr, mode);
}

void ConsoleGuard::detachInterrupt(uint8_t interrupt) {
    enter("detachInterrupt()");
    Backend::detachInterrupt(interrupt);
}

void ConsoleGuard::interrupts() {
    enter("interrupts()");
    Backend::interrupts();
}

void ConsoleGuard::noInterrupts() {
    enter("noInterrupts()");
    Backend::noInterrupts();
}

void ConsoleGuard::servoAttach(const void* servo, int pin) {
    // The servo is passed on as an opaque pointer and is not dereferenced here.
    enter("Servo::attach()");
    Backend::servoAttach(servo, pin);
    testbench::output::note();
}

void ConsoleGuard::servoDetach(const void* servo) {
    enter("Servo::detach()");
    Backend::servoDetach(servo);
    testbench::output::note();
}

void ConsoleGuard::servoWrite(const void* servo, int value) {
    enter("Servo::write()");
    Backend::servoWrite(servo, value);
    testbench::output::note();
}

size_t ConsoleGuard::serialWrite(uint8_t port, uint8_t c) {
    enter("Serial.write()");
    // The result is held so that the note can follow the write. One call carries one byte, so a
    // text of 3 bytes makes 3 beats and 3 notes.
    const size_t result = Backend::serialWrite(port, c);
    testbench::output::note();
    return result;
}

int ConsoleGuard::serialAvailable(uint8_t port) {
    // A sketch waiting for input in a loop around this call stays alive for the watchdog, and a
    // stop request can still break the loop from here.
    enter("Serial.available()");
    return Backend::serialAvailable(port);
}

int ConsoleGuard::serialRead(uint8_t port) {
    enter("Serial.read()");
    return Backend::serialRead(port);
}

int ConsoleGuard::serialPeek(uint8_t port) {
    enter("Serial.peek()");
    return Backend::serialPeek(port);
}

void ConsoleGuard::serialFlush(uint8_t port) {
    enter("Serial.flush()");
    Backend::serialFlush(port);
    // Noted although no new byte is written, unlike serialBegin() and serialEnd().
    testbench::output::note();
}

void ConsoleGuard::serialBegin(uint8_t port, unsigned long baud) {
    enter("Serial.begin()");
    Backend::serialBegin(port, baud);
}

void ConsoleGuard::serialEnd(uint8_t port) {
    enter("Serial.end()");
    Backend::serialEnd(port);
}

int ConsoleGuard::serialAvailableForWrite(uint8_t port) {
    enter("Serial.availableForWrite()");
    return Backend::serialAvailableForWrite(port);
}

void ConsoleGuard::i2cBegin(int ownAddress) {
    enter("Wire.begin()");
    Backend::i2cBegin(ownAddress);
    testbench::output::note();
}

void ConsoleGuard::i2cEnd() {
    enter("Wire.end()");
    Backend::i2cEnd();
    testbench::output::note();
}

void ConsoleGuard::i2cSetClock(uint32_t hz) {
    enter("Wire.setClock()");
    Backend::i2cSetClock(hz);
    testbench::output::note();
}

void ConsoleGuard::i2cSetTimeout(uint32_t us) {
    enter("Wire.setWireTimeout()");
    Backend::i2cSetTimeout(us);
    testbench::output::note();
}

uint8_t ConsoleGuard::i2cWrite(uint8_t address, const uint8_t* data, size_t n, bool stop) {
    // The name is the one the sketch's author knows: the Wire library queues bytes in write() and
    // sends them in endTransmission().
    enter("Wire.endTransmission()");
    const uint8_t result = Backend::i2cWrite(address, data, n, stop);
    testbench::output::note();
    return result;
}

size_t ConsoleGuard::i2cRead(uint8_t address, uint8_t* data, size_t n, bool stop) {
    enter("Wire.requestFrom()");
    const size_t result = Backend::i2cRead(address, data, n, stop);
    // Unlike the pin and serial reads, a bus read is noted too.
    testbench::output::note();
    return result;
}

void ConsoleGuard::spiBegin() {
    enter("SPI.begin()");
    Backend::spiBegin();
    testbench::output::note();
}

void ConsoleGuard::spiEnd() {
    enter("SPI.end()");
    Backend::spiEnd();
    testbench::output::note();
}

void ConsoleGuard::spiBeginTransaction(uint32_t clock, uint8_t bitOrder, uint8_t dataMode) {
    enter("SPI.beginTransaction()");
    Backend::spiBeginTransaction(clock, bitOrder, dataMode);
    testbench::output::note();
}

void ConsoleGuard::spiEndTransaction() {
    enter("SPI.endTransaction()");
    Backend::spiEndTransaction();
    testbench::output::note();
}

uint8_t ConsoleGuard::spiTransfer(uint8_t out) {
    enter("SPI.transfer()");
    // SPI sends and receives at once, so the byte that came in is kept until the output is noted.
    const uint8_t result = Backend::spiTransfer(out);
    testbench::output::note();
    return result;
}

}  // namespace sketch
}  // namespace norv

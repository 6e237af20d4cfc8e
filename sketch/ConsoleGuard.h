// The hang guard of a run on the console emulation: a backend that passes every board call on
// to the console unchanged, beating a watchdog and reporting the call to a beacon (Guard.h) on
// the way, and noting standard output for a supervisor after each call that prints.
#ifndef NORV_SKETCH_CONSOLE_GUARD_H
#define NORV_SKETCH_CONSOLE_GUARD_H

#include <atomic>
#include <chrono>
#include <string>

#include "Backend.h"
#include "Guard.h"
#include "Watchdog.h"

namespace norv {
namespace sketch {

class ConsoleGuard final : public Backend {
  public:
    // Installs itself until destroyed; `beacon` may be null. A pass that makes no board call
    // for `limit` of wall time (0: none) ends the process with the hang status, after a message
    // that starts with `prefix` and `atHang` (called on the watchdog's thread).
    ConsoleGuard(testbench::Beacon* beacon, std::chrono::milliseconds limit, std::string prefix,
                 void (*atHang)());
    ~ConsoleGuard();
    ConsoleGuard(const ConsoleGuard&) = delete;
    ConsoleGuard& operator=(const ConsoleGuard&) = delete;

    // Runs fn as one pass: watched from its start to its end.
    template <typename F>
    void pass(F&& fn) {
        watchdog_.arm();
        fn();
        watchdog_.disarm();
    }

    const char* lastCall() const { return lastCall_.load(std::memory_order_relaxed); }

    unsigned long millis() override;
    unsigned long micros() override;
    void delay(unsigned long ms) override;
    void delayMicroseconds(unsigned int us) override;
    void pinMode(uint8_t pin, uint8_t mode) override;
    void digitalWrite(uint8_t pin, uint8_t value) override;
    int digitalRead(uint8_t pin) override;
    int analogRead(uint8_t pin) override;
    void analogWrite(uint8_t pin, int value) override;
    unsigned long pulseIn(uint8_t pin, uint8_t state, unsigned long timeout) override;
    void tone(uint8_t pin, unsigned int frequency, unsigned long duration) override;
    void noTone(uint8_t pin) override;
    void attachInterrupt(uint8_t interrupt, void (*isr)(), int mode) override;
    void detachInterrupt(uint8_t interrupt) override;
    void interrupts() override;
    void noInterrupts() override;
    void servoAttach(const void* servo, int pin) override;
    void servoDetach(const void* servo) override;
    void servoWrite(const void* servo, int value) override;
    size_t serialWrite(uint8_t port, uint8_t c) override;
    int serialAvailable(uint8_t port) override;
    int serialRead(uint8_t port) override;
    int serialPeek(uint8_t port) override;
    void serialFlush(uint8_t port) override;
    void serialBegin(uint8_t port, unsigned long baud) override;
    void serialEnd(uint8_t port) override;
    int serialAvailableForWrite(uint8_t port) override;
    void i2cBegin(int ownAddress) override;
    void i2cEnd() override;
    void i2cSetClock(uint32_t hz) override;
    void i2cSetTimeout(uint32_t us) override;
    uint8_t i2cWrite(uint8_t address, const uint8_t* data, size_t n, bool stop) override;
    size_t i2cRead(uint8_t address, uint8_t* data, size_t n, bool stop) override;
    void spiBegin() override;
    void spiEnd() override;
    void spiBeginTransaction(uint32_t clock, uint8_t bitOrder, uint8_t dataMode) override;
    void spiEndTransaction() override;
    uint8_t spiTransfer(uint8_t out) override;

  private:
    void enter(const char* call) {
        lastCall_.store(call, std::memory_order_relaxed);
        watchdog_.beat();
        beacon_->call = call;
        if (beacon_->stop != 0) {
            throw testbench::StopRequest(beacon_->stop);
        }
    }
    void lastWords() const;

    testbench::Beacon ownBeacon_;
    testbench::Beacon* beacon_;
    std::atomic<const char*> lastCall_{"none"};
    std::string prefix_;
    void (*atHang_)();
    Backend* previous_;
    testbench::Watchdog watchdog_;
};

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_CONSOLE_GUARD_H

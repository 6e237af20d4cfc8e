// The host test bench: a backend for the board interface that runs board code on a board time
// the test controls, feeds its serial ports, scripts its input pins, records its outputs and
// guards against code that never returns. Constructing a Bench installs it; destroying it puts
// the console emulation back. It composes the clock (Time.h), the serial ports (SerialPort.h),
// the pins (Pin.h), the buses (Bus.h), the trace (Trace.h) and the hang guard (Guard.h).
//
// Board time counts microseconds in 64 bits from 0. millis() and micros() show it as a board
// does, in 32 bits: millis() wraps after 2^32 ms and micros() after 2^32 us (kMillisWrap,
// kMicrosWrap), so a test can start just before a wrap. Every read of the clock, of a pin or of
// a serial port that has nothing moves board time on by the idle step after it, so busy waits
// end.
#ifndef NORV_TESTBENCH_BENCH_H
#define NORV_TESTBENCH_BENCH_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Backend.h"
#include "Bus.h"
#include "Guard.h"
#include "Pin.h"
#include "SerialPort.h"
#include "Time.h"
#include "Trace.h"
#include "Watchdog.h"

namespace norv::testbench {

namespace network {
class Link;
}

// What leaves a board for the others in a network (network/Link.h) besides its serial bytes:
// each change the program makes to a pin (its mode, a level written, a PWM duty), after the
// pin has taken it, and the I2C address it takes as a target (-1: none).
class Outside {
  public:
    virtual void pinChanged(uint8_t pin, Entry::Kind kind) = 0;
    virtual void addressTaken(int ownAddress) = 0;

  protected:
    ~Outside() = default;
};

// Two outputs fought on a net while the program ran (a board would be damaged): parts of a
// circuit, or pins of boards wired together. what() names both and the board time.
class ContentionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The board time at which a bench made at start-up begins: 0, unless the program defines this
// function (it is weak), for example to start its constructors just before millis() wraps.
uint64_t startTime();

class Bench final : public Backend {
  public:
    // Only one bench can be installed at a time; a second one throws std::logic_error. A bench
    // made at start-up that nobody has taken is dropped for the new one.
    Bench();
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // ---- Start-up

    // A program that links norv::testbench_startup gets a bench before any of its constructors
    // run, at startTime(), so that the constructors of a sketch under test already run on board
    // time and are traced. The first call takes that bench, with what the constructors did to
    // it; later calls, and every call in other programs, give a new bench.
    static std::unique_ptr<Bench> takeStartUp();
    // Makes the start-up bench; norv::testbench_startup calls it before the constructors.
    static void makeStartUp();

    // ---- Board time

    uint64_t now() const { return clock_.now(); }
    const Clock& clock() const { return clock_; }
    // Moves the clock to t, firing what falls due on the way. Board time never goes back: a t
    // before now() throws std::invalid_argument and changes nothing.
    void setTime(uint64_t t) { clock_.setTime(t); }
    // As setTime, but a t that has passed is no error and does nothing. Board time ends at
    // kEndOfTime: a move past it throws std::out_of_range, so it never wraps back.
    void runTo(uint64_t t) { clock_.runTo(t); }
    void advance(uint64_t d) { clock_.advance(d); }
    // How far each idle read moves the clock; 10 us unless set (about what polling costs a
    // 16 MHz board). 0 stops the clock for reads, so a busy wait then hangs.
    void setIdleStep(uint64_t d) { clock_.setIdleStep(d); }
    uint64_t idleStep() const { return clock_.idleStep(); }
    // Calls fn at board time t (at once, on the next move of the clock, if t has passed).
    // Callbacks due at the same time run in the order they were scheduled.
    void at(uint64_t t, std::function<void()> fn) { clock_.at(t, std::move(fn)); }
    // As at(), on behalf of `owner`: cancel(owner) makes what it scheduled do nothing (a part
    // that goes while the bench runs on).
    void at(uint64_t t, std::function<void()> fn, const void* owner) {
        clock_.at(t, std::move(fn), owner);
    }
    void cancel(const void* owner) { clock_.cancel(owner); }
    // Board time follows the wall clock from now on (for a person at a terminal): reads see
    // the time that has passed, and waits sleep. Off unless set; it cannot be turned off.
    void followRealTime() { clock_.followRealTime(); }
    bool realTime() const { return clock_.realTime(); }

    // ---- Serial ports

    using Port = SerialPort;
    // 0 is Serial, 1 to 3 are Serial1 to Serial3.
    Port& serial(uint8_t port = 0);
    // The software serial port on these receive and transmit pins (SoftwareSerial.h), the
    // same before and after the program makes its SoftwareSerial: fed and read as Serial is,
    // at the rate its begin() sets; its bytes are in the trace on its pins (pin_tx, pin_rx).
    // What arrives while the program has another port listen is lost and reported.
    Port& softwareSerial(uint8_t rx, uint8_t tx);
    // The line rate: once begin(baud) has set it, each byte a port sends or receives takes ten
    // bit times of board time, and writes wait while the 64-byte transmit buffer is full. On
    // unless turned off; off, bytes take no time.
    void setLineRate(bool on);

    // ---- Pins

    using Pin = testbench::Pin;
    // A pin of the board profile the program is built for; another throws std::out_of_range
    // with the profile's pin count. (The program's own calls on such a pin are answered as the
    // console emulation answers them.)
    Pin& pin(uint8_t n);
    // Called with each change the program makes to a pin, as it enters the trace (a circuit
    // listens so); one watcher, null for none.
    void watchPins(std::function<void(const Entry&)> fn) { pins_.watch(std::move(fn)); }

    // ---- Buses

    // Attaches a model to an I2C address (7 bits) or behind an SPI chip-select pin, which
    // selects it while the program holds the pin low. The bench does not own the device; a
    // device destroyed while attached detaches itself. An I2C address above 0x7F, or one that
    // has a device already, throws std::invalid_argument (detach the first one to replace it);
    // a second SPI device behind the same pin replaces the first.
    void attachI2c(uint8_t address, Device& device);
    void attachSpi(uint8_t chipSelect, Device& device) { buses_.attachSpi(chipSelect, &device); }
    void detachI2c(uint8_t address) { buses_.attachI2c(address, nullptr); }
    // The device attached at an address, or nullptr.
    Device* attachedI2c(uint8_t address) const { return buses_.attachedI2c(address); }
    void detachSpi(uint8_t chipSelect) { buses_.attachSpi(chipSelect, nullptr); }
    // The test as a controller on the bus and the board a target (after Wire.begin(address)):
    // bytes written to it reach its onReceive (status 0; 3 for bytes beyond its 32-byte
    // buffer, which it does not take; 2 when the board is not a target at `address`), and a
    // read of up to `n` bytes calls its onRequest and gives what it wrote there (at most 32).
    int i2cToBoard(uint8_t address, const std::vector<uint8_t>& bytes) {
        return buses_.toBoard(address, bytes);
    }
    std::vector<uint8_t> i2cFromBoard(uint8_t address, size_t n) {
        return buses_.fromBoard(address, n);
    }
    // Every transaction with an address or chip select, from the trace, as a pin's history.
    std::vector<Transaction> i2cHistory(uint8_t address) const {
        return i2cTransactions(trace_, address);
    }
    std::vector<Transaction> spiHistory(uint8_t chipSelect) const {
        return spiTransactions(trace_, chipSelect);
    }

    // ---- Recording

    const Trace& trace() const { return trace_; }
    // A circuit's part changed state (Entry::Part), and the name it has in the files.
    void recordPart(uint8_t where, int32_t value) {
        trace_.add(Entry{now(), Entry::Part, where, value});
    }
    void namePart(uint8_t where, const std::string& name) { trace_.setPartName(where, name); }
    // The trace keeps this many entries (1 Mi unless set) and counts the rest as dropped.
    void setTraceCapacity(size_t n) { trace_.setCapacity(n); }
    // The trace goes to `store` from now on (see TraceStore), within its capacity.
    void setTraceStore(TraceStore* store) { trace_.useStore(store); }
    void setStubLines(StubLines mode) { pins_.setStubLines(mode); }
    const std::string& stubText() const { return pins_.stubText(); }
    // What did not go as a test would assume: dropped trace entries, dropped or unread serial
    // input, devices that threw, I2C addresses that nothing answers, SPI chip selects left low
    // or selected together. Empty when
    // there is nothing to say.
    std::string report() const;

    // ---- The hang guard

    // Board time a guarded section (run, each pass of loop) may take: an hour unless set
    // (kDefaultHangLimit), 0 for no limit. The first board call past it throws a HangError
    // naming the board time and the last board call.
    void setHangLimit(uint64_t boardTime) { guard_.setLimit(boardTime); }
    // Wall time a guarded section may go without any board call (a bare spin): 10 s unless
    // set, 0 for none. Then the process ends with kHangStatus and a message with the board time
    // and the last board call on standard error, after standard output is flushed and `fn`
    // (atWatchdog) has run on the watchdog's thread.
    void setWatchdogLimit(std::chrono::milliseconds limit) { guard_.setWatchdogLimit(limit); }
    void atWatchdog(std::function<void()> fn) { guard_.atWatchdog(std::move(fn)); }
    // Each board call is reported to `beacon` too (Guard.h), for a supervising process.
    void setBeacon(Beacon* beacon) { guard_.setBeacon(beacon); }
    // What starts both hang messages: the program's name and ": ", say.
    void setMessagePrefix(std::string prefix) { guard_.setMessagePrefix(std::move(prefix)); }
    // Runs fn as a guarded section.
    void run(const std::function<void()>& fn) { guard_.run(fn); }
    // Calls fn over and over, each pass a guarded section, until board time reaches `until`. A
    // pass that does not move the clock costs the idle step.
    void loop(const std::function<void()>& fn, uint64_t until) { guard_.loop(fn, until); }
    // setup() once, then loop() until board time reaches `until`; after each loop(), the
    // serial hooks the program defines (serialEvent() and the others) of ports with input.
    // Each call starts the sketch anew: a second runSketch runs setup() again, as a reset does.
    void runSketch(void (*setup)(), void (*loop)(), uint64_t until);
    // Goes on with a sketch that runSketch started: loop() and the serial hooks, as there,
    // until board time reaches `until`, without setup(). For a test that acts between two
    // stretches of one run.
    void continueSketch(void (*loop)(), uint64_t until);
    // The name of the latest board call, for reports.
    const char* lastCall() const { return guard_.lastCall(); }

    // ---- The backend

    unsigned long millis() override;
    void pinMode(uint8_t pin, uint8_t mode) override;
    void digitalWrite(uint8_t pin, uint8_t value) override;
    int digitalRead(uint8_t pin) override;
    int analogRead(uint8_t pin) override;
    void analogWrite(uint8_t pin, int value) override;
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
    uint8_t softwareSerialPort(uint8_t rx, uint8_t tx) override;
    void serialListen(uint8_t port, bool on) override;
    bool serialOverflow(uint8_t port) override;

    unsigned long micros() override;
    void delay(unsigned long ms) override;
    void delayMicroseconds(unsigned int us) override;
    unsigned long pulseIn(uint8_t pin, uint8_t state, unsigned long timeout) override;
    int pinLevel(uint8_t pin) override { return pins_.levelNow(pin); }
    void tone(uint8_t pin, unsigned int frequency, unsigned long duration) override;
    void noTone(uint8_t pin) override;
    void attachInterrupt(uint8_t interrupt, void (*isr)(), int mode) override;
    void detachInterrupt(uint8_t interrupt) override;
    void interrupts() override;
    void noInterrupts() override;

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
    void spiTransferBytes(uint8_t* bytes, size_t n) override;

    // The board's connections to other boards; nullptr: none.
    void connect(Outside* outside) { outside_ = outside; }

  private:
    friend class network::Link;
    void enter(const char* call) { guard_.enter(call); }
    // A hardware port by its number, or a software one.
    Port& port(uint8_t n) {
        if (n < kSerialPorts) {
            return ports_[n];
        }
        return *software_[n - kSerialPorts];
    }

    // The clock outlives the guard, whose watchdog thread reads it.
    Clock clock_;
    Trace trace_{size_t{1} << 20};
    std::array<Port, kSerialPorts> ports_;
    // The software ports, numbered from kSerialPorts in the order their pins were first named.
    std::vector<std::unique_ptr<Port>> software_;
    bool lineRate_ = true;
    Pins pins_;
    Buses buses_;
    Backend* previous_ = nullptr;
    Outside* outside_ = nullptr;
    Guard guard_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_BENCH_H

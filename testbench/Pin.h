// The pins on the bench: the inputs a test scripts, what the program made of each pin (modes,
// levels, duties, servos, tones), and the interrupts the inputs' edges raise.
#ifndef NORV_TESTBENCH_PIN_H
#define NORV_TESTBENCH_PIN_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Backend.h"
#include "Time.h"
#include "Tone.h"
#include "Trace.h"

namespace norv::testbench {

// What becomes of the lines the console emulation prints for pins and servos.
enum class StubLines {
    Keep,    // printed on standard output, as without the bench
    Stderr,  // printed on standard error, so that standard output carries Serial alone
    Drop,    // not printed (the default: the trace has the same facts)
    Record,  // kept in memory for stubText()
};

class Pins;

class Pin {
  public:
    // Digital input: a constant level from now, a level from board time t, a sequence of
    // {time, level} steps, or a function of board time (read when the program reads).
    Pin& set(int level);
    Pin& setAt(uint64_t t, int level);
    Pin& sequence(const std::vector<std::pair<uint64_t, int>>& steps);
    Pin& follow(std::function<int(uint64_t)> level);
    // Analog input, the same ways, 0..1023 (values outside are clamped). The values of a
    // function enter the trace as the program reads them.
    Pin& setAnalog(int value);
    Pin& setAnalogAt(uint64_t t, int value);
    Pin& followAnalog(std::function<int(uint64_t)> value);

    // What the program made of it: the mode (-1 before pinMode), the level it last wrote,
    // the duty it last wrote (-1 before analogWrite), the servo position (-1 before any).
    int mode() const { return mode_; }
    int level() const { return level_; }
    int duty() const { return duty_; }
    int servo() const { return servo_; }
    // Whether its pull-up is on: INPUT_PULLUP turns it on and INPUT off, and so does writing
    // HIGH or LOW while the pin is not an output, as on a board. An input that nothing drives
    // reads its pull-up's level.
    bool pullUp() const { return pullUp_; }
    // Every change of one kind on this pin, with its board time, from the trace.
    std::vector<std::pair<uint64_t, int>> history(Entry::Kind kind = Entry::Digital) const;

  private:
    friend class Pins;
    void input(int level);

    Pins* bank_ = nullptr;
    uint8_t number_ = 0;
    int mode_ = -1;
    int level_ = 0;
    bool written_ = false;
    bool pullUp_ = false;
    int duty_ = -1;
    int servo_ = -1;
    int inputLevel_ = -1;  // -1: none set
    int analog_ = 0;
    std::function<int(uint64_t)> levelFn_;
    std::function<int(uint64_t)> analogFn_;
};

// All 256 pins, with the program's side of each board call on them. `board` keeps the record of
// attached interrupts and of the interrupt flag.
class Pins {
  public:
    Pins(Clock& clock, Trace& trace, const Backend& board);
    Pins(const Pins&) = delete;
    Pins& operator=(const Pins&) = delete;

    Pin& operator[](uint8_t n) { return pins_[n]; }

    void pinMode(uint8_t pin, uint8_t mode);
    void digitalWrite(uint8_t pin, uint8_t value);
    int digitalRead(uint8_t pin);
    // What digitalRead would read now, without its idle step.
    int levelNow(uint8_t pin) const { return inputLevel(pins_[pin]); }
    int analogRead(uint8_t pin);
    void analogWrite(uint8_t pin, int value);
    void servoAttach(const void* servo, int pin);
    void servoDetach(const void* servo);
    void servoWrite(const void* servo, int value);
    unsigned long pulseIn(uint8_t pin, uint8_t state, unsigned long timeout);
    void tone(uint8_t pin, unsigned int frequency, unsigned long duration);
    void noTone(uint8_t pin);
    // An interrupt was attached or detached: a flag raised before it no longer counts.
    void clearPending(uint8_t interrupt) { pending_[interrupt] = false; }
    // Flagged interrupts run lowest number first, one at a time, when interrupts are on.
    void serviceInterrupts();

    // Called with each change the program makes to a pin (mode, level, duty, servo, tone), as
    // it enters the trace; a circuit's board part listens so (one watcher; null for none).
    void watch(std::function<void(const Entry&)> fn) { watcher_ = std::move(fn); }

    void setStubLines(StubLines mode) { stubLines_ = mode; }
    const std::string& stubText() const { return stubText_; }
    // The pins' lines of Bench::report().
    void report(std::string& out) const;

  private:
    friend class Pin;
    void record(Entry::Kind kind, uint8_t where, int32_t value) {
        const Entry e{clock_.now(), kind, where, value};
        trace_.add(e);
        if (watcher_ && kind != Entry::Input && kind != Entry::Analog) {
            watcher_(e);
        }
    }
    // Keeps a pin's new state and records it when it changed (or `always`); says whether it
    // recorded.
    bool update(int& state, int value, Entry::Kind kind, uint8_t where, bool always = false) {
        if (state == value && !always) {
            return false;
        }
        state = value;
        record(kind, where, value);
        return true;
    }
    // The line the console emulation prints for a pin or servo call, printf-style, sent where
    // setStubLines says; the frequent calls ask stubbing() first, so that a dropped line costs
    // no call.
    bool stubbing() const { return stubLines_ != StubLines::Drop; }
    void stubLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Reads the pin until it shows `level` (true) or the deadline comes (false); `seen` is the
    // time of the last reading.
    bool awaitLevel(uint8_t pin, int level, uint64_t deadline, uint64_t& seen);
    int inputLevel(const Pin& p) const;
    void edge(uint8_t pin, int level);

    Clock& clock_;
    Trace& trace_;
    const Backend& board_;
    std::array<Pin, 256> pins_;
    std::array<bool, 256> pending_{};
    std::array<unsigned, 256> toneGeneration_{};
    ToneGenerator toneGenerator_;
    std::vector<std::pair<const void*, int>> servos_;
    std::function<void(const Entry&)> watcher_;
    StubLines stubLines_ = StubLines::Drop;
    std::string stubText_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PIN_H

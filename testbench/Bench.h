// The host test bench: a backend for the board interface that runs board code on a board time
// the test controls, feeds its serial ports, scripts its input pins, records its outputs and
// guards against code that never returns. Constructing a Bench installs it; destroying it puts
// the console emulation back.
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
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Backend.h"
#include "Trace.h"
#include "Watchdog.h"

namespace norv::testbench {

// Board time: microseconds.
constexpr uint64_t ms(uint64_t n) {
    return n * 1000u;
}
constexpr uint64_t seconds(uint64_t n) {
    return n * 1000000u;
}
// The board times at which millis() and micros() come back to 0.
constexpr uint64_t kMillisWrap = (uint64_t{1} << 32) * 1000u;
constexpr uint64_t kMicrosWrap = uint64_t{1} << 32;

// Thrown out of a board call when a guarded section has run past its wall-time limit.
class HangError : public std::runtime_error {
  public:
    HangError(uint64_t boardTime, const char* lastCall);
    uint64_t boardTime;
    const char* lastCall;
};

// What becomes of the lines the console emulation prints for pins and servos.
enum class StubLines {
    Keep,    // printed on standard output, as without the bench
    Stderr,  // printed on standard error, so that standard output carries Serial alone
    Drop,    // not printed (the default: the trace has the same facts)
    Record,  // kept in memory for stubText()
};

class Bench final : public Backend {
  public:
    // Only one bench can be installed at a time; a second one throws std::logic_error.
    Bench();
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // ---- Board time

    uint64_t now() const { return now_.load(std::memory_order_relaxed); }
    // Moves the clock to t, firing what falls due on the way. Board time never goes back: a t
    // before now() throws std::invalid_argument and changes nothing.
    void setTime(uint64_t t);
    // As setTime, but a t that has passed is no error and does nothing.
    void runTo(uint64_t t);
    void advance(uint64_t d) { runTo(now() + d); }
    // How far each idle read moves the clock; 10 us unless set (about what polling costs a
    // 16 MHz board). 0 stops the clock for reads, so a busy wait then hangs.
    void setIdleStep(uint64_t d) { idleStep_ = d; }
    uint64_t idleStep() const { return idleStep_; }
    // Calls fn at board time t (at once, on the next move of the clock, if t has passed).
    // Callbacks due at the same time run in the order they were scheduled.
    void at(uint64_t t, std::function<void()> fn);
    // Board time follows the wall clock from now on (for a person at a terminal): reads see
    // the time that has passed, and waits sleep. Off unless set; it cannot be turned off.
    void followRealTime();
    bool realTime() const { return realTime_; }

    // ---- Serial ports

    class Port {
      public:
        // Input that arrives now or at board time t: bytes, a string, or a line ("\n" added).
        void feed(const std::string& bytes);
        void feedAt(uint64_t t, const std::string& bytes);
        void feedLine(const std::string& line) { feed(line + "\n"); }
        void feedLineAt(uint64_t t, const std::string& line) { feedAt(t, line + "\n"); }
        // Answers the program: each line it writes (up to "\n", without "\r\n") is handed to
        // fn, and what fn returns arrives `delay` later. An empty answer sends nothing.
        void respond(std::function<std::string(const std::string& line)> fn, uint64_t delay = 0);

        // Everything the program wrote, as text (up to 16 MiB; report() tells of more), and the
        // same with each byte's board time, from the trace.
        const std::string& text() const { return text_; }
        std::vector<std::pair<uint64_t, uint8_t>> written() const;
        void clearText() { text_.clear(); }
        // Bytes that have arrived and that the program has not read.
        size_t unread() const { return rx_.size(); }
        // At most this many bytes wait to be read (64 KiB unless set; a board has 64). What
        // arrives beyond it is dropped and counted.
        void setReceiveCapacity(size_t n) { rxCapacity_ = n; }
        size_t receiveDropped() const { return rxDropped_; }
        // Takes input from the process's standard input too, without blocking, until it ends.
        void connectTerminal();
        // Copies what the program writes to standard output as well.
        void echo(bool on) { echo_ = on; }

      private:
        friend class Bench;
        void arrive(const std::string& bytes);
        void pollTerminal();

        Bench* bench_ = nullptr;
        uint8_t number_ = 0;
        std::deque<uint8_t> rx_;
        size_t rxCapacity_ = 65536;
        size_t rxDropped_ = 0;
        std::string text_;
        size_t textDropped_ = 0;
        std::string line_;
        std::function<std::string(const std::string&)> responder_;
        uint64_t responseDelay_ = 0;
        bool terminal_ = false;
        bool echo_ = false;
    };
    // 0 is Serial, 1 to 3 are Serial1 to Serial3.
    Port& serial(uint8_t port = 0);

    // ---- Pins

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
        // Every change of one kind on this pin, with its board time, from the trace.
        std::vector<std::pair<uint64_t, int>> history(Entry::Kind kind = Entry::Digital) const;

      private:
        friend class Bench;
        void input(int level);

        Bench* bench_ = nullptr;
        uint8_t number_ = 0;
        int mode_ = -1;
        int level_ = 0;
        bool written_ = false;
        int duty_ = -1;
        int servo_ = -1;
        int inputLevel_ = -1;  // -1: none set
        int analog_ = 0;
        std::function<int(uint64_t)> levelFn_;
        std::function<int(uint64_t)> analogFn_;
    };
    Pin& pin(uint8_t n) { return pins_[n]; }

    // ---- Recording

    const Trace& trace() const { return trace_; }
    // The trace keeps this many entries (1 Mi unless set) and counts the rest as dropped.
    void setTraceCapacity(size_t n) { trace_.setCapacity(n); }
    void setStubLines(StubLines mode) { stubLines_ = mode; }
    const std::string& stubText() const { return stubText_; }
    // What did not go as a test would assume: dropped trace entries, dropped or unread serial
    // input. Empty when there is nothing to say.
    std::string report() const;

    // ---- The hang guard

    // Wall time a guarded section may take: 45 ms unless set (or NORV_TESTBENCH_HANG_MS).
    void setHangLimit(std::chrono::milliseconds limit) { watchdog_.setLimit(limit); }
    // Runs fn as a guarded section: a HangError ends it if it runs past the limit.
    void run(const std::function<void()>& fn);
    // Calls fn over and over, each pass a guarded section, until board time reaches `until`. A
    // pass that does not move the clock costs the idle step.
    void loop(const std::function<void()>& fn, uint64_t until);
    // setup() once, then loop() until board time reaches `until`.
    void runSketch(void (*setup)(), void (*loop)(), uint64_t until);
    // The name of the latest board call, for reports.
    const char* lastCall() const { return lastCall_.load(std::memory_order_relaxed); }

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

    unsigned long micros() override;
    void delay(unsigned long ms) override;
    void delayMicroseconds(unsigned int us) override;
    unsigned long pulseIn(uint8_t pin, uint8_t state, unsigned long timeout) override;
    void tone(uint8_t pin, unsigned int frequency, unsigned long duration) override;
    void noTone(uint8_t pin) override;
    void attachInterrupt(uint8_t interrupt, void (*isr)(), int mode) override;
    void detachInterrupt(uint8_t interrupt) override;
    void interrupts() override;
    void noInterrupts() override;

  private:
    struct Event {
        uint64_t time;
        uint64_t order;
        std::function<void()> fire;
    };

    // Every board call starts here: it names itself for the hang report and ends a section
    // that has outlived its limit.
    void enter(const char* call) {
        lastCall_.store(call, std::memory_order_relaxed);
        if (watchdog_.expired()) {
            hang();
        }
    }
    [[noreturn]] void hang();
    void idle() {
        if (realTime_) {
            followWallClock();
        } else {
            moveTo(now() + idleStep_);
        }
    }
    void followWallClock();
    // Fires what is due at or before now, so that a read sees it.
    void settle() {
        if (nextDue_ <= now()) {
            dispatchTo(now());
        }
    }
    // The time a clock read shows; the read itself costs the idle step.
    uint64_t readClock();
    void moveTo(uint64_t t) {
        if (t >= nextDue_) {
            dispatchTo(t);
        } else {
            now_.store(t, std::memory_order_relaxed);
        }
    }
    void dispatchTo(uint64_t t);
    void record(Entry::Kind kind, uint8_t where, int32_t value) {
        trace_.add(Entry{now(), kind, where, value});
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
    // setStubLines says.
    void stubLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A read of a port: what has fallen due arrives first, and finding nothing costs the idle
    // step. Says whether there was input before that step.
    bool receive(Port& p);
    void wait(uint64_t us);
    // Reads the pin until it shows `level` (true) or the deadline comes (false); `seen` is the
    // time of the last reading.
    bool awaitLevel(uint8_t pin, int level, uint64_t deadline, uint64_t& seen);
    int inputLevel(const Pin& p) const;
    void edge(uint8_t pin, int level);
    void serviceInterrupts();
    void lastWords() const;

    std::atomic<uint64_t> now_{0};
    uint64_t idleStep_ = 10;
    uint64_t nextDue_ = UINT64_MAX;
    uint64_t order_ = 0;
    std::vector<Event> events_;
    bool dispatching_ = false;
    bool realTime_ = false;
    bool inHandler_ = false;
    std::array<bool, 256> pending_{};
    std::array<unsigned, 256> toneGeneration_{};
    uint64_t wallBase_ = 0;  // board time minus the wall clock's microseconds, in real time
    std::array<Port, kSerialPorts> ports_;
    std::array<Pin, 256> pins_;
    std::vector<std::pair<const void*, int>> servos_;
    Trace trace_{size_t{1} << 20};
    StubLines stubLines_ = StubLines::Drop;
    std::string stubText_;
    std::atomic<const char*> lastCall_{"none"};
    Watchdog watchdog_;
    Backend* previous_ = nullptr;
};

// Board time as text, in seconds with six decimals: "12.345678 s".
std::string formatTime(uint64_t t);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_BENCH_H

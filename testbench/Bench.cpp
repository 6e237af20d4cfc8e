#include "Bench.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "Arduino.h"

namespace norv::testbench {

namespace {

// Events are kept as a heap, earliest (then first scheduled) on top.
bool later(const uint64_t t1, const uint64_t o1, const uint64_t t2, const uint64_t o2) {
    return t1 != t2 ? t1 > t2 : o1 > o2;
}

int clampAnalog(int v) {
    return v < 0 ? 0 : (v > 1023 ? 1023 : v);
}

std::string hangMessage(uint64_t boardTime, const char* lastCall) {
    return "board code hung: a guarded section ran past its wall-time limit at board time " +
           formatTime(boardTime) + "; last board call: " + lastCall;
}

const Bench* installed = nullptr;

std::string bytes(size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// Stub lines are at most a few dozen bytes; more than this many bytes of them are not kept.
const size_t kStubTextLimit = size_t{16} << 20;
// Nor more than this many bytes of a port's text.
const size_t kTextLimit = size_t{16} << 20;

}  // namespace

std::string formatTime(uint64_t t) {
    char text[40];
    snprintf(text, sizeof text, "%llu.%06llu s", static_cast<unsigned long long>(t / 1000000u),
             static_cast<unsigned long long>(t % 1000000u));
    return text;
}

HangError::HangError(uint64_t boardTime, const char* lastCall)
    : std::runtime_error(hangMessage(boardTime, lastCall)),
      boardTime(boardTime),
      lastCall(lastCall) {}

Bench::Bench() : watchdog_([this] { lastWords(); }) {
    if (installed != nullptr) {
        throw std::logic_error("a test bench is already installed; one at a time");
    }
    installed = this;
    previous_ = setBackend(this);
    for (uint8_t k = 0; k < kSerialPorts; ++k) {
        ports_[k].bench_ = this;
        ports_[k].number_ = k;
    }
    for (int k = 0; k < 256; ++k) {
        pins_[k].bench_ = this;
        pins_[k].number_ = static_cast<uint8_t>(k);
    }
    // The ports are globals: a time-out set by an earlier test must not leak into this one.
    Serial.setTimeout(1000);
    Serial1.setTimeout(1000);
    Serial2.setTimeout(1000);
    Serial3.setTimeout(1000);
}

Bench::~Bench() {
    setBackend(previous_);
    installed = nullptr;
}

void Bench::setTime(uint64_t t) {
    if (t < now()) {
        throw std::invalid_argument("board time cannot go back: asked for " + formatTime(t) +
                                    " at " + formatTime(now()));
    }
    runTo(t);
}

void Bench::runTo(uint64_t t) {
    if (t > now()) {
        moveTo(t);
    } else if (nextDue_ <= now()) {
        dispatchTo(now());
    }
}

void Bench::at(uint64_t t, std::function<void()> fn) {
    events_.push_back(Event{t, order_++, std::move(fn)});
    std::push_heap(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
        return later(a.time, a.order, b.time, b.order);
    });
    nextDue_ = events_.front().time;
}

namespace {

// Holds a flag up for its lifetime.
struct Raised {
    bool& flag;
    explicit Raised(bool& f) : flag(f) { flag = true; }
    ~Raised() { flag = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;
};

uint64_t wallMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

void Bench::followRealTime() {
    realTime_ = true;
    wallBase_ = now() - wallMicros();
}

void Bench::followWallClock() {
    const uint64_t t = wallMicros() + wallBase_;
    if (t > now()) {
        moveTo(t);
    }
}

uint64_t Bench::readClock() {
    if (realTime_) {
        followWallClock();
        return now();
    }
    settle();
    const uint64_t t = now();
    moveTo(t + idleStep_);
    return t;
}

void Bench::dispatchTo(uint64_t t) {
    if (dispatching_ || inHandler_) {
        // A callback or an interrupt handler that moves the clock (a delay in a handler) does
        // not fire further events from inside itself: they fire, in order, once it has
        // returned.
        now_.store(std::max(now(), t), std::memory_order_relaxed);
        return;
    }
    const Raised busy(dispatching_);
    const auto cmp = [](const Event& a, const Event& b) {
        return later(a.time, a.order, b.time, b.order);
    };
    while (!events_.empty() && events_.front().time <= t) {
        std::pop_heap(events_.begin(), events_.end(), cmp);
        Event e = std::move(events_.back());
        events_.pop_back();
        nextDue_ = events_.empty() ? UINT64_MAX : events_.front().time;
        now_.store(std::max(now(), e.time), std::memory_order_relaxed);
        e.fire();
    }
    nextDue_ = events_.empty() ? UINT64_MAX : events_.front().time;
    now_.store(std::max(now(), t), std::memory_order_relaxed);
}

void Bench::hang() {
    watchdog_.disarm();
    throw HangError(now(), lastCall());
}

void Bench::lastWords() const {
    const std::string text = hangMessage(now(), lastCall()) +
                             " (no board call came to end it, so the process ends here)\n";
    fputs(text.c_str(), stderr);
}

namespace {

// Arms the watchdog for its lifetime; arm() again starts a new section (a new pass).
struct Section {
    Watchdog& w;
    explicit Section(Watchdog& dog) : w(dog) { w.arm(); }
    ~Section() { w.disarm(); }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
};

}  // namespace

void Bench::run(const std::function<void()>& fn) {
    const Section section(watchdog_);
    fn();
}

void Bench::loop(const std::function<void()>& fn, uint64_t until) {
    const Section section(watchdog_);
    const uint64_t step = std::max<uint64_t>(idleStep_, 1);
    while (now() < until) {
        watchdog_.arm();
        const uint64_t before = now();
        fn();
        // A pass that did not move the clock still costs the idle step, so the loop ends.
        // cppcheck-suppress knownConditionTrueFalse ; fn() may move the clock
        if (now() == before) {
            moveTo(now() + step);
        }
    }
}

void Bench::runSketch(void (*setup)(), void (*loop)(), uint64_t until) {
    run(setup);
    this->loop(loop, until);
}

std::string Bench::report() const {
    std::string out;
    if (trace_.dropped() > 0) {
        out += "trace full at " + std::to_string(trace_.capacity()) +
               " entries: " + std::to_string(trace_.dropped()) +
               " later entries dropped, the first at " + formatTime(trace_.firstDrop()) + "\n";
    }
    for (const Port& p : ports_) {
        const std::string name = p.number_ == 0 ? "Serial" : "Serial" + std::to_string(p.number_);
        if (p.rxDropped_ > 0) {
            out += name + ": receive buffer full at " + bytes(p.rxCapacity_) + ": " +
                   bytes(p.rxDropped_) + " dropped\n";
        }
        if (p.textDropped_ > 0) {
            out += name + ": text full at " + bytes(kTextLimit) + ": " + bytes(p.textDropped_) +
                   " written after it not kept\n";
        }
        if (!p.rx_.empty()) {
            out += name + ": " + bytes(p.rx_.size()) + " arrived and never read\n";
        }
    }
    if (stubText_.size() >= kStubTextLimit) {
        out += "stub lines beyond " + std::to_string(kStubTextLimit) + " bytes not recorded\n";
    }
    return out;
}

// ---- The backend

unsigned long Bench::millis() {
    enter("millis()");
    const uint64_t t = readClock();
    return static_cast<unsigned long>((t / 1000u) & 0xFFFFFFFFu);
}

void Bench::stubLine(const char* format, ...) {
    if (stubLines_ == StubLines::Drop) {
        return;
    }
    // The longest line, a tone's with every number at its widest, takes 63 bytes.
    // Its length is what the formatting gave, not where a zero byte sits: a mode of 0 prints
    // as that byte on the console too, and the line goes on past it.
    char line[64];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - 1);
    if (stubLines_ == StubLines::Keep || stubLines_ == StubLines::Stderr) {
        fwrite(line, 1, length, stubLines_ == StubLines::Keep ? stdout : stderr);
    } else if (stubLines_ == StubLines::Record && stubText_.size() < kStubTextLimit) {
        stubText_.append(line, length);
    }
}

void Bench::pinMode(uint8_t pin, uint8_t mode) {
    enter("pinMode()");
    update(pins_[pin].mode_, mode, Entry::Mode, pin);
    stubLine("Set pin[%d] mode to %c\n", pin, mode);
}

void Bench::digitalWrite(uint8_t pin, uint8_t value) {
    enter("digitalWrite()");
    Pin& p = pins_[pin];
    const int level = value != 0 ? 1 : 0;
    // The first write is recorded even at the power-on level, so the trace shows it.
    update(p.level_, level, Entry::Digital, pin, !p.written_);
    p.written_ = true;
    stubLine("Set pin[%d] value to %d\n", pin, value);
}

int Bench::digitalRead(uint8_t pin) {
    enter("digitalRead()");
    settle();
    const int level = inputLevel(pins_[pin]);
    idle();
    return level;
}

int Bench::inputLevel(const Pin& p) const {
    if (p.mode_ == OUTPUT) {
        return p.level_;
    }
    if (p.levelFn_) {
        return p.levelFn_(now()) != 0 ? 1 : 0;
    }
    if (p.inputLevel_ >= 0) {
        return p.inputLevel_;
    }
    // An input nobody drives: the pull-up holds it high, otherwise it reads low.
    return p.mode_ == INPUT_PULLUP ? 1 : 0;
}

int Bench::analogRead(uint8_t pin) {
    enter("analogRead()");
    settle();
    // Channel numbers stand for the analog pins, as on a board: analogRead(0) reads A0.
    const uint8_t where = pin < NUM_ANALOG_INPUTS ? static_cast<uint8_t>(pin + A0) : pin;
    Pin& p = pins_[where];
    int value = p.analog_;
    if (p.analogFn_) {
        // What the program read of a function is recorded as the input's value when it changes.
        value = clampAnalog(p.analogFn_(now()));
        update(p.analog_, value, Entry::Analog, where);
    }
    idle();
    return value;
}

void Bench::analogWrite(uint8_t pin, int value) {
    enter("analogWrite()");
    update(pins_[pin].duty_, value, Entry::Pwm, pin);
    stubLine("Set pin[%d] value to %d\n", pin, value);
}

void Bench::servoAttach(const void* servo, int pin) {
    enter("Servo::attach()");
    for (auto& s : servos_) {
        if (s.first == servo) {
            s.second = pin;
            return;
        }
    }
    servos_.emplace_back(servo, pin);
}

void Bench::servoDetach(const void* servo) {
    enter("Servo::detach()");
    servos_.erase(std::remove_if(servos_.begin(), servos_.end(),
                                 [servo](const auto& s) { return s.first == servo; }),
                  servos_.end());
}

void Bench::servoWrite(const void* servo, int value) {
    enter("Servo::write()");
    // A servo that was never attached has no pin; its positions are recorded on pin 255.
    int servoPin = 255;
    for (const auto& s : servos_) {
        if (s.first == servo) {
            servoPin = s.second;
        }
    }
    const auto where = static_cast<uint8_t>(servoPin);
    update(pins_[where].servo_, value, Entry::Servo, where);
    stubLine("Servo -> %d\n", value);
}

size_t Bench::serialWrite(uint8_t port, uint8_t c) {
    enter("Serial.write()");
    Port& p = ports_[port];
    record(Entry::Tx, port, c);
    if (p.text_.size() < kTextLimit) {
        p.text_.push_back(static_cast<char>(c));
    } else {
        ++p.textDropped_;
    }
    if (p.echo_) {
        putchar(c);
    }
    if (p.responder_) {
        if (c == '\n') {
            std::string line;
            line.swap(p.line_);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::string answer = p.responder_(line);
            if (!answer.empty()) {
                p.feedAt(now() + p.responseDelay_, answer);
            }
        } else {
            p.line_.push_back(static_cast<char>(c));
        }
    }
    return 1;
}

bool Bench::receive(Port& p) {
    settle();
    p.pollTerminal();
    if (p.rx_.empty()) {
        idle();
        return false;
    }
    return true;
}

int Bench::serialAvailable(uint8_t port) {
    enter("Serial.available()");
    Port& p = ports_[port];
    receive(p);
    return static_cast<int>(std::min<size_t>(p.rx_.size(), 0x7FFFFFFF));
}

int Bench::serialRead(uint8_t port) {
    enter("Serial.read()");
    Port& p = ports_[port];
    if (!receive(p)) {
        return -1;
    }
    const int c = p.rx_.front();
    p.rx_.pop_front();
    return c;
}

int Bench::serialPeek(uint8_t port) {
    enter("Serial.peek()");
    Port& p = ports_[port];
    if (!receive(p)) {
        return -1;
    }
    return p.rx_.front();
}

void Bench::serialFlush(uint8_t /*port*/) {
    enter("Serial.flush()");
}

// ---- Waits, pulses, tones and interrupts

unsigned long Bench::micros() {
    enter("micros()");
    return static_cast<unsigned long>(readClock() & 0xFFFFFFFFu);
}

void Bench::delay(unsigned long msecs) {
    enter("delay()");
    wait(static_cast<uint64_t>(msecs) * 1000u);
    yield();
}

void Bench::delayMicroseconds(unsigned int us) {
    enter("delayMicroseconds()");
    wait(us);
}

void Bench::wait(uint64_t us) {
    if (realTime_) {
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        followWallClock();
        return;
    }
    moveTo(now() + us);
}

unsigned long Bench::pulseIn(uint8_t pin, uint8_t state, unsigned long timeout) {
    enter("pulseIn()");
    const uint64_t deadline = now() + timeout;
    const int wanted = state != 0 ? 1 : 0;
    uint64_t start = 0;
    uint64_t end = 0;
    // A pulse already under way is not measured: its end comes first, then the next start.
    if (!awaitLevel(pin, 1 - wanted, deadline, end) || !awaitLevel(pin, wanted, deadline, start) ||
        !awaitLevel(pin, 1 - wanted, deadline, end)) {
        return 0;
    }
    return static_cast<unsigned long>(end - start);
}

bool Bench::awaitLevel(uint8_t pin, int level, uint64_t deadline, uint64_t& seen) {
    for (;;) {
        settle();
        seen = now();
        if (seen >= deadline) {
            return false;
        }
        const int l = inputLevel(pins_[pin]);
        // The next reading comes an idle step later, but never after a scheduled change: a
        // scripted pulse is measured to the microsecond.
        const uint64_t step = now() + std::max<uint64_t>(idleStep_, 1);
        moveTo(nextDue_ > now() && nextDue_ < step ? nextDue_ : step);
        if (l == level) {
            return true;
        }
    }
}

// A tone is recorded as its frequency on the pin, and its end as 0.
void Bench::tone(uint8_t pin, unsigned int frequency, unsigned long duration) {
    enter("tone()");
    record(Entry::Tone, pin, static_cast<int32_t>(frequency));
    ++toneGeneration_[pin];
    if (duration > 0) {
        const unsigned generation = toneGeneration_[pin];
        at(now() + static_cast<uint64_t>(duration) * 1000u, [this, pin, generation] {
            // A later tone or noTone on the pin has taken over.
            if (toneGeneration_[pin] == generation) {
                record(Entry::Tone, pin, 0);
            }
        });
    }
    if (duration == 0) {
        stubLine("Set pin[%d] tone to %u Hz\n", pin, frequency);
    } else {
        stubLine("Set pin[%d] tone to %u Hz for %lu ms\n", pin, frequency, duration);
    }
}

void Bench::noTone(uint8_t pin) {
    enter("noTone()");
    ++toneGeneration_[pin];
    record(Entry::Tone, pin, 0);
    stubLine("Set pin[%d] tone off\n", pin);
}

void Bench::attachInterrupt(uint8_t interrupt, void (*isr)(), int mode) {
    enter("attachInterrupt()");
    Backend::attachInterrupt(interrupt, isr, mode);
    pending_[interrupt] = false;
}

void Bench::detachInterrupt(uint8_t interrupt) {
    enter("detachInterrupt()");
    Backend::detachInterrupt(interrupt);
    pending_[interrupt] = false;
}

void Bench::interrupts() {
    enter("interrupts()");
    Backend::interrupts();
    serviceInterrupts();
}

void Bench::noInterrupts() {
    enter("noInterrupts()");
    Backend::noInterrupts();
}

// An input changed level: its interrupt, if the mode matches, is flagged and served when
// interrupts are on and no handler is running. A flag is one bit, as on a board: several edges
// while interrupts are off give one call.
void Bench::edge(uint8_t pin, int level) {
    const int number = digitalPinToInterrupt(pin);
    if (number < 0) {
        return;
    }
    const Interrupt a = attached(static_cast<uint8_t>(number));
    if (a.isr == nullptr) {
        return;
    }
    const bool fires = a.mode == CHANGE || (a.mode == RISING && level == 1) ||
                       (a.mode == FALLING && level == 0) || (a.mode == HIGH && level == 1) ||
                       (a.mode == LOW && level == 0);
    if (fires) {
        pending_[number] = true;
        serviceInterrupts();
    }
}

// Flagged interrupts run lowest number first, one at a time: inside a handler interrupts are
// off, and whatever falls due meanwhile waits for it to return.
void Bench::serviceInterrupts() {
    if (inHandler_ || !interruptsOn()) {
        return;
    }
    for (size_t n = 0; n < pending_.size(); ++n) {
        if (!pending_[n]) {
            continue;
        }
        pending_[n] = false;
        void (*isr)() = attached(static_cast<uint8_t>(n)).isr;
        if (isr != nullptr) {
            {
                const Raised running(inHandler_);
                isr();
            }
            // What fell due while it ran fires now, late, in time order.
            if (nextDue_ <= now() && !dispatching_) {
                dispatchTo(now());
            }
            if (!interruptsOn()) {
                return;
            }
            n = static_cast<size_t>(-1);  // a handler may have flagged a lower number
        }
    }
}

// ---- Ports

Bench::Port& Bench::serial(uint8_t port) {
    if (port >= kSerialPorts) {
        throw std::out_of_range("no serial port " + std::to_string(port) + "; there are " +
                                std::to_string(kSerialPorts));
    }
    return ports_[port];
}

void Bench::Port::arrive(const std::string& bytes) {
    for (const char c : bytes) {
        if (rx_.size() >= rxCapacity_) {
            ++rxDropped_;
            continue;
        }
        rx_.push_back(static_cast<uint8_t>(c));
        bench_->record(Entry::Rx, number_, static_cast<uint8_t>(c));
    }
}

void Bench::Port::feed(const std::string& bytes) {
    arrive(bytes);
}

void Bench::Port::feedAt(uint64_t t, const std::string& bytes) {
    bench_->at(t, [this, bytes] { arrive(bytes); });
}

void Bench::Port::respond(std::function<std::string(const std::string&)> fn, uint64_t delay) {
    responder_ = std::move(fn);
    responseDelay_ = delay;
    line_.clear();
}

std::vector<std::pair<uint64_t, uint8_t>> Bench::Port::written() const {
    std::vector<std::pair<uint64_t, uint8_t>> out;
    for (const Entry& e : bench_->trace().entries()) {
        if (e.kind == Entry::Tx && e.where == number_) {
            out.emplace_back(e.time, static_cast<uint8_t>(e.value));
        }
    }
    return out;
}

void Bench::Port::connectTerminal() {
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0) {
        fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
    }
    terminal_ = true;
    echo_ = true;
}

void Bench::Port::pollTerminal() {
    if (!terminal_ || !rx_.empty()) {
        return;
    }
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        arrive(std::string(buf, static_cast<size_t>(n)));
    } else if (n == 0) {
        terminal_ = false;  // end of input
    }
}

// ---- Pins

void Bench::Pin::input(int level) {
    const int l = level != 0 ? 1 : 0;
    if (bench_->update(inputLevel_, l, Entry::Input, number_)) {
        bench_->edge(number_, l);
    }
}

Bench::Pin& Bench::Pin::set(int level) {
    levelFn_ = nullptr;
    input(level);
    return *this;
}

Bench::Pin& Bench::Pin::setAt(uint64_t t, int level) {
    bench_->at(t, [this, level] { set(level); });
    return *this;
}

Bench::Pin& Bench::Pin::sequence(const std::vector<std::pair<uint64_t, int>>& steps) {
    for (const auto& s : steps) {
        setAt(s.first, s.second);
    }
    return *this;
}

Bench::Pin& Bench::Pin::follow(std::function<int(uint64_t)> level) {
    levelFn_ = std::move(level);
    return *this;
}

Bench::Pin& Bench::Pin::setAnalog(int value) {
    analogFn_ = nullptr;
    bench_->update(analog_, clampAnalog(value), Entry::Analog, number_);
    return *this;
}

Bench::Pin& Bench::Pin::setAnalogAt(uint64_t t, int value) {
    bench_->at(t, [this, value] { setAnalog(value); });
    return *this;
}

Bench::Pin& Bench::Pin::followAnalog(std::function<int(uint64_t)> value) {
    analogFn_ = std::move(value);
    return *this;
}

std::vector<std::pair<uint64_t, int>> Bench::Pin::history(Entry::Kind kind) const {
    std::vector<std::pair<uint64_t, int>> out;
    for (const Entry& e : bench_->trace().entries()) {
        if (e.kind == kind && e.where == number_) {
            out.emplace_back(e.time, e.value);
        }
    }
    return out;
}

}  // namespace norv::testbench

#include "Pin.h"

#include <stdarg.h>
#include <stdio.h>

#include <algorithm>

#include "Arduino.h"
#include "Output.h"

namespace norv::testbench {

namespace {

int clampAnalog(int v) {
    return v < 0 ? 0 : (v > 1023 ? 1023 : v);
}

// Stub lines are at most a few dozen bytes; more than this many bytes of them are not kept.
const size_t kStubTextLimit = size_t{16} << 20;

}  // namespace

Pins::Pins(Clock& clock, Trace& trace, const Backend& board)
    : clock_(clock), trace_(trace), board_(board) {
    for (int k = 0; k < 256; ++k) {
        pins_[k].bank_ = this;
        pins_[k].number_ = static_cast<uint8_t>(k);
    }
}

void Pins::report(std::string& out) const {
    if (stubText_.size() >= kStubTextLimit) {
        out += "stub lines beyond " + std::to_string(kStubTextLimit) + " bytes not recorded\n";
    }
}

void Pins::stubLine(const char* format, ...) {
    if (!stubbing()) {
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
        output::note();
    } else if (stubLines_ == StubLines::Record && stubText_.size() < kStubTextLimit) {
        stubText_.append(line, length);
    }
}

void Pins::pinMode(uint8_t pin, uint8_t mode) {
    Pin& p = pins_[pin];
    const bool wasOutput = p.mode_ == OUTPUT;
    update(p.mode_, mode, Entry::Mode, pin);
    if (mode == INPUT_PULLUP) {
        p.pullUp_ = true;
    } else if (mode == INPUT) {
        p.pullUp_ = false;
    } else if (mode == OUTPUT && !wasOutput) {
        // The pull-up and the output's level are one latch on a board: an input's pull-up
        // makes the output drive HIGH, and pinMode(INPUT) has cleared a level written before.
        update(p.level_, p.pullUp_ ? 1 : 0, Entry::Digital, pin, p.pullUp_ && !p.written_);
        p.written_ = p.written_ || p.pullUp_;
    }
    if (stubbing()) {
        stubLine("Set pin[%d] mode to %c\n", pin, mode);
    }
}

void Pins::digitalWrite(uint8_t pin, uint8_t value) {
    Pin& p = pins_[pin];
    const int level = value != 0 ? 1 : 0;
    // The first write is recorded even at the power-on level, so the trace shows it.
    update(p.level_, level, Entry::Digital, pin, !p.written_);
    p.written_ = true;
    // A pin that is not an output (every pin is an input until pinMode) takes the write as its
    // pull-up.
    if (p.mode_ != OUTPUT) {
        p.pullUp_ = level == 1;
    }
    if (stubbing()) {
        stubLine("Set pin[%d] value to %d\n", pin, value);
    }
}

int Pins::digitalRead(uint8_t pin) {
    clock_.settle();
    const int level = inputLevel(pins_[pin]);
    clock_.idle();
    return level;
}

int Pins::inputLevel(const Pin& p) const {
    if (p.mode_ == OUTPUT) {
        return p.level_;
    }
    if (p.levelFn_) {
        return p.levelFn_(clock_.now()) != 0 ? 1 : 0;
    }
    if (p.inputLevel_ >= 0) {
        return p.inputLevel_;
    }
    // An input nobody drives: the pull-up holds it high, otherwise it reads low.
    return p.pullUp_ ? 1 : 0;
}

int Pins::analogRead(uint8_t pin) {
    clock_.settle();
    // Channel numbers stand for the analog pins, as on a board: analogRead(0) reads A0.
    const uint8_t where = norv::analogInputPin(pin);
    Pin& p = pins_[where];
    int value = p.analog_;
    if (p.analogFn_) {
        // What the program read of a function is recorded as the input's value when it changes.
        value = clampAnalog(p.analogFn_(clock_.now()));
        update(p.analog_, value, Entry::Analog, where);
    }
    clock_.idle();
    return value;
}

void Pins::analogWrite(uint8_t pin, int value) {
    update(pins_[pin].duty_, value, Entry::Pwm, pin);
    if (stubbing()) {
        stubLine("Set pin[%d] value to %d\n", pin, value);
    }
}

void Pins::servoAttach(const void* servo, int pin) {
    for (auto& s : servos_) {
        if (s.first == servo) {
            s.second = pin;
            return;
        }
    }
    servos_.emplace_back(servo, pin);
}

void Pins::servoDetach(const void* servo) {
    servos_.erase(std::remove_if(servos_.begin(), servos_.end(),
                                 [servo](const auto& s) { return s.first == servo; }),
                  servos_.end());
}

void Pins::servoWrite(const void* servo, int value) {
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

unsigned long Pins::pulseIn(uint8_t pin, uint8_t state, unsigned long timeout) {
    const uint64_t deadline = clock_.now() + timeout;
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

bool Pins::awaitLevel(uint8_t pin, int level, uint64_t deadline, uint64_t& seen) {
    for (;;) {
        clock_.settle();
        seen = clock_.now();
        if (seen >= deadline) {
            return false;
        }
        const int l = inputLevel(pins_[pin]);
        // The next reading comes an idle step later, but never after a scheduled change: a
        // scripted pulse is measured to the microsecond.
        const uint64_t now = clock_.now();
        const uint64_t step = now + std::max<uint64_t>(clock_.idleStep(), 1);
        const uint64_t due = clock_.nextDue();
        clock_.moveTo(due > now && due < step ? due : step);
        if (l == level) {
            return true;
        }
    }
}

// A tone is recorded as its frequency on the pin, and its end as 0. One asked for on another pin
// while one plays is not made, and leaves no trace.
void Pins::tone(uint8_t pin, unsigned int frequency, unsigned long duration) {
    if (!toneGenerator_.start(pin, clock_.now(), duration)) {
        return;
    }
    record(Entry::Tone, pin, static_cast<int32_t>(frequency));
    ++toneGeneration_[pin];
    if (duration > 0) {
        const unsigned generation = toneGeneration_[pin];
        clock_.at(clock_.now() + static_cast<uint64_t>(duration) * 1000u, [this, pin, generation] {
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

void Pins::noTone(uint8_t pin) {
    toneGenerator_.stop(pin);
    ++toneGeneration_[pin];
    record(Entry::Tone, pin, 0);
    stubLine("Set pin[%d] tone off\n", pin);
}

// An input changed level: its interrupt, if the mode matches, is flagged and served when
// interrupts are on and no handler is running. A flag is one bit, as on a board: several edges
// while interrupts are off give one call.
void Pins::edge(uint8_t pin, int level) {
    const int number = norv::pinInterrupt(pin);
    if (number < 0) {
        return;
    }
    const Backend::Interrupt a = board_.attached(static_cast<uint8_t>(number));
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

// Inside a handler interrupts are off, and whatever falls due meanwhile waits for it to return.
void Pins::serviceInterrupts() {
    if (clock_.held() || !board_.interruptsOn()) {
        return;
    }
    for (size_t n = 0; n < pending_.size(); ++n) {
        if (!pending_[n]) {
            continue;
        }
        pending_[n] = false;
        void (*isr)() = board_.attached(static_cast<uint8_t>(n)).isr;
        if (isr != nullptr) {
            {
                const Raised running(clock_.held());
                isr();
            }
            // What fell due while it ran fires now, late, in time order.
            if (clock_.nextDue() <= clock_.now() && !clock_.dispatching()) {
                clock_.dispatchTo(clock_.now());
            }
            if (!board_.interruptsOn()) {
                return;
            }
            n = static_cast<size_t>(-1);  // a handler may have flagged a lower number
        }
    }
}

void Pin::input(int level) {
    const int l = level != 0 ? 1 : 0;
    if (bank_->update(inputLevel_, l, Entry::Input, number_)) {
        bank_->edge(number_, l);
    }
}

Pin& Pin::set(int level) {
    levelFn_ = nullptr;
    input(level);
    return *this;
}

Pin& Pin::setAt(uint64_t t, int level) {
    bank_->clock_.at(t, [this, level] { set(level); });
    return *this;
}

Pin& Pin::sequence(const std::vector<std::pair<uint64_t, int>>& steps) {
    for (const auto& s : steps) {
        setAt(s.first, s.second);
    }
    return *this;
}

Pin& Pin::follow(std::function<int(uint64_t)> level) {
    levelFn_ = std::move(level);
    return *this;
}

Pin& Pin::setAnalog(int value) {
    analogFn_ = nullptr;
    bank_->update(analog_, clampAnalog(value), Entry::Analog, number_);
    return *this;
}

Pin& Pin::setAnalogAt(uint64_t t, int value) {
    bank_->clock_.at(t, [this, value] { setAnalog(value); });
    return *this;
}

Pin& Pin::followAnalog(std::function<int(uint64_t)> value) {
    analogFn_ = std::move(value);
    return *this;
}

std::vector<std::pair<uint64_t, int>> Pin::history(Entry::Kind kind) const {
    std::vector<std::pair<uint64_t, int>> out;
    for (const Entry& e : bank_->trace_.entries()) {
        if (e.kind == kind && e.where == number_) {
            out.emplace_back(e.time, e.value);
        }
    }
    return out;
}

}  // namespace norv::testbench

/*
 * Models parts that join terminals, by opening and closing switches in the circuit's nets. A
 * constructor adds the switches and keeps their numbers; later calls set them. Contact adds the
 * bounce of a closing contact, which the button and the slide switch take from the `bounce`
 * attribute. The DIP switch and the keypad keep just the first number and reach the rest by
 * offset, so they must add theirs one after another, in the order the offsets count. The encoder
 * also plays CLK and DT pulses, queued ahead on board time.
 */
#include "parts/Switches.h"

#include <stdexcept>

#include "circuit/Circuit.h"

namespace norv::testbench {

// Offsets from the press in microseconds. The count must stay even and the times rising, or the
// contact would end open: index 0 opens at 40, index 9 closes at 1000.
const std::vector<uint64_t>& Contact::bounceTimes() {
    // Opens at the odd entries, closes again at the even ones; settled closed at the last.
    static const std::vector<uint64_t> times{40, 110, 190, 300, 380, 520, 610, 790, 880, 1000};
    return times;
}

void Contact::init(bool closed) {
    closed_ = closed;
    nets_.setSwitch(switch_, closed);
}

void Contact::set(bool closed) {
    if (closed == closed_) {
        return;
    }
    closed_ = closed;
    // Counted on release too, though only a closing bounces: a button let go after 100 us would
    // otherwise be closed again by the bounce queued for 110 us.
    ++generation_;
    nets_.setSwitch(switch_, closed);
    if (!closed || !bounce_) {
        return;
    }
    const unsigned generation = generation_;
    const uint64_t start = bench_.now();
    const std::vector<uint64_t>& times = bounceTimes();
    for (size_t i = 0; i < times.size(); ++i) {
        const bool shut = i % 2 == 1;
        at_(start + times[i], [this, generation, shut] {
            // A release (or a new press) has taken over.
            if (generation_ == generation) {
                nets_.setSwitch(switch_, shut);
            }
        });
    }
}

Pushbutton::Pushbutton(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      contact_(circuit.nets(), circuit.bench(), scheduler(),
               circuit.nets().addSwitch(addPin("1.l"), addPin("2.l"), false),
               def.attrs.text("bounce") != "0") {
    alias("1.r", pin("1.l"));
    alias("2.r", pin("2.l"));
}

void Pushbutton::press() {
    contact_.set(true);
    trace(1);
}

void Pushbutton::release() {
    contact_.set(false);
    trace(0);
}

void Pushbutton::setControl(const std::string& name, double value) {
    if (name != "pressed") {
        unknownControl(name);
    }
    if (value != 0) {
        press();
    } else {
        release();
    }
}

// Pin 2 is common to both contacts: left_ adds it and rightContact_ looks it up, so left_ has to
// be constructed first.
SlideSwitch::SlideSwitch(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      left_(circuit.nets(), circuit.bench(), scheduler(),
            circuit.nets().addSwitch(addPin("1"), addPin("2"), false),
            def.attrs.text("bounce") != "0"),
      rightContact_(circuit.nets(), circuit.bench(), scheduler(),
                    circuit.nets().addSwitch(addPin("3"), pin("2"), false),
                    def.attrs.text("bounce") != "0") {
    // The start position, without bouncing: nothing runs yet.
    right_ = def.attrs.flag("value");
    (right_ ? rightContact_ : left_).init(true);
}

void SlideSwitch::set(bool right) {
    // The old side opens before the new one closes, and opening also outdates its queued bounces,
    // so pins 1 and 3 are not joined through 2. Setting the same side again changes no contact and
    // only traces.
    right_ = right;
    (right ? left_ : rightContact_).set(false);
    (right ? rightContact_ : left_).set(true);
    trace(right ? 1 : 0);
}

DipSwitch8::DipSwitch8(Circuit& circuit, const PartSpec& def) : Part(circuit, def), first_(-1) {
    for (int n = 1; n <= 8; ++n) {
        const int s = nets().addSwitch(addPin(std::to_string(n) + "a"),
                                       addPin(std::to_string(n) + "b"), false);
        if (n == 1) {
            first_ = s;
        }
    }
}

// n counts from 1 to 8. The trace carries switch n in bit n - 1 (1 and 3 on give 5), while state()
// lists switch 1 leftmost.
void DipSwitch8::set(int n, bool on) {
    on_[n - 1] = on;
    nets().setSwitch(first_ + n - 1, on);
    int32_t bits = 0;
    for (int k = 0; k < 8; ++k) {
        bits |= on_[k] ? 1 << k : 0;
    }
    trace(bits);
}

std::string DipSwitch8::state() const {
    std::string s;
    for (bool b : on_) {
        s += b ? '1' : '0';
    }
    return s;
}

Keypad::Keypad(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      columns_(static_cast<int>(def.attrs.number("columns", 4, 3, 4))),
      keys_{"1", "2", "3", "A", "4", "5", "6", "B", "7", "8", "9", "C", "*", "0", "#", "D"},
      first_(-1) {
    keys_ = def.attrs.list("keys", keys_);
    // Sixteen also with three columns: labels stay four to a row, and the fourth in each is not
    // used.
    if (keys_.size() != 16) {
        def.attrs.fail("keys", "must list 16 labels, row by row");
    }
    Terminal rows[4];
    Terminal cols[4];
    for (int r = 0; r < 4; ++r) {
        rows[r] = addPin("R" + std::to_string(r + 1));
    }
    for (int c = 0; c < columns_; ++c) {
        cols[c] = addPin("C" + std::to_string(c + 1));
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < columns_; ++c) {
            const int s = nets().addSwitch(rows[r], cols[c], false);
            if (first_ < 0) {
                first_ = s;
            }
        }
    }
    pressed_.assign(size_t{4} * static_cast<size_t>(columns_), false);
}

// Labels are indexed four to a row but switches by columns_: with three columns and the default
// labels, "5" is label 5 and switch 1 * 3 + 1 = 4, and "A" is not found and throws. Of equal
// labels the first in row order wins.
int Keypad::find(const std::string& key) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < columns_; ++c) {
            if (keys_[static_cast<size_t>(r) * 4 + static_cast<size_t>(c)] == key) {
                return r * columns_ + c;
            }
        }
    }
    throw std::invalid_argument(id() + " has no key '" + key + "'");
}

// Rows and columns count from 0. The trace is k + 1 because 0 stands for a release.
void Keypad::press(int row, int column) {
    const int k = row * columns_ + column;
    pressed_[static_cast<size_t>(k)] = true;
    nets().setSwitch(first_ + k, true);
    trace(k + 1);
}

void Keypad::release(int row, int column) {
    const int k = row * columns_ + column;
    pressed_[static_cast<size_t>(k)] = false;
    nets().setSwitch(first_ + k, false);
    trace(0);
}

void Keypad::press(const std::string& key) {
    const int k = find(key);
    press(k / columns_, k % columns_);
}

void Keypad::release(const std::string& key) {
    const int k = find(key);
    release(k / columns_, k % columns_);
}

std::string Keypad::state() const {
    std::string s;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < columns_; ++c) {
            if (pressed_[static_cast<size_t>(r) * static_cast<size_t>(columns_) +
                         static_cast<size_t>(c)]) {
                s += (s.empty() ? "" : " ") +
                     keys_[static_cast<size_t>(r) * 4 + static_cast<size_t>(c)];
            }
        }
    }
    return s.empty() ? "none pressed" : s + " pressed";
}

RotaryEncoder::RotaryEncoder(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      clk_(addDriver(addPin("CLK"))),
      dt_(addDriver(addPin("DT"))),
      button_(circuit.nets(), circuit.bench(), scheduler(),
              circuit.nets().addSwitch(addPin("SW"), addPin("GND"), false), false) {
    addPin("VCC");
    // The module's own 10 k pull-ups on CLK and DT.
    nets().drive(clk_, Drive::pull(kSupplyVolts, 10000));
    nets().drive(dt_, Drive::pull(kSupplyVolts, 10000));
    // The button joins SW to GND, so the module holds that terminal low itself; a press then pulls
    // SW low without GND being wired.
    nets().drive(nets().addDriver(pin("GND"), id() + ":GND"), Drive::level(false));
}

void RotaryEncoder::turn(int steps) {
    // Turns queue up: after turn(2) at 0, a turn(-1) at 1000 starts at 10000, so their pulses
    // never overlap.
    uint64_t t = now() > busyUntil_ ? now() : busyUntil_;
    const bool clockwise = steps > 0;
    for (int i = 0; i < (clockwise ? steps : -steps); ++i, t += 5000) {
        const int first = clockwise ? clk_ : dt_;
        const int second = clockwise ? dt_ : clk_;
        const auto low = [this](int d, uint64_t when) {
            at(when, [this, d] { nets().drive(d, Drive::level(false)); });
        };
        const auto up = [this](int d, uint64_t when) {
            at(when, [this, d] { nets().drive(d, Drive::pull(kSupplyVolts, 10000)); });
        };
        // One step takes 5000 us. CLK falls first clockwise and DT first the other way, 500 us
        // ahead, which is how a program tells the direction; both are released by 2500 us.
        low(first, t);
        low(second, t + 500);
        up(first, t + 2000);
        up(second, t + 2500);
        // The position moves when the step's pulses end, so it lags behind turn().
        at(t + 2500, [this, clockwise] {
            position_ += clockwise ? 1 : -1;
            trace(static_cast<int32_t>(position_));
        });
    }
    busyUntil_ = t;
}

RelayModule::RelayModule(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      in_(addPin("IN")),
      pnp_(def.attrs.choice("transistor", {"npn", "pnp"}) == "pnp"),
      toNo_(-1),
      toNc_(-1) {
    addPin("VCC");
    addPin("GND");
    const Terminal com = addPin("COM");
    toNo_ = nets().addSwitch(com, addPin("NO"), false);
    toNc_ = nets().addSwitch(com, addPin("NC"), true);
    nets().listen(in_, [this] { changed(); });
}

void RelayModule::changed() {
    const Level& in = level(in_);
    const bool on = pnp_ ? in.low() : in.high();
    // A change on IN that leaves the coil as it was is neither counted in switchings_ nor traced.
    if (on == energized_) {
        return;
    }
    energized_ = on;
    ++switchings_;
    nets().setSwitch(toNo_, on);
    nets().setSwitch(toNc_, !on);
    trace(on ? 1 : 0);
}

}  // namespace norv::testbench

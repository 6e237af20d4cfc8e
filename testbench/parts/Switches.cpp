#include "parts/Switches.h"

#include "circuit/Circuit.h"

namespace norv::testbench {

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
        bench_.at(start + times[i], [this, generation, shut] {
            // A release (or a new press) has taken over.
            if (generation_ == generation) {
                nets_.setSwitch(switch_, shut);
            }
        });
    }
}

Pushbutton::Pushbutton(Circuit& circuit, const PartSpec& spec)
    : Part(circuit, spec),
      contact_(circuit.nets(), circuit.bench(),
               circuit.nets().addSwitch(addPin("1.l"), addPin("2.l"), false),
               spec.attrs.text("bounce") != "0") {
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

SlideSwitch::SlideSwitch(Circuit& circuit, const PartSpec& spec)
    : Part(circuit, spec),
      left_(circuit.nets(), circuit.bench(),
            circuit.nets().addSwitch(addPin("1"), addPin("2"), false),
            spec.attrs.text("bounce") != "0"),
      rightContact_(circuit.nets(), circuit.bench(),
                    circuit.nets().addSwitch(addPin("3"), pin("2"), false),
                    spec.attrs.text("bounce") != "0") {
    // The start position, without bouncing: nothing runs yet.
    right_ = spec.attrs.flag("value");
    (right_ ? rightContact_ : left_).init(true);
}

void SlideSwitch::set(bool right) {
    right_ = right;
    (right ? left_ : rightContact_).set(false);
    (right ? rightContact_ : left_).set(true);
    trace(right ? 1 : 0);
}

}  // namespace norv::testbench

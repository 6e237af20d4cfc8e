#include "parts/Indicators.h"

#include <math.h>

#include "circuit/Circuit.h"
#include "pictures/Colours.h"
#include "pictures/Indicators.h"

namespace norv::testbench {

namespace {

// An LED conducts from this forward voltage on.
const double kForwardVolts = 1.5;

}  // namespace

Led::Led(Circuit& circuit, const PartSpec& spec)
    : Part(circuit, spec), anode_(addPin("A")), cathode_(addPin("C")) {
    const std::string colour = spec.attrs.text("lightColor", spec.attrs.text("color", "red"));
    if (!colourByName(colour, light_)) {
        spec.attrs.fail(
            spec.attrs.has("lightColor") ? "lightColor" : "color",
            "a colour name (red, green, blue, yellow, orange, white, purple...) or #rrggbb");
    }
    nets().listen(anode_, [this] { changed(); });
    nets().listen(cathode_, [this] { changed(); });
}

Image Led::picture() const {
    return renderLeds({{light_, brightness()}});
}

int Led::duty() const {
    return level(anode_).duty >= 0 ? level(anode_).duty : level(cathode_).duty;
}

bool Led::lit() const {
    const Level& a = level(anode_);
    const Level& c = level(cathode_);
    if (!a.driven || !c.driven) {
        return false;
    }
    if (a.duty >= 0 && c.low()) {
        return a.duty > 0;
    }
    if (c.duty >= 0 && a.high()) {
        return c.duty < 255;
    }
    return a.volts - c.volts >= kForwardVolts;
}

double Led::brightness() const {
    if (!lit()) {
        return 0.0;
    }
    const Level& a = level(anode_);
    if (a.duty >= 0) {
        return a.duty / 255.0;
    }
    const Level& c = level(cathode_);
    return c.duty >= 0 ? (255 - c.duty) / 255.0 : 1.0;
}

void Led::changed() {
    trace(lit() ? static_cast<int32_t>(lround(brightness() * 255)) : 0);
}

std::string Led::state() const {
    if (!lit()) {
        return "off";
    }
    return duty() >= 0 ? "on at duty " + std::to_string(duty()) : "on";
}

Buzzer::Buzzer(Circuit& circuit, const PartSpec& spec)
    : Part(circuit, spec), negative_(addPin("1")), positive_(addPin("2")) {
    nets().listen(positive_, [this] { changed(); });
    nets().listen(negative_, [this] { changed(); });
}

unsigned Buzzer::frequency() const {
    const Level& p = level(positive_);
    const Level& n = level(negative_);
    return p.tone > 0 && (n.low() || !n.driven) ? p.tone : 0;
}

void Buzzer::changed() {
    trace(static_cast<int32_t>(frequency()));
}

std::string Buzzer::state() const {
    return frequency() > 0 ? "sounding " + std::to_string(frequency()) + " Hz" : "silent";
}

ServoMotor::ServoMotor(Circuit& circuit, const PartSpec& spec)
    : Part(circuit, spec), control_(addPin("PWM")) {
    addPin("V+");
    addPin("GND");
    nets().listen(control_, [this] { changed(); });
}

// The servo library's rule: a value below 544 is degrees (0..180), mapped onto 544..2400 us;
// from 544 on it is the pulse width itself.
int ServoMotor::pulseWidth() const {
    const int v = level(control_).servo;
    if (v < 0) {
        return 0;
    }
    if (v < 544) {
        const int degrees = v > 180 ? 180 : v;
        return 544 + (2400 - 544) * degrees / 180;
    }
    return v;
}

double ServoMotor::angle() const {
    const int us = pulseWidth();
    if (us == 0) {
        return -1.0;
    }
    const double a = (us - 544) * 180.0 / (2400 - 544);
    return a < 0 ? 0.0 : (a > 180 ? 180.0 : a);
}

void ServoMotor::changed() {
    trace(static_cast<int32_t>(lround(angle())));
}

std::string ServoMotor::state() const {
    return angle() < 0 ? "no pulse" : "at " + std::to_string(lround(angle())) + " degrees";
}

}  // namespace norv::testbench

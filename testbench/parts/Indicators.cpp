/*
 * Derives what an LED, a buzzer and a servo show from the present state of their nets. The
 * constructors register changed() as a listener on the pins that matter, and changed() recomputes
 * the output and traces it as one integer. No output is cached, so duty(), frequency(), angle()
 * and state() can be asked at any time and agree with the nets.
 */
#include "parts/Indicators.h"

#include <math.h>

#include "circuit/Circuit.h"
#include "pictures/Colours.h"
#include "pictures/Indicators.h"

namespace norv::testbench {

Led::Led(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def), diode_{addPin("A"), addPin("C")} {
    const std::string colour = def.attrs.text("lightColor", def.attrs.text("color", "red"));
    // lightColor wins over color, and the error names whichever of the two supplied the text.
    if (!colourByName(colour, light_)) {
        def.attrs.fail(
            def.attrs.has("lightColor") ? "lightColor" : "color",
            "a colour name (red, green, blue, yellow, orange, white, purple...) or #rrggbb");
    }
    nets().listen(diode_.anode, [this] { changed(); });
    nets().listen(diode_.cathode, [this] { changed(); });
}

Image Led::picture() const {
    return renderLeds({{light_, brightness()}});
}

int Led::duty() const {
    // This is the pin's own duty, not the brightness: a cathode at duty 64 reports 64, while the
    // LED is lit for the other 191 of 255.
    return level(diode_.anode).duty >= 0 ? level(diode_.anode).duty : level(diode_.cathode).duty;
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

Buzzer::Buzzer(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def), negative_(addPin("1")), positive_(addPin("2")) {
    nets().listen(positive_, [this] { changed(); });
    nets().listen(negative_, [this] { changed(); });
}

unsigned Buzzer::frequency() const {
    const Level& p = level(positive_);
    const Level& n = level(negative_);
    // A tone sounds only against a low or undriven pin 1; with pin 1 driven high the buzzer is
    // silent.
    return p.tone > 0 && (n.low() || !n.driven) ? p.tone : 0;
}

void Buzzer::changed() {
    trace(static_cast<int32_t>(frequency()));
}

std::string Buzzer::state() const {
    return frequency() > 0 ? "sounding " + std::to_string(frequency()) + " Hz" : "silent";
}

ServoMotor::ServoMotor(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def), control_(addPin("PWM")) {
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
        // Integer arithmetic: 90 gives 544 + 1856 * 90 / 180 = 1472, and 1 gives 554.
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
    // Rounding recovers whole degrees lost to that integer division: 554 us is 0.97 degrees and
    // traces as 1. Without a pulse the trace is -1.
    trace(static_cast<int32_t>(lround(angle())));
}

std::string ServoMotor::state() const {
    return angle() < 0 ? "no pulse" : "at " + std::to_string(lround(angle())) + " degrees";
}

}  // namespace norv::testbench

/*
 * Drives the wiper's net to a voltage proportional to a stored position, first from the attribute
 * and later from the control, both through set().
 */
#include "parts/Potentiometer.h"

#include <math.h>

#include "circuit/Circuit.h"

namespace norv::testbench {

Potentiometer::Potentiometer(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def), driver_(addDriver(addPin("SIG"))) {
    addPin("GND");
    addPin("VCC");
    set(def.attrs.number("value", 0.0, 0.0, 1023.0) / 1023.0);
}

void Potentiometer::set(double position) {
    position_ = position < 0 ? 0.0 : (position > 1 ? 1.0 : position);
    nets().drive(driver_, Drive::volt(position_ * kSupplyVolts));
    // Traced on the scale of the `value` attribute: position 0.5 gives 511.5, which rounds to 512.
    trace(static_cast<int32_t>(lround(position_ * 1023)));
}

void Potentiometer::setControl(const std::string& name, double value) {
    if (name != "position") {
        unknownControl(name);
    }
    set(value);
}

std::string Potentiometer::state() const {
    return "at " + std::to_string(position_);
}

}  // namespace norv::testbench

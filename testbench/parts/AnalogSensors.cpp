/*
 * Turns a physical quantity, set by a test or by a named control, into voltages on the part's
 * output pins. Each constructor adds its pins and drivers, reads its attributes and ends by
 * calling the same setter the controls use, so the nets hold a voltage from the start. A value
 * setter stores the quantity first, then drives the pins from it and writes it to the trace as an
 * integer. The sensors' voltages are not cached: volts() works them out from the stored quantity
 * at each call.
 */
#include "parts/AnalogSensors.h"

#include <math.h>

#include "circuit/Circuit.h"

namespace norv::testbench {

namespace {

double clamp(double v, double low, double high) {
    return v < low ? low : (v > high ? high : v);
}

}  // namespace

Joystick::Joystick(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      horz_(addDriver(addPin("HORZ"))),
      vert_(addDriver(addPin("VERT"))),
      button_(circuit.nets(), circuit.bench(), scheduler(),
              circuit.nets().addSwitch(addPin("SEL"), addPin("GND"), false),
              def.attrs.text("bounce") != "0") {
    addPin("VCC");
    // Grounds the part's own GND terminal, so a closed button has a low level to pass to SEL. The
    // pin itself was added while `button_` was initialised.
    nets().drive(nets().addDriver(pin("GND"), id() + ":GND"), Drive::level(false));
    move(0, 0);
}

void Joystick::move(double x, double y) {
    x_ = clamp(x, -1, 1);
    y_ = clamp(y, -1, 1);
    // The horizontal axis runs backwards and the vertical one does not: on 5 V, x = 0.5 gives 1.25
    // V while y = 0.5 gives 3.75 V.
    nets().drive(horz_, Drive::volt((1 - x_) / 2 * kSupplyVolts));
    nets().drive(vert_, Drive::volt((1 + y_) / 2 * kSupplyVolts));
    // Both axes share one trace value, each scaled to 0..1023, x in the upper 16 bits and y in the
    // lower. At rest 511.5 rounds to 512 for both. x is not mirrored here, unlike its voltage.
    trace(static_cast<int32_t>(lround((x_ + 1) * 511.5)) << 16 |
          static_cast<int32_t>(lround((y_ + 1) * 511.5)));
}

void Joystick::setControl(const std::string& name, double value) {
    if (name == "x") {
        // A control sets one axis, so the stored value of the other is passed along to keep it
        // where it was.
        move(value, y_);
    } else if (name == "y") {
        move(x_, value);
    } else if (name == "pressed") {
        button_.set(value != 0);
    } else {
        unknownControl(name);
    }
}

std::string Joystick::state() const {
    return "x " + std::to_string(x_) + ", y " + std::to_string(y_) +
           (button_.closed() ? ", pressed" : "");
}

Photoresistor::Photoresistor(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      ao_(addDriver(addPin("AO"))),
      do_(addDriver(addPin("DO"))),
      rl10_(def.attrs.number("rl10", 50, 0.001, 1e6) * 1000),
      gamma_(def.attrs.number("gamma", 0.7, 0.01, 10)),
      threshold_(def.attrs.number("threshold", 2.5, 0, 5)) {
    addPin("VCC");
    addPin("GND");
    setLux(def.attrs.number("lux", 500, 0, 1e6));
}

double Photoresistor::volts() const {
    // The floor keeps the division finite in full darkness, where `lux_` is 0.
    const double light = lux_ > 1e-6 ? lux_ : 1e-6;
    // At 10 lux the resistance is `rl10_` itself. With the defaults, 500 lux gives about 3.2 kOhm
    // and so about 1.2 V on AO, below the 2.5 V threshold, and DO is low.
    const double r = rl10_ * pow(10.0 / light, gamma_);
    return kSupplyVolts * r / (r + 10000.0);
}

void Photoresistor::setLux(double lux) {
    lux_ = lux < 0 ? 0 : lux;
    const double v = volts();
    nets().drive(ao_, Drive::volt(v));
    nets().drive(do_, Drive::level(v > threshold_));
    // The cap keeps the rounded value within int32_t, since setLux() has no upper limit of its
    // own.
    trace(static_cast<int32_t>(lround(lux_ < 2e9 ? lux_ : 2e9)));
}

void Photoresistor::setControl(const std::string& name, double value) {
    if (name != "lux") {
        unknownControl(name);
    }
    setLux(value);
}

std::string Photoresistor::state() const {
    return std::to_string(lux_) + " lux";
}

NtcSensor::NtcSensor(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      out_(addDriver(addPin("OUT"))),
      beta_(def.attrs.number("beta", 3950, 1, 1e6)) {
    addPin("VCC");
    addPin("GND");
    setTemperature(def.attrs.number("temperature", 24, -273, 1000));
}

// The documented reading turned round: a / (1023 - a) = exp(beta (1/T - 1/298.15)).
double NtcSensor::volts() const {
    // The thermistor's resistance over the fixed 10 kOhm. At 25 degrees the exponent is 0, the
    // ratio 1 and OUT half the supply; at 24 degrees with beta 3950 it is about 1.046, or 2.56 V.
    const double ratio = exp(beta_ * (1.0 / (celsius_ + 273.15) - 1.0 / 298.15));
    return kSupplyVolts * ratio / (1.0 + ratio);
}

void NtcSensor::setTemperature(double celsius) {
    celsius_ = celsius;
    nets().drive(out_, Drive::volt(volts()));
    // Hundredths of a degree: 24 is traced as 2400.
    trace(static_cast<int32_t>(lround(celsius_ * 100)));
}

void NtcSensor::setControl(const std::string& name, double value) {
    if (name != "temperature") {
        unknownControl(name);
    }
    setTemperature(value);
}

std::string NtcSensor::state() const {
    return std::to_string(celsius_) + " C";
}

namespace {

constexpr double kGasSlope = 0.47;

// The concentration at which AO is half the supply: 10,000 ppm gives 4.4 V.
double gasHalfSupplyPpm() {
    // The divider equation solved for k: 4.4 V of 5 V is a ratio of 7.33, which gives k of about
    // 144 ppm. Computed on the first call and kept.
    static const double k = 10000.0 / pow(4.4 / (kSupplyVolts - 4.4), 1.0 / kGasSlope);
    return k;
}

}  // namespace

GasSensor::GasSensor(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      ao_(addDriver(addPin("AO"))),
      do_(addDriver(addPin("DO"))),
      threshold_(def.attrs.number("threshold", 4.4, 0, kSupplyVolts)) {
    addPin("VCC");
    addPin("GND");
    setPpm(def.attrs.number("ppm", 400, 0, 1e6));
}

double GasSensor::volts() const {
    // 400 ppm gives a ratio of about 1.62 and 3.09 V; 0 ppm gives 0 V. The concentration must not
    // be negative, as pow() of a negative base with this exponent is NaN; the clamp in setPpm()
    // sees to that.
    const double r = pow(ppm_ / gasHalfSupplyPpm(), kGasSlope);
    return kSupplyVolts * r / (1.0 + r);
}

void GasSensor::setPpm(double ppm) {
    ppm_ = clamp(ppm, 0, 1e6);
    nets().drive(ao_, Drive::volt(volts()));
    // alarm() works from `ppm_`, so the new concentration has to be stored before this line.
    nets().drive(do_, Drive::level(!alarm()));
    trace(static_cast<int32_t>(lround(ppm_)));
}

void GasSensor::setControl(const std::string& name, double value) {
    if (name != "ppm") {
        unknownControl(name);
    }
    setPpm(value);
}

std::string GasSensor::state() const {
    return std::to_string(ppm_) + " ppm" + (alarm() ? ", DO low" : "");
}

}  // namespace norv::testbench

/*
 * Turns pin edges and test controls into timed output waveforms for three sensors. Nothing waits:
 * each answer is queued with at() as callbacks at later board times, in microseconds, and a flag
 * or generation number keeps a running answer from being upset. The two sensors that listen
 * compare the level with the one they last saw, since only an edge may act.
 */
#include "parts/Sensors.h"

#include <math.h>

#include "circuit/Circuit.h"

namespace norv::testbench {

MotionSensor::MotionSensor(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      out_(addDriver(addPin("OUT"))),
      delay_(static_cast<uint64_t>(llround(def.attrs.number("delayTime", 5, 0, 1e6) * 1e6))),
      inhibit_(static_cast<uint64_t>(llround(def.attrs.number("inhibitTime", 1.2, 0, 1e6) * 1e6))),
      retrigger_(def.attrs.text("retrigger") != "0") {
    addPin("GND");
    addPin("VCC");
    nets().drive(out_, Drive::level(false));
}

void MotionSensor::motion() {
    const uint64_t t = now();
    // While low, motion before quietUntil_ is dropped; at exactly that time it counts again.
    if ((!high_ && t < quietUntil_) || (high_ && !retrigger_)) {
        return;
    }
    high_ = true;
    nets().drive(out_, Drive::level(true));
    trace(1);
    // A queued fall is not withdrawn, so a retrigger outdates it by number. With a 5 s delay and
    // motion at 0 s and 3 s, the callback at 5 s finds generation 2 instead of its own 1 and
    // returns; the one at 8 s ends the pulse.
    const unsigned generation = ++generation_;
    at(t + delay_, [this, generation] {
        if (generation != generation_) {
            return;
        }
        high_ = false;
        quietUntil_ = now() + inhibit_;
        nets().drive(out_, Drive::level(false));
        trace(0);
    });
}

void MotionSensor::setControl(const std::string& name, double value) {
    if (name != "motion") {
        unknownControl(name);
    }
    if (value != 0) {
        motion();
    }
}

Ultrasonic::Ultrasonic(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      trig_(addPin("TRIG")),
      echo_(addDriver(addPin("ECHO"))),
      distance_(def.attrs.number("distance", 400.0, 0.0, 1000.0)) {
    addPin("VCC");
    addPin("GND");
    nets().drive(echo_, Drive::level(false));
    nets().listen(trig_, [this] { changed(); });
}

void Ultrasonic::setDistance(double cm) {
    distance_ = cm < 0 ? 0.0 : cm;
}

void Ultrasonic::changed() {
    const bool high = level(trig_).high();
    if (high == trigHigh_) {
        return;
    }
    trigHigh_ = high;
    if (high) {
        trigRise_ = now();
        return;
    }
    // The rise is noted even during a measurement, so a pulse that starts before the echo ends and
    // falls after it can trigger the next one.
    if (measuring_ || now() - trigRise_ < 10) {
        return;
    }
    measuring_ = true;
    ++measurements_;
    const uint64_t rise = now() + 200;
    // Fixed here, so setDistance() during the echo leaves it alone: 400 cm gives 23200 us.
    const uint64_t width = static_cast<uint64_t>(llround(distance_ * 58.0));
    at(rise, [this] {
        nets().drive(echo_, Drive::level(true));
        trace(1);
    });
    at(rise + width, [this] {
        nets().drive(echo_, Drive::level(false));
        trace(0);
        measuring_ = false;
    });
}

void Ultrasonic::setControl(const std::string& name, double value) {
    if (name != "distance") {
        unknownControl(name);
    }
    setDistance(value);
}

std::string Ultrasonic::state() const {
    return "at " + std::to_string(distance_) + " cm";
}

Dht22::Dht22(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      data_(addPin("SDA")),
      driver_(addDriver(data_)),
      temperature_(def.attrs.number("temperature", 24.0, -40.0, 80.0)),
      humidity_(def.attrs.number("humidity", 40.0, 0.0, 100.0)) {
    addPin("VCC");
    addPin("NC");
    addPin("GND");
    nets().listen(data_, [this] { changed(); });
}

// Values go out in tenths, high byte first, a negative temperature as magnitude plus sign bit:
// -10.5 gives 105 | 0x8000 = 0x8069. The setters store whatever they get, so the limits are
// applied here.
std::vector<uint8_t> Dht22::frame() const {
    const long h = lround(humidity_ * 10);
    const long t = lround(fabs(temperature_) * 10);
    const uint16_t hw = static_cast<uint16_t>(h < 0 ? 0 : (h > 1000 ? 1000 : h));
    const uint16_t tw =
        static_cast<uint16_t>((t > 0x7fff ? 0x7fff : t) | (temperature_ < 0 ? 0x8000 : 0));
    std::vector<uint8_t> f{static_cast<uint8_t>(hw >> 8), static_cast<uint8_t>(hw),
                           static_cast<uint8_t>(tw >> 8), static_cast<uint8_t>(tw)};
    // Only the low eight bits of the sum are kept: 40 % and 24 C give 01 90 00 F0, which add up to
    // 0x181, sent as 81.
    f.push_back(static_cast<uint8_t>(f[0] + f[1] + f[2] + f[3]));
    return f;
}

void Dht22::changed() {
    const bool high = level(data_).high();
    if (high == lineHigh_) {
        return;
    }
    lineHigh_ = high;
    // The sensor's own pulses come back through the listener; they update lineHigh_ but must not
    // pass for a request.
    if (answering_) {
        return;
    }
    if (!high) {
        fell_ = now();
    } else if (now() - fell_ >= 800) {
        respond();
    }
}

// The whole answer, scheduled at once: the line is the sensor's until it lets go.
void Dht22::respond() {
    answering_ = true;
    ++readings_;
    trace(static_cast<int32_t>(readings_));
    uint64_t t = now() + 30;
    const auto low = [this](uint64_t when) {
        at(when, [this] { nets().drive(driver_, Drive::level(false)); });
    };
    const auto release = [this](uint64_t when) {
        at(when, [this] { nets().drive(driver_, Drive::off()); });
    };
    low(t);
    release(t += 80);
    t += 80;
    for (uint8_t byte : frame()) {
        for (int bit = 7; bit >= 0; --bit) {
            low(t);
            release(t += 50);
            t += ((byte >> bit) & 1u) != 0 ? 70 : 26;
        }
    }
    // Without this last low the high of the final bit would have no end to measure.
    low(t);
    release(t += 50);
    at(t, [this] { answering_ = false; });
}

void Dht22::setControl(const std::string& name, double value) {
    if (name == "temperature") {
        setTemperature(value);
    } else if (name == "humidity") {
        setHumidity(value);
    } else {
        unknownControl(name);
    }
}

std::string Dht22::state() const {
    return std::to_string(temperature_) + " C, " + std::to_string(humidity_) + " %";
}

}  // namespace norv::testbench

/*
 * Plays the amplifier on two nets: SCK edges reach changed(), which shifts the latched value_ out
 * on DT, while convert() reschedules itself on board time and latches the next value. The two
 * sides meet in pulses_ and ready_, so a value being read out is not replaced halfway. Both
 * powering up and powering down advance generation_, which makes a conversion timer set earlier
 * return without effect.
 */
#include "parts/LoadCell.h"

#include <math.h>

#include "circuit/Circuit.h"

namespace norv::testbench {

namespace {

const uint64_t kSettleMicros = 400000;
const uint64_t kPeriodMicros = 100000;
const uint64_t kPowerDownMicros = 60;
const double kCountsPerKg = 420.0;

}  // namespace

LoadCell::LoadCell(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def), sck_(addPin("SCK")), dt_(addDriver(addPin("DT"))) {
    addPin("VCC");
    addPin("GND");
    const std::string type = def.attrs.choice("type", {"50kg", "5kg", "gauge"});
    // A negative capacity marks "gauge", whose load reading() does not clamp.
    capacity_ = type == "50kg" ? 50.0 : (type == "5kg" ? 5.0 : -1.0);
    nets().drive(dt_, Drive::level(true));
    nets().listen(sck_, [this] { changed(); });
}

void LoadCell::started() {
    powerUp();
}

void LoadCell::powerUp() {
    down_ = false;
    ready_ = false;
    pulses_ = 0;
    gain_ = 25;
    dt(true);
    const uint32_t generation = ++generation_;
    at(now() + kSettleMicros, [this, generation] { convert(generation); });
}

int32_t LoadCell::reading() const {
    double kg = load_;
    if (capacity_ > 0) {
        kg = kg < 0 ? 0 : (kg > capacity_ ? capacity_ : kg);
    }
    const double counts = kg * kCountsPerKg;
    return static_cast<int32_t>(
        counts > 8388607.0 ? 8388607 : (counts < -8388608.0 ? -8388608 : lround(counts)));
}

void LoadCell::convert(uint32_t generation) {
    if (generation != generation_) {
        return;
    }
    // Rescheduling comes before the read-out test, so a lost conversion does not end the chain or
    // shift the 100 ms rhythm.
    at(now() + kPeriodMicros, [this, generation] { convert(generation); });
    if (pulses_ > 0 && pulses_ < 25) {
        return;  // being read out: this one is lost
    }
    if (pulses_ >= 25) {
        gain_ = pulses_;
    }
    pulses_ = 0;
    value_ = reading();
    ready_ = true;
    ++conversions_;
    trace(value_);
    dt(false);
}

void LoadCell::dt(bool high) {
    nets().drive(dt_, Drive::level(high));
}

void LoadCell::changed() {
    const bool sck = level(sck_).high();
    if (sck == sckWas_) {
        return;
    }
    sckWas_ = sck;
    if (!sck) {
        if (down_) {
            powerUp();
        }
        return;
    }
    if (down_) {
        return;
    }
    rose_ = now();
    const uint64_t rose = rose_;
    // Each rising edge plants its own check; it acts only if SCK is still high from that same
    // edge, since a later edge has changed rose_.
    at(rose + kPowerDownMicros + 1, [this, rose] {
        if (!down_ && sckWas_ && rose_ == rose) {
            down_ = true;
            ++generation_;
            dt(true);
        }
    });
    if (!ready_ && pulses_ == 0) {
        return;  // nothing to read yet
    }
    ++pulses_;
    if (pulses_ <= 24) {
        // Pulse 1 shifts by 23 and gives the sign bit. For 2100 (5 kg) the first 1 comes at pulse
        // 13, a shift of 11.
        dt(((static_cast<uint32_t>(value_) >> (24 - pulses_)) & 1u) != 0);
    } else {
        ready_ = false;
        dt(true);
        if (pulses_ > 27) {
            pulses_ = 27;
        }
    }
}

void LoadCell::setControl(const std::string& name, double value) {
    if (name != "load") {
        unknownControl(name);
    }
    setLoad(value);
}

std::string LoadCell::state() const {
    return std::to_string(load_) + " kg" + (down_ ? ", powered down" : "");
}

}  // namespace norv::testbench

#include "parts/Steppers.h"

#include <math.h>
#include <stdlib.h>

#include "circuit/Circuit.h"

namespace norv::testbench {

namespace {

const double kPullOhms = 100000.0;

// The coils' current directions (A, B) of each phase, 45 electrical degrees apart.
const int kPhases[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

int current(const Level& plus, const Level& minus) {
    if (!plus.driven || !minus.driven || plus.high() == minus.high()) {
        return 0;
    }
    return plus.high() ? 1 : -1;
}

long floorDiv(long a, long b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

StepperMotor::StepperMotor(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      aMinus_(addPin("A-")),
      aPlus_(addPin("A+")),
      bPlus_(addPin("B+")),
      bMinus_(addPin("B-")),
      gear_(1) {
    const std::string ratio = def.attrs.text("gearRatio", "1:1");
    char* end = nullptr;
    const long n = strtol(ratio.c_str(), &end, 10);
    if (n < 1 || n > 1000 || end == nullptr || std::string(end) != ":1") {
        def.attrs.fail("gearRatio", "'" + ratio + "' is not N:1");
    }
    gear_ = static_cast<int>(n);
    for (Terminal t : {aMinus_, aPlus_, bPlus_, bMinus_}) {
        nets().listen(t, [this] { changed(); });
    }
}

// The coils change one end at a time: the rotor follows what they carry once the board has
// moved on from this instant.
void StepperMotor::changed() {
    if (!pending_) {
        pending_ = true;
        at(now(), [this] {
            settle();
            trace(static_cast<int32_t>(halfSteps_));
        });
    }
}

// Where the coils hold it when the circuit starts is where it starts.
void StepperMotor::started() {
    pending_ = true;
    settle();
}

void StepperMotor::settle() const {
    if (!pending_) {
        return;
    }
    pending_ = false;
    const int a = current(level(aPlus_), level(aMinus_));
    const int b = current(level(bPlus_), level(bMinus_));
    if (a == 0 && b == 0) {
        return;
    }
    int phase = 0;
    while (kPhases[phase][0] != a || kPhases[phase][1] != b) {
        ++phase;
    }
    if (phase_ >= 0) {
        const int delta = ((phase - phase_) % 8 + 8) % 8;
        if (delta != 4) {
            halfSteps_ += delta < 4 ? delta : delta - 8;
        }
    }
    phase_ = phase;
}

long StepperMotor::halfSteps() const {
    settle();
    return halfSteps_;
}

double StepperMotor::angle() const {
    const double degrees = fmod(static_cast<double>(halfSteps()) * 0.9 / gear_, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

std::string StepperMotor::state() const {
    return std::to_string(steps()) + " steps, " + std::to_string(angle()) + " degrees";
}

A4988::A4988(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      enable_(addPin("ENABLE")),
      ms1_(addPin("MS1")),
      ms2_(addPin("MS2")),
      ms3_(addPin("MS3")),
      reset_(addPin("RESET")),
      sleep_(addPin("SLEEP")),
      step_(addPin("STEP")),
      dir_(addPin("DIR")) {
    for (const char* name : {"GND", "VDD", "VMOT"}) {
        addPin(name);
    }
    out_[0] = addDriver(addPin("2A"));
    out_[1] = addDriver(addPin("2B"));
    out_[2] = addDriver(addPin("1A"));
    out_[3] = addDriver(addPin("1B"));
    for (Terminal t : {enable_, ms1_, ms2_, ms3_}) {
        nets().drive(addDriver(t), Drive::pull(0.0, kPullOhms));
    }
    nets().drive(addDriver(sleep_), Drive::pull(kSupplyVolts, kPullOhms));
    for (Terminal t : {enable_, reset_, sleep_, step_}) {
        nets().listen(t, [this] { changed(); });
    }
    // The home phase, before the circuit starts, so that a motor starts where the driver holds
    // it; started() lets the outputs go if the driver is off.
    for (size_t c = 0; c < 2; ++c) {
        nets().drive(out_[2 * c], Drive::level(true));
        nets().drive(out_[2 * c + 1], Drive::level(false));
    }
}

int A4988::microsteps() const {
    const int select =
        (level(ms1_).high() ? 1 : 0) | (level(ms2_).high() ? 2 : 0) | (level(ms3_).high() ? 4 : 0);
    switch (select) {
        case 1:
            return 2;
        case 2:
            return 4;
        case 3:
            return 8;
        case 7:
            return 16;
        default:
            return 1;
    }
}

bool A4988::enabled() const {
    return !level(enable_).high() && level(reset_).high() && level(sleep_).high();
}

void A4988::changed() {
    const bool step = level(step_).high();
    if (!level(reset_).high()) {
        position_ = 0;
    } else if (step && !stepWas_ && level(sleep_).high()) {
        ++pulses_;
        const long by = 16 / microsteps();
        position_ += level(dir_).high() ? by : -by;
        trace(static_cast<int32_t>(position_));
    }
    stepWas_ = step;
    drive();
}

// Home is 45 electrical degrees (both coils on), where full steps stay.
void A4988::drive() {
    const bool on = enabled();
    const int phase = static_cast<int>(((floorDiv(position_ + 8, 8)) % 8 + 8) % 8);
    // Nothing else drives the outputs: what they were last given they still have.
    const int driving = on ? phase : -1;
    if (driving == driving_) {
        return;
    }
    driving_ = driving;
    const int coil[2] = {kPhases[phase][0], kPhases[phase][1]};
    for (size_t c = 0; c < 2; ++c) {
        nets().drive(out_[2 * c], on ? Drive::level(coil[c] > 0) : Drive::off());
        nets().drive(out_[2 * c + 1], on ? Drive::level(coil[c] < 0) : Drive::off());
    }
}

std::string A4988::state() const {
    return "position " + std::to_string(position_) + "/16 steps" + (enabled() ? "" : ", off");
}

}  // namespace norv::testbench

// The bipolar stepper motor and the A4988 driver that steps it.
//
// StepperMotor: the current's direction in each coil (A+ against A-, B+ against B-; none when
// both ends are at one level or undriven) is one of eight phases, 45 electrical degrees apart;
// the rotor follows each change of phase by the shorter way round (a change of half a turn of
// the phases has no way and moves nothing), once the board time has moved on from the change
// (so that the ends of the coils set one after another at one instant are one change; a
// question about its position settles it at once). A full step is 1.8 degrees, a half step 0.9,
// over the `gearRatio` ("2:1" halves them). Coil currents, torque and inertia are not modelled.
//
// A4988: each rising edge of STEP moves its translator one microstep (MS1..MS3: full, half,
// 1/4, 1/8, 1/16) clockwise with DIR high, counter-clockwise with DIR low, while RESET and SLEEP
// are high; ENABLE high lets the outputs go but the translator still counts (as the datasheet
// says). RESET low returns it to its home position. The outputs drive the motor's coils with the
// translator's phase at half-step resolution, as documented: 1A/1B to B+/B-, 2A/2B to A+/A-.
// ENABLE and MS1..MS3 are pulled down, SLEEP up (100 kilohms); RESET and STEP, DIR float.
#ifndef NORV_TESTBENCH_PARTS_STEPPERS_H
#define NORV_TESTBENCH_PARTS_STEPPERS_H

#include <stdint.h>

#include <array>
#include <string>

#include "parts/Part.h"

namespace norv::testbench {

class StepperMotor final : public Part {
  public:
    StepperMotor(Circuit& circuit, const PartSpec& def);
    // Half steps from where it started, clockwise positive; full steps; degrees in [0, 360).
    long halfSteps() const;
    double steps() const { return static_cast<double>(halfSteps()) / 2.0; }
    double angle() const;
    int gearRatio() const { return gear_; }
    void changed() override;
    void started() override;
    std::string state() const override;

  private:
    // Follows the coils now, if they changed since it last did (also when asked).
    void settle() const;
    Terminal aMinus_, aPlus_, bPlus_, bMinus_;
    int gear_;
    mutable bool pending_ = false;
    mutable int phase_ = -1;  // 0..7, -1 before the coils first carry a current
    mutable long halfSteps_ = 0;
};

class A4988 final : public Part {
  public:
    A4988(Circuit& circuit, const PartSpec& def);
    // The translator's position in sixteenths of a full step from home; microsteps per full
    // step of the mode now (1, 2, 4, 8, 16); pulses taken.
    long position() const { return position_; }
    int microsteps() const;
    size_t pulses() const { return pulses_; }
    bool enabled() const;
    void changed() override;
    void started() override { drive(); }
    std::string state() const override;

  private:
    void drive();
    Terminal enable_, ms1_, ms2_, ms3_, reset_, sleep_, step_, dir_;
    std::array<int, 4> out_{};  // 2A, 2B, 1A, 1B
    long position_ = 0;
    bool stepWas_ = false;
    size_t pulses_ = 0;
    int driving_ = -2;  // the phase the outputs were last given, -1 off, -2 none yet
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_STEPPERS_H

// A heater behind a PWM pin, for the bench tests of the sketches that drive one: a first-order
// lag from the ambient temperature towards ambient + rise at full duty (255).
#ifndef NORV_TESTS_TESTBENCH_HEATER_H
#define NORV_TESTS_TESTBENCH_HEATER_H

#include <stdint.h>

class Heater {
  public:
    // Degrees; the time constant in seconds.
    Heater(double ambient, double rise, double timeConstant)
        : ambient_(ambient), rise_(rise), timeConstant_(timeConstant), temperature_(ambient) {}

    // The temperature at bench time t (µs), the duty having held since the previous reading.
    double temperature(uint64_t t, int duty) {
        const double now = static_cast<double>(t) / 1e6;
        const double target = ambient_ + duty / 255.0 * rise_;
        temperature_ += (now - at_) / timeConstant_ * (target - temperature_);
        at_ = now;
        return temperature_;
    }

  private:
    double ambient_, rise_, timeConstant_;
    double temperature_;
    double at_ = 0.0;
};

#endif  // NORV_TESTS_TESTBENCH_HEATER_H

// Simulated plants for the closed-loop tests: a dead time followed by one or two lags, or by an
// integrator, each sampled exactly for an input held over the step, and their frequency
// response for the describing-function predictions.
#ifndef NORV_TESTS_PLANTS_H
#define NORV_TESTS_PLANTS_H

#include <cmath>
#include <deque>

namespace plants {

class Plant {
  public:
    // gain * exp(-delay s) / (tau s + 1)
    static Plant firstOrder(double gain, double tau, double delay, double dt) {
        return Plant(gain, tau, 0, false, delay, dt);
    }
    // gain * exp(-delay s) / ((tau1 s + 1) (tau2 s + 1)), tau1 != tau2
    static Plant secondOrder(double gain, double tau1, double tau2, double delay, double dt) {
        return Plant(gain, tau1, tau2, false, delay, dt);
    }
    // gain * exp(-delay s) / s
    static Plant integrating(double gain, double delay, double dt) {
        return Plant(gain, 0, 0, true, delay, dt);
    }

    // Holds u for one step of dt, with a load added at the plant's input after the dead time;
    // returns the measurement at the end of the step.
    double step(double u, double load = 0) {
        delayed.push_back(u);
        const double x = gain * (delayed.front() + load);
        delayed.pop_front();
        if (integrator) {
            y += x * dt;
        } else if (tau2 == 0) {
            y = a1 * y + (1 - a1) * x;
        } else {
            // The second lag sees the first one's exact exponential, not a held value.
            const double c = tau1 * (a1 - a2) / (tau1 - tau2);
            y = a2 * y + (1 - a2) * x + c * (x1 - x);
            x1 = a1 * x1 + (1 - a1) * x;
        }
        return y;
    }

    double output() const { return y; }

    // Magnitude and unwrapped phase (rad) of the frequency response at w rad/s.
    double magnitude(double w) const {
        if (integrator) {
            return gain / w;
        }
        return gain / std::hypot(1, w * tau1) / std::hypot(1, w * tau2);
    }
    double phase(double w) const {
        const double lags = integrator ? M_PI / 2 : std::atan(w * tau1) + std::atan(w * tau2);
        return -w * delay - lags;
    }

  private:
    Plant(double gain, double tau1, double tau2, bool integrator, double delay, double dt)
        : gain(gain),
          tau1(tau1),
          tau2(tau2),
          integrator(integrator),
          delay(delay),
          dt(dt),
          a1(tau1 > 0 ? std::exp(-dt / tau1) : 0),
          a2(tau2 > 0 ? std::exp(-dt / tau2) : 0),
          delayed(static_cast<size_t>(std::lround(delay / dt)), 0.0) {}

    double gain, tau1, tau2;
    bool integrator;
    double delay, dt;
    double a1, a2;
    double x1 = 0, y = 0;
    std::deque<double> delayed;
};

// What the describing function predicts for a relay of step d and hysteresis h around the
// plant: the cycle runs where the phase is -pi + asin(h / a) and |G| = pi a / (4 d).
struct Prediction {
    double amplitude;
    double period;
    double ultimateGain;  // 4 d / (pi a)
};

inline Prediction describingFunction(const Plant& plant, double d, double h) {
    double a = h;
    double w = 0;
    for (int round = 0; round < 50; ++round) {
        const double target = -M_PI + std::asin(h / a < 1 ? h / a : 1);
        double lo = 1e-6;
        double hi = 1e6;
        for (int k = 0; k < 200; ++k) {
            const double mid = std::sqrt(lo * hi);
            (plant.phase(mid) > target ? lo : hi) = mid;
        }
        w = std::sqrt(lo * hi);
        a = 4 * d * plant.magnitude(w) / M_PI;
    }
    return {a, 2 * M_PI / w, 4 * d / (M_PI * a)};
}

}  // namespace plants

#endif  // NORV_TESTS_PLANTS_H

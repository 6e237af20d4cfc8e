// Closed-loop scenarios on simulated plants, each run once with the exact PID<double> and
// once with the production Controller<double>: the traces for the plots and the figures the
// tests hold to their bounds. Host-only test tooling.
#ifndef NORV_TESTS_SCENARIOS_H
#define NORV_TESTS_SCENARIOS_H

#include <Arduino.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Autotune.h"
#include "Controller.h"
#include "PID.h"
#include "plants.h"

namespace scenarios {

using plants::Plant;
using Ctl = norv::Controller<double>;
using Tuner = norv::Autotune<double>;

const unsigned long kStepMs = 10;
const double kDt = kStepMs / 1000.0;

// One sample of both loops: the set point, each loop's measurement and output.
struct Row {
    double t, setpoint, yPid, yCtl, uPid, uCtl;
};

struct Result {
    std::string pidLabel, ctlLabel;  // the legend of each loop
    std::vector<Row> rows;
    // Named figures: the exact controller's and the production one's.
    std::map<std::string, std::pair<double, double>> figures;
};

// White noise of unit variance, the same on every run: a 64-bit xorshift generator, twelve
// uniform draws summed, less six.
class Noise {
  public:
    double next() {
        double sum = 0;
        for (int k = 0; k < 12; ++k) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            sum += static_cast<double>(state >> 11) * 0x1p-53;
        }
        return sum - 6;
    }

  private:
    uint64_t state = 0x9e3779b97f4a7c15ULL;
};

// How far the measurement went past the set point after the sample `from`, as a fraction of
// the step `size`.
inline double overshoot(const std::vector<Row>& rows, size_t from, double size, bool ctl) {
    double most = 0;
    for (size_t k = from; k < rows.size(); ++k) {
        const double y = ctl ? rows[k].yCtl : rows[k].yPid;
        most = std::max(most, (y - rows[k].setpoint) / size);
    }
    return most;
}

// The largest distance from the set point once the measurement has first reached it after
// the sample `from`, as a fraction of the step `size`: the overshoot and any swing that follows.
inline double swingAfterReaching(const std::vector<Row>& rows, size_t from, double size, bool ctl) {
    double most = 0;
    bool reached = false;
    for (size_t k = from; k < rows.size(); ++k) {
        const double e = (ctl ? rows[k].yCtl : rows[k].yPid) - rows[k].setpoint;
        reached = reached || e >= 0;
        most = reached ? std::max(most, std::fabs(e) / size) : most;
    }
    return most;
}

// Seconds from the sample `from` until the measurement stays within 2 % of the step around the
// set point; infinite when it is still outside at the end of the run.
inline double settling(const std::vector<Row>& rows, size_t from, double size, bool ctl) {
    double last = rows[from].t;
    for (size_t k = from; k < rows.size(); ++k) {
        const double y = ctl ? rows[k].yCtl : rows[k].yPid;
        if (std::fabs(y - rows[k].setpoint) > 0.02 * size) {
            last = rows[k].t;
        }
    }
    return last == rows.back().t ? HUGE_VAL : last - rows[from].t;
}

// The largest step of an output between two samples from `from` to `to`.
inline double largestJump(const std::vector<Row>& rows, size_t from, size_t to, bool ctl) {
    double most = 0;
    for (size_t k = from + 1; k <= to && k < rows.size(); ++k) {
        const double a = ctl ? rows[k - 1].uCtl : rows[k - 1].uPid;
        const double b = ctl ? rows[k].uCtl : rows[k].uPid;
        most = std::max(most, std::fabs(b - a));
    }
    return most;
}

inline double outputSpread(const std::vector<Row>& rows, size_t from, bool ctl) {
    double sum = 0;
    double squares = 0;
    const double n = static_cast<double>(rows.size() - from);
    for (size_t k = from; k < rows.size(); ++k) {
        const double u = ctl ? rows[k].uCtl : rows[k].uPid;
        sum += u;
        squares += u * u;
    }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

// The plant of most scenarios: gain 1, lag 5 s, dead time 0.5 s; and gains that suit it.
inline Plant lagPlant() {
    return Plant::firstOrder(1, 5, 0.5, kDt);
}
const double kKp = 2, kKi = 0.5, kKd = 0.5;

// Two loops side by side for `seconds`: the exact controller, whose output is limited
// outside it to [lo, hi], and the production one. setpoint(t), load(t) and noise(t) shape
// the run; before(t, pid, ctl) may change either controller before the step at t.
template <typename Setpoint, typename Load, typename Before>
Result sideBySide(norv::PID<double> pid, Ctl ctl, const Plant& plant, double seconds, double lo,
                  double hi, Setpoint setpoint, Load load, double noise, Before before) {
    Result r;
    Plant pidPlant = plant;
    Plant ctlPlant = plant;
    Noise pidNoise;
    Noise ctlNoise;
    double yPid = 0;
    double yCtl = 0;
    pid.setInput(0, 0);
    ctl.setInput(0, 0);
    const long steps = std::lround(seconds / kDt);
    for (long k = 1; k <= steps; ++k) {
        const unsigned long t = static_cast<unsigned long>(k) * kStepMs;
        const double s = static_cast<double>(t) / 1000.0;
        pid.setTarget(setpoint(s));
        ctl.setTarget(setpoint(s));
        before(s, pid, ctl);
        const double mPid = yPid + noise * pidNoise.next();
        const double mCtl = yCtl + noise * ctlNoise.next();
        pid.setInput(mPid, t);
        const double uPid = constrain(pid.getOutput(), lo, hi);
        const double uCtl = ctl.setInput(mCtl, t);
        yPid = pidPlant.step(uPid, load(s));
        yCtl = ctlPlant.step(uCtl, load(s));
        r.rows.push_back({s, setpoint(s), mPid, mCtl, uPid, uCtl});
    }
    return r;
}

inline double none(double) {
    return 0;
}
inline void unchanged(double, norv::PID<double>&, Ctl&) {}

inline size_t indexAt(double seconds) {
    return static_cast<size_t>(std::lround(seconds / kDt)) - 1;
}

// A load takes more than the actuator's 0..1 for 40 s; the output sits on its upper limit while
// the integral of the exact controller winds up. Then the load goes and the measurement
// overshoots the set point by what the integral has stored.
inline Result windup(Ctl::AntiWindup mode) {
    Ctl ctl(kKp, kKi, kKd);
    ctl.setOutputLimits(0, 1).setAntiWindup(mode).setTrackingTime(0.25);
    Result r = sideBySide(
        norv::PID<double>(kKp, kKi, kKd), ctl, lagPlant(), 100, 0, 1, [](double) { return 0.5; },
        [](double s) { return s < 40 ? -0.8 : 0.0; }, 0, unchanged);
    r.pidLabel = "PID + constrain to 0..1";
    r.ctlLabel = mode == Ctl::BACK_CALCULATION ? "Controller with back-calculation"
                                               : "Controller with conditional integration";
    const size_t released = indexAt(40);
    r.figures["overshoot"] = {overshoot(r.rows, released, 0.5, false),
                              overshoot(r.rows, released, 0.5, true)};
    r.figures["swing"] = {swingAfterReaching(r.rows, released, 0.5, false),
                          swingAfterReaching(r.rows, released, 0.5, true)};
    r.figures["settling time"] = {settling(r.rows, released, 0.5, false),
                                  settling(r.rows, released, 0.5, true)};
    return r;
}

// A set-point step from 0 to 1 at 1 s: the exact controller's derivative acts on the error
// and kicks; the production one's, at derivative weight 0 (its default), acts on the
// measurement alone.
inline Result setpointStep() {
    Result r = sideBySide(
        norv::PID<double>(kKp, kKi, kKd), Ctl(kKp, kKi, kKd), lagPlant(), 30, -1e9, 1e9,
        [](double s) { return s < 1 ? 0.0 : 1.0; }, none, 0, unchanged);
    r.pidLabel = "PID";
    r.ctlLabel = "Controller with derivative weight 0";
    const size_t step = indexAt(1);
    r.figures["peak output"] = {largestJump(r.rows, step - 1, r.rows.size() - 1, false),
                                largestJump(r.rows, step - 1, r.rows.size() - 1, true)};
    return r;
}

// White measurement noise of standard deviation 0.01 on a loop held at its set point: the
// derivative amplifies it; a filter with N = 5 takes most of it out of the output.
inline Result noise(bool filtered) {
    Ctl ctl(kKp, kKi, kKd);
    if (filtered) {
        ctl.setFilterN(5);
    }
    Result r = sideBySide(
        norv::PID<double>(kKp, kKi, kKd), ctl, lagPlant(), 60, -1e9, 1e9,
        [](double s) { return s < 1 ? 0.0 : 1.0; }, none, 0.01, unchanged);
    r.pidLabel = "PID";
    r.ctlLabel = filtered ? "Controller with filter N 5" : "Controller without filter";
    const size_t settled = indexAt(30);
    r.figures["output noise"] = {outputSpread(r.rows, settled, false),
                                 outputSpread(r.rows, settled, true)};
    return r;
}

// 20 s in manual at output 0.3 while the set point is already 1, then automatic. The
// exact controller has no manual mode: it runs beside the held output and takes over at the
// switch with the integral it gathered meanwhile.
inline Result manualToAutomatic() {
    Ctl ctl(kKp, kKi, kKd);
    ctl.setMode(Ctl::MANUAL_MODE);
    ctl.setOutput(0.3);
    bool automatic = false;
    Result r;
    Plant pidPlant = lagPlant();
    Plant ctlPlant = lagPlant();
    norv::PID<double> pid(kKp, kKi, kKd);
    pid.setInput(0, 0);
    ctl.setInput(0, 0);
    pid.setTarget(1);
    ctl.setTarget(1);
    double yPid = 0;
    double yCtl = 0;
    for (unsigned long t = kStepMs; t <= 60000; t += kStepMs) {
        const double s = static_cast<double>(t) / 1000.0;
        if (!automatic && s >= 20) {
            automatic = true;
            ctl.setMode(Ctl::AUTOMATIC_MODE);
        }
        pid.setInput(yPid, t);
        const double uPid = automatic ? pid.getOutput() : 0.3;
        const double uCtl = ctl.setInput(yCtl, t);
        yPid = pidPlant.step(uPid);
        yCtl = ctlPlant.step(uCtl);
        r.rows.push_back({s, 1, yPid, yCtl, uPid, uCtl});
    }
    r.pidLabel = "PID fed all along then taking over";
    r.ctlLabel = "Controller from manual to automatic";
    const size_t at = indexAt(20);
    r.figures["jump at the switch"] = {std::fabs(r.rows[at].uPid - r.rows[at - 1].uPid),
                                       std::fabs(r.rows[at].uCtl - r.rows[at - 1].uCtl)};
    return r;
}

// Gains doubled at 40 s, with the loop settled at its set point under a steady load: the
// exact controller's integral is error times seconds, so its I term doubles too; the
// production one keeps the integral in output units.
inline Result gainChange() {
    Result r = sideBySide(
        norv::PID<double>(kKp, kKi, kKd), Ctl(kKp, kKi, kKd), lagPlant(), 80, -1e9, 1e9,
        [](double s) { return s < 1 ? 0.0 : 1.0; }, [](double) { return 0.5; }, 0,
        [](double s, norv::PID<double>& pid, Ctl& ctl) {
            if (std::fabs(s - 40) < kDt / 2) {
                pid.setKp(2 * kKp).setKi(2 * kKi).setKd(2 * kKd);
                ctl.setKp(2 * kKp).setKi(2 * kKi).setKd(2 * kKd);
            }
        });
    r.pidLabel = "PID";
    r.ctlLabel = "Controller";
    const size_t at = indexAt(40);
    r.figures["jump at the change"] = {std::fabs(r.rows[at].uPid - r.rows[at - 1].uPid),
                                       std::fabs(r.rows[at].uCtl - r.rows[at - 1].uCtl)};
    return r;
}

// The relay experiment on the plant from rest, then both controllers with the gains of a rule,
// a set-point step from 0 to 1 at 1 s, each from rest again.
inline Result tunedStep(const Tuner& tuner, const Plant& plant, Tuner::Rule rule) {
    const Tuner::Gains g = tuner.getGains(rule);
    // The set-point weights are the rule's; the filter tames the kick of a derivative on the
    // error.
    Ctl ctl(g.kp, g.ki, g.kd);
    ctl.setFilterN(10).setDerivativeWeight(g.dWeight).setProportionalWeight(g.pWeight);
    Result r = sideBySide(
        norv::PID<double>(g.kp, g.ki, g.kd), ctl, plant, 60, -1e9, 1e9,
        [](double s) { return s < 1 ? 0.0 : 1.0; }, none, 0, unchanged);
    r.pidLabel = "PID";
    r.ctlLabel = "Controller: the rule's weights, D filter N 10";
    return r;
}

// The trace is the classic rule's; the figures are those of the classic and the no-overshoot
// rule.
inline Result tuned(const Plant& plant, double hysteresis) {
    Tuner tuner(0, 0, 1, hysteresis);
    Plant relay = plant;
    double y = 0;
    for (unsigned long t = 0; t < 1000000 && tuner.getState() == Tuner::State::Running;
         t += kStepMs) {
        y = relay.step(tuner.setInput(y, t));
    }
    Result r = tunedStep(tuner, plant, Tuner::Rule::Classic);
    const Result gentle = tunedStep(tuner, plant, Tuner::Rule::NoOvershoot);
    const size_t step = indexAt(1);
    r.figures["overshoot"] = {overshoot(r.rows, step, 1, false), overshoot(r.rows, step, 1, true)};
    r.figures["settling time"] = {settling(r.rows, step, 1, false),
                                  settling(r.rows, step, 1, true)};
    r.figures["overshoot, no-overshoot rule"] = {overshoot(gentle.rows, step, 1, false),
                                                 overshoot(gentle.rows, step, 1, true)};
    r.figures["settling time, no-overshoot rule"] = {settling(gentle.rows, step, 1, false),
                                                     settling(gentle.rows, step, 1, true)};
    r.figures["Ku"] = {tuner.getUltimateGain(), tuner.getUltimateGain()};
    r.figures["Tu"] = {tuner.getUltimatePeriod(), tuner.getUltimatePeriod()};
    return r;
}

inline Plant tunedFirstOrder() {
    return Plant::firstOrder(2, 5, 1, kDt);
}
inline Plant tunedSecondOrder() {
    return Plant::secondOrder(1, 3, 1, 0.3, kDt);
}
inline Plant tunedIntegrating() {
    return Plant::integrating(0.5, 1, kDt);
}

struct Scenario {
    const char* name;    // also the name of its trace and picture
    const char* title;   // the picture's title
    const char* output;  // the range of its output panel, as gnuplot writes one
    Result (*run)();
};

const Scenario kScenarios[] = {
    {"windup", "Output limited to 0..1: a load holds it on its limit for 40 s, then goes", "[*:*]",
     [] { return windup(Ctl::CONDITIONAL_INTEGRATION); }},
    {"windup-back-calculation", "The same with back-calculation, tracking time 0.25 s", "[*:*]",
     [] { return windup(Ctl::BACK_CALCULATION); }},
    {"setpoint-step", "Set-point step 0 to 1 at 1 s: the derivative kick", "[*:*]", setpointStep},
    {"noise", "White measurement noise, standard deviation 0.01", "[-2:4]",
     [] { return noise(true); }},
    {"noise-unfiltered", "White measurement noise without the filter", "[-2:4]",
     [] { return noise(false); }},
    {"manual-to-automatic", "Manual at output 0.3 for 20 s, then automatic", "[*:*]",
     manualToAutomatic},
    {"gain-change", "Gains doubled at 40 s under a steady load", "[-1:2]", gainChange},
    {"tuned-first-order", "Tuned by relay, classic rule: 2 exp(-s) / (5 s + 1)", "[-2:4]",
     [] { return tuned(tunedFirstOrder(), 0.05); }},
    {"tuned-second-order", "Tuned by relay, classic rule: exp(-0.3 s) / ((3 s + 1)(s + 1))",
     "[-4:8]", [] { return tuned(tunedSecondOrder(), 0.05); }},
    {"tuned-integrating", "Tuned by relay, classic rule: 0.5 exp(-s) / s", "[-2:4]",
     [] { return tuned(tunedIntegrating(), 0.0525); }},
};

// The figure each scenario must meet.
struct Bound {
    const char* scenario;
    const char* figure;
    double most;   // the production controller's figure is at most this
    double ratio;  // and at most this times the exact controller's; 0: no comparison
};

// Overshoot and swing are fractions of the step, settling times seconds to stay within 2 %,
// jumps and noise in output units. The no-overshoot rule is held to 2 % on every plant.
const Bound kBounds[] = {{"windup", "overshoot", 0.07, 0.7},
                         {"windup", "swing", 0.07, 0.3},
                         {"windup", "settling time", 16, 0.5},
                         {"windup-back-calculation", "overshoot", 0.08, 0.8},
                         {"windup-back-calculation", "swing", 0.08, 0.3},
                         {"windup-back-calculation", "settling time", 16, 0.5},
                         // No kick: the largest jump is the proportional term's kp times the step.
                         {"setpoint-step", "peak output", 2.01, 0.05},
                         {"noise", "output noise", 0.12, 0.15},
                         {"noise-unfiltered", "output noise", 0.8, 1},
                         {"manual-to-automatic", "jump at the switch", 0.01, 0.001},
                         {"gain-change", "jump at the change", 0.001, 0.01},
                         {"tuned-first-order", "overshoot", 0.10, 0},
                         {"tuned-first-order", "settling time", 12, 0},
                         {"tuned-first-order", "overshoot, no-overshoot rule", 0.02, 0},
                         {"tuned-first-order", "settling time, no-overshoot rule", 20, 0},
                         {"tuned-second-order", "overshoot", 0.05, 0},
                         {"tuned-second-order", "settling time", 8, 0},
                         {"tuned-second-order", "overshoot, no-overshoot rule", 0.02, 0},
                         {"tuned-second-order", "settling time, no-overshoot rule", 22, 0},
                         {"tuned-integrating", "overshoot", 0.25, 0},
                         {"tuned-integrating", "settling time", 18, 0},
                         {"tuned-integrating", "overshoot, no-overshoot rule", 0.02, 0},
                         {"tuned-integrating", "settling time, no-overshoot rule", 12, 0}};

}  // namespace scenarios

#endif  // NORV_TESTS_SCENARIOS_H

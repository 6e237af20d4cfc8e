// norv::Autotune<V>: finds a plant's ultimate gain and period by the relay-feedback experiment
// and turns them into PID gains by a choice of tuning rules. Header-only template over one
// numeric type, fed with time-stamped measurements like the controllers.
//
// The experiment: a relay with hysteresis around the set point drives the plant, bias + step
// while the measurement is to be raised and bias - step while it is to be lowered. Most plants
// then settle into a limit cycle. Each cycle runs from one switch to "raise" to the next; the
// first ones are the transient and are discarded, then the period and the peak-to-peak swing of
// several cycles are measured, and they must agree within a tolerance, or the measurement starts
// over on the following cycles. A time-out ends an experiment that finds no steady cycle.
//
// From the mean swing 2a and the mean period Tu, for a relay step d:
//     Ku = 4 d / (pi a)
// the describing function of an ideal relay. No hysteresis correction is applied: with
// hysteresis h the cycle runs where the plant's phase is -180 deg + asin(h / a), a little short
// of the ultimate point, and 4 d / (pi a) is exactly the plant's inverse gain there. Keep h just
// above the measurement noise and small against a (getAmplitude() reports a).
//
// Every call is constant time, allocates nothing and throws nothing. This header must build on
// boards without a C++ standard library, as C++11: it includes nothing but the board header,
// which supplies millis(). As in the controllers, multiply-add contraction is off (below).
#ifndef NORV_AUTOTUNE_H
#define NORV_AUTOTUNE_H

#include <Arduino.h>

// No multiply-add contraction in this header's code, whatever the build's flags: the written
// order of operations fixes the rounding. The including code gets its own setting back at the
// end (older clang cannot save it on some targets, ARM among them, and leaves contraction off).
// A build with -ffp-contract=off defines NORV_FP_CONTRACT_OFF (norv::pid does) and skips this:
// GCC inlines no function marked so into code built with other options.
#if !defined(NORV_FP_CONTRACT_OFF) && defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wignored-pragmas"
#pragma float_control(push)
#pragma clang diagnostic pop
#pragma clang fp contract(off)
#elif !defined(NORV_FP_CONTRACT_OFF) && defined(__GNUC__) && \
    (defined(__FP_FAST_FMA) || defined(__FP_FAST_FMAF) || defined(__FP_FAST_FMAL))
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
#endif

namespace norv {

template <typename V>
class Autotune {
  public:
    enum class State : unsigned char { Running, Done, Failed };

    enum class Failure : unsigned char {
        None,
        TimedOut,         // the relay kept switching, but the cycles never agreed in time
        NoOscillation,    // the time-out came before one whole cycle: the plant does not swing
        NonFinite,        // a measurement was NaN or infinite
        InvalidSettings,  // step <= 0, hysteresis < 0, no cycles to measure, or a non-finite one
    };

    // Tuning rules, as (kp, Ti, Td) in terms of Ku and Tu; ki = kp / Ti and kd = kp * Td; and
    // the set-point weights b of the proportional and c of the derivative term each rule is
    // meant to run with (1 acts on the error, 0 on the measurement alone):
    //   Classic        kp 0.6 Ku    Ti Tu / 2    Td Tu / 8   b 0.5  c 1   fast, some overshoot
    //   ClassicPI      kp 0.45 Ku   Ti Tu / 1.2  no D        b 0.5  c 0   the classic rule, no D
    //   SomeOvershoot  kp 0.33 Ku   Ti Tu / 2    Td Tu / 3   b 0.5  c 1   slower, some overshoot
    //   NoOvershoot    kp 0.5 Ku    Ti Tu        no D        b 0    c 0   no overshoot on a step
    // The overshoot on a set-point step comes from the integral stored on the way up. Classic's
    // b 0.5 answers a step more gently than the error alone and leaves the answer to a load as
    // it is. NoOvershoot acts with P on the measurement alone, so that a step reaches the output
    // through the integral only, with an integral slow against the P term; the answer to a load
    // is about ClassicPI's.
    // The coefficients below are those products, with ki in 1/s and kd in s for Tu in seconds.
    enum class Rule : unsigned char { Classic, ClassicPI, SomeOvershoot, NoOvershoot };

    struct Gains {
        V kp;
        V ki;
        V kd;
        V pWeight;  // for a controller's setProportionalWeight
        V dWeight;  // for its setDerivativeWeight
    };

    // target: the set point the relay switches around; the output is bias + step or bias - step;
    // the relay switches only once the measurement is more than `hysteresis` past the set point.
    Autotune(V target, V bias, V step, V hysteresis)
        : target(target),
          bias(bias),
          step(step),
          hysteresis(hysteresis),
          tolerance(V(0.05)),
          timeout(600000UL),
          cycles(3),
          discarded(1),
          reverse(false) {
        restart();
    }

    // Every setter restarts the experiment: its figures belong to one set of settings.
    Autotune& setTarget(V value) {
        target = value;
        return restart();
    }
    Autotune& setOutput(V newBias, V newStep) {
        bias = newBias;
        step = newStep;
        return restart();
    }
    Autotune& setHysteresis(V value) {
        hysteresis = value;
        return restart();
    }
    // How many whole cycles are measured (default 3), after how many are discarded (default 1).
    Autotune& setCycles(unsigned measured, unsigned discard) {
        cycles = measured;
        discarded = discard;
        return restart();
    }
    // The largest spread of the measured periods, and of the swings, as a fraction of the
    // largest one (default 0.05).
    Autotune& setTolerance(V value) {
        tolerance = value;
        return restart();
    }
    // Milliseconds from the first measurement to a failure without a result (default 600000).
    Autotune& setTimeout(unsigned long ms) {
        timeout = ms;
        return restart();
    }
    // Reverse action: a larger output lowers the measurement (cooling), so the relay sides swap.
    Autotune& setReverse(bool value) {
        reverse = value;
        return restart();
    }

    // Forgets every figure; the next measurement starts the experiment again.
    Autotune& restart() {
        state = State::Running;
        failure = Failure::None;
        started = false;
        raising = false;
        output = bias;
        startTime = 0;
        riseTime = 0;
        rises = 0;
        peak = V(0);
        trough = V(0);
        measured = 0;
        periodSum = 0;
        periodMin = 0;
        periodMax = 0;
        swingSum = V(0);
        swingMin = V(0);
        swingMax = V(0);
        ultimateGain = V(0);
        ultimatePeriod = V(0);
        amplitude = V(0);
        return *this;
    }

    // Feeds a measurement taken now, by the board clock; returns the output to apply.
    V setInput(V value) { return setInput(value, millis()); }

    // Feeds a measurement taken at time t (ms); returns the output to apply until the next one.
    // Once the experiment is Done or Failed the output rests at the bias.
    V setInput(V value, unsigned long t) {
        if (state != State::Running) {
            return output;
        }
        if (!finite(value)) {
            return fail(Failure::NonFinite);
        }
        if (!started) {
            if (!validSettings()) {
                return fail(Failure::InvalidSettings);
            }
            started = true;
            startTime = t;
            raising = value < target;
            peak = value;
            trough = value;
        }
        peak = value > peak ? value : peak;
        trough = value < trough ? value : trough;
        if (raising && value > target + hysteresis) {
            raising = false;
        } else if (!raising && value < target - hysteresis) {
            raising = true;
            cycleEnds(value, t);
            if (state != State::Running) {
                return output;
            }
        }
        if (t - startTime >= timeout) {
            return fail(rises < 2 ? Failure::NoOscillation : Failure::TimedOut);
        }
        output = (raising != reverse) ? bias + step : bias - step;
        return output;
    }

    V getOutput() const { return output; }
    State getState() const { return state; }
    Failure getFailure() const { return failure; }
    // Whole cycles seen so far, discarded ones included.
    unsigned getCycles() const { return rises == 0 ? 0 : rises - 1; }

    // The results, zero until the state is Done. The period is in seconds.
    V getUltimateGain() const { return ultimateGain; }
    V getUltimatePeriod() const { return ultimatePeriod; }
    // Half the mean peak-to-peak swing of the measurement.
    V getAmplitude() const { return amplitude; }

    // Gains for a rule from the result; all zero until the state is Done.
    Gains getGains(Rule rule) const {
        const V ku = ultimateGain;
        const V tu = ultimatePeriod;
        Gains g = {V(0), V(0), V(0), V(0), V(0)};
        if (state != State::Done) {
            return g;
        }
        switch (rule) {
            case Rule::Classic:
                g.kp = V(0.6) * ku;
                g.ki = V(1.2) * ku / tu;
                g.kd = V(0.075) * ku * tu;
                g.pWeight = V(0.5);
                g.dWeight = V(1);
                break;
            case Rule::ClassicPI:
                g.kp = V(0.45) * ku;
                g.ki = V(0.54) * ku / tu;
                g.pWeight = V(0.5);
                break;
            case Rule::SomeOvershoot:
                g.kp = V(0.33) * ku;
                g.ki = V(0.66) * ku / tu;
                g.kd = V(0.11) * ku * tu;
                g.pWeight = V(0.5);
                g.dWeight = V(1);
                break;
            case Rule::NoOvershoot:
                g.kp = V(0.5) * ku;
                g.ki = V(0.5) * ku / tu;
                break;
        }
        return g;
    }

  private:
    // Zero times a finite value is zero; times an infinity or a NaN it is NaN.
    static bool finite(V v) { return v * V(0) == V(0); }

    bool validSettings() const {
        return finite(target) && finite(bias) && finite(step) && finite(hysteresis) &&
               finite(tolerance) && step > V(0) && hysteresis >= V(0) && tolerance >= V(0) &&
               cycles > 0;
    }

    V fail(Failure why) {
        state = State::Failed;
        failure = why;
        output = bias;
        return output;
    }

    // A switch to "raise": the cycle since the previous one is complete.
    void cycleEnds(V value, unsigned long t) {
        const unsigned cycle = rises;  // the number of the cycle that ends here, from 1
        if (rises < 0xFFFFu) {
            ++rises;
        }
        if (cycle > 0 && cycle > discarded) {
            const unsigned long period = t - riseTime;
            const V swing = peak - trough;
            if (measured > 0 && periodSum + period < periodSum) {
                // Periods that add up past the clock's range have no mean: measure again from
                // this cycle, rather than finish with a wrapped sum and a period near zero.
                measured = 0;
            }
            if (measured == 0) {
                periodSum = 0;
                periodMin = period;
                periodMax = period;
                swingSum = V(0);
                swingMin = swing;
                swingMax = swing;
            }
            ++measured;
            periodSum += period;
            periodMin = period < periodMin ? period : periodMin;
            periodMax = period > periodMax ? period : periodMax;
            swingSum = swingSum + swing;
            swingMin = swing < swingMin ? swing : swingMin;
            swingMax = swing > swingMax ? swing : swingMax;
            if (measured == cycles) {
                if (agree()) {
                    finish();
                    return;
                }
                measured = 0;
            }
        }
        riseTime = t;
        peak = value;
        trough = value;
    }

    // Cycles that took no time (repeated time stamps) are no measurement: they would give a
    // period of zero, and rules that divide by it.
    bool agree() const {
        const V periodSpread = static_cast<V>(periodMax - periodMin);
        return periodSpread <= tolerance * static_cast<V>(periodMax) &&
               swingMax - swingMin <= tolerance * swingMax && swingMin > V(0) && periodMin > 0;
    }

    // Ku = 4 d / (pi a), with a half the mean swing; Tu the mean period in seconds.
    void finish() {
        const V n = static_cast<V>(cycles);
        amplitude = swingSum / n / V(2);
        ultimatePeriod = static_cast<V>(periodSum) / n / V(1000);
        ultimateGain = V(4) * step / (V(3.14159265358979323846) * amplitude);
        state = State::Done;
        output = bias;
    }

    V target;
    V bias;
    V step;
    V hysteresis;
    V tolerance;
    unsigned long timeout;
    unsigned cycles;
    unsigned discarded;
    bool reverse;

    State state;
    Failure failure;
    bool started;
    bool raising;  // the relay drives the measurement up
    V output;
    unsigned long startTime;
    unsigned long riseTime;  // the latest switch to "raise"
    unsigned rises;          // switches to "raise" so far, held below 65536
    V peak;                  // extremes of the measurement in the running cycle
    V trough;
    unsigned measured;  // cycles in the running measurement
    unsigned long periodSum;
    unsigned long periodMin;
    unsigned long periodMax;
    V swingSum;
    V swingMin;
    V swingMax;
    V ultimateGain;
    V ultimatePeriod;
    V amplitude;
};

}  // namespace norv

#if !defined(NORV_FP_CONTRACT_OFF) && defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wignored-pragmas"
#pragma float_control(pop)
#pragma clang diagnostic pop
#elif !defined(NORV_FP_CONTRACT_OFF) && defined(__GNUC__) && \
    (defined(__FP_FAST_FMA) || defined(__FP_FAST_FMAF) || defined(__FP_FAST_FMAL))
#pragma GCC pop_options
#endif

#endif  // NORV_AUTOTUNE_H

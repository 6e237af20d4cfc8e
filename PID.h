// norv::PID<V>: a discrete PID controller over one numeric type, fed with time-stamped
// measurements. Header-only template; PID.cpp instantiates it for double and float.
//
// Results are reproducible bit for bit: every step below is written in the order that fixes its
// rounding. Multiply-add contraction is off for this header's code under GCC and clang (below);
// with another compiler, build with -ffp-contract=off or its equivalent. Never with fast-math.
//
// This header must build on boards without a C++ standard library, as C++11: it includes
// nothing but the board header, which supplies millis().
#ifndef NORV_PID_H
#define NORV_PID_H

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
class PID {
  public:
    PID(V kp, V ki, V kd)
        : lastTime(0), integral(0), error(0), ouput(0), target(0), kp(kp), ki(ki), kd(kd) {}

    // Feeds a measurement taken now, by the board clock.
    void setInput(V value) { setInput(value, millis()); }

    // Feeds a measurement taken at time t (ms). The interval wraps like any unsigned
    // difference, so a clock that rolls over keeps working.
    void setInput(V value, unsigned long t) {
        update(value, t - lastTime);
        lastTime = t;
    }

    // One controller step for a measurement taken `interval` ms after the previous one.
    // Does not touch lastTime. Returns the new output.
    V update(V feedback, unsigned long interval) {
        const V e = target - feedback;
        const V dt = seconds(interval, V());
        if (errorMagnitudeChanged(e)) {
            integral = V(0);
        }
        integral = e * dt + integral;
        const V p = kp * e;
        const V i = ki * integral;
        V d = V(0);
        if (interval != 0) {
            d = (e - error) * kd / dt;
        }
        error = e;
        ouput = (p + i) + d;
        return ouput;
    }

    V getOutput() const { return ouput; }

    // Setters return the controller so that calls chain; the getters keep the board
    // interface's const return values.
    PID& setKp(V kp) {
        this->kp = kp;
        return *this;
    }
    const V getKp() const { return kp; }

    PID& setKi(V ki) {
        this->ki = ki;
        return *this;
    }
    const V getKi() const { return ki; }

    PID& setKd(V kd) {
        this->kd = kd;
        return *this;
    }
    const V getKd() const { return kd; }

    PID& setTarget(V target) {
        this->target = target;
        return *this;
    }
    const V getTarget() const { return target; }

  protected:
    // dt: the interval divided by 1000 in double, then narrowed to V, so that float controllers
    // see the same dt on every target.
    template <typename T>
    static T seconds(unsigned long interval, T) {
        return static_cast<T>(static_cast<double>(interval) / 1000.0);
    }

    // The same bits for a float controller, cheaper where a board has no double unit. Below
    // 2^24 the interval converts to float exactly, and a quotient of two floats rounded once to
    // float equals the one rounded to double and then to float, because 53 >= 2 * 24 + 2; the
    // tests check every 32-bit interval.
    static float seconds(unsigned long interval, float) {
        if (interval < 16777216UL) {
            return static_cast<float>(interval) / 1000.0f;
        }
        return static_cast<float>(static_cast<double>(interval) / 1000.0);
    }

    // True only on a strict change of sign: zero is no sign, and NaN compares false.
    bool errorMagnitudeChanged(V newError) const {
        return (newError > V(0) && error < V(0)) || (newError < V(0) && error > V(0));
    }

    unsigned long lastTime;
    V integral;
    V error;
    V ouput;
    V target;
    V kp;
    V ki;
    V kd;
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

#endif  // NORV_PID_H

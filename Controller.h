// norv::Controller<V>: the PID controller for real plants, beside the exact PID<V>. Output and
// integral limits, anti-windup, set-point weights, a derivative filter, feed-forward, manual
// mode, reverse action and a fixed period, each chosen at run time. Header-only template;
// PID.cpp instantiates it for double and float.
//
// Same rules as PID.h: the step below is written in the order that fixes its rounding, so build
// with multiply-add contraction off (-ffp-contract=off; norv::pid carries it) and never with
// fast-math. C++11 without a standard library: nothing but the board header is included.
//
// Defaults: no output or integral limits, conditional integration (tracking time 1 s for
// back-calculation), proportional weight 1, derivative weight 0 (derivative on measurement,
// no kick), no derivative filter, no feed-forward, automatic mode, direct action, intervals
// measured from time stamps, bumpless gain changes on.
//
// One step for measurement y over an interval of h ms, in this order (P, I and D are in output
// units; the integral I is the I term itself, so a change of ki moves nothing):
//  0. y not finite (NaN, +-inf): no step. Output and state stay; the non-finite count rises.
//  1. e = r - y; ep = b * r - y; ed = c * r - y.
//  2. delta = ed - edPrevious (0 on the first step); edPrevious = ed.
//  3. For a new interval h: dt = V(h) / 1000 in V, and the derivative's coefficients, worked
//     out again by the setters that feed them (so a repeated interval divides nothing):
//     no filter: da = 0, db = kd / dt; time constant tf: g = 1 / (tf + dt), da = tf * g,
//     db = kd * g; N (when kd * kp * N > 0): g = 1 / (kd + kp * N * dt), da = kd * g,
//     db = da * (kp * N), which is the time constant kd / (kp * N).
//  4. If h != 0: D = da * D + db * delta. If h == 0, D stays.
//  5. P = kp * ep.
//  6. Manual mode: I = limitI(output - ((P + D) + ff)), the output stays; the step ends here.
//  7. If h != 0: inc = (ki * e) * dt. Conditional integration drops inc when the output applied
//     over the interval sat on a limit and inc's sign points into it; else I = limitI(I + inc).
//  8. v = ((P + I) + D) + ff.
//  9. output = v limited to [outMin, outMax]; it sat high or low when v was beyond a limit.
// 10. Back-calculation, if it sat and h != 0: I = limitI(I + ((output - v) * (1 / Tt)) * dt).
// limitI(x) is x limited to the integral limits (none: -inf, +inf). Reverse action keeps kp,
// ki and kd negated, which negates P, I and D exactly.
#ifndef NORV_CONTROLLER_H
#define NORV_CONTROLLER_H

#include <Arduino.h>

namespace norv {

namespace controller_detail {

template <bool Small, typename A, typename B>
struct Pick {
    typedef A Type;
};
template <typename A, typename B>
struct Pick<false, A, B> {
    typedef B Type;
};

// The unsigned integer as wide as a float type, and where its exponent bits sit.
template <unsigned Size>
struct Bits;
template <>
struct Bits<4> {
    typedef Pick<sizeof(unsigned int) == 4, unsigned int, unsigned long>::Type Word;
    static Word exponent() { return 0x7f800000UL; }
};
template <>
struct Bits<8> {
    typedef unsigned long long Word;
    static Word exponent() { return 0x7ff0000000000000ULL; }
};

}  // namespace controller_detail

template <typename V>
class Controller {
  public:
    // The names carry their kind, so that a board's or another library's macros do not collide.
    enum Mode { AUTOMATIC_MODE, MANUAL_MODE };
    enum Direction { DIRECT_ACTION, REVERSE_ACTION };
    enum AntiWindup { NO_ANTI_WINDUP, CONDITIONAL_INTEGRATION, BACK_CALCULATION };

    Controller(V kp, V ki, V kd)
        : kp(kp),
          ki(ki),
          kd(kd),
          target(0),
          pWeight(1),
          dWeight(0),
          outMin(-infinity()),
          outMax(infinity()),
          intMin(-infinity()),
          intMax(infinity()),
          filter(0),
          inverseTracking(1),
          feedForward(0),
          integral(0),
          ep(0),
          derivative(0),
          edPrevious(0),
          output(0),
          dt(0),
          da(0),
          db(0),
          lastTime(0),
          key(0),
          nonFinite(0),
          status(0),
          antiWindup(CONDITIONAL_INTEGRATION),
          manual(false),
          reverse(false),
          fixedPeriod(false),
          bumpless(true),
          outputLimited(false),
          integralLimited(false) {}

    // Feeds a measurement taken now: by the board clock, or one period after the previous one
    // in fixed-period mode (then the clock is not read, so a timer interrupt may call it).
    V setInput(V value) {
        return fixedPeriod ? update(value, lastTime) : setInput(value, millis());
    }

    // Feeds a measurement taken at time t (ms). The interval wraps like any unsigned difference;
    // the first feed only takes note of the time. In fixed-period mode the period is the
    // interval and t is not looked at. A non-finite value leaves the time stamp too.
    V setInput(V value, unsigned long t) {
        if (!isFinite(value)) {
            return skip();
        }
        if (fixedPeriod) {
            return step(value, lastTime);
        }
        const unsigned long interval = (status & STARTED) != 0 ? t - lastTime : 0;
        lastTime = t;
        return step(value, interval);
    }

    // One step for a measurement taken `interval` ms after the previous one. Does not touch the
    // time stamp. Returns the output.
    V update(V feedback, unsigned long interval) {
        if (!isFinite(feedback)) {
            return skip();
        }
        return step(feedback, interval);
    }

    V getOutput() const { return output; }

    // Gains, with bumpless changes: a new kp moves the integral by the change of P, so that
    // the output goes on from where it was (off with setBumpless(false)). Reverse action keeps
    // the gains negated, which negates every term exactly.
    Controller& setKp(V value) {
        const V signedValue = reverse ? -value : value;
        if (bumpless && (status & STARTED) != 0 && !manual) {
            integral = limitIntegral(integral + (kp * ep - signedValue * ep));
        }
        kp = signedValue;
        if (isNegative(filter)) {
            refresh();
        }
        return *this;
    }
    V getKp() const { return reverse ? -kp : kp; }
    Controller& setKi(V value) {
        ki = reverse ? -value : value;
        return *this;
    }
    V getKi() const { return reverse ? -ki : ki; }
    Controller& setKd(V value) {
        kd = reverse ? -value : value;
        refresh();
        return *this;
    }
    V getKd() const { return reverse ? -kd : kd; }
    Controller& setBumpless(bool on) {
        bumpless = on;
        return *this;
    }

    Controller& setTarget(V value) {
        target = value;
        return *this;
    }
    V getTarget() const { return target; }

    // Limits that are not ordered (min > max, or NaN) are ignored. The output is limited at
    // once; so is the integral by its own limits.
    Controller& setOutputLimits(V min, V max) {
        if (min <= max) {
            outMin = min;
            outMax = max;
            outputLimited = true;
            output = limitOutput(output);
        }
        return *this;
    }
    V getOutputMin() const { return outMin; }
    V getOutputMax() const { return outMax; }
    Controller& setIntegralLimits(V min, V max) {
        if (min <= max) {
            intMin = min;
            intMax = max;
            integralLimited = true;
            integral = limitIntegral(integral);
        }
        return *this;
    }
    V getIntegralMin() const { return intMin; }
    V getIntegralMax() const { return intMax; }

    // Back-calculation tracks with time constant Tt (s); a time that is not positive is ignored.
    Controller& setAntiWindup(AntiWindup mode) {
        antiWindup = static_cast<unsigned char>(mode);
        return *this;
    }
    AntiWindup getAntiWindup() const { return static_cast<AntiWindup>(antiWindup); }
    Controller& setTrackingTime(V seconds) {
        if (seconds > V(0)) {
            inverseTracking = V(1) / seconds;
        }
        return *this;
    }

    // What the actuator really did with the latest output (it saturated on its own, or was
    // overridden): anti-windup works against this value until the next step.
    Controller& setApplied(V actual) {
        if (!isFinite(actual)) {
            return *this;
        }
        if (actual < output) {
            status = (status & STARTED) | AT_UPPER;
        } else if (actual > output) {
            status = (status & STARTED) | AT_LOWER;
        }
        if (antiWindup == BACK_CALCULATION) {
            integral = limitIntegral(integral + ((actual - output) * inverseTracking) * dt);
        }
        return *this;
    }

    // Set-point weights: b for P (0: proportional on measurement), c for D (0: on measurement).
    Controller& setProportionalWeight(V b) {
        pWeight = b;
        return *this;
    }
    V getProportionalWeight() const { return pWeight; }
    Controller& setDerivativeWeight(V c) {
        dWeight = c;
        return *this;
    }
    V getDerivativeWeight() const { return dWeight; }

    // A first-order filter on the derivative, by its time constant (s) or as N, the time
    // constant being kd / (kp * N). Zero, negative or non-finite values turn it off.
    Controller& setFilterTime(V seconds) {
        filter = seconds > V(0) && isFinite(seconds) ? seconds : V(0);
        refresh();
        return *this;
    }
    Controller& setFilterN(V n) {
        filter = n > V(0) && isFinite(n) ? -n : V(0);
        refresh();
        return *this;
    }

    Controller& setFeedForward(V value) {
        feedForward = value;
        return *this;
    }
    V getFeedForward() const { return feedForward; }

    // Manual mode holds the output that setOutput gives (the latest automatic one at first) and
    // keeps the integral tracking it, so that automatic mode goes on from it without a jump.
    Controller& setMode(Mode mode) {
        if (mode == AUTOMATIC_MODE && manual) {
            track(kp * ep);
        }
        manual = mode == MANUAL_MODE;
        return *this;
    }
    Mode getMode() const { return manual ? MANUAL_MODE : AUTOMATIC_MODE; }
    // Sets the output now, limited; the integral follows, so the next step goes on from it.
    Controller& setOutput(V value) {
        if (isFinite(value)) {
            output = limitOutput(value);
            track(kp * ep);
        }
        return *this;
    }

    // Best chosen before the first step: the state built so far keeps its sign.
    Controller& setDirection(Direction direction) {
        if (reverse != (direction == REVERSE_ACTION)) {
            reverse = !reverse;
            kp = -kp;
            ki = -ki;
            kd = -kd;
            db = -db;
        }
        return *this;
    }
    Direction getDirection() const { return reverse ? REVERSE_ACTION : DIRECT_ACTION; }

    // A period (ms) above 0 makes every setInput a step of that period; 0 goes back to measured
    // intervals, where the next feed is taken as a first one.
    Controller& setPeriod(unsigned long ms) {
        if (ms != 0) {
            lastTime = ms;
        } else if (fixedPeriod) {
            status &= static_cast<unsigned char>(~STARTED);
        }
        fixedPeriod = ms != 0;
        return *this;
    }
    unsigned long getPeriod() const { return fixedPeriod ? lastTime : 0; }

    // The terms of the latest step, for logging and tuning; I is the integral.
    V getP() const { return kp * ep; }
    V getI() const { return integral; }
    V getD() const { return derivative; }
    Controller& setIntegral(V value) {
        integral = limitIntegral(value);
        return *this;
    }

    // Measurements that were no step because they were not finite, up to 255.
    unsigned getNonFiniteCount() const { return nonFinite; }

    // Back to the state after construction; the settings stay.
    Controller& reset() {
        integral = V(0);
        ep = V(0);
        derivative = V(0);
        edPrevious = V(0);
        output = V(0);
        nonFinite = 0;
        status = 0;
        return *this;
    }

  protected:
    typedef typename controller_detail::Bits<sizeof(V)>::Word Word;

    // What the latest step left behind: it ran, and its output sat on the upper or lower limit.
    enum Status { STARTED = 1, AT_UPPER = 2, AT_LOWER = 4 };

    static Word bitsOf(V v) {
        Word w;
        __builtin_memcpy(&w, &v, sizeof v);
        return w;
    }
    // On the bits: a board without a float unit would call a comparison routine otherwise.
    static bool isFinite(V v) {
        const Word e = controller_detail::Bits<sizeof(V)>::exponent();
        return (bitsOf(v) & e) != e;
    }
    static bool isZero(V v) { return static_cast<Word>(bitsOf(v) << 1) == 0; }
    static bool isOne(V v) { return bitsOf(v) == bitsOf(V(1)); }
    static bool isNegative(V v) { return (bitsOf(v) >> (8 * sizeof(V) - 1)) != 0; }
    static V infinity() {
        const Word e = controller_detail::Bits<sizeof(V)>::exponent();
        V v;
        __builtin_memcpy(&v, &e, sizeof v);
        return v;
    }

    // dt in V alone: the interval rounded once to V, then divided. A float controller links no
    // double routine, and a board's 32-bit double gives the float controller's bits.
    static V secondsOf(unsigned long interval) { return static_cast<V>(interval) / V(1000); }

    V skip() {
        if (nonFinite != 255) {
            ++nonFinite;
        }
        return output;
    }

    V limitOutput(V v) const {
        if (!outputLimited) {
            return v;
        }
        return v > outMax ? outMax : v < outMin ? outMin : v;
    }
    V limitIntegral(V v) const {
        if (!integralLimited) {
            return v;
        }
        return v > intMax ? intMax : v < intMin ? intMin : v;
    }

    // The integral that makes this step's P and D give the output as it stands.
    void track(V p) {
        const V pd = (p + derivative) + feedForward;
        integral = limitIntegral(output - pd);
        status &= STARTED;
    }

    // Step 4's derivative coefficients for the cached dt, worked out again by every setter that
    // feeds them. The filter is off at 0, a time constant above 0 and -N below.
    void refresh() {
        if (isZero(dt)) {
            return;
        }
        if (isNegative(filter)) {
            const V kpn = kp * -filter;
            if (kd * kpn > V(0)) {
                const V g = V(1) / (kd + kpn * dt);
                da = kd * g;
                db = da * kpn;
                return;
            }
        } else if (!isZero(filter)) {
            const V g = V(1) / (filter + dt);
            da = filter * g;
            db = kd * g;
            return;
        }
        da = V(0);
        db = kd / dt;
    }

#if defined(__AVR__)
    // Without a float unit an operation costs far more than a look at its operands' bits, so
    // the step skips those whose result is known; elsewhere it computes them. Both give the
    // same bits: each skip is taken only where the operation would return its other operand.
    static const bool kSkipKnown = true;
#else
    static const bool kSkipKnown = false;
#endif

    V step(V y, unsigned long interval) {
        return stepAs<kSkipKnown>(y, interval);
    }

    template <bool Skip>
    V stepAs(V y, unsigned long interval) {
        const V e = target - y;
        const V pe = Skip && isOne(pWeight) ? e : pWeight * target - y;
        const V ed =
            Skip && isZero(dWeight) && isFinite(target) && !isZero(y) ? -y : dWeight * target - y;
        const V delta = (status & STARTED) != 0 ? ed - edPrevious : V(0);
        edPrevious = ed;
        ep = pe;
        if (interval != 0) {
            if (interval != key) {
                key = interval;
                dt = secondsOf(interval);
                refresh();
            }
            const V change = db * delta;
            derivative = Skip && isZero(da) && isFinite(derivative) && !isZero(change)
                             ? change
                             : da * derivative + change;
        }
        const V p = kp * ep;
        if (manual) {
            status = STARTED;
            track(p);
            return output;
        }
        if (interval != 0) {
            const V inc = (ki * e) * dt;
            const unsigned into = isNegative(inc) ? AT_LOWER : AT_UPPER;
            if (antiWindup != CONDITIONAL_INTEGRATION || (status & into) == 0) {
                integral = integral + inc;
                if (!Skip || integralLimited) {
                    integral = integral > intMax ? intMax : integral < intMin ? intMin : integral;
                }
            }
        }
        V v = (p + integral) + derivative;
        if (!(Skip && isZero(feedForward) && !isZero(v))) {
            v = v + feedForward;
        }
        unsigned char next = STARTED;
        V u = v;
        if (!Skip || outputLimited) {
            if (v > outMax) {
                u = outMax;
                next = STARTED | AT_UPPER;
            } else if (v < outMin) {
                u = outMin;
                next = STARTED | AT_LOWER;
            }
        }
        output = u;
        status = next;
        if (antiWindup == BACK_CALCULATION && next != STARTED && interval != 0) {
            integral = limitIntegral(integral + ((u - v) * inverseTracking) * dt);
        }
        return u;
    }

    // Settings.
    V kp, ki, kd;
    V target;
    V pWeight, dWeight;
    V outMin, outMax;
    V intMin, intMax;
    V filter;  // the derivative filter's time constant (s) above 0, -N below, off at 0
    V inverseTracking;
    V feedForward;
    // State: the integral (the I term), the proportional error, the derivative term, the
    // derivative's error and the output of the latest step.
    V integral, ep, derivative, edPrevious, output;
    // What the interval `key` gives: dt and the derivative's coefficients.
    V dt, da, db;
    unsigned long lastTime;  // the latest time stamp; the period in fixed-period mode
    unsigned long key;
    unsigned char nonFinite;
    unsigned char status;
    unsigned char antiWindup : 2;
    bool manual : 1;
    bool reverse : 1;
    bool fixedPeriod : 1;
    bool bumpless : 1;
    bool outputLimited : 1;
    bool integralLimited : 1;
};

}  // namespace norv

#endif  // NORV_CONTROLLER_H

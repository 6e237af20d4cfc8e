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
// One step for measurement y over an interval of h ms, dt = h / 1000 s (P, I and D are in output
// units; the integral I is the I term itself, so a change of ki moves nothing):
//  0. y not finite (NaN, +-inf): no step. Output and state stay; the non-finite count rises.
//  1. e = r - y; ep = b * r - y (e itself when b is 1); ed = c * r - y (-y when c is 0).
//  2. delta = ed - edPrevious (0 on the first step); edPrevious = ed.
//  3. Reverse action negates e, ep and delta.
//  4. For a new interval h (and after a setter that feeds them): dt as PID<V> computes it;
//     tf the filter time (kd / (kp * N) when given as N; 0 when not positive and finite);
//     g = 1 / (tf + dt); da = tf * g; db = kd * g. A repeated interval divides nothing.
//  5. If h != 0: D = da * D + db * delta (D = db * delta without a filter). If h == 0, D stays.
//  6. P = kp * ep.
//  7. Manual mode: I = limitI(output - ((P + D) + ff)), the output stays; the step ends here.
//  8. If h != 0: inc = (ki * e) * dt. Conditional integration drops inc when the output applied
//     over the interval sat on a limit and inc's sign points into it; else I = limitI(I + inc).
//  9. v = (P + I) + D; v = v + ff when ff is not zero.
// 10. output = v limited to [outMin, outMax]; it sat high or low when v was beyond a limit.
// 11. Back-calculation, if it sat and h != 0: I = limitI(I + ((output - v) * (1 / Tt)) * dt).
// limitI(x) is x limited to the integral limits when they are set.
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
          antiWindup(CONDITIONAL_INTEGRATION),
          manual(false),
          reverse(false),
          fixedPeriod(false),
          stale(true),
          started(false),
          filterIsN(false),
          filtered(false),
          bumpless(true),
          high(false),
          low(false),
          outputLimited(false),
          integralLimited(false),
          unitPWeight(true),
          zeroDWeight(true),
          withFeedForward(false) {}

    // Feeds a measurement taken now: by the board clock, or one period after the previous one
    // in fixed-period mode (then the clock is not read, so a timer interrupt may call it).
    V setInput(V value) { return fixedPeriod ? update(value, key) : setInput(value, millis()); }

    // Feeds a measurement taken at time t (ms). The interval wraps like any unsigned difference;
    // the first feed only takes note of the time. In fixed-period mode the period is the
    // interval. A non-finite value leaves the time stamp too.
    V setInput(V value, unsigned long t) {
        if (!isFinite(value)) {
            return skip();
        }
        unsigned long interval = t - lastTime;
        if (fixedPeriod) {
            interval = key;
        } else if (!started) {
            interval = 0;
        }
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
    // the output goes on from where it was (off with setBumpless(false)).
    Controller& setKp(V value) {
        if (bumpless && started && !manual) {
            integral = limitIntegral(integral + (kp * ep - value * ep));
        }
        kp = value;
        stale = stale || filterIsN;
        return *this;
    }
    V getKp() const { return kp; }
    Controller& setKi(V value) {
        ki = value;
        return *this;
    }
    V getKi() const { return ki; }
    Controller& setKd(V value) {
        kd = value;
        stale = true;
        return *this;
    }
    V getKd() const { return kd; }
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
            high = true;
            low = false;
        } else if (actual > output) {
            high = false;
            low = true;
        }
        if (antiWindup == BACK_CALCULATION) {
            integral = limitIntegral(integral + ((actual - output) * inverseTracking) * dt);
        }
        return *this;
    }

    // Set-point weights: b for P (0: proportional on measurement), c for D (0: on measurement).
    Controller& setProportionalWeight(V b) {
        pWeight = b;
        unitPWeight = b == V(1);
        return *this;
    }
    V getProportionalWeight() const { return pWeight; }
    Controller& setDerivativeWeight(V c) {
        dWeight = c;
        zeroDWeight = c == V(0);
        return *this;
    }
    V getDerivativeWeight() const { return dWeight; }

    // A first-order filter on the derivative, by its time constant (s) or as N, the time
    // constant being kd / (kp * N). Zero, negative or non-finite values turn it off.
    Controller& setFilterTime(V seconds) {
        filter = seconds > V(0) && isFinite(seconds) ? seconds : V(0);
        filterIsN = false;
        stale = true;
        return *this;
    }
    Controller& setFilterN(V n) {
        filter = n > V(0) && isFinite(n) ? n : V(0);
        filterIsN = filter > V(0);
        stale = true;
        return *this;
    }

    Controller& setFeedForward(V value) {
        feedForward = value;
        withFeedForward = !isZero(value);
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

    Controller& setDirection(Direction direction) {
        reverse = direction == REVERSE_ACTION;
        return *this;
    }
    Direction getDirection() const { return reverse ? REVERSE_ACTION : DIRECT_ACTION; }

    // A period (ms) above 0 makes every setInput a step of that period; 0 measures intervals.
    Controller& setPeriod(unsigned long ms) {
        fixedPeriod = ms != 0;
        if (fixedPeriod) {
            key = ms;
            stale = true;
        }
        return *this;
    }
    unsigned long getPeriod() const { return fixedPeriod ? key : 0; }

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
        started = false;
        high = false;
        low = false;
        return *this;
    }

  protected:
    typedef typename controller_detail::Bits<sizeof(V)>::Word Word;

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
    static bool isNegative(V v) { return (bitsOf(v) >> (8 * sizeof(V) - 1)) != 0; }
    static V infinity() {
        const Word e = controller_detail::Bits<sizeof(V)>::exponent();
        V v;
        __builtin_memcpy(&v, &e, sizeof v);
        return v;
    }

    // dt as PID<V> has it: the interval divided by 1000 in double, narrowed to V.
    template <typename T>
    static T seconds(unsigned long interval, T) {
        return static_cast<T>(static_cast<double>(interval) / 1000.0);
    }
    static float seconds(unsigned long interval, float) {
        if (interval < 16777216UL) {
            return static_cast<float>(interval) / 1000.0f;
        }
        return static_cast<float>(static_cast<double>(interval) / 1000.0);
    }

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
        V pd = p + derivative;
        if (withFeedForward) {
            pd = pd + feedForward;
        }
        integral = limitIntegral(output - pd);
        high = false;
        low = false;
    }

    // Step 4: what depends on the interval and the gains. In fixed-period mode the cache keeps
    // the period's values; another interval is worked out for its step alone.
    void coefficients(unsigned long interval) {
        dt = seconds(interval, V());
        V tf = filter;
        if (filterIsN) {
            const V kpn = kp * filter;
            tf = isZero(kpn) ? V(0) : kd / kpn;
            if (!(tf > V(0)) || !isFinite(tf)) {
                tf = V(0);
            }
        }
        const V g = V(1) / (tf + dt);
        da = tf * g;
        db = kd * g;
        filtered = !isZero(tf);
        if (fixedPeriod) {
            stale = interval != key;
        } else {
            key = interval;
            stale = false;
        }
    }

    V step(V y, unsigned long interval) {
        V e = target - y;
        V p = unitPWeight ? e : pWeight * target - y;
        const V ed = zeroDWeight ? -y : dWeight * target - y;
        V delta = started ? ed - edPrevious : V(0);
        edPrevious = ed;
        started = true;
        if (reverse) {
            e = -e;
            p = -p;
            delta = -delta;
        }
        ep = p;
        if (interval != 0) {
            if (stale || interval != key) {
                coefficients(interval);
            }
            derivative = filtered ? da * derivative + db * delta : db * delta;
        }
        p = kp * p;
        if (manual) {
            track(p);
            return output;
        }
        if (interval != 0) {
            const V inc = (ki * e) * dt;
            const bool winds =
                antiWindup == CONDITIONAL_INTEGRATION && (isNegative(inc) ? low : high);
            if (!winds) {
                integral = limitIntegral(integral + inc);
            }
        }
        V v = (p + integral) + derivative;
        if (withFeedForward) {
            v = v + feedForward;
        }
        high = outputLimited && v > outMax;
        low = outputLimited && v < outMin;
        output = high ? outMax : low ? outMin : v;
        if (antiWindup == BACK_CALCULATION && (high || low) && interval != 0) {
            integral = limitIntegral(integral + ((output - v) * inverseTracking) * dt);
        }
        return output;
    }

    // Settings.
    V kp, ki, kd;
    V target;
    V pWeight, dWeight;
    V outMin, outMax;
    V intMin, intMax;
    V filter;  // the filter's time constant (s), or N
    V inverseTracking;
    V feedForward;
    // State: the integral (the I term), the proportional error, the derivative term, the
    // derivative's error and the output of the latest step.
    V integral, ep, derivative, edPrevious, output;
    // What the interval `key` gives: dt and the derivative's coefficients.
    V dt, da, db;
    unsigned long lastTime;
    unsigned long key;  // the cached interval; the period in fixed-period mode
    unsigned char nonFinite;
    unsigned char antiWindup : 2;
    bool manual : 1;
    bool reverse : 1;
    bool fixedPeriod : 1;
    bool stale : 1;  // the cache needs working out again
    bool started : 1;
    bool filterIsN : 1;
    bool filtered : 1;
    bool bumpless : 1;
    bool high : 1;  // the output applied sat on its upper limit
    bool low : 1;
    bool outputLimited : 1;
    bool integralLimited : 1;
    bool unitPWeight : 1;
    bool zeroDWeight : 1;
    bool withFeedForward : 1;
};

}  // namespace norv

#endif  // NORV_CONTROLLER_H

// norv::Controller<V>: the PID controller for real plants, beside the exact PID<V>. Output and
// integral limits, anti-windup, set-point weights, a derivative filter, feed-forward, manual
// mode, reverse action and a fixed period, each chosen at run time. Header-only template;
// the tests and the board programs instantiate it for double and float.
//
// Same rules as PID.h: the step below is written in the order that fixes its rounding, with
// multiply-add contraction off (below; other compilers than GCC and clang need -ffp-contract=off)
// and never fast-math. C++11 without a standard library: nothing but the board header is included.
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
//  3. For a new interval h, or the first step after a setter that feeds them (at a fixed period:
//     in setPeriod and in such a setter, never in the step): dt = V(h) / 1000
//     in V, kidt = ki * dt, kbdt = (1 / Tt) * dt and the derivative's coefficients (so a
//     repeated interval up to 32767 ms divides nothing): no filter: da = 0, db = kd / dt;
//     time constant tf: g = 1 / (tf + dt), da = tf * g, db = kd * g; N (when kd * kp * N > 0):
//     g = 1 / (kd + kp * N * dt), da = kd * g, db = da * (kp * N), which is the time constant
//     kd / (kp * N).
//  4. If h != 0: D = da * D + db * delta. If h == 0, D stays.
//  5. P = kp * ep.
//  6. Manual mode: I = limitI(output - ((P + D) + ff)), the output stays; the step ends here.
//  7. If h != 0: inc = kidt * e. Conditional integration drops inc when the output applied
//     over the interval sat on a limit and inc's sign points into it (a NaN points nowhere);
//     else I = limitI(I + inc).
//  8. v = ((P + I) + D) + ff.
//  9. output = v limited to [outMin, outMax]; it sat high or low when v was beyond a limit.
// 10. Back-calculation, if it sat and h != 0: I = limitI(I + (output - v) * kbdt).
// limitI(x) is x limited to the integral limits (none: -inf, +inf). Reverse action keeps kp,
// ki and kd negated, which negates P, I and D exactly.
#ifndef NORV_CONTROLLER_H
#define NORV_CONTROLLER_H

#include <Arduino.h>

// No multiply-add contraction in this header's code, whatever the build's flags: the written
// order of operations fixes the rounding. The including code gets its own setting back at the
// end (older clang cannot save it on some targets, ARM among them, and leaves contraction off).
// A build with -ffp-contract=off defines NORV_FP_CONTRACT_OFF (norv::pid does) and skips this:
// GCC inlines no function marked so into code built with other options. On ARM, GCC instead
// passes each product that feeds a sum through an empty asm in its float register, which no
// contraction looks through, so the feeds stay written out where they are called.
#if !defined(NORV_FP_CONTRACT_OFF) && defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wignored-pragmas"
#pragma float_control(push)
#pragma clang diagnostic pop
#pragma clang fp contract(off)
#elif !defined(NORV_FP_CONTRACT_OFF) && defined(__GNUC__) && defined(__arm__) && \
    (defined(__FP_FAST_FMA) || defined(__FP_FAST_FMAF))
#define NORV_CONTROLLER_FENCE
#elif !defined(NORV_FP_CONTRACT_OFF) && defined(__GNUC__) && \
    (defined(__FP_FAST_FMA) || defined(__FP_FAST_FMAF) || defined(__FP_FAST_FMAL))
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
// A step always inlined would be compiled with the caller's contraction: the feeds are calls here.
#define NORV_CONTROLLER_FEED
#endif
#ifndef NORV_CONTROLLER_FEED
#define NORV_CONTROLLER_FEED __attribute__((always_inline))
#endif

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

// A product rounded on its own: with NORV_CONTROLLER_FENCE it leaves an empty asm in its
// register, so no contraction fuses it into the sum it feeds.
#if defined(NORV_CONTROLLER_FENCE)
inline float times(float a, float b) {
    float p = a * b;
    __asm__("" : "+t"(p));
    return p;
}
inline double times(double a, double b) {
    double p = a * b;
#if defined(__FP_FAST_FMA)
    __asm__("" : "+w"(p));
#endif
    return p;
}
#else
template <typename V>
inline V times(V a, V b) {
    return a * b;
}
#endif

}  // namespace controller_detail

// The features a controller is built with, or'ed together (Controller<V, Features>). What a
// class is not built with leaves its step, and the setters of it do not compile; the step
// gives the bits of Controller<V> with the same settings. Controller<V> has every feature,
// each chosen at run time.
struct Feature {
    enum Bits : unsigned {
        OUTPUT_LIMITS = 1,     // setOutputLimits
        INTEGRAL_LIMITS = 2,   // setIntegralLimits
        CONDITIONAL = 4,       // conditional integration: the anti-windup mode when alone
        BACK_CALC = 8,         // back-calculation and setTrackingTime; the mode when alone
        WEIGHTS = 16,          // setProportionalWeight, setDerivativeWeight
        FILTER = 32,           // setFilterTime, setFilterN
        FEED_FORWARD = 64,     // setFeedForward
        MANUAL_CONTROL = 128,  // setMode
        ALL = 255,             // and with CONDITIONAL and BACK_CALC, setAntiWindup
        // What the common board libraries offer: limits, conditional integration and the
        // derivative on measurement.
        PEERS = OUTPUT_LIMITS | CONDITIONAL
    };
};

template <typename V, unsigned Features = Feature::ALL>
class Controller {
  public:
    // The names carry their kind, so that a board's or another library's macros do not collide.
    enum Mode { AUTOMATIC_MODE, MANUAL_MODE };
    enum Direction { DIRECT_ACTION, REVERSE_ACTION };
    enum AntiWindup { NO_ANTI_WINDUP, CONDITIONAL_INTEGRATION, BACK_CALCULATION };

    Controller(V kp, V ki, V kd)
        : flags(builtWindup() << WINDUP_SHIFT),
          nonFinite(0),
          key(0),
          bumpless(true),
          lastTime(0),
          target(0),
          kp(kp),
          pWeight(1),
          dWeight(0),
          ep(0),
          edPrevious(0),
          derivative(0),
          db(0),
          integral(0),
          kiDt(0),
          outMax(infinity()),
          outMin(-infinity()),
          output(0),
          da(0),
          feedForward(0),
          kbDt(0),
          intMin(-infinity()),
          intMax(infinity()),
          ki(ki),
          kd(kd),
          filter(0),
          inverseTracking(1) {}

    // Each feed is an entry of its own, written out where it is called with the step inside it:
    // no call and no step shared between feeds, so what a step costs does not depend on how
    // many places a program feeds from, and no feed tests for another's kind of input. Each
    // place that feeds adds a step to the flash; a program that feeds from many can call one
    // function of its own that feeds.

    // Feeds a measurement taken now: by the board clock, or one period after the previous one
    // in fixed-period mode (then the clock is not read, so a timer interrupt may call it).
    NORV_CONTROLLER_FEED V setInput(V value) {
        if (!isFinite(value)) {
            return skip();
        }
        bool moved = true;
        if (!has(FIXED_PERIOD)) {
            moved = stamp(millis());
        }
        return advance<kSkipKnown>(value, moved);
    }

    // Feeds a measurement taken at time t (ms). The interval wraps like any unsigned difference;
    // the first feed only takes note of the time. In fixed-period mode the period is the
    // interval and t is not looked at. A non-finite value leaves the time stamp too.
    NORV_CONTROLLER_FEED V setInput(V value, unsigned long t) {
        if (!isFinite(value)) {
            return skip();
        }
        bool moved = true;
        if (!has(FIXED_PERIOD)) {
            moved = stamp(t);
        }
        return advance<kSkipKnown>(value, moved);
    }

    // One step for a measurement taken `interval` ms after the previous one. Does not touch the
    // time stamp. Returns the output.
    NORV_CONTROLLER_FEED V update(V feedback, unsigned long interval) {
        if (!isFinite(feedback)) {
            return skip();
        }
        const V u = stepAs<kSkipKnown>(feedback, interval);
        if (has(FIXED_PERIOD) && interval != 0 && interval != lastTime) {
            preparePeriod();
        }
        return u;
    }

    V getOutput() const { return output; }

    // Gains, with bumpless changes: a new kp moves the integral by the change of P, so that
    // the output goes on from where it was (off with setBumpless(false)). Reverse action keeps
    // the gains negated, which negates every term exactly.
    Controller& setKp(V value) {
        const V signedValue = has(REVERSED) ? -value : value;
        if (bumpless && phase() != NOT_STARTED && !manual()) {
            integral = limitIntegral(integral + (times(kp, ep) - times(signedValue, ep)));
        }
        kp = signedValue;
        if (isNegative(filter)) {
            invalidate();
        }
        return *this;
    }
    V getKp() const { return has(REVERSED) ? -kp : kp; }
    Controller& setKi(V value) {
        ki = has(REVERSED) ? -value : value;
        invalidate();
        return *this;
    }
    V getKi() const { return has(REVERSED) ? -ki : ki; }
    Controller& setKd(V value) {
        kd = has(REVERSED) ? -value : value;
        invalidate();
        return *this;
    }
    V getKd() const { return has(REVERSED) ? -kd : kd; }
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
        static_assert(with(Feature::OUTPUT_LIMITS), "built without output limits");
        if (min <= max) {
            outMin = min;
            outMax = max;
            output = limitOutput(output);
        }
        return *this;
    }
    V getOutputMin() const { return outMin; }
    V getOutputMax() const { return outMax; }
    Controller& setIntegralLimits(V min, V max) {
        static_assert(with(Feature::INTEGRAL_LIMITS), "built without integral limits");
        if (min <= max) {
            intMin = min;
            intMax = max;
            turn(INTEGRAL_LIMITED, true);
            integral = limitIntegral(integral);
        }
        return *this;
    }
    V getIntegralMin() const { return intMin; }
    V getIntegralMax() const { return intMax; }

    // Back-calculation tracks with time constant Tt (s), from the next step on (at a fixed
    // period at once, setApplied included); a time that is not positive is ignored.
    Controller& setAntiWindup(AntiWindup mode) {
        static_assert(with(Feature::CONDITIONAL) && with(Feature::BACK_CALC),
                      "built with one anti-windup mode or none");
        flags = static_cast<unsigned char>((flags & ~WINDUP_BITS) | (mode & 3) << WINDUP_SHIFT);
        return *this;
    }
    AntiWindup getAntiWindup() const { return static_cast<AntiWindup>(windup()); }
    Controller& setTrackingTime(V seconds) {
        static_assert(with(Feature::BACK_CALC), "built without back-calculation");
        if (seconds > V(0)) {
            inverseTracking = V(1) / seconds;
            invalidate();
        }
        return *this;
    }

    // What the actuator really did with the latest output (it saturated on its own, or was
    // overridden): anti-windup works against this value until the next step. Before a first
    // step there is no latest output, and conditional integration has nothing to hold.
    Controller& setApplied(V actual) {
        if (!isFinite(actual)) {
            return *this;
        }
        if (phase() != NOT_STARTED) {
            if (actual < output) {
                setPhase(AT_UPPER);
            } else if (actual > output) {
                setPhase(AT_LOWER);
            }
        }
        if (windup() == BACK_CALCULATION) {
            integral = limitIntegral(integral + times(actual - output, kbDt));
        }
        return *this;
    }

    // Set-point weights: b for P (0: proportional on measurement), c for D (0: on measurement).
    Controller& setProportionalWeight(V b) {
        static_assert(with(Feature::WEIGHTS), "built without set-point weights");
        pWeight = b;
        return *this;
    }
    V getProportionalWeight() const { return pWeight; }
    Controller& setDerivativeWeight(V c) {
        static_assert(with(Feature::WEIGHTS), "built without set-point weights");
        dWeight = c;
        return *this;
    }
    V getDerivativeWeight() const { return dWeight; }

    // A first-order filter on the derivative, by its time constant (s) or as N, the time
    // constant being kd / (kp * N). Zero, negative or non-finite values turn it off.
    Controller& setFilterTime(V seconds) {
        static_assert(with(Feature::FILTER), "built without a derivative filter");
        filter = seconds > V(0) && isFinite(seconds) ? seconds : V(0);
        invalidate();
        return *this;
    }
    Controller& setFilterN(V n) {
        static_assert(with(Feature::FILTER), "built without a derivative filter");
        filter = n > V(0) && isFinite(n) ? -n : V(0);
        invalidate();
        return *this;
    }

    Controller& setFeedForward(V value) {
        static_assert(with(Feature::FEED_FORWARD), "built without feed-forward");
        feedForward = value;
        return *this;
    }
    V getFeedForward() const { return feedForward; }

    // Manual mode holds the output that setOutput gives (the latest automatic one at first) and
    // keeps the integral tracking it, so that automatic mode goes on from it without a jump.
    Controller& setMode(Mode mode) {
        static_assert(with(Feature::MANUAL_CONTROL), "built without manual mode");
        if (mode == AUTOMATIC_MODE && manual()) {
            track(times(kp, ep));
        }
        turn(IN_MANUAL, mode == MANUAL_MODE);
        return *this;
    }
    Mode getMode() const { return manual() ? MANUAL_MODE : AUTOMATIC_MODE; }
    // Sets the output now, limited; the integral follows, so the next step goes on from it.
    Controller& setOutput(V value) {
        if (isFinite(value)) {
            output = limitOutput(value);
            track(times(kp, ep));
        }
        return *this;
    }

    // Best chosen before the first step: the state built so far keeps its sign.
    Controller& setDirection(Direction direction) {
        if (has(REVERSED) != (direction == REVERSE_ACTION)) {
            turn(REVERSED, !has(REVERSED));
            kp = -kp;
            ki = -ki;
            kd = -kd;
            invalidate();
        }
        return *this;
    }
    Direction getDirection() const { return has(REVERSED) ? REVERSE_ACTION : DIRECT_ACTION; }

    // A period (ms) above 0 makes every setInput a step of that period; 0 goes back to measured
    // intervals, where the next feed is taken as a first one.
    // The period's coefficients are worked out here and by every setter that feeds them, so
    // that a step at the period divides and tests nothing for its interval.
    Controller& setPeriod(unsigned long ms) {
        if (ms == 0 && has(FIXED_PERIOD)) {
            setPhase(NOT_STARTED);
        }
        turn(FIXED_PERIOD, ms != 0);
        if (ms != 0) {
            lastTime = ms;
            preparePeriod();
        }
        return *this;
    }
    unsigned long getPeriod() const { return has(FIXED_PERIOD) ? lastTime : 0; }

    // The terms of the latest step, for logging and tuning; I is the integral.
    V getP() const { return times(kp, ep); }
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
        setPhase(NOT_STARTED);
        return *this;
    }

  protected:
    typedef typename controller_detail::Bits<sizeof(V)>::Word Word;

    // One byte holds what the latest step left behind (its phase, bits 0 and 1), the
    // anti-windup mode (bits 2 and 3) and the options, so that the step reads them at once.
    // Phase: no step yet; a step, its output within the limits; on the upper or lower limit.
    enum Phase { NOT_STARTED = 0, RUNNING = 1, AT_UPPER = 2, AT_LOWER = 3, PHASE_BITS = 3 };
    enum Option {
        WINDUP_SHIFT = 2,
        WINDUP_BITS = 12,
        IN_MANUAL = 16,
        REVERSED = 32,
        FIXED_PERIOD = 64,
        INTEGRAL_LIMITED = 128
    };
    bool has(Option option) const { return (flags & option) != 0; }
    void turn(Option option, bool on) {
        flags = static_cast<unsigned char>(on ? flags | option : flags & ~option);
    }
    unsigned phase() const { return flags & PHASE_BITS; }
    void setPhase(unsigned p) { flags = static_cast<unsigned char>((flags & ~PHASE_BITS) | p); }
    // Whether the class is built with a feature.
    static constexpr bool with(unsigned feature) { return (Features & feature) != 0; }
    static constexpr unsigned builtWindup() {
        return with(Feature::CONDITIONAL) ? CONDITIONAL_INTEGRATION
               : with(Feature::BACK_CALC) ? BACK_CALCULATION
                                          : NO_ANTI_WINDUP;
    }
    // The anti-windup mode of these settings: chosen at run time only with both modes built.
    static unsigned windupOf(unsigned settings) {
        return with(Feature::CONDITIONAL) && with(Feature::BACK_CALC)
                   ? (settings & WINDUP_BITS) >> WINDUP_SHIFT
                   : builtWindup();
    }
    unsigned windup() const { return windupOf(flags); }
    bool manual() const { return with(Feature::MANUAL_CONTROL) && has(IN_MANUAL); }

    static V times(V a, V b) { return controller_detail::times(a, b); }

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
    static bool isNaN(V v) {
        const Word sign = static_cast<Word>(1) << (8 * sizeof(V) - 1);
        return (bitsOf(v) & ~sign) > controller_detail::Bits<sizeof(V)>::exponent();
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

    // No limits are -inf and +inf, which leave every value as it is, NaN included.
    V limitOutput(V v) const { return v > outMax ? outMax : v < outMin ? outMin : v; }
    // Inlined: the step calls it too, where a call would cost more than the comparisons.
    __attribute__((always_inline)) V limitIntegral(V v) const {
        return v > intMax ? intMax : v < intMin ? intMin : v;
    }

    // The integral that makes this step's P and D give the output as it stands.
    void track(V p) {
        const V pd = (p + derivative) + feedForward;
        integral = limitIntegral(output - pd);
        if (phase() != NOT_STARTED) {
            setPhase(RUNNING);
        }
    }

    // A setter changed what the cached coefficients come from: the next step works them out,
    // or, in fixed-period mode, they are worked out now for the period.
    void invalidate() {
        key = 0;
        if (has(FIXED_PERIOD)) {
            preparePeriod();
        }
    }

    // Caches the coefficients of an interval that is not 0: intervals beyond the key's 15 bits
    // (32767 ms) are worked out at every step.
    __attribute__((always_inline)) void prepare(unsigned long interval) {
        if (interval != 0 && interval != key) {
            key = interval <= 0x7FFFUL ? static_cast<unsigned short>(interval) : 0;
            refresh(secondsOf(interval));
        }
    }
    // Out of line: the setters call it, and a step at the period never does.
    __attribute__((noinline)) void preparePeriod() {
        key = 0;
        prepare(lastTime);
    }

    // A time-stamped feed: the interval since the previous one (none for the first), its
    // coefficients at hand. Returns whether time moved.
    __attribute__((always_inline)) bool stamp(unsigned long t) {
        const unsigned long interval = phase() != NOT_STARTED ? t - lastTime : 0;
        lastTime = t;
        prepare(interval);
        return interval != 0;
    }

    // Step 3's coefficients for an interval of dt seconds. The filter is off at 0, a time
    // constant above 0 and -N below. Out of line: inside the step it would make every step save
    // and restore more registers, for work that only a new interval does.
    __attribute__((noinline)) void refresh(V dt) {
        kiDt = ki * dt;
        kbDt = inverseTracking * dt;
        if (isNegative(filter)) {
            const V kpn = kp * -filter;
            if (kd * kpn > V(0)) {
                const V g = V(1) / (kd + times(kpn, dt));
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

    // An upper limit at +inf holds nothing back: a board without a float unit does not compare
    // against it, elsewhere the comparison is cheaper than the look. (The same look at the
    // lower limit measured slower on the ATmega328P, limits set or not.)
    template <bool Skip>
    static bool above(V v, V most) {
        return !(Skip && bitsOf(most) == bitsOf(infinity())) && v > most;
    }

    // A step of the given interval, its coefficients worked out first if need be.
    template <bool Skip>
    __attribute__((always_inline)) V stepAs(V y, unsigned long interval) {
        prepare(interval);
        return advance<Skip>(y, interval != 0);
    }

    // The step, the coefficients of its interval at hand; moved: the interval is not 0. It
    // works on locals and stores each piece of state once: a store through `this` would
    // otherwise make the compiler load every setting of the same type again.
    template <bool Skip>
    __attribute__((always_inline)) V advance(V y, bool moved) {
        const unsigned char settings = flags;
        const unsigned last = settings & PHASE_BITS;
        const V r = target;
        const V e = r - y;
        // What the class is built without is its default: b = 1, c = 0, no filter (da = 0),
        // no feed-forward, no limits.
        const bool weighted = with(Feature::WEIGHTS);
        const V pe = !weighted || (Skip && isOne(pWeight)) ? e : times(pWeight, r) - y;
        ep = pe;
        const V p = times(kp, pe);
        const V c = weighted ? dWeight : V(0);
        const V ed = Skip && isZero(c) && isFinite(r) && !isZero(y) ? -y : times(c, r) - y;
        const V delta = last != NOT_STARTED ? ed - edPrevious : V(0);
        edPrevious = ed;
        V d = derivative;
        if (moved) {
            const V change = times(db, delta);
            const V a = with(Feature::FILTER) ? da : V(0);
            d = Skip && isZero(a) && isFinite(d) && !isZero(change) ? change : times(a, d) + change;
            derivative = d;
        }
        const unsigned char kept = settings & static_cast<unsigned char>(~PHASE_BITS);
        if (with(Feature::MANUAL_CONTROL) && (settings & IN_MANUAL) != 0) {
            flags = kept | RUNNING;
            track(p);
            return output;
        }
        const unsigned mode = windupOf(settings);
        V i = integral;
        if (moved) {
            const V inc = times(kiDt, e);
            // The limit the output sat on that this increment would drive it further into. A
            // NaN points nowhere: its sign bit differs from one target's arithmetic to another.
            // Looked at last, as the output seldom sat on the limit the sign points into.
            const unsigned into = isNegative(inc) ? AT_LOWER : AT_UPPER;
            if (mode != CONDITIONAL_INTEGRATION || last != into || isNaN(inc)) {
                i = i + inc;
                if (with(Feature::INTEGRAL_LIMITS) && (settings & INTEGRAL_LIMITED) != 0) {
                    i = limitIntegral(i);
                }
            }
        }
        V v = (p + i) + d;
        const V ff = with(Feature::FEED_FORWARD) ? feedForward : V(0);
        if (!(Skip && isZero(ff) && !isZero(v))) {
            v = v + ff;
        }
        unsigned next = RUNNING;
        V u = v;
        // Without limits (+-inf) no value is beyond one.
        const bool limited = with(Feature::OUTPUT_LIMITS);
        if (limited && above<Skip>(v, outMax)) {
            u = outMax;
            next = AT_UPPER;
        } else if (limited && v < outMin) {
            u = outMin;
            next = AT_LOWER;
        }
        output = u;
        // Read again rather than kept in a register across the float routines' calls.
        flags = static_cast<unsigned char>((flags & ~PHASE_BITS) | next);
        if (mode == BACK_CALCULATION && next != RUNNING && moved) {
            i = i + times(u - v, kbDt);
            if (with(Feature::INTEGRAL_LIMITS) && (settings & INTEGRAL_LIMITED) != 0) {
                i = limitIntegral(i);
            }
        }
        integral = i;
        return u;
    }

    // What the step reads comes first, the settings it does not last: a board with short
    // displacements (the ATmega328P's reach 63 bytes from a pointer) then addresses the step's
    // members without a second pointer, up to da (feed-forward, which only the classes built
    // with it read, lies beyond).
    unsigned char flags;  // the phase, the anti-windup mode and the Option bits
    unsigned char nonFinite;
    unsigned short key : 15;  // 0: none cached
    unsigned short bumpless : 1;
    unsigned long lastTime;  // the latest time stamp; the period in fixed-period mode
    V target, kp;
    V pWeight, dWeight;
    // State: the proportional error, the derivative's error, the derivative term, the integral
    // (the I term) and the output of the latest step. What the interval `key` gives: the
    // derivative's coefficients, ki * dt and dt / Tt.
    V ep, edPrevious, derivative, db;
    V integral, kiDt;
    V outMax, outMin;  // +inf and -inf without limits
    V output, da;
    V feedForward, kbDt;
    V intMin, intMax;
    V ki, kd;
    V filter;  // the derivative filter's time constant (s) above 0, -N below, off at 0
    V inverseTracking;
};

}  // namespace norv

#if !defined(NORV_FP_CONTRACT_OFF) && defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wignored-pragmas"
#pragma float_control(pop)
#pragma clang diagnostic pop
#elif !defined(NORV_FP_CONTRACT_OFF) && defined(__GNUC__) && !defined(NORV_CONTROLLER_FENCE) && \
    (defined(__FP_FAST_FMA) || defined(__FP_FAST_FMAF) || defined(__FP_FAST_FMAL))
#pragma GCC pop_options
#endif
#undef NORV_CONTROLLER_FEED
#undef NORV_CONTROLLER_FENCE

#endif  // NORV_CONTROLLER_H

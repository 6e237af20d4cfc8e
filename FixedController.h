// norv::FixedController: Controller<V>'s features over scaled integers, for boards without a
// float unit. Every value is a signed 32-bit Q16.16 number (`Fixed`: the value times 65536),
// from -32768 to 32767.99998, in steps of 1/65536 (1.5e-5). Header-only, C++11 with nothing
// but the board header; integer arithmetic only, so every board gives the same bits.
//
// Arithmetic: a sum or difference is worked out in 64 bits and saturates at the ends of the
// range; a product a * b is the 64-bit product rounded to Q16.16, half away from zero (so that
// -a * b is exactly -(a * b), and reverse action negates every term), then saturated. Nothing
// overflows, nothing is undefined: what does not fit sits on the nearest end.
//
// Gains and times are Q16.16 too: kp (output per unit of error), ki (per second), kd
// (seconds), the filter's time constant and back-calculation's tracking time (seconds). The
// coefficients of an interval (ki * dt, dt / Tt, and the derivative's) are worked out with
// 64-bit divisions when the interval or a setting that feeds them changes, never at a
// repeated interval, and at a fixed period (setPeriod) only by the setters.
//
// One step for measurement y over an interval of h ms, in this order (e, P, I, D in Q16.16):
//  1. e = r - y; ep = b * r - y (e when b is 1); ed = c * r - y (-y when c is 0).
//  2. delta = ed - edPrevious (0 on the first step); edPrevious = ed.
//  3. If h != 0: D = da * D + db * delta (db * delta without the filter). P = kp * ep.
//  4. Manual mode: I = limitI(output - ((P + D) + ff)), the output stays; the step ends here.
//  5. If h != 0: inc = kidt * e; conditional integration drops it when the output sat on a
//     limit and inc points into it (0 points nowhere); else I = limitI(I + inc).
//  6. v = ((P + I) + D) + ff; output = v limited to [outMin, outMax].
//  7. Back-calculation, when it sat and h != 0: I = limitI(I + kbdt * (output - v)).
// Without a filter da = 0 and db = kd / dt; with time constant tf: da = tf / (tf + dt),
// db = kd / (tf + dt), each rounded once from exact integers.
#ifndef NORV_FIXED_CONTROLLER_H
#define NORV_FIXED_CONTROLLER_H

#include <Arduino.h>

namespace norv {

namespace fixed_detail {

template <bool Small, typename A, typename B>
struct Pick {
    typedef A Type;
};
template <typename A, typename B>
struct Pick<false, A, B> {
    typedef B Type;
};

}  // namespace fixed_detail

class FixedController {
  public:
    // A Q16.16 value: 32 bits on every board.
    typedef fixed_detail::Pick<sizeof(int) == 4, int, long>::Type Fixed;
    typedef fixed_detail::Pick<sizeof(int) == 4, unsigned, unsigned long>::Type Word;
    typedef long long Wide;

    // 1, and the ends of the range (an enumeration: constants a program may take by reference).
    enum Constant : long { ONE = 65536L, MOST = 0x7FFFFFFFL, LEAST = -0x7FFFFFFFL - 1 };

    // A whole number as Q16.16, saturated.
    static Fixed fromInt(long whole) {
        return whole > 32767L    ? static_cast<Fixed>(MOST)
               : whole < -32768L ? static_cast<Fixed>(LEAST)
                                 : static_cast<Fixed>(whole * ONE);
    }
    // n / d as Q16.16, rounded half away from zero, saturated; over 0 it is 0.
    static Fixed ratio(Fixed n, Fixed d) {
        return d == 0 ? 0 : divide(static_cast<Wide>(n) * ONE, static_cast<Wide>(d));
    }

    enum Mode { AUTOMATIC_MODE, MANUAL_MODE };
    enum Direction { DIRECT_ACTION, REVERSE_ACTION };
    enum AntiWindup { NO_ANTI_WINDUP, CONDITIONAL_INTEGRATION, BACK_CALCULATION };

    FixedController(Fixed kp, Fixed ki, Fixed kd)
        : kp(kp),
          ki(ki),
          kd(kd),
          target(0),
          pWeight(ONE),
          dWeight(0),
          outMin(LEAST),
          outMax(MOST),
          intMin(LEAST),
          intMax(MOST),
          filter(0),
          tracking(ONE),
          feedForward(0),
          integral(0),
          ep(0),
          derivative(0),
          edPrevious(0),
          output(0),
          da(0),
          db(0),
          kiDt(0),
          kbDt(0),
          lastTime(0),
          key(0),
          phase(NOT_STARTED),
          windup(CONDITIONAL_INTEGRATION),
          manual(false),
          reversed(false),
          fixedPeriod(false) {}

    // A measurement taken now: by the board clock, or one period after the previous one at a
    // fixed period (then the clock is not read, so a timer interrupt may call it).
    Fixed setInput(Fixed y) {
        if (fixedPeriod) {
            return step(y, true);
        }
        return setInput(y, millis());
    }
    // A measurement taken at time t (ms); the first feed only takes note of the time. At a
    // fixed period the period is the interval.
    Fixed setInput(Fixed y, unsigned long t) {
        if (fixedPeriod) {
            return step(y, true);
        }
        const unsigned long interval = phase != NOT_STARTED ? t - lastTime : 0;
        lastTime = t;
        prepare(interval);
        return step(y, interval != 0);
    }
    // One step `interval` ms after the previous one; the time stamp stays.
    Fixed update(Fixed y, unsigned long interval) {
        prepare(interval);
        const Fixed u = step(y, interval != 0);
        if (fixedPeriod && interval != 0 && interval != lastTime) {
            preparePeriod();
        }
        return u;
    }
    Fixed getOutput() const { return output; }

    // Gains; a new kp moves the integral by the change of P (bumpless).
    FixedController& setKp(Fixed value) {
        const Fixed signedValue = reversed ? negate(value) : value;
        if (phase != NOT_STARTED && !manual) {
            integral = limitIntegral(add(integral, sub(times(kp, ep), times(signedValue, ep))));
        }
        kp = signedValue;
        return *this;
    }
    Fixed getKp() const { return reversed ? negate(kp) : kp; }
    FixedController& setKi(Fixed value) {
        ki = reversed ? negate(value) : value;
        return changed();
    }
    Fixed getKi() const { return reversed ? negate(ki) : ki; }
    FixedController& setKd(Fixed value) {
        kd = reversed ? negate(value) : value;
        return changed();
    }
    Fixed getKd() const { return reversed ? negate(kd) : kd; }

    FixedController& setTarget(Fixed value) {
        target = value;
        return *this;
    }
    Fixed getTarget() const { return target; }

    // Limits that are not ordered are ignored; the output and the integral are limited at once.
    FixedController& setOutputLimits(Fixed min, Fixed max) {
        if (min <= max) {
            outMin = min;
            outMax = max;
            output = clamp(output, outMin, outMax);
        }
        return *this;
    }
    FixedController& setIntegralLimits(Fixed min, Fixed max) {
        if (min <= max) {
            intMin = min;
            intMax = max;
            integral = limitIntegral(integral);
        }
        return *this;
    }
    FixedController& setAntiWindup(AntiWindup mode) {
        windup = static_cast<unsigned char>(mode & 3);
        return *this;
    }
    AntiWindup getAntiWindup() const { return static_cast<AntiWindup>(windup); }
    // Back-calculation's tracking time (s); one that is not positive is ignored.
    FixedController& setTrackingTime(Fixed seconds) {
        if (seconds > 0) {
            tracking = seconds;
            return changed();
        }
        return *this;
    }
    // What the actuator did with the latest output: anti-windup works against it.
    FixedController& setApplied(Fixed actual) {
        if (phase != NOT_STARTED) {
            if (actual < output) {
                phase = AT_UPPER;
            } else if (actual > output) {
                phase = AT_LOWER;
            }
        }
        if (windup == BACK_CALCULATION) {
            integral = limitIntegral(add(integral, times(kbDt, sub(actual, output))));
        }
        return *this;
    }

    FixedController& setProportionalWeight(Fixed b) {
        pWeight = b;
        return *this;
    }
    FixedController& setDerivativeWeight(Fixed c) {
        dWeight = c;
        return *this;
    }
    // The derivative filter's time constant (s); 0 or below turns it off.
    FixedController& setFilterTime(Fixed seconds) {
        filter = seconds > 0 ? seconds : 0;
        return changed();
    }
    FixedController& setFeedForward(Fixed value) {
        feedForward = value;
        return *this;
    }

    // Manual mode holds the output (setOutput sets it); the integral tracks it, so that
    // automatic mode goes on without a jump.
    FixedController& setMode(Mode mode) {
        if (mode == AUTOMATIC_MODE && manual) {
            track(times(kp, ep));
        }
        manual = mode == MANUAL_MODE;
        return *this;
    }
    Mode getMode() const { return manual ? MANUAL_MODE : AUTOMATIC_MODE; }
    FixedController& setOutput(Fixed value) {
        output = clamp(value, outMin, outMax);
        track(times(kp, ep));
        return *this;
    }

    FixedController& setDirection(Direction direction) {
        if (reversed != (direction == REVERSE_ACTION)) {
            reversed = reversed ? 0 : 1;
            kp = negate(kp);
            ki = negate(ki);
            kd = negate(kd);
            changed();
        }
        return *this;
    }
    Direction getDirection() const { return reversed ? REVERSE_ACTION : DIRECT_ACTION; }

    // A period (ms) above 0 makes every setInput a step of that period; 0 goes back to
    // measured intervals, where the next feed is taken as a first one.
    FixedController& setPeriod(unsigned long ms) {
        if (ms == 0 && fixedPeriod) {
            phase = NOT_STARTED;
        }
        fixedPeriod = ms != 0;
        if (ms != 0) {
            lastTime = ms;
            preparePeriod();
        }
        return *this;
    }
    unsigned long getPeriod() const { return fixedPeriod ? lastTime : 0; }

    Fixed getP() const { return times(kp, ep); }
    Fixed getI() const { return integral; }
    Fixed getD() const { return derivative; }
    FixedController& setIntegral(Fixed value) {
        integral = limitIntegral(value);
        return *this;
    }

    // Back to the state after construction, the settings kept (the integral within its limits).
    FixedController& reset() {
        integral = limitIntegral(0);
        ep = 0;
        derivative = 0;
        edPrevious = 0;
        output = 0;
        phase = NOT_STARTED;
        return *this;
    }

    // The arithmetic, public so that a program converts and combines values the same way.
    static Fixed saturate(Wide v) {
        return v > MOST    ? static_cast<Fixed>(MOST)
               : v < LEAST ? static_cast<Fixed>(LEAST)
                           : static_cast<Fixed>(v);
    }
    // In 32 bits: a board without a 64-bit adder pays for none. A sum that would leave the
    // range is its end.
    static Fixed add(Fixed a, Fixed b) {
        if (b > 0 ? a > MOST - b : a < LEAST - b) {
            return b > 0 ? static_cast<Fixed>(MOST) : static_cast<Fixed>(LEAST);
        }
        return a + b;
    }
    static Fixed sub(Fixed a, Fixed b) {
        if (b < 0 ? a > MOST + b : a < LEAST + b) {
            return b < 0 ? static_cast<Fixed>(MOST) : static_cast<Fixed>(LEAST);
        }
        return a - b;
    }
    static Fixed negate(Fixed a) { return a == LEAST ? static_cast<Fixed>(MOST) : -a; }
    // a * b rounded half away from zero: the 64-bit product's magnitude (below 2^62) rounded.
    static Fixed times(Fixed a, Fixed b) {
        const bool negative = (a < 0) != (b < 0);
        const unsigned long long m = static_cast<unsigned long long>(magnitude(a)) * magnitude(b);
        const unsigned long long r = (m + 0x8000U) >> 16;
        if (r > (negative ? 0x80000000ULL : 0x7FFFFFFFULL)) {
            return end(negative);
        }
        const Word w = static_cast<Word>(r);
        return negative ? (w == 0x80000000UL ? static_cast<Fixed>(LEAST) : -static_cast<Fixed>(w))
                        : static_cast<Fixed>(w);
    }
    // n / d rounded half away from zero, saturated; d != 0, |d| < 2^62, n not the least Wide. Bit
    // by bit: only setters and new intervals divide, and a board's 64-bit division routine
    // would take more flash than the controller.
    static Fixed divide(Wide n, Wide d) {
        const bool negative = (n < 0) != (d < 0);
        typedef unsigned long long U;
        const U un = static_cast<U>(n < 0 ? -n : n);
        const U ud = static_cast<U>(d < 0 ? -d : d);
        U q = 0;
        U rest = 0;
        for (int bit = 63; bit >= 0; --bit) {
            rest = (rest << 1) | ((un >> bit) & 1U);
            q <<= 1;
            if (rest >= ud) {
                rest -= ud;
                q |= 1U;
            }
        }
        // Half a step or more rounds away from zero; rest < d < 2^62, so 2 * rest fits.
        if (2 * rest >= ud) {
            ++q;
        }
        if (q > 0x80000000ULL) {
            return end(negative);
        }
        const Wide w = static_cast<Wide>(q);
        return saturate(negative ? -w : w);
    }

  private:
    enum Phase { NOT_STARTED, RUNNING, AT_UPPER, AT_LOWER };

    static Word magnitude(Fixed v) {
        return v < 0 ? 0U - static_cast<Word>(v) : static_cast<Word>(v);
    }
    static Fixed end(bool negative) {
        return negative ? static_cast<Fixed>(LEAST) : static_cast<Fixed>(MOST);
    }

    static Fixed clamp(Fixed v, Fixed min, Fixed max) { return v > max ? max : v < min ? min : v; }
    Fixed limitIntegral(Fixed v) const { return clamp(v, intMin, intMax); }

    void track(Fixed p) {
        integral = limitIntegral(sub(output, add(add(p, derivative), feedForward)));
        if (phase != NOT_STARTED) {
            phase = RUNNING;
        }
    }

    FixedController& changed() {
        key = 0;
        if (fixedPeriod) {
            preparePeriod();
        }
        return *this;
    }
    void preparePeriod() {
        key = 0;
        prepare(lastTime);
    }
    // Intervals up to 65535 ms are cached; a longer one is worked out at every step.
    void prepare(unsigned long interval) {
        if (interval == 0 || interval == key) {
            return;
        }
        key = interval <= 0xFFFFUL ? static_cast<unsigned short>(interval) : 0;
        // Intervals beyond 2^31 ms (24 days) count as 2^31 - 1: nothing overflows.
        const Wide h = interval > 0x7FFFFFFFUL ? 0x7FFFFFFF : static_cast<Wide>(interval);
        // ki * h / 1000 and h / (1000 * Tt), each rounded once: h < 2^31, so h * 2^32 fits.
        kiDt = divide(static_cast<Wide>(ki) * h, 1000);
        kbDt = divide(h * (static_cast<Wide>(1) << 32), static_cast<Wide>(tracking) * 1000);
        // The filter's time constant and tf + dt in ms, Q16.16.
        const Wide tf = static_cast<Wide>(filter) * 1000;
        const Wide span = tf + h * ONE;
        if (filter > 0) {
            da = divide(tf * ONE, span);
            db = divide(static_cast<Wide>(kd) * 1000 * ONE, span);
        } else {
            da = 0;
            db = divide(static_cast<Wide>(kd) * 1000, h);
        }
    }

    Fixed step(Fixed y, bool moved) {
        const Fixed r = target;
        const Fixed e = sub(r, y);
        const Fixed pe = pWeight == ONE ? e : sub(times(pWeight, r), y);
        ep = pe;
        const Fixed ed = dWeight == 0 ? negate(y) : sub(times(dWeight, r), y);
        const Fixed delta = phase != NOT_STARTED ? sub(ed, edPrevious) : 0;
        edPrevious = ed;
        Fixed d = derivative;
        if (moved) {
            const Fixed change = times(db, delta);
            d = da == 0 ? change : add(times(da, d), change);
            derivative = d;
        }
        const Fixed p = times(kp, pe);
        if (manual) {
            phase = RUNNING;
            track(p);
            return output;
        }
        Fixed i = integral;
        if (moved) {
            const Fixed inc = times(kiDt, e);
            const bool into = (phase == AT_UPPER && inc > 0) || (phase == AT_LOWER && inc < 0);
            if (windup != CONDITIONAL_INTEGRATION || !into) {
                i = limitIntegral(add(i, inc));
            }
        }
        const Fixed v = add(add(add(p, i), d), feedForward);
        Fixed u = v;
        unsigned char next = RUNNING;
        if (v > outMax) {
            u = outMax;
            next = AT_UPPER;
        } else if (v < outMin) {
            u = outMin;
            next = AT_LOWER;
        }
        output = u;
        phase = next;
        if (windup == BACK_CALCULATION && next != RUNNING && moved) {
            i = limitIntegral(add(i, times(kbDt, sub(u, v))));
        }
        integral = i;
        return u;
    }

    Fixed kp, ki, kd;
    Fixed target;
    Fixed pWeight, dWeight;
    Fixed outMin, outMax;
    Fixed intMin, intMax;
    Fixed filter;    // the derivative filter's time constant (s), 0 off
    Fixed tracking;  // back-calculation's tracking time (s)
    Fixed feedForward;
    Fixed integral, ep, derivative, edPrevious, output;
    Fixed da, db, kiDt, kbDt;  // what the interval `key` gives
    unsigned long lastTime;    // the latest time stamp; the period at a fixed period
    unsigned short key;        // 0: none cached
    // One byte: the phase of the latest step, the anti-windup mode and the options.
    unsigned char phase : 2;
    unsigned char windup : 2;
    unsigned char manual : 1;
    unsigned char reversed : 1;
    unsigned char fixedPeriod : 1;
};

}  // namespace norv

#endif  // NORV_FIXED_CONTROLLER_H

// norv::FixedController: the production controller over scaled integers, for boards without a
// float unit. Output limits, conditional integration or back-calculation, integral limits,
// set-point weights, a derivative filter, feed-forward, manual mode, reverse action and a fixed
// period, as in Controller<V>; integers only, so every board and the host give the same bits.
// C++11 without a standard library: nothing but the board header is included.
//
// Format. Every value (measurement, set point, output, limits, feed-forward, the terms P, I
// and D), the gains kp (output per unit of error), ki (per second), kd (seconds), the weights
// and the times (s) are Q16.16: a 32-bit signed integer counting 2^-16, so 65536 is 1. Range
// -32767.99998 to +32767.99998 (the most negative integer is never produced, so that
// negating a value never overflows), resolution 2^-16 = 0.0000153. The per-step
// coefficients ki * dt, dt / Tt and the filter's share of the previous D are Q8.24 (resolution
// 6e-8, range +-128), so that small ones keep their digits at short periods.
// Why Q16.16 in 32 bits: an 8-bit board multiplies 16 by 16 bits in hardware; each product
// here is four of those, with no 64-bit arithmetic (which such a board does in slow routines).
//
// Overflow saturates: every sum, difference and product that would leave the range gives the
// nearest end of the range instead. Products are rounded to nearest, halves away from zero, so
// that reverse action (the gains negated) negates every term exactly. No signed overflow and no
// shift of a negative value: each operation is worked out on magnitudes in unsigned words.
//
// Defaults: no limits, conditional integration (tracking time 1 s for back-calculation),
// proportional weight 1, derivative weight 0 (derivative on measurement), no filter, no
// feed-forward, automatic mode, direct action, intervals measured from time stamps. Intervals
// beyond 65535 ms are taken as 65535 ms; times and filter constants are limited to 60 s.
//
// One step, as Controller<V>'s (e = r - y, ep = b r - y, ed = c r - y, D = da D + db delta,
// P = kp ep, I += ki dt e unless conditional integration holds it, v = P + I + D + ff, output
// = v limited, back-calculation I += (output - v) dt / Tt), each operation saturating.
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

// The saturating sum of two 32-bit words, limited to -MAX..MAX (MAX = 2^31 - 1).
template <typename V>
struct Sums {
#if defined(__AVR__)
// After the operation in the operand's registers. The processor's overflow flag tells the
// common case in one branch, where comparisons take several. On overflow the sign bit is
// the wrong one: the result is the end of the range on the other side. The most negative word,
// which the range leaves out, becomes the least value of the range.
#define NORV_FIXED_SATURATE                                                                     \
    "brvs 3f\n\tcpi %D0, 0x80\n\tbrne 1f\n\tcp %A0, __zero_reg__\n\tcpc %B0, __zero_reg__\n\t"  \
    "cpc %C0, __zero_reg__\n\tbrne 1f\n\tldi %A0, 1\n\trjmp 1f\n"                               \
    "3:\tsbrc %D0, 7\n\trjmp 2f\n\tldi %A0, 1\n\tldi %B0, 0\n\tldi %C0, 0\n\tldi %D0, 0x80\n\t" \
    "rjmp 1f\n2:\tldi %A0, 0xFF\n\tldi %B0, 0xFF\n\tldi %C0, 0xFF\n\tldi %D0, 0x7F\n1:"
    static V add(V a, V b) {
        __asm__(
            "add %A0, %A1\n\tadc %B0, %B1\n\tadc %C0, %C1\n\tadc %D0, %D1\n\t" NORV_FIXED_SATURATE
            : "+d"(a)
            : "r"(b));
        return a;
    }
    // b is not the most negative word.
    static V sub(V a, V b) {
        __asm__(
            "sub %A0, %A1\n\tsbc %B0, %B1\n\tsbc %C0, %C1\n\tsbc %D0, %D1\n\t" NORV_FIXED_SATURATE
            : "+d"(a)
            : "r"(b));
        return a;
    }
#undef NORV_FIXED_SATURATE
#else
    static V add(V a, V b) {
        const V most = 0x7FFFFFFF;
        if (b > 0 ? a > most - b : a < -most - b) {
            return b > 0 ? most : -most;
        }
        return a + b;
    }
    static V sub(V a, V b) {
        return add(a, -b);
    }
#endif
};

}  // namespace fixed_detail

class FixedController {
  public:
    // A Q16.16 value: 65536 is 1.
    typedef fixed_detail::Pick<sizeof(int) == 4, int, long>::Type Value;
    typedef fixed_detail::Pick<sizeof(int) == 4, unsigned int, unsigned long>::Type Word;

    enum Mode { AUTOMATIC_MODE, MANUAL_MODE };
    enum Direction { DIRECT_ACTION, REVERSE_ACTION };
    enum AntiWindup { NO_ANTI_WINDUP, CONDITIONAL_INTEGRATION, BACK_CALCULATION };

    static constexpr Value ONE = 65536;
    static constexpr Value MAX = 0x7FFFFFFF;  // the range is -MAX..MAX
    static constexpr Value MIN = -0x7FFFFFFF;

    // A value from a number, rounded and limited to the range. Meant for constants: in a
    // constant expression the compiler works it out, at run time it would take float routines.
    static constexpr Value fromDouble(double x) {
        return x >= 32767.99999    ? MAX
               : x <= -32767.99999 ? MIN
                                   : static_cast<Value>(x * 65536.0 + (x < 0 ? -0.5 : 0.5));
    }
    // An integer as a value, limited to the range.
    static Value fromInt(long n) {
        return n > 32767L ? MAX : n < -32767L ? MIN : static_cast<Value>(n * 65536L);
    }
    // A value as a whole number, rounded to nearest (halves away from zero).
    static long toInt(Value v) {
        return v >= 0 ? static_cast<long>((v / 2 + 0x4000) / 0x8000)
                      : -static_cast<long>((-(v / 2) + 0x4000) / 0x8000);
    }

    // Gains in Q16.16: kp in output per unit of error, ki per second, kd in seconds.
    FixedController(Value kp, Value ki, Value kd)
        : flags(CONDITIONAL_INTEGRATION << WINDUP_SHIFT),
          key(0),
          lastTime(0),
          target(0),
          kp(limit(kp)),
          ki(limit(ki)),
          kd(limit(kd)),
          pWeight(ONE),
          dWeight(0),
          ep(0),
          edPrevious(0),
          derivative(0),
          integral(0),
          feedForward(0),
          outMin(MIN),
          outMax(MAX),
          intMin(MIN),
          intMax(MAX),
          output(0),
          kiDt(0),
          kbDt(0),
          da(0),
          db(0),
          filter(0),
          inverseTracking(ONE) {}

    // Feeds a measurement taken now: by the board clock, or one period after the previous one
    // in fixed-period mode (then the clock is not read, so a timer interrupt may call it).
    Value setInput(Value value) { return setInput(value, has(FIXED_PERIOD) ? 0 : millis()); }

    // Feeds a measurement taken at time t (ms); the first feed only takes note of the time.
    // In fixed-period mode the period is the interval and t is not looked at.
    Value setInput(Value value, unsigned long t) {
        if (has(FIXED_PERIOD)) {
            return advance(value, true);
        }
        const unsigned long interval = phase() != NOT_STARTED ? t - lastTime : 0;
        lastTime = t;
        prepare(interval);
        return advance(value, interval != 0);
    }

    // One step for a measurement taken `interval` ms after the previous one.
    Value update(Value feedback, unsigned long interval) {
        prepare(interval);
        const Value u = advance(feedback, interval != 0);
        if (has(FIXED_PERIOD) && interval != 0 && interval != lastTime) {
            preparePeriod();
        }
        return u;
    }

    Value getOutput() const { return output; }

    // Gains, with bumpless changes of kp as in Controller<V>.
    FixedController& setKp(Value value) {
        const Value v = has(REVERSED) ? -limit(value) : limit(value);
        if (bumpless() && phase() != NOT_STARTED && !manual()) {
            integral = limitIntegral(add(integral, sub(mul(kp, ep), mul(v, ep))));
        }
        kp = v;
        if (filter < 0) {
            invalidate();
        }
        return *this;
    }
    Value getKp() const { return has(REVERSED) ? -kp : kp; }
    FixedController& setKi(Value value) {
        ki = has(REVERSED) ? -limit(value) : limit(value);
        invalidate();
        return *this;
    }
    Value getKi() const { return has(REVERSED) ? -ki : ki; }
    FixedController& setKd(Value value) {
        kd = has(REVERSED) ? -limit(value) : limit(value);
        invalidate();
        return *this;
    }
    Value getKd() const { return has(REVERSED) ? -kd : kd; }
    FixedController& setBumpless(bool on) {
        turn(NOT_BUMPLESS, !on);
        return *this;
    }

    FixedController& setTarget(Value value) {
        target = limit(value);
        return *this;
    }
    Value getTarget() const { return target; }

    // Limits that are not ordered (min > max) are ignored.
    FixedController& setOutputLimits(Value min, Value max) {
        if (min <= max) {
            outMin = limit(min);
            outMax = limit(max);
            output = clamp(output, outMin, outMax);
        }
        return *this;
    }
    Value getOutputMin() const { return outMin; }
    Value getOutputMax() const { return outMax; }
    FixedController& setIntegralLimits(Value min, Value max) {
        if (min <= max) {
            intMin = limit(min);
            intMax = limit(max);
            integral = limitIntegral(integral);
        }
        return *this;
    }
    Value getIntegralMin() const { return intMin; }
    Value getIntegralMax() const { return intMax; }

    FixedController& setAntiWindup(AntiWindup mode) {
        flags = static_cast<unsigned char>((flags & ~WINDUP_BITS) | (mode & 3) << WINDUP_SHIFT);
        return *this;
    }
    AntiWindup getAntiWindup() const { return static_cast<AntiWindup>(windup()); }
    // Back-calculation's time constant Tt (s); a time that is not positive is ignored.
    FixedController& setTrackingTime(Value seconds) {
        if (seconds > 0) {
            inverseTracking = divide(ONE, seconds < kLongest ? seconds : kLongest, 16);
            invalidate();
        }
        return *this;
    }

    // What the actuator really did with the latest output, for anti-windup until the next step.
    FixedController& setApplied(Value actual) {
        actual = limit(actual);
        if (phase() != NOT_STARTED) {
            if (actual < output) {
                setPhase(AT_UPPER);
            } else if (actual > output) {
                setPhase(AT_LOWER);
            }
        }
        if (windup() == BACK_CALCULATION) {
            integral = limitIntegral(add(integral, mul24(sub(actual, output), kbDt)));
        }
        return *this;
    }

    // Set-point weights: b for P (0: proportional on measurement), c for D (0: on measurement).
    FixedController& setProportionalWeight(Value b) {
        pWeight = limit(b);
        return *this;
    }
    Value getProportionalWeight() const { return pWeight; }
    FixedController& setDerivativeWeight(Value c) {
        dWeight = limit(c);
        return *this;
    }
    Value getDerivativeWeight() const { return dWeight; }

    // A first-order filter on the derivative, by its time constant (s, at most 60) or as N,
    // the time constant being kd / (kp * N). Zero or negative values turn it off.
    FixedController& setFilterTime(Value seconds) {
        filter = seconds > 0 ? (seconds < kLongest ? seconds : kLongest) : 0;
        invalidate();
        return *this;
    }
    FixedController& setFilterN(Value n) {
        filter = n > 0 ? -limit(n) : 0;
        invalidate();
        return *this;
    }

    FixedController& setFeedForward(Value value) {
        feedForward = limit(value);
        return *this;
    }
    Value getFeedForward() const { return feedForward; }

    // Manual mode holds the output that setOutput gives and keeps the integral tracking it.
    FixedController& setMode(Mode mode) {
        if (mode == AUTOMATIC_MODE && manual()) {
            track(mul(kp, ep));
        }
        turn(IN_MANUAL, mode == MANUAL_MODE);
        return *this;
    }
    Mode getMode() const { return manual() ? MANUAL_MODE : AUTOMATIC_MODE; }
    FixedController& setOutput(Value value) {
        output = clamp(limit(value), outMin, outMax);
        track(mul(kp, ep));
        return *this;
    }

    FixedController& setDirection(Direction direction) {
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

    // A period (ms) above 0 makes every setInput a step of that period; 0 goes back to
    // measured intervals, where the next feed is taken as a first one.
    FixedController& setPeriod(unsigned long ms) {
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

    Value getP() const { return mul(kp, ep); }
    Value getI() const { return integral; }
    Value getD() const { return derivative; }
    FixedController& setIntegral(Value value) {
        integral = limitIntegral(limit(value));
        return *this;
    }

    // Always 0: every integer is a measurement. Kept for code written for Controller<V>.
    unsigned getNonFiniteCount() const { return 0; }

    // Back to the state after construction; the settings stay.
    FixedController& reset() {
        integral = 0;
        ep = 0;
        derivative = 0;
        edPrevious = 0;
        output = 0;
        setPhase(NOT_STARTED);
        return *this;
    }

    // The arithmetic, for tests and for users' own scaling. Each saturates to -MAX..MAX.
    static Value limit(Value v) { return v < MIN ? MIN : v; }
    static Value add(Value a, Value b) { return fixed_detail::Sums<Value>::add(a, b); }
    static Value sub(Value a, Value b) { return fixed_detail::Sums<Value>::sub(a, limit(b)); }
    // a * b / 2^16, rounded to nearest (halves away from zero).
    static Value mul(Value a, Value b) { return product<16>(a, b); }

  protected:
    enum Phase { NOT_STARTED = 0, RUNNING = 1, AT_UPPER = 2, AT_LOWER = 3, PHASE_BITS = 3 };
    enum Option {
        WINDUP_SHIFT = 2,
        WINDUP_BITS = 12,
        IN_MANUAL = 16,
        REVERSED = 32,
        FIXED_PERIOD = 64,
        NOT_BUMPLESS = 128
    };
    // Times and filter constants are limited to this (60 s), so that a time plus an interval
    // stays within a Q8.24 word.
    static constexpr Value kLongest = 60L * 65536L;

    bool has(Option option) const { return (flags & option) != 0; }
    void turn(Option option, bool on) {
        flags = static_cast<unsigned char>(on ? flags | option : flags & ~option);
    }
    unsigned phase() const { return flags & PHASE_BITS; }
    void setPhase(unsigned p) { flags = static_cast<unsigned char>((flags & ~PHASE_BITS) | p); }
    unsigned windup() const { return (flags & WINDUP_BITS) >> WINDUP_SHIFT; }
    bool manual() const { return has(IN_MANUAL); }
    bool bumpless() const { return !has(NOT_BUMPLESS); }

    static Word magnitude(Value v) {
        return v < 0 ? static_cast<Word>(0) - static_cast<Word>(v) : static_cast<Word>(v);
    }
    // a * b / 2^Shift (16 or 24), rounded to nearest, halves away from zero.
    template <unsigned Shift>
    static Value product(Value a, Value b) {
#if defined(__AVR_HAVE_MUL__)
        // The sign from the top bytes alone: a 32-bit exclusive or would hold four registers.
        const unsigned char signs =
            static_cast<unsigned char>((static_cast<Word>(a) >> 24) ^ (static_cast<Word>(b) >> 24));
        const bool negative = (signs & 0x80u) != 0;
#endif
        const Word x = magnitude(a);
        const Word y = magnitude(b);
#if defined(__AVR_HAVE_MUL__)
        // The 64-bit product byte by byte in the hardware multiplier: avr-gcc's own routine
        // for it takes twice as long, and its 16 by 16-bit products go through a 32-bit one.
        // Row by row, each of x's bytes done with then holding a byte of the sum, in fewer
        // registers; byte 0 of the product, which no result or rounding reads, is not kept.
        Word low, high = x;  // bytes 1 to 4; bytes 5 to 7 end in x's bytes 0 to 2
        unsigned char zero;
        __asm__(
            "clr %[z]\n\t"
            "mul %A[x], %[y0]\n\tmov %A[lo], r1\n\tclr %B[lo]\n\tclr %C[lo]\n\tclr %D[lo]\n\t"
            "mul %A[x], %[y1]\n\tadd %A[lo], r0\n\tadc %B[lo], r1\n\t"
            "mul %A[x], %[y2]\n\tadd %B[lo], r0\n\tadc %C[lo], r1\n\t"
            "mul %A[x], %[y3]\n\tadd %C[lo], r0\n\tadc %D[lo], r1\n\t"
            "clr %A[x]\n\t"
            "mul %B[x], %[y0]\n\tadd %A[lo], r0\n\tadc %B[lo], r1\n\tadc %C[lo], %[z]\n\t"
            "adc %D[lo], %[z]\n\tadc %A[x], %[z]\n\t"
            "mul %B[x], %[y1]\n\tadd %B[lo], r0\n\tadc %C[lo], r1\n\tadc %D[lo], %[z]\n\t"
            "adc %A[x], %[z]\n\t"
            "mul %B[x], %[y2]\n\tadd %C[lo], r0\n\tadc %D[lo], r1\n\tadc %A[x], %[z]\n\t"
            "mul %B[x], %[y3]\n\tadd %D[lo], r0\n\tadc %A[x], r1\n\t"
            "clr %B[x]\n\t"
            "mul %C[x], %[y0]\n\tadd %B[lo], r0\n\tadc %C[lo], r1\n\tadc %D[lo], %[z]\n\t"
            "adc %A[x], %[z]\n\tadc %B[x], %[z]\n\t"
            "mul %C[x], %[y1]\n\tadd %C[lo], r0\n\tadc %D[lo], r1\n\tadc %A[x], %[z]\n\t"
            "adc %B[x], %[z]\n\t"
            "mul %C[x], %[y2]\n\tadd %D[lo], r0\n\tadc %A[x], r1\n\tadc %B[x], %[z]\n\t"
            "mul %C[x], %[y3]\n\tadd %A[x], r0\n\tadc %B[x], r1\n\t"
            "clr %C[x]\n\t"
            "mul %D[x], %[y0]\n\tadd %C[lo], r0\n\tadc %D[lo], r1\n\tadc %A[x], %[z]\n\t"
            "adc %B[x], %[z]\n\tadc %C[x], %[z]\n\t"
            "mul %D[x], %[y1]\n\tadd %D[lo], r0\n\tadc %A[x], r1\n\tadc %B[x], %[z]\n\t"
            "adc %C[x], %[z]\n\t"
            "mul %D[x], %[y2]\n\tadd %A[x], r0\n\tadc %B[x], r1\n\tadc %C[x], %[z]\n\t"
            "mul %D[x], %[y3]\n\tadd %B[x], r0\n\tadc %C[x], r1\n\t"
            "clr r1"
            : [lo] "=&r"(low), [x] "+r"(high), [z] "=&r"(zero)
            : [y0] "r"(static_cast<unsigned char>(y >> 0)),
              [y1] "r"(static_cast<unsigned char>(y >> 8)),
              [y2] "r"(static_cast<unsigned char>(y >> 16)),
              [y3] "r"(static_cast<unsigned char>(y >> 24)));
        (void)zero;
        // The result is the product >> Shift plus the rounding bit below it (a bit test here,
        // where a 32-bit sum and comparison take a dozen instructions), in range when no bit at
        // 31 + Shift or above is set and the rounding does not carry into the sign bit.
        Word m = (low >> (Shift - 8)) | (high << (40 - Shift));
        if ((low & (static_cast<Word>(1) << (Shift - 9))) != 0) {
            ++m;
        }
        const Word above = static_cast<Word>(0xFFFFFFu) << (Shift - 9) & 0xFFFFFFu;
        const bool over = (high & above) != 0 || static_cast<Value>(m) < 0;
#else
        // One widening multiply where the processor has it (the Cortex-M boards, the host).
        const bool negative = (a ^ b) < 0;
        const Word half = static_cast<Word>(1) << (Shift - 1);
        const unsigned long long p = static_cast<unsigned long long>(x) * y;
        Word lo = static_cast<Word>(p & 0xFFFFFFFFu);
        Word hi = static_cast<Word>(p >> 32);
        lo += half;
        hi += lo < half ? 1u : 0u;
        // The result is hi:lo >> Shift, in range when hi has no bit at Shift - 1 or above.
        const bool over = hi >= half;
        const Word m = (hi << (32 - Shift)) | (lo >> Shift);
#endif
        if (over) {
            return negative ? MIN : MAX;
        }
        return negative ? -static_cast<Value>(m) : static_cast<Value>(m);
    }
    static Value mul24(Value a, Value b) {
        return product<24>(a, b);
    }
    static Value clamp(Value v, Value lo, Value hi) {
        return v > hi ? hi : v < lo ? lo : v;
    }
    Value limitIntegral(Value v) const {
        return clamp(v, intMin, intMax);
    }

    // n / d * 2^bits for n, d above 0, rounded to nearest and limited to MAX: bit by bit, in
    // as many rounds for every operand.
    static Value divide(Value n, Value d, unsigned bits) {
        const Word den = static_cast<Word>(d);
        Word q = static_cast<Word>(n) / den;
        Word r = static_cast<Word>(n) % den;
        bool over = false;
        for (unsigned k = 0; k < bits; ++k) {
            over = over || q > 0x3FFFFFFFu;
            q <<= 1;
            r <<= 1;
            if (r >= den) {
                r -= den;
                q |= 1u;
            }
        }
        if (2 * r >= den) {
            ++q;
        }
        return over || q > static_cast<Word>(MAX) ? MAX : static_cast<Value>(q);
    }
    // A signed a / d * 2^bits, d above 0.
    static Value divideSigned(Value a, Value d, unsigned bits) {
        const Value q = a == 0 ? 0 : divide(static_cast<Value>(magnitude(a)), d, bits);
        return a < 0 ? -q : q;
    }

    void track(Value p) {
        const Value pd = add(add(p, derivative), feedForward);
        integral = limitIntegral(sub(output, pd));
        if (phase() != NOT_STARTED) {
            setPhase(RUNNING);
        }
    }

    void invalidate() {
        key = 0;
        if (has(FIXED_PERIOD)) {
            preparePeriod();
        }
    }
    void prepare(unsigned long interval) {
        if (interval != 0 && interval != key) {
            key = interval < 65535UL ? static_cast<unsigned short>(interval) : 0;
            refresh(interval < 65535UL ? static_cast<unsigned>(interval) : 65535u);
        }
    }
    void preparePeriod() {
        key = 0;
        prepare(lastTime);
    }

    // The coefficients of an interval of ms milliseconds, dt in Q8.24.
    void refresh(unsigned ms) {
        const Value dt = divide(static_cast<Value>(ms), 1000, 24);
        kiDt = mul(ki, dt);
        kbDt = mul(inverseTracking, dt);
        Value tf = filter;
        if (tf < 0) {
            // N: the time constant kd / (kp * N), when that is positive.
            const Value kpn = mul(kp, -tf);
            tf = (kd > 0 && kpn > 0) || (kd < 0 && kpn < 0)
                     ? divide(static_cast<Value>(magnitude(kd)), static_cast<Value>(magnitude(kpn)),
                              16)
                     : 0;
            tf = tf < kLongest ? tf : kLongest;
        }
        if (tf > 0) {
            const Value sum = tf * 256 + dt;
            da = divide(tf * 256, sum, 24);
            db = divideSigned(kd, sum, 24);
        } else {
            da = 0;
            db = divideSigned(kd, dt, 24);
        }
    }

    Value advance(Value y, bool moved) {
        y = limit(y);
        const unsigned char settings = flags;
        const unsigned last = settings & PHASE_BITS;
        const Value r = target;
        const Value e = sub(r, y);
        const Value pe = pWeight == ONE ? e : sub(mul(pWeight, r), y);
        ep = pe;
        const Value p = mul(kp, pe);
        const Value ed = dWeight == 0 ? -y : sub(mul(dWeight, r), y);
        const Value delta = last != NOT_STARTED ? sub(ed, edPrevious) : 0;
        edPrevious = ed;
        Value d = derivative;
        if (moved) {
            const Value change = mul(db, delta);
            d = da == 0 ? change : add(mul24(da, d), change);
            derivative = d;
        }
        const unsigned char kept = settings & static_cast<unsigned char>(~PHASE_BITS);
        if ((settings & IN_MANUAL) != 0) {
            flags = kept | RUNNING;
            track(p);
            return output;
        }
        const unsigned mode = (settings & WINDUP_BITS) >> WINDUP_SHIFT;
        Value i = integral;
        if (moved) {
            const Value inc = mul24(kiDt, e);
            const unsigned into = inc < 0 ? AT_LOWER : AT_UPPER;
            if (mode != CONDITIONAL_INTEGRATION || last != into) {
                i = limitIntegral(add(i, inc));
            }
        }
        Value v = add(add(p, i), d);
        if (feedForward != 0) {
            v = add(v, feedForward);
        }
        unsigned next = RUNNING;
        Value u = v;
        if (v > outMax) {
            u = outMax;
            next = AT_UPPER;
        } else if (v < outMin) {
            u = outMin;
            next = AT_LOWER;
        }
        output = u;
        flags = static_cast<unsigned char>(kept | next);
        if (mode == BACK_CALCULATION && next != RUNNING && moved) {
            i = limitIntegral(add(i, mul24(sub(u, v), kbDt)));
        }
        integral = i;
        return u;
    }

    unsigned char flags;     // the phase, the anti-windup mode and the Option bits
    unsigned short key;      // the interval the coefficients are for; 0: none
    unsigned long lastTime;  // the latest time stamp; the period in fixed-period mode
    Value target, kp, ki, kd;
    Value pWeight, dWeight;
    Value ep, edPrevious, derivative, integral;
    Value feedForward;
    Value outMin, outMax, intMin, intMax;
    Value output;
    Value kiDt, kbDt, da, db;  // Q8.24, Q8.24, Q8.24, Q16.16
    Value filter;              // the filter's time constant (s) above 0, -N below, off at 0
    Value inverseTracking;     // 1 / Tt
};

}  // namespace norv

#endif  // NORV_FIXED_CONTROLLER_H

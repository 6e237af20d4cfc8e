// The production controller's cases as a plain C++11 table, so the host's tests and the board
// programs run the same rows. Gains, measurements and intervals are chosen so that every
// intermediate value is exact in float and in double: one expected value serves every type on
// every target. On the ATmega328P the table lives in flash, its 2 KiB of RAM being too small.
#ifndef NORV_TESTS_CONTROLLER_CASES_H
#define NORV_TESTS_CONTROLLER_CASES_H

#include "Controller.h"

#if defined(__AVR__)
#include <avr/pgmspace.h>
#define NORV_CASES_STORAGE PROGMEM
#else
#define NORV_CASES_STORAGE
#endif

namespace controller_cases {

// What a step does with its arguments a, b and time; after each, the output must equal b where
// the action names an expected value.
enum Action {
    END,
    FEED,             // setInput(a, time); output b
    UPDATE,           // update(a, time); output b
    TICK,             // setInput(a) in fixed-period mode; output b
    BAD_FEED,         // setInput(x, time), x NaN (a = 0), +inf (1) or -inf (2); output b
    BAD_UPDATE,       // update(x, time), x as for BAD_FEED; output b
    TARGET,           // setTarget(a)
    KP,               // setKp(a)
    LIMITS,           // setOutputLimits(a, b)
    INTEGRAL_LIMITS,  // setIntegralLimits(a, b)
    WINDUP,           // setAntiWindup(mode time), setTrackingTime(a)
    APPLIED,          // setApplied(a)
    WEIGHTS,          // setProportionalWeight(a), setDerivativeWeight(b)
    FILTER_TIME,      // setFilterTime(a)
    FILTER_N,         // setFilterN(a)
    FEED_FORWARD,     // setFeedForward(a)
    MANUAL,           // setMode(MANUAL_MODE), setOutput(a); output b
    AUTOMATIC,        // setMode(AUTOMATIC_MODE); output b
    REVERSE,          // setDirection(REVERSE_ACTION)
    PERIOD,           // setPeriod(time)
    SET_I,            // setIntegral(a)
    CHECK_I,          // getI() must be b
    COUNT,            // getNonFiniteCount() must be time
    RESET,            // reset(); output 0
    HOLD,             // setMode(MANUAL_MODE) alone; output b
};

struct Step {
    unsigned char action;
    double a, b;
    unsigned long time;
};

const int kMaxSteps = 8;

struct Case {
    char name[44];
    double kp, ki, kd;
    Step steps[kMaxSteps];
};

typedef norv::Controller<double> D;

// clang-format off
const Case kCases[] NORV_CASES_STORAGE = {
    {"FirstFeedOnlyTakesTheTime", 1, 1, 0,
     {{TARGET, 4, 0, 0}, {FEED, 0, 4, 5000}, {FEED, 0, 6, 5500}}},
    {"LimitsHoldTheIntegralWhileSaturated", 1, 2, 0,
     {{LIMITS, 0, 5, 0}, {TARGET, 4, 0, 0}, {UPDATE, 0, 5, 500}, {UPDATE, 0, 5, 500},
      {CHECK_I, 0, 4, 0}, {UPDATE, 6, 0, 500}, {CHECK_I, 0, 2, 0}}},
    {"WithoutAntiWindupTheIntegralWindsUp", 1, 2, 0,
     {{WINDUP, 1, 0, D::NO_ANTI_WINDUP}, {LIMITS, 0, 5, 0}, {TARGET, 4, 0, 0},
      {UPDATE, 0, 5, 500}, {UPDATE, 0, 5, 500}, {CHECK_I, 0, 8, 0}, {UPDATE, 6, 4, 500}}},
    {"BackCalculationTracksTheLimit", 1, 2, 0,
     {{WINDUP, 0.5, 0, D::BACK_CALCULATION}, {LIMITS, 0, 5, 0}, {TARGET, 4, 0, 0},
      {UPDATE, 0, 5, 500}, {CHECK_I, 0, 1, 0}, {UPDATE, 0, 5, 500}, {UPDATE, 6, 0, 500},
      {CHECK_I, 0, 2, 0}}},
    // Back-calculation pulls the integral to 1, below its lower limit: the limit holds.
    {"BackCalculationWithinTheIntegralLimits", 1, 2, 0,
     {{WINDUP, 0.5, 0, D::BACK_CALCULATION}, {LIMITS, 0, 5, 0}, {INTEGRAL_LIMITS, 2, 10, 0},
      {TARGET, 4, 0, 0}, {UPDATE, 0, 5, 500}, {CHECK_I, 0, 2, 0}}},
    {"AppliedOutputStopsConditionalIntegration", 1, 2, 0,
     {{TARGET, 4, 0, 0}, {UPDATE, 0, 8, 500}, {APPLIED, 6, 0, 0}, {UPDATE, 0, 8, 500},
      {CHECK_I, 0, 4, 0}, {UPDATE, 0, 12, 500}}},
    {"AppliedOutputIsTrackedByBackCalculation", 1, 2, 0,
     {{WINDUP, 0.5, 0, D::BACK_CALCULATION}, {TARGET, 4, 0, 0}, {UPDATE, 0, 8, 500},
      {APPLIED, 6, 0, 0}, {CHECK_I, 0, 2, 0}, {UPDATE, 0, 10, 500}}},
    {"IntegralLimitsOfTheirOwn", 0, 1, 0,
     {{INTEGRAL_LIMITS, -1, 3, 0}, {TARGET, 4, 0, 0}, {UPDATE, 0, 2, 500}, {UPDATE, 0, 3, 500},
      {UPDATE, 0, 3, 1000}, {SET_I, 10, 0, 0}, {CHECK_I, 0, 3, 0}, {SET_I, -7, 0, 0}}},
    {"DerivativeOnMeasurementHasNoKick", 0, 0, 1,
     {{UPDATE, 0, 0, 500}, {TARGET, 3, 0, 0}, {UPDATE, 0, 0, 500}, {UPDATE, 1, -2, 500}}},
    {"DerivativeWeightOneKicks", 0, 0, 1,
     {{WEIGHTS, 1, 1, 0}, {UPDATE, 0, 0, 500}, {TARGET, 3, 0, 0}, {UPDATE, 0, 6, 500},
      {UPDATE, 0, 0, 500}}},
    {"ProportionalWeights", 2, 0, 0,
     {{TARGET, 3, 0, 0}, {WEIGHTS, 0, 0, 0}, {UPDATE, 1, -2, 500}, {WEIGHTS, 0.5, 0, 0},
      {UPDATE, 1, 1, 500}}},
    {"FilterByTimeConstant", 0, 0, 1,
     {{FILTER_TIME, 0.5, 0, 0}, {UPDATE, 0, 0, 500}, {UPDATE, -1, 1, 500},
      {UPDATE, -1, 0.5, 500}, {UPDATE, -1, 0.25, 500}}},
    {"FilterByN", 1, 0, 1,
     {{FILTER_N, 2, 0, 0}, {UPDATE, 0, 0, 500}, {UPDATE, -1, 2, 500}, {UPDATE, -1, 1.5, 500}}},
    // A time constant apart from the interval tells tf / (tf + dt) from dt / (tf + dt), and
    // kd / (tf + dt) from kd / dt or kd / tf: here da 0.25, db 1.
    {"FilterTimeApartFromTheInterval", 0, 0, 2,
     {{FILTER_TIME, 0.5, 0, 0}, {UPDATE, 0, 0, 1500}, {UPDATE, -1, 1, 1500},
      {UPDATE, -1, 0.25, 1500}, {UPDATE, -3, 2.0625, 1500}}},
    // The same for N with kp 2: time constant 0.25 s, dt 0.75 s, da 0.25, db 1.
    {"FilterNApartFromTheInterval", 2, 0, 1,
     {{FILTER_N, 2, 0, 0}, {UPDATE, 0, 0, 750}, {UPDATE, -1, 3, 750}, {UPDATE, -1, 2.25, 750},
      {UPDATE, -3, 8.0625, 750}}},
    {"EqualLimitsHoldTheOutput", 1, 0, 0,
     {{LIMITS, 2, 2, 0}, {TARGET, 4, 0, 0}, {UPDATE, 0, 2, 500}, {UPDATE, 9, 2, 500}}},
    {"FeedForwardBeforeTheLimits", 1, 0, 0,
     {{FEED_FORWARD, 10, 0, 0}, {TARGET, 2, 0, 0}, {UPDATE, 0, 12, 500}, {LIMITS, 0, 11, 0},
      {UPDATE, 0, 11, 500}}},
    {"ReverseActionNegatesTheTerms", 1, 2, 1,
     {{REVERSE, 0, 0, 0}, {TARGET, 4, 0, 0}, {UPDATE, 6, 4, 500}, {UPDATE, 5, 2, 500}}},
    {"ManualHoldsTheOutputAndTracks", 1, 2, 0,
     {{TARGET, 4, 0, 0}, {UPDATE, 0, 8, 500}, {MANUAL, 3, 3, 0}, {UPDATE, 1, 3, 500},
      {CHECK_I, 0, 0, 0}, {AUTOMATIC, 0, 3, 0}, {UPDATE, 1, 6, 500}}},
    // Tracking leaves room for the feed-forward: I = output - (P + D + ff).
    {"ManualTracksWithTheFeedForward", 1, 2, 0,
     {{FEED_FORWARD, 10, 0, 0}, {TARGET, 4, 0, 0}, {UPDATE, 0, 18, 500}, {MANUAL, 3, 3, 0},
      {CHECK_I, 0, -11, 0}, {UPDATE, 1, 3, 500}, {AUTOMATIC, 0, 3, 0}, {UPDATE, 1, 6, 500}}},
    // Manual and back with no step between, the output on its limit: the integral tracks it,
    // and the output no longer counts as beyond the limit, so the next increment is taken.
    {"ManualAndBackOnTheLimit", 1, 2, 0,
     {{LIMITS, 0, 5, 0}, {TARGET, 4, 0, 0}, {UPDATE, 0, 5, 500}, {HOLD, 0, 5, 0},
      {AUTOMATIC, 0, 5, 0}, {CHECK_I, 0, 1, 0}, {UPDATE, 0, 5, 500}, {CHECK_I, 0, 5, 0}}},
    {"KpChangeIsBumpless", 2, 0, 0,
     {{TARGET, 4, 0, 0}, {UPDATE, 0, 8, 500}, {KP, 1, 0, 0}, {CHECK_I, 0, 4, 0},
      {UPDATE, 0, 8, 500}}},
    {"FixedPeriod", 0, 1, 0,
     {{PERIOD, 0, 0, 500}, {TARGET, 2, 0, 0}, {TICK, 0, 1, 0}, {TICK, 0, 2, 0},
      {FEED, 0, 3, 123456}, {UPDATE, 0, 5, 1000}, {TICK, 0, 6, 0}}},
    // Back to measured intervals the next feed is a first one: it only takes the time.
    {"LeavingFixedPeriodStartsOver", 0, 1, 0,
     {{PERIOD, 0, 0, 500}, {TARGET, 2, 0, 0}, {TICK, 0, 1, 0}, {PERIOD, 0, 0, 0},
      {FEED, 0, 1, 123456}, {FEED, 0, 2, 123956}}},
    {"NonFiniteIsNoStep", 1, 1, 0,
     {{TARGET, 2, 0, 0}, {UPDATE, 0, 3, 500}, {BAD_UPDATE, 0, 3, 500}, {FEED, 0, 5, 1000},
      {BAD_FEED, 1, 5, 2000}, {BAD_FEED, 2, 5, 2200}, {FEED, 0, 8, 2500}, {COUNT, 0, 0, 3}}},
    {"ZeroIntervalKeepsIntegralAndDerivative", 1, 1, 1,
     {{TARGET, 4, 0, 0}, {UPDATE, 0, 8, 1000}, {UPDATE, 1, 9, 1000}, {UPDATE, 1, 9, 0},
      {UPDATE, 1, 13, 1000}}},
    {"ResetStartsOver", 1, 1, 0,
     {{TARGET, 2, 0, 0}, {UPDATE, 0, 3, 500}, {RESET, 0, 0, 0}, {CHECK_I, 0, 0, 0},
      {FEED, 0, 2, 7000}, {FEED, 0, 3, 7500}}},
};
// clang-format on

const int kCaseCount = sizeof(kCases) / sizeof(kCases[0]);

inline void load(Case* to, const Case* from) {
#if defined(__AVR__)
    memcpy_P(to, from, sizeof *to);
#else
    *to = *from;
#endif
}

template <typename V>
V nonFinite(double kind) {
    if (kind == 0) {
        return static_cast<V>(__builtin_nan(""));
    }
    return static_cast<V>(kind == 1 ? __builtin_huge_val() : -__builtin_huge_val());
}

// Runs row k on a fresh norv::Controller<V>. Returns the index of the first step whose output
// (or integral, or count) differs from the row, or -1 when all match; *got receives that value.
template <typename V>
int run(int k, V* got) {
    Case c;
    load(&c, &kCases[k]);
    typedef norv::Controller<V> C;
    C ctl(static_cast<V>(c.kp), static_cast<V>(c.ki), static_cast<V>(c.kd));
    for (int s = 0; s < kMaxSteps && c.steps[s].action != END; ++s) {
        const Step& step = c.steps[s];
        const V a = static_cast<V>(step.a);
        const V b = static_cast<V>(step.b);
        V expected = ctl.getOutput();
        *got = expected;
        switch (step.action) {
            case FEED:
                *got = ctl.setInput(a, step.time);
                expected = b;
                break;
            case UPDATE:
                *got = ctl.update(a, step.time);
                expected = b;
                break;
            case TICK:
                *got = ctl.setInput(a);
                expected = b;
                break;
            case BAD_FEED:
                *got = ctl.setInput(nonFinite<V>(step.a), step.time);
                expected = b;
                break;
            case BAD_UPDATE:
                *got = ctl.update(nonFinite<V>(step.a), step.time);
                expected = b;
                break;
            case TARGET:
                ctl.setTarget(a);
                break;
            case KP:
                ctl.setKp(a);
                break;
            case LIMITS:
                ctl.setOutputLimits(a, b);
                expected = ctl.getOutput();
                break;
            case INTEGRAL_LIMITS:
                ctl.setIntegralLimits(a, b);
                break;
            case WINDUP:
                ctl.setAntiWindup(static_cast<typename C::AntiWindup>(step.time));
                ctl.setTrackingTime(a);
                break;
            case APPLIED:
                ctl.setApplied(a);
                break;
            case WEIGHTS:
                ctl.setProportionalWeight(a).setDerivativeWeight(b);
                break;
            case FILTER_TIME:
                ctl.setFilterTime(a);
                break;
            case FILTER_N:
                ctl.setFilterN(a);
                break;
            case FEED_FORWARD:
                ctl.setFeedForward(a);
                break;
            case MANUAL:
                ctl.setMode(C::MANUAL_MODE).setOutput(a);
                expected = b;
                break;
            case AUTOMATIC:
                ctl.setMode(C::AUTOMATIC_MODE);
                expected = b;
                break;
            case HOLD:
                ctl.setMode(C::MANUAL_MODE);
                expected = b;
                break;
            case REVERSE:
                ctl.setDirection(C::REVERSE_ACTION);
                break;
            case PERIOD:
                ctl.setPeriod(step.time);
                break;
            case SET_I:
                ctl.setIntegral(a);
                break;
            case CHECK_I:
                expected = b;
                break;
            case COUNT:
                expected = static_cast<V>(step.time);
                break;
            case RESET:
                ctl.reset();
                expected = V(0);
                break;
            default:
                break;
        }
        if (step.action == CHECK_I) {
            *got = ctl.getI();
        } else if (step.action == COUNT) {
            *got = static_cast<V>(ctl.getNonFiniteCount());
        } else if (step.action != FEED && step.action != UPDATE && step.action != TICK &&
                   step.action != BAD_FEED && step.action != BAD_UPDATE) {
            *got = ctl.getOutput();
        }
        if (*got != expected) {
            return s;
        }
    }
    return -1;
}

}  // namespace controller_cases

#endif  // NORV_TESTS_CONTROLLER_CASES_H

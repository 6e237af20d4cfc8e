#include "Controller.h"

#include <gtest/gtest.h>
#include <string.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "closed_loop.h"
#include "controller_cases.h"
#include "controller_loop.h"

// Every member compiled for both types, whether or not a test calls it.
template class norv::Controller<double>;
template class norv::Controller<float>;

namespace {

// Exposes the cache, so tests can see that a setter which feeds it takes effect.
template <typename V, unsigned Features = norv::Feature::ALL>
struct ControllerProbe : norv::Controller<V, Features> {
    typedef norv::Controller<V, Features> Base;
    using Base::Base;
    using Base::da;
    using Base::db;
    using Base::edPrevious;
    using Base::kbDt;
    using Base::key;
    using Base::kiDt;
    using Base::lastTime;
    using Base::stepAs;
};

typedef norv::Controller<double> C;

class ControllerCases : public testing::TestWithParam<int> {};

TEST_P(ControllerCases, DoubleAndFloatGiveTheTableValues) {
    double d = 0;
    EXPECT_EQ(controller_cases::run<double>(GetParam(), &d), -1) << "double value " << d;
    float f = 0;
    EXPECT_EQ(controller_cases::run<float>(GetParam(), &f), -1) << "float value " << f;
}

INSTANTIATE_TEST_SUITE_P(ControllerTable, ControllerCases,
                         testing::Range(0, controller_cases::kCaseCount),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(controller_cases::kCases[info.param].name);
                         });

// Follows a loop: the output's range, the measurement where each set point ends, and the
// largest step-to-step change of the output.
struct Watch {
    int change = controller_loop::kTargetChange;
    double least = 1e300, most = -1e300;
    double beforeChange = 0, last = 0;
    template <typename V>
    void operator()(int i, V out, V y) {
        least = std::min(least, static_cast<double>(out));
        most = std::max(most, static_cast<double>(out));
        if (i == change - 1) {
            beforeChange = static_cast<double>(y);
        }
        last = static_cast<double>(y);
    }
};

template <typename V>
unsigned long long traceOf(controller_loop::Config config) {
    closed_loop::TraceHash hash;
    controller_loop::run<V>(config, hash);
    return hash.value;
}

TEST(ControllerTest, ClosedLoopsSettleWithinTheLimitsAndKeepTheirTraces) {
    const struct {
        controller_loop::Config config;
        double first, second;
    } loops[] = {{controller_loop::FULL, 70, 40},
                 {controller_loop::PEERS, 30, 60},
                 {controller_loop::SATURATING, 60, 20},
                 {controller_loop::SATURATING_FULL, 60, 20}};
    for (const auto& loop : loops) {
        Watch watch;
        watch.change = controller_loop::changeAt(loop.config);
        controller_loop::run<double>(loop.config, watch);
        EXPECT_GE(watch.least, 0);
        EXPECT_LE(watch.most, 100);
        EXPECT_NEAR(watch.beforeChange, loop.first, 0.01) << "config " << loop.config;
        EXPECT_NEAR(watch.last, loop.second, 0.01) << "config " << loop.config;
    }
    EXPECT_EQ(traceOf<double>(controller_loop::FULL), controller_loop::kFullDoubleHash);
    EXPECT_EQ(traceOf<float>(controller_loop::FULL), controller_loop::kFullFloatHash);
    EXPECT_EQ(traceOf<double>(controller_loop::PEERS), controller_loop::kPeersDoubleHash);
    EXPECT_EQ(traceOf<float>(controller_loop::PEERS), controller_loop::kPeersFloatHash);
    EXPECT_EQ(traceOf<double>(controller_loop::SATURATING), controller_loop::kSaturatingDoubleHash);
    EXPECT_EQ(traceOf<float>(controller_loop::SATURATING), controller_loop::kSaturatingFloatHash);
    EXPECT_EQ(traceOf<double>(controller_loop::SATURATING_FULL),
              controller_loop::kSaturatingFullDoubleHash);
    EXPECT_EQ(traceOf<float>(controller_loop::SATURATING_FULL),
              controller_loop::kSaturatingFullFloatHash);
}

// A class built with just a loop's features gives the run-time class's trace, bit for bit.
TEST(ControllerTest, ClassesBuiltWithTheirFeaturesGiveTheRunTimeTraces) {
    using controller_loop::kPeersFeatures;
    using controller_loop::kSaturatingFullFeatures;
    closed_loop::TraceHash peersDouble, peersFloat, saturatingDouble, saturatingFloat;
    closed_loop::TraceHash fullDouble, fullFloat;
    controller_loop::run<double, kPeersFeatures>(controller_loop::PEERS, peersDouble);
    controller_loop::run<float, kPeersFeatures>(controller_loop::PEERS, peersFloat);
    controller_loop::run<double, kPeersFeatures>(controller_loop::SATURATING, saturatingDouble);
    controller_loop::run<float, kPeersFeatures>(controller_loop::SATURATING, saturatingFloat);
    controller_loop::run<double, kSaturatingFullFeatures>(controller_loop::SATURATING_FULL,
                                                          fullDouble);
    controller_loop::run<float, kSaturatingFullFeatures>(controller_loop::SATURATING_FULL,
                                                         fullFloat);
    EXPECT_EQ(peersDouble.value, controller_loop::kPeersDoubleHash);
    EXPECT_EQ(peersFloat.value, controller_loop::kPeersFloatHash);
    EXPECT_EQ(saturatingDouble.value, controller_loop::kSaturatingDoubleHash);
    EXPECT_EQ(saturatingFloat.value, controller_loop::kSaturatingFloatHash);
    EXPECT_EQ(fullDouble.value, controller_loop::kSaturatingFullDoubleHash);
    EXPECT_EQ(fullFloat.value, controller_loop::kSaturatingFullFloatHash);
    // Built with one anti-windup mode, that is its mode.
    typedef norv::Controller<double, kSaturatingFullFeatures> Full;
    EXPECT_EQ(Full(1, 1, 1).getAntiWindup(), Full::BACK_CALCULATION);
    typedef norv::Controller<double, norv::Feature::OUTPUT_LIMITS> Limits;
    EXPECT_EQ(Limits(1, 1, 1).getAntiWindup(), Limits::NO_ANTI_WINDUP);
}

template <typename V>
V fromBits(uint64_t bits) {
    V v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

// Every kind of non-finite bit pattern is no step: the controller stays what it was, time
// stamp included, so it goes on exactly like one that never saw the value. Finite extremes are
// steps; the count stops at 255.
TEST(ControllerTest, NonFiniteMeasurementsLeaveTheControllerAsItWas) {
    const float bad[] = {fromBits<float>(0x7fc00000), fromBits<float>(0x7f800001),
                         fromBits<float>(0xffffffff), fromBits<float>(0x7f800000),
                         fromBits<float>(0xff800000)};
    norv::Controller<float> fed(2, 1, 0.5f);
    fed.setOutputLimits(-50, 50).setFilterN(8).setTarget(3);
    fed.setInput(0, 100);
    fed.setInput(1, 110);
    norv::Controller<float> clean = fed;
    for (float x : bad) {
        EXPECT_EQ(fed.setInput(x, 115), clean.getOutput());
        EXPECT_EQ(fed.update(x, 5), clean.getOutput());
        EXPECT_EQ(fed.getP(), clean.getP());
        EXPECT_EQ(fed.getI(), clean.getI());
        EXPECT_EQ(fed.getD(), clean.getD());
    }
    EXPECT_EQ(fed.getNonFiniteCount(), 10u);
    for (unsigned long t = 120; t < 200; t += 10) {
        EXPECT_EQ(fed.setInput(2, t), clean.setInput(2, t));
    }
    norv::Controller<double> extremes(1, 1, 1);
    extremes.update(std::numeric_limits<double>::max(), 10);
    extremes.update(std::numeric_limits<double>::denorm_min(), 10);
    EXPECT_EQ(extremes.getNonFiniteCount(), 0u);
    for (int k = 0; k < 300; ++k) {
        extremes.update(fromBits<double>(0xfff8000000000000ULL), 10);
    }
    EXPECT_EQ(extremes.getNonFiniteCount(), 255u);
}

// Reverse action is the direct controller negated, bit for bit, term by term, whether the
// gains were given before the direction was chosen or set after it.
TEST(ControllerTest, ReverseActionNegatesEveryTermExactly) {
    C direct(1.5, 0.75, 0.3);
    C reverse(1.5, 0.75, 0.3);
    C gainsAfter(0, 0, 0);
    for (C* c : {&direct, &reverse, &gainsAfter}) {
        c->setFilterTime(0.05).setProportionalWeight(0.7).setTarget(2.5);
    }
    reverse.setDirection(C::REVERSE_ACTION);
    gainsAfter.setDirection(C::REVERSE_ACTION).setKp(1.5).setKi(0.75).setKd(0.3);
    EXPECT_EQ(gainsAfter.getKp(), 1.5);
    EXPECT_EQ(gainsAfter.getKi(), 0.75);
    EXPECT_EQ(gainsAfter.getKd(), 0.3);
    const double ys[] = {0.1, 0.9, 1.7, 2.2, 2.6, 2.45, 2.51};
    unsigned long interval = 7;
    for (double y : ys) {
        const double out = direct.update(y, interval);
        for (C* c : {&reverse, &gainsAfter}) {
            const char* which = c == &reverse ? "gains first" : "gains after";
            EXPECT_EQ(c->update(y, interval), -out) << which;
            EXPECT_EQ(c->getP(), -direct.getP()) << which;
            EXPECT_EQ(c->getI(), -direct.getI()) << which;
            EXPECT_EQ(c->getD(), -direct.getD()) << which;
        }
        interval += 3;
    }
}

// Each setter that feeds the cached coefficients makes the next step use the new value: the
// cache must then hold what a controller built with that value from the start holds.
TEST(ControllerTest, SettersThatFeedTheCachedCoefficientsTakeEffect) {
    struct Row {
        const char* name;
        void (*set)(C&);
    };
    const Row rows[] = {
        {"kd", [](C& c) { c.setKd(3); }},
        {"ki", [](C& c) { c.setKi(3); }},
        {"tracking time", [](C& c) { c.setTrackingTime(0.375); }},
        {"direction", [](C& c) { c.setFilterN(4).setDirection(C::REVERSE_ACTION); }},
        {"kp with N",
         [](C& c) {
             c.setFilterN(4).update(1, 20);
             c.setKp(5);
         }},
        {"filter time", [](C& c) { c.setFilterTime(0.125); }},
        {"filter N", [](C& c) { c.setFilterN(6); }},
        // In fixed-period mode another interval is worked out for its step alone.
        {"period",
         [](C& c) {
             c.setPeriod(20).update(1, 30);
             c.update(1, 40);
         }},
    };
    for (const Row& row : rows) {
        ControllerProbe<double> changed(2, 1, 0.5);
        changed.update(1, 20);
        row.set(changed);
        changed.update(1, 20);
        ControllerProbe<double> fresh(2, 1, 0.5);
        row.set(fresh);
        fresh.update(1, 20);
        EXPECT_EQ(changed.da, fresh.da) << row.name;
        EXPECT_EQ(changed.db, fresh.db) << row.name;
        EXPECT_EQ(changed.kiDt, fresh.kiDt) << row.name;
        EXPECT_EQ(changed.kbDt, fresh.kbDt) << row.name;
    }
}

template <typename V>
uint64_t bitsOf(V v) {
    uint64_t bits = 0;
    memcpy(&bits, &v, sizeof v);
    return bits;
}

// A class built with some features, set up by `set`, against the run-time class set up alike
// (with the built class's anti-windup mode): the same bits at every step, the set point moving
// so that the weights show.
template <unsigned Features, typename Set>
void expectTheRunTimeBits(const char* name, Set set) {
    norv::Controller<double, Features> built(2, 4, 0.25);
    C runTime(2, 4, 0.25);
    runTime.setAntiWindup(static_cast<C::AntiWindup>(built.getAntiWindup()));
    set(built);
    set(runTime);
    const double steps[][2] = {{4, 0}, {4, 1}, {6, 3}, {6, 2}, {2, 5}, {2, 4}};  // target, y
    for (const auto& step : steps) {
        built.setTarget(step[0]);
        runTime.setTarget(step[0]);
        EXPECT_EQ(bitsOf(built.update(step[1], 500)), bitsOf(runTime.update(step[1], 500))) << name;
        EXPECT_EQ(bitsOf(built.getP()), bitsOf(runTime.getP())) << name;
        EXPECT_EQ(bitsOf(built.getI()), bitsOf(runTime.getI())) << name;
        EXPECT_EQ(bitsOf(built.getD()), bitsOf(runTime.getD())) << name;
    }
}

// Features that the loops above never build together.
TEST(ControllerTest, ClassesBuiltWithOtherCombinationsGiveTheRunTimeBits) {
    using norv::Feature;
    expectTheRunTimeBits<Feature::WEIGHTS>("weights without the filter", [](auto& c) {
        c.setProportionalWeight(0.5).setDerivativeWeight(0.25);
    });
    expectTheRunTimeBits<Feature::OUTPUT_LIMITS | Feature::INTEGRAL_LIMITS | Feature::BACK_CALC>(
        "back-calculation within integral limits",
        [](auto& c) { c.setOutputLimits(0, 5).setIntegralLimits(2, 10).setTrackingTime(0.5); });
}

// The integral grows by (ki * dt) * e, ki * dt cached with dt: with ki 5, dt 0.01 and e 0.9
// this rounds differently from (ki * e) * dt in float and in double, so the order is pinned.
template <typename V>
void expectIntegralIncrementKiDtTimesE() {
    norv::Controller<V> c(0, 5, 0);
    c.setTarget(1).update(static_cast<V>(0.1), 10);
    const V dt = V(10) / V(1000);
    const V e = V(1) - static_cast<V>(0.1);
    ASSERT_NE((V(5) * e) * dt, (V(5) * dt) * e) << "the values no longer tell the orders apart";
    EXPECT_EQ(c.getI(), (V(5) * dt) * e);
    c.setKi(3).update(static_cast<V>(0.1), 10);  // a new ki is cached at once
    EXPECT_EQ(c.getI(), (V(5) * dt) * e + (V(3) * dt) * e);
}

TEST(ControllerTest, TheIntegralGrowsByKiDtTimesTheError) {
    expectIntegralIncrementKiDtTimesE<double>();
    expectIntegralIncrementKiDtTimesE<float>();
}

// Conditional integration holds an increment whose sign points into the limit the output sat
// on. A NaN has no such sign (its sign bit is whatever the target's arithmetic made it), so it
// is integrated as any other mode would: the rule may not depend on that bit.
TEST(ControllerTest, ConditionalIntegrationTakesANaNIncrementWhateverItsSignBit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double least, most, target, badTarget;
    } rows[] = {
        {"PositiveNaNOnTheUpperLimit", 0, 1, 10, nan},
        {"NegativeNaNOnTheLowerLimit", -1, 0, -10, -nan},
    };
    for (const auto& row : rows) {
        C c(1, 1, 0);
        c.setOutputLimits(row.least, row.most).setTarget(row.target);
        c.update(0, 100);
        ASSERT_EQ(c.getOutput(), row.target > 0 ? row.most : row.least) << row.name;
        c.setTarget(row.badTarget).update(0, 100);
        EXPECT_TRUE(std::isnan(c.getI())) << row.name;
    }
}

// The cache keeps intervals up to 32767 ms; longer ones are worked out at every step. Either
// way a step must give the bits of a controller that works everything out afresh, also for
// intervals that share their low bits with a cached one (65546 and 10).
TEST(ControllerTest, CachedAndUncachedIntervalsGiveTheSameBits) {
    const unsigned long intervals[] = {10, 10, 32767, 32767, 32768, 32768, 65546, 10, 65546, 10};
    ControllerProbe<double> cached(2, 5, 0.5);
    ControllerProbe<double> afresh(2, 5, 0.5);
    for (ControllerProbe<double>* c : {&cached, &afresh}) {
        c->setFilterN(8).setOutputLimits(-50, 50).setTarget(1);
    }
    double y = 0.25;
    for (unsigned long interval : intervals) {
        afresh.key = 0;
        const double out = cached.update(y, interval);
        EXPECT_EQ(bitsOf(out), bitsOf(afresh.update(y, interval))) << "interval " << interval;
        EXPECT_EQ(bitsOf(cached.getI()), bitsOf(afresh.getI())) << "interval " << interval;
        EXPECT_EQ(bitsOf(cached.getD()), bitsOf(afresh.getD())) << "interval " << interval;
        y += 0.125;
    }
}

// At a fixed period the coefficients are worked out by the setters, never by the step: each
// setter that feeds them, called between steps, must leave the trace of a controller fed the
// same measurements with time stamps one period apart. Periods beyond the cache's 15 bits too;
// a step of another interval through update() leaves the period's coefficients in place.
TEST(ControllerTest, FixedPeriodStepsGiveTheTimeStampedBits) {
    struct Row {
        const char* name;
        void (*set)(C&);
    };
    const Row rows[] = {
        {"nothing", [](C&) {}},
        {"kp with N", [](C& c) { c.setKp(3); }},
        {"ki", [](C& c) { c.setKi(3); }},
        {"kd", [](C& c) { c.setKd(0.25); }},
        {"tracking time", [](C& c) { c.setTrackingTime(0.375); }},
        {"direction", [](C& c) { c.setDirection(C::REVERSE_ACTION); }},
        {"filter time", [](C& c) { c.setFilterTime(0.125); }},
        {"filter N", [](C& c) { c.setFilterN(6); }},
    };
    for (unsigned long period : {10UL, 32767UL, 40000UL}) {
        for (const Row& row : rows) {
            C stamped(2, 5, 0.5);
            C periodic(2, 5, 0.5);
            for (C* c : {&stamped, &periodic}) {
                c->setFilterN(8)
                    .setOutputLimits(-5, 5)
                    .setAntiWindup(C::BACK_CALCULATION)
                    .setTarget(1);
            }
            unsigned long t = 1000;
            stamped.setInput(0, t);
            periodic.setInput(0, t);
            periodic.setPeriod(period);
            double y = 0.25;
            for (int k = 0; k < 12; ++k) {
                if (k == 4) {
                    row.set(stamped);
                    row.set(periodic);
                }
                if (k == 8) {
                    // Another interval for one step, on both.
                    stamped.update(y, 7);
                    periodic.update(y, 7);
                }
                t += period;
                const double out = stamped.setInput(y, t);
                EXPECT_EQ(bitsOf(out), bitsOf(periodic.setInput(y)))
                    << row.name << ", period " << period << ", step " << k;
                EXPECT_EQ(bitsOf(stamped.getI()), bitsOf(periodic.getI())) << row.name;
                y += 0.375;
            }
        }
    }
}

// The step a board without a float unit takes skips the operations whose result it knows; it
// must give the bits of the full step, signs of zero included, in every setting that skips.
TEST(ControllerTest, SkippingKnownOperationsKeepsTheBits) {
    const double minusZero = -0.0;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double pWeight, dWeight, feedForward, filter, target, integral;
    } settings[] = {
        {1, 0, 0, 0, 0, 0},
        {1, 0, 0, 0, minusZero, minusZero},
        {1, minusZero, minusZero, 0, 2, 0},
        {0.5, 0, 0, 0.02, -3, 0},
        {1, 1, 0, 0, inf, 0},
        {1, 0, 0, 0, -inf, 0},
        {0, 0, minusZero, 0, 1, 0},
        {1, 0.25, 3, 0.05, 0.5, 0},
    };
    const double ys[] = {0, minusZero, 0, 1, minusZero, -2, 0, 0.5, inf, 0, minusZero};
    for (const auto& set : settings) {
        ControllerProbe<double> skip(0.5, 0, 0.25);
        skip.setProportionalWeight(set.pWeight).setDerivativeWeight(set.dWeight);
        skip.setFeedForward(set.feedForward).setFilterTime(set.filter).setTarget(set.target);
        skip.setIntegral(set.integral);
        ControllerProbe<double> full = skip;
        unsigned long interval = 0;
        for (double y : ys) {
            const double a = skip.stepAs<true>(y, interval);
            const double b = full.stepAs<false>(y, interval);
            EXPECT_EQ(bitsOf(a), bitsOf(b)) << "y " << y << " target " << set.target;
            EXPECT_EQ(bitsOf(skip.getD()), bitsOf(full.getD()));
            EXPECT_EQ(bitsOf(skip.getP()), bitsOf(full.getP()));
            EXPECT_EQ(bitsOf(skip.getI()), bitsOf(full.getI()));
            EXPECT_EQ(bitsOf(skip.edPrevious), bitsOf(full.edPrevious));
            interval = 10;
        }
    }
}

// What a class is built without takes its default value, with that value's bits: signed
// zeros, infinite and NaN set points, infinite measurements, on both roads through the step.
TEST(ControllerTest, FeaturesLeftOutKeepTheBitsOfTheirDefaults) {
    const double minusZero = -0.0;
    const double inf = std::numeric_limits<double>::infinity();
    const double targets[] = {0, minusZero, 2, inf, -inf, NAN};
    const double ys[] = {0, minusZero, 0, 1, minusZero, -2, 0, 0.5, inf, 0, minusZero, 300};
    // Without ki a negative zero integral stays, so that the sum before feed-forward is -0.
    for (double ki : {4.0, 0.0})
        for (double target : targets) {
            ControllerProbe<double> runTime(0.5, ki, 0.25);
            ControllerProbe<double, norv::Feature::PEERS> skipping(0.5, ki, 0.25);
            runTime.setOutputLimits(-100, 100).setTarget(target).setIntegral(minusZero);
            skipping.setOutputLimits(-100, 100).setTarget(target).setIntegral(minusZero);
            ControllerProbe<double, norv::Feature::PEERS> full = skipping;
            unsigned long interval = 0;
            for (double y : ys) {
                const double a = runTime.stepAs<false>(y, interval);
                const double b = skipping.stepAs<true>(y, interval);
                const double c = full.stepAs<false>(y, interval);
                EXPECT_EQ(bitsOf(a), bitsOf(b)) << "y " << y << " target " << target;
                EXPECT_EQ(bitsOf(a), bitsOf(c)) << "y " << y << " target " << target;
                for (const norv::Controller<double, norv::Feature::PEERS>* k : {&skipping, &full}) {
                    EXPECT_EQ(bitsOf(runTime.getD()), bitsOf(k->getD())) << "target " << target;
                    EXPECT_EQ(bitsOf(runTime.getP()), bitsOf(k->getP())) << "target " << target;
                    EXPECT_EQ(bitsOf(runTime.getI()), bitsOf(k->getI())) << "target " << target;
                }
                interval = 10;
            }
        }
}

// Runs the plant of controller_loop.h heated from 0 towards 30, calling change(c, i) before
// each step i, and returns the largest change of the output from one step to the next at or
// after step `from`. Proportional weight 0.5 leaves P far from zero at the steady state.
template <typename Change>
double largestJump(int from, Change change) {
    C c(2, 8, 0.02);
    c.setOutputLimits(0, 100).setFilterN(10).setProportionalWeight(0.5).setTarget(30);
    double y = 0;
    double previous = c.setInput(y, 0);
    double jump = 0;
    for (int i = 1; i < from + 5; ++i) {
        change(c, i);
        const double out = c.setInput(y, static_cast<unsigned long>(i) * 10);
        if (i >= from) {
            jump = std::max(jump, std::fabs(out - previous));
        }
        previous = out;
        y = (out - y) * 0.0625 + y;
    }
    return jump;
}

// Near the steady state the output moves by a small fraction per step; a handover from manual
// or a gain change must not move it more than a little. Without bumpless changes a new kp jumps.
TEST(ControllerTest, ManualToAutomaticAndGainChangesAreBumpless) {
    EXPECT_LT(largestJump(300, [](C&, int) {}), 0.05);
    const double handover = largestJump(320, [](C& c, int i) {
        if (i == 300) {
            c.setMode(C::MANUAL_MODE).setOutput(40);
        } else if (i == 320) {
            c.setMode(C::AUTOMATIC_MODE);
        }
    });
    EXPECT_LT(handover, 1.0);
    const auto newGains = [](C& c, int i) {
        if (i == 300) {
            c.setKp(6).setKi(2).setKd(0.05);
        }
    };
    EXPECT_LT(largestJump(300, newGains), 0.5);
    const auto withoutBumpless = [](C& c, int i) {
        if (i == 300) {
            c.setBumpless(false).setKp(6);
        }
    };
    EXPECT_GT(largestJump(300, withoutBumpless), 20);
}

TEST(ControllerTest, SettersKeepTheirValuesAndIgnoreWhatIsNoValue) {
    C c(1, 2, 3);
    c.setOutputLimits(5, -5).setIntegralLimits(NAN, 1).setTrackingTime(-1);
    EXPECT_EQ(c.getOutputMin(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(c.getOutputMax(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(c.getIntegralMax(), std::numeric_limits<double>::infinity());
    C& same = c.setOutputLimits(-1, 1).setTarget(4).setProportionalWeight(0.25).setFeedForward(2);
    EXPECT_EQ(&same, &c);
    EXPECT_EQ(c.getOutputMin(), -1);
    EXPECT_EQ(c.getTarget(), 4);
    EXPECT_EQ(c.getProportionalWeight(), 0.25);
    EXPECT_EQ(c.getDerivativeWeight(), 0);
    EXPECT_EQ(c.getFeedForward(), 2);
    EXPECT_EQ(c.getAntiWindup(), C::CONDITIONAL_INTEGRATION);
    EXPECT_EQ(c.getMode(), C::AUTOMATIC_MODE);
    EXPECT_EQ(c.getDirection(), C::DIRECT_ACTION);
    EXPECT_EQ(c.getPeriod(), 0u);
    EXPECT_EQ(c.setPeriod(25).getPeriod(), 25u);
    EXPECT_EQ(c.setOutput(NAN).getOutput(), 0);
    EXPECT_EQ(c.setOutput(7).getOutput(), 1);
    EXPECT_EQ(c.setOutput(-7).getOutput(), -1);
    static_assert(std::is_trivially_copyable<norv::Controller<float>>::value, "");
    static_assert(!std::is_polymorphic<norv::Controller<double>>::value, "");
}

TEST(ControllerTest, UntimedFeedTakesTheTimeFromMillis) {
    ControllerProbe<double> c(0, 1, 0);
    const unsigned long before = millis();
    c.setInput(0);
    const unsigned long after = millis();
    EXPECT_GE(c.lastTime, before);
    EXPECT_LE(c.lastTime, after);
}

}  // namespace

#include "FixedController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "closed_loop.h"
#include "controller_loop.h"
#include "fixed_loop.h"

namespace {

typedef norv::FixedController F;
typedef F::Fixed Fixed;

// The arithmetic at the ends of the range and at the rounding's halves.
TEST(FixedControllerTest, ArithmeticRoundsHalfAwayFromZeroAndSaturates) {
    const struct {
        const char* name;
        Fixed got, expected;
    } rows[] = {
        {"1.5 * 1.5", F::times(F::ONE + F::ONE / 2, F::ONE + F::ONE / 2), 147456},
        {"half of the least step rounds away", F::times(1, F::ONE / 2), 1},
        {"and its negation", F::times(-1, F::ONE / 2), -1},
        {"below half rounds to 0", F::times(1, F::ONE / 2 - 1), 0},
        {"most * most", F::times(F::MOST, F::MOST), F::MOST},
        {"least * most", F::times(F::LEAST, F::MOST), F::LEAST},
        {"least * -1", F::times(F::LEAST, -F::ONE), F::MOST},
        {"most + 1", F::add(F::MOST, 1), F::MOST},
        {"least - 1", F::sub(F::LEAST, 1), F::LEAST},
        {"-least", F::negate(F::LEAST), F::MOST},
        {"1 / 3", F::ratio(1, 3), 21845},
        {"-2 / 3", F::ratio(-2, 3), -43691},
        {"over 0", F::ratio(5, 0), 0},
        {"whole numbers", F::fromInt(-7), -7 * 65536},
        {"beyond the range", F::fromInt(40000), F::MOST},
        {"a quotient beyond the range", F::divide(1LL << 40, 1), F::MOST},
        {"and below it", F::divide(-(1LL << 40), 1), F::LEAST},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.got, row.expected) << row.name;
    }
}

// Against Controller<double> on the project's loops (the plant in double): the outputs and
// measurements of every step stay within these bounds (measured: 0.0030 and 0.00039).
TEST(FixedControllerTest, FollowsTheDoubleControllerOnTheLoops) {
    struct Trace {
        double u[controller_loop::kSteps], y[controller_loop::kSteps];
        void operator()(int i, double out, double y) {
            this->u[i] = out;
            this->y[i] = y;
        }
    };
    for (controller_loop::Config config :
         {controller_loop::FULL, controller_loop::PEERS, controller_loop::SATURATING,
          controller_loop::SATURATING_FULL}) {
        static Trace reference, fixed;
        controller_loop::run<double>(config, reference);
        fixed_loop::Adapter<double> c(config);
        controller_loop::Feed feed;
        controller_loop::runOn<double>(c, config, feed, fixed);
        double du = 0, dy = 0;
        for (int i = 0; i < controller_loop::kSteps; ++i) {
            du = std::fmax(du, std::fabs(reference.u[i] - fixed.u[i]));
            dy = std::fmax(dy, std::fabs(reference.y[i] - fixed.y[i]));
        }
        EXPECT_LT(du, 0.005) << "config " << config;
        EXPECT_LT(dy, 0.0005) << "config " << config;
    }
    // And its trace in the float loop, which every board must give.
    fixed_loop::Adapter<float> c(controller_loop::SATURATING);
    controller_loop::Feed feed;
    closed_loop::TraceHash hash;
    controller_loop::runOn<float>(c, controller_loop::SATURATING, feed, hash);
    EXPECT_EQ(hash.value, fixed_loop::kSaturatingFloatHash);
}

// At a fixed period the coefficients come from the setters: the same steps as with time
// stamps one period apart, across setters that feed them and a step of another interval.
TEST(FixedControllerTest, FixedPeriodStepsGiveTheTimeStampedValues) {
    for (unsigned long period : {10UL, 70000UL}) {
        F stamped(F::fromInt(2), F::fromInt(5), F::ratio(1, 2));
        F periodic = stamped;
        for (F* c : {&stamped, &periodic}) {
            c->setFilterTime(F::ratio(1, 20))
                .setOutputLimits(F::fromInt(-5), F::fromInt(5))
                .setAntiWindup(F::BACK_CALCULATION)
                .setTarget(F::ONE);
        }
        unsigned long t = 1000;
        stamped.setInput(0, t);
        periodic.setInput(0, t);
        periodic.setPeriod(period);
        Fixed y = F::ONE / 4;
        for (int k = 0; k < 16; ++k) {
            if (k == 4) {
                for (F* c : {&stamped, &periodic}) {
                    c->setKi(F::fromInt(3)).setKd(F::ONE / 4).setTrackingTime(F::ratio(3, 8));
                }
            }
            if (k == 8) {
                stamped.update(y, 7);
                periodic.update(y, 7);
            }
            if (k == 12) {
                stamped.setDirection(F::REVERSE_ACTION);
                periodic.setDirection(F::REVERSE_ACTION);
            }
            t += period;
            EXPECT_EQ(stamped.setInput(y, t), periodic.setInput(y)) << "step " << k;
            EXPECT_EQ(stamped.getI(), periodic.getI()) << "step " << k;
            y += F::ONE * 3 / 8;
        }
    }
}

// Reverse action negates every term exactly, the rounding being symmetric.
TEST(FixedControllerTest, ReverseActionNegatesEveryTerm) {
    F direct(F::fromInt(3), F::ratio(7, 3), F::ratio(1, 7));
    F reverse = direct;
    for (F* c : {&direct, &reverse}) {
        c->setFilterTime(F::ratio(1, 30))
            .setProportionalWeight(F::ratio(7, 10))
            .setTarget(F::ratio(5, 2));
    }
    reverse.setDirection(F::REVERSE_ACTION);
    const Fixed ys[] = {F::ratio(1, 10), F::ratio(9, 10), F::ratio(17, 10), F::ratio(11, 5)};
    unsigned long interval = 7;
    for (Fixed y : ys) {
        EXPECT_EQ(reverse.update(y, interval), -direct.update(y, interval));
        EXPECT_EQ(reverse.getP(), -direct.getP());
        EXPECT_EQ(reverse.getI(), -direct.getI());
        EXPECT_EQ(reverse.getD(), -direct.getD());
        interval += 3;
    }
}

// Values at the ends of the range saturate: the output stays within its limits, the
// integral within its own, and nothing wraps.
TEST(FixedControllerTest, ExtremeValuesSaturateWithinTheLimits) {
    F c(F::MOST, F::MOST, F::MOST);
    c.setOutputLimits(F::fromInt(-10), F::fromInt(10))
        .setIntegralLimits(F::fromInt(-20), F::fromInt(20))
        .setFeedForward(F::LEAST);
    const Fixed ys[] = {F::LEAST, F::MOST, 0, F::LEAST, F::MOST, 1, -1};
    unsigned long t = 0;
    for (Fixed y : ys) {
        const Fixed u = c.setInput(y, t);
        EXPECT_GE(u, F::fromInt(-10));
        EXPECT_LE(u, F::fromInt(10));
        EXPECT_GE(c.getI(), F::fromInt(-20));
        EXPECT_LE(c.getI(), F::fromInt(20));
        t += 0xFFFFFFFFUL / 3;
    }
}

// Manual mode holds the output, and automatic mode goes on from it without a jump.
TEST(FixedControllerTest, ManualToAutomaticIsBumpless) {
    F c(F::fromInt(2), F::fromInt(1), 0);
    c.setOutputLimits(0, F::fromInt(100)).setTarget(F::fromInt(10));
    c.update(F::fromInt(4), 10);
    c.setMode(F::MANUAL_MODE).setOutput(F::fromInt(40));
    EXPECT_EQ(c.update(F::fromInt(5), 10), F::fromInt(40));
    c.setMode(F::AUTOMATIC_MODE);
    const Fixed next = c.update(F::fromInt(5), 10);
    EXPECT_NEAR(next, F::fromInt(40), F::ONE / 10);
}

}  // namespace

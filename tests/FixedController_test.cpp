#include "FixedController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "closed_loop.h"
#include "controller_loop.h"
#include "fixed_loop.h"

namespace {

typedef norv::FixedController F;
typedef F::Value Q;

Q q(double x) {
    return F::fromDouble(x);
}
double real(Q v) {
    return v / 65536.0;
}

// The fixed-point controller behind Controller<double>'s interface, for the loops of
// controller_loop.h: values cross over rounded to Q16.16.
struct Fixed {
    F c;
    explicit Fixed(double kp, double ki, double kd) : c(q(kp), q(ki), q(kd)) {}
    void setTarget(double v) { c.setTarget(q(v)); }
    void setFeedForward(double v) { c.setFeedForward(q(v)); }
    void setApplied(double v) { c.setApplied(q(v)); }
    double setInput(double y, unsigned long t) { return real(c.setInput(q(y), t)); }
};

void configure(F& c, controller_loop::Config config) {
    using namespace controller_loop;
    c.setOutputLimits(0, q(100));
    if (config == FULL) {
        c.setDirection(F::REVERSE_ACTION);
    }
    if (config == FULL || config == SATURATING_FULL) {
        c.setAntiWindup(F::BACK_CALCULATION)
            .setTrackingTime(q(0.25))
            .setIntegralLimits(q(-200), q(200))
            .setProportionalWeight(q(0.5))
            .setFilterN(q(10));
    }
}

// Both loops' outputs, step by step.
struct Outputs {
    double u[controller_loop::kSteps];
    void operator()(int i, double out, double) { u[i] = out; }
};

TEST(FixedControllerTest, LoopsFollowControllerDoubleClosely) {
    using namespace controller_loop;
    for (Config config : {PEERS, SATURATING, FULL, SATURATING_FULL}) {
        Outputs reference;
        run<double>(config, reference);
        Fixed fixed(2, 8, 0.02);
        configure(fixed.c, config);
        Outputs got;
        Feed feed;
        runOn<double>(fixed, config, feed, got);
        double most = 0;
        for (int i = 0; i < kSteps; ++i) {
            most = std::fmax(most, std::fabs(got.u[i] - reference.u[i]));
        }
        EXPECT_LT(most, 0.01) << "loop " << config;
    }
}

// The arithmetic at the ends of the range and at the rounding's halves.
TEST(FixedControllerTest, ArithmeticRoundsHalfAwayFromZeroAndSaturates) {
    const struct {
        const char* name;
        Q got, expected;
    } rows[] = {
        {"1.5 * 1.5", F::mul(F::ONE + F::ONE / 2, F::ONE + F::ONE / 2), 147456},
        {"half of the least step rounds away", F::mul(1, F::ONE / 2), 1},
        {"and its negation", F::mul(-1, F::ONE / 2), -1},
        {"below half rounds to 0", F::mul(1, F::ONE / 2 - 1), 0},
        {"max * max", F::mul(F::MAX, F::MAX), F::MAX},
        {"min * max", F::mul(F::MIN, F::MAX), F::MIN},
        {"min * -1", F::mul(F::MIN, -F::ONE), F::MAX},
        {"1 / 3, rounded", q(1.0 / 3), 21845},
        {"-2 / 3, rounded", q(-2.0 / 3), -43691},
        {"max + 1", F::add(F::MAX, 1), F::MAX},
        {"min - 1", F::sub(F::MIN, 1), F::MIN},
        {"whole numbers", F::fromInt(-7), -7 * 65536},
        {"beyond the range", F::fromInt(40000), F::MAX},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.got, row.expected) << row.name;
    }
}

// Its trace in the float loop, which every board must give (boards/programs/fixed.cpp), and
// the measurements of the double loops within 0.001 of Controller<double>'s (measured: 0.00054).
TEST(FixedControllerTest, TheFloatLoopsTraceIsEveryBoards) {
    fixed_loop::Adapter<float> c(controller_loop::SATURATING);
    controller_loop::Feed feed;
    closed_loop::TraceHash hash;
    controller_loop::runOn<float>(c, controller_loop::SATURATING, feed, hash);
    EXPECT_EQ(hash.value, fixed_loop::kSaturatingFloatHash);
    struct Measurements {
        double y[controller_loop::kSteps];
        void operator()(int i, double, double value) { y[i] = value; }
    };
    for (controller_loop::Config config :
         {controller_loop::FULL, controller_loop::PEERS, controller_loop::SATURATING,
          controller_loop::SATURATING_FULL}) {
        static Measurements reference, fixed;
        controller_loop::run<double>(config, reference);
        fixed_loop::Adapter<double> adapter(config);
        controller_loop::runOn<double>(adapter, config, feed, fixed);
        double most = 0;
        for (int i = 0; i < controller_loop::kSteps; ++i) {
            most = std::fmax(most, std::fabs(reference.y[i] - fixed.y[i]));
        }
        EXPECT_LT(most, 0.001) << "loop " << config;
    }
}

// At a fixed period the coefficients come from the setters: the same steps as with time
// stamps one period apart, across setters that feed them and a step of another interval.
TEST(FixedControllerTest, FixedPeriodStepsGiveTheTimeStampedValues) {
    for (unsigned long period : {10UL, 70000UL}) {
        F stamped(F::fromInt(2), F::fromInt(5), q(0.5));
        F periodic = stamped;
        for (F* c : {&stamped, &periodic}) {
            c->setFilterTime(q(0.05))
                .setOutputLimits(F::fromInt(-5), F::fromInt(5))
                .setAntiWindup(F::BACK_CALCULATION)
                .setTarget(F::ONE);
        }
        unsigned long t = 1000;
        stamped.setInput(0, t);
        periodic.setInput(0, t);
        periodic.setPeriod(period);
        Q y = F::ONE / 4;
        for (int k = 0; k < 16; ++k) {
            if (k == 4) {
                for (F* c : {&stamped, &periodic}) {
                    c->setKi(F::fromInt(3)).setKd(F::ONE / 4).setTrackingTime(q(0.375));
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
    F direct(F::fromInt(3), q(7.0 / 3), q(1.0 / 7));
    F reverse = direct;
    for (F* c : {&direct, &reverse}) {
        c->setFilterTime(q(1.0 / 30)).setProportionalWeight(q(0.7)).setTarget(q(2.5));
    }
    reverse.setDirection(F::REVERSE_ACTION);
    const Q ys[] = {q(0.1), q(0.9), q(1.7), q(2.2)};
    unsigned long interval = 7;
    for (Q y : ys) {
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
    F c(F::MAX, F::MAX, F::MAX);
    c.setOutputLimits(F::fromInt(-10), F::fromInt(10))
        .setIntegralLimits(F::fromInt(-20), F::fromInt(20))
        .setFeedForward(F::MIN);
    const Q ys[] = {F::MIN, F::MAX, 0, F::MIN, F::MAX, 1, -1};
    unsigned long t = 0;
    for (Q y : ys) {
        const Q u = c.setInput(y, t);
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
    const Q next = c.update(F::fromInt(5), 10);
    EXPECT_NEAR(next, F::fromInt(40), F::ONE / 10);
}

}  // namespace

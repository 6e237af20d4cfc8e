#include "FixedController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "closed_loop.h"
#include "controller_loop.h"
#include "fixed_arithmetic.h"
#include "fixed_loop.h"
#include "plants.h"

namespace {

typedef norv::FixedController F;
typedef F::Value Q;
using controller_loop::Config;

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
    Fixed(double kp, double ki, double kd) : c(q(kp), q(ki), q(kd)) {}
    void setTarget(double v) { c.setTarget(q(v)); }
    void setFeedForward(double v) { c.setFeedForward(q(v)); }
    void setApplied(double v) { c.setApplied(q(v)); }
    double setInput(double y, unsigned long t) { return real(c.setInput(q(y), t)); }
};

// controller_loop::configure for the fixed-point controller.
void configure(F& c, Config config) {
    c.setOutputLimits(0, q(100));
    if (config == controller_loop::FULL) {
        c.setDirection(F::REVERSE_ACTION);
    }
    if (config == controller_loop::FULL || config == controller_loop::SATURATING_FULL) {
        c.setAntiWindup(F::BACK_CALCULATION)
            .setTrackingTime(q(0.25))
            .setIntegralLimits(q(-200), q(200))
            .setProportionalWeight(q(0.5))
            .setFilterN(q(10));
    }
}

// A loop's outputs, step by step.
struct Outputs {
    std::vector<double> u = std::vector<double>(controller_loop::kSteps);
    template <typename V>
    void operator()(int i, V out, V) {
        u[i] = static_cast<double>(out);
    }
};

double largestDifference(const Outputs& a, const Outputs& b, double scale = 1) {
    double most = 0;
    for (size_t i = 0; i < a.u.size(); ++i) {
        most = std::fmax(most, std::fabs(a.u[i] * scale - b.u[i]));
    }
    return most;
}

// The error against Controller<double> on the same loops (outputs 0..100): what the Q16.16
// resolution and the rounded coefficients leave, 0.003 at most, held to 0.01.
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
        EXPECT_LT(largestDifference(got, reference), 0.01) << "loop " << config;
    }
}

// The loops the board programs run, all in Q16.16: the trace every board must give, and the
// same bound against Controller<double> with its plant in double.
TEST(FixedControllerTest, BoardLoopsKeepTheirTracesAndFollowControllerDouble) {
    using namespace controller_loop;
    const struct {
        Config config;
        unsigned long long hash;
    } loops[] = {{SATURATING, fixed_loop::kPeersHash}, {SATURATING_FULL, fixed_loop::kFullHash}};
    for (const auto& loop : loops) {
        closed_loop::TraceHash hash;
        fixed_loop::run(loop.config, hash);
        EXPECT_EQ(hash.value, loop.hash) << "loop " << loop.config;
        Outputs got;
        fixed_loop::run(loop.config, got);
        Outputs reference;
        run<double>(loop.config, reference);
        EXPECT_LT(largestDifference(got, reference, 1 / 65536.0), 0.01) << "loop " << loop.config;
    }
}

// PI and PID control of lags with dead time (plants.h), limits 0..10, a set-point step and a
// load: the outputs stay within 0.1 % of the range of Controller<double>'s.
TEST(FixedControllerTest, PlantsUnderControlFollowControllerDouble) {
    const struct {
        const char* name;
        plants::Plant plant;
        double kp, ki, kd;
    } cases[] = {
        {"first order", plants::Plant::firstOrder(2, 1.5, 0.2, 0.01), 1.2, 0.9, 0},
        {"second order", plants::Plant::secondOrder(1, 2, 0.5, 0.1, 0.01), 2.5, 1.2, 0.6},
        {"integrating", plants::Plant::integrating(0.5, 0.05, 0.01), 1.5, 0.05, 0.3},
    };
    for (const auto& c : cases) {
        norv::Controller<double> reference(c.kp, c.ki, c.kd);
        reference.setOutputLimits(0, 10).setFilterN(10);
        F fixed(q(c.kp), q(c.ki), q(c.kd));
        fixed.setOutputLimits(0, q(10)).setFilterN(q(10));
        plants::Plant a = c.plant, b = c.plant;
        double most = 0;
        for (int i = 0; i <= 3000; ++i) {
            const double target = i < 100 ? 0 : 1;
            const double load = i < 2000 ? 0 : -0.3;
            reference.setTarget(target);
            fixed.setTarget(q(target));
            const unsigned long t = 10UL * static_cast<unsigned long>(i);
            const double u = reference.setInput(a.output(), t);
            const double v = real(fixed.setInput(q(b.output()), t));
            a.step(u, load);
            b.step(v, load);
            most = std::fmax(most, std::fabs(u - v));
        }
        EXPECT_LT(most, 0.01) << c.name;
    }
}

TEST(FixedControllerTest, ArithmeticSaturatesAndRoundsHalvesAwayFromZero) {
    for (const auto& c : fixed_arithmetic::kCases) {
        EXPECT_EQ(F::add(c.a, c.b), c.sum) << c.name;
        EXPECT_EQ(F::sub(c.a, c.b), c.difference) << c.name;
        EXPECT_EQ(F::mul(c.a, c.b), c.product) << c.name;
        if (c.a != INT32_MIN) {  // a word with no negative
            EXPECT_EQ(F::mul(-c.a, c.b), -c.product) << c.name;
        }
    }
    EXPECT_EQ(fixed_arithmetic::sweepHash(fixed_arithmetic::kSweepCount),
              fixed_arithmetic::kSweepHash);
    EXPECT_EQ(F::fromInt(100000), F::MAX);
    EXPECT_EQ(F::fromInt(-7), -7 * F::ONE);
    // 32767 is the last whole number in the range; 32768 would wrap to the most negative word.
    EXPECT_EQ(F::fromInt(32767), 32767 * F::ONE);
    EXPECT_EQ(F::fromInt(-32767), -32767 * F::ONE);
    EXPECT_EQ(F::fromInt(32768), F::MAX);
    EXPECT_EQ(F::fromInt(-32768), F::MIN);
    EXPECT_EQ(F::fromDouble(32767), 32767 * F::ONE);
    EXPECT_EQ(F::fromDouble(-32767), -32767 * F::ONE);
    EXPECT_EQ(F::fromDouble(32768), F::MAX);
    EXPECT_EQ(F::fromDouble(-32768), F::MIN);
    EXPECT_EQ(F::toInt(q(2.5)), 3);
    EXPECT_EQ(F::toInt(q(-2.5)), -3);
    EXPECT_EQ(F::toInt(q(-2.49)), -2);
    EXPECT_EQ(F::toInt(F::MAX), 32768);
    EXPECT_EQ(F::fromDouble(1e9), F::MAX);
    EXPECT_EQ(F::fromDouble(-1e9), F::MIN);
}

// Gains, errors and sums beyond the range give its ends, never a wrapped value.
TEST(FixedControllerTest, OverflowSaturatesEveryTerm) {
    F c(q(30000), q(30000), q(30000));
    c.setTarget(q(30000));
    c.setInput(q(-30000), 0);
    EXPECT_EQ(c.setInput(q(-30000), 10), F::MAX);
    EXPECT_EQ(c.getP(), F::MAX);
    EXPECT_EQ(c.getI(), F::MAX);
    EXPECT_EQ(c.setInput(q(30000), 20), 0) << "P 0, I at the top, D from the jump at the bottom";
    EXPECT_EQ(c.getD(), F::MIN);
    c.setOutputLimits(q(-5), q(5));
    EXPECT_EQ(c.setInput(q(30000), 30), q(5));
}

// Reverse action negates the gains, and with them every term exactly (products round
// symmetrically), whatever the features.
TEST(FixedControllerTest, ReverseActionNegatesEveryTermExactly) {
    F direct(q(2), q(8), q(0.02));
    F reverse(q(2), q(8), q(0.02));
    reverse.setDirection(F::REVERSE_ACTION);
    for (F* c : {&direct, &reverse}) {
        c->setFilterN(q(10)).setProportionalWeight(q(0.5)).setAntiWindup(F::BACK_CALCULATION);
        c->setTarget(q(3));
    }
    EXPECT_EQ(reverse.getKp(), q(2));
    for (int i = 0; i < 50; ++i) {
        const Q y = q(std::sin(i * 0.3));
        const unsigned long t = 10UL * static_cast<unsigned long>(i);
        ASSERT_EQ(reverse.setInput(y, t), -direct.setInput(y, t)) << "step " << i;
        ASSERT_EQ(reverse.getI(), -direct.getI());
        ASSERT_EQ(reverse.getD(), -direct.getD());
    }
}

// The same measurements at a fixed period, time-stamped, and by update, give the same bits.
TEST(FixedControllerTest, FixedPeriodStepsGiveTheTimeStampedBits) {
    F stamped(q(2), q(8), q(0.02)), periodic(q(2), q(8), q(0.02)), updated(q(2), q(8), q(0.02));
    for (F* c : {&stamped, &periodic, &updated}) {
        c->setOutputLimits(0, q(100)).setFilterTime(q(0.05)).setTarget(q(60));
    }
    stamped.setInput(0, 0);
    periodic.setInput(0, 0);
    periodic.setPeriod(10);
    updated.setInput(0, 0);
    for (int i = 1; i < 300; ++i) {
        const Q y = q(60 * (1 - std::exp(-i / 40.0)));
        const Q u = stamped.setInput(y, 10UL * static_cast<unsigned long>(i));
        ASSERT_EQ(periodic.setInput(y), u) << "step " << i;
        ASSERT_EQ(updated.update(y, 10), u) << "step " << i;
        if (i == 150) {
            for (F* c : {&stamped, &periodic, &updated}) {
                c->setKi(q(4));  // worked out again at once at the period
            }
        }
    }
}

// The first feed only takes note of its time, whenever it comes, and so does the first after
// reset(), which clears every term: from there on the steps are a fresh controller's.
TEST(FixedControllerTest, TheFirstFeedAndResetStartOver) {
    F fresh(q(1), q(2), q(0.5)), used(q(1), q(2), q(0.5));
    fresh.setTarget(q(4));
    used.setTarget(q(4));
    used.setInput(0, 0);
    used.setInput(q(1), 100);
    used.setInput(q(3), 200);
    ASSERT_NE(used.getD(), 0) << "the data no longer leaves a derivative term to clear";
    used.reset();
    EXPECT_EQ(used.getOutput(), 0);
    EXPECT_EQ(used.getI(), 0);
    EXPECT_EQ(used.getD(), 0);
    EXPECT_EQ(fresh.setInput(0, 5000), q(4)) << "P alone: no interval since 0";
    EXPECT_EQ(fresh.getI(), 0);
    EXPECT_EQ(used.setInput(0, 5000), q(4));
    EXPECT_EQ(used.getD(), 0);
    const struct {
        Q y;
        unsigned long t;
    } later[] = {{q(1), 5500}, {q(2), 6000}};
    for (const auto& feed : later) {
        EXPECT_EQ(used.setInput(feed.y, feed.t), fresh.setInput(feed.y, feed.t)) << feed.t;
        EXPECT_EQ(used.getI(), fresh.getI()) << feed.t;
        EXPECT_EQ(used.getD(), fresh.getD()) << feed.t;
    }
}

// Conditional integration holds the integral while the output sits on a limit and the error
// pushes further into it; back-calculation pulls it back towards what the limit allows.
TEST(FixedControllerTest, AntiWindupHoldsTheIntegralOnALimit) {
    F held(q(1), q(10), 0), tracked(q(1), q(10), 0), none(q(1), q(10), 0);
    tracked.setAntiWindup(F::BACK_CALCULATION).setTrackingTime(q(0.1));
    none.setAntiWindup(F::NO_ANTI_WINDUP);
    for (F* c : {&held, &tracked, &none}) {
        c->setOutputLimits(0, q(10)).setTarget(q(50));
        for (unsigned long t = 0; t <= 1000; t += 10) {
            ASSERT_EQ(c->setInput(0, t), q(10));
        }
    }
    EXPECT_LT(held.getI(), q(1)) << "one step's increment before the limit was known";
    EXPECT_NEAR(real(tracked.getI()), 5, 0.01) << "where the increment and the tracking meet";
    EXPECT_GT(none.getI(), q(400));
}

// Manual mode holds the output and keeps the integral tracking it: back in automatic mode,
// the output goes on from it; a bumpless change of kp moves the integral instead.
TEST(FixedControllerTest, ManualToAutomaticAndGainChangesAreBumpless) {
    F c(q(2), q(8), q(0.02));
    c.setOutputLimits(0, q(100)).setTarget(q(40));
    c.setInput(q(10), 0);
    c.setInput(q(11), 10);
    c.setMode(F::MANUAL_MODE).setOutput(q(25));
    EXPECT_EQ(c.setInput(q(11), 20), q(25));
    EXPECT_EQ(c.getMode(), F::MANUAL_MODE);
    c.setMode(F::AUTOMATIC_MODE);
    const Q first = c.setInput(q(11), 30);
    EXPECT_NEAR(real(first), 25 + 8 * 0.01 * 29, 0.001) << "only this step's increment";
    const Q p = c.getP(), i = c.getI();
    c.setKp(q(3));
    EXPECT_EQ(c.getP(), q(3 * 29));
    EXPECT_NEAR(real(c.getI() + c.getP()), real(i + p), 0.0001);
}

TEST(FixedControllerTest, SettersKeepTheirValuesAndIgnoreWhatIsNoValue) {
    F c(q(1), q(2), q(3));
    c.setOutputLimits(q(5), q(-5)).setIntegralLimits(q(1), q(0));
    EXPECT_EQ(c.getOutputMin(), F::MIN);
    EXPECT_EQ(c.getIntegralMax(), F::MAX);
    c.setOutputLimits(q(-5), q(5)).setTarget(INT32_MIN);
    EXPECT_EQ(c.getTarget(), F::MIN);
    EXPECT_EQ(c.getOutputMax(), q(5));
    c.setPeriod(20).setDirection(F::REVERSE_ACTION);
    EXPECT_EQ(c.getPeriod(), 20UL);
    EXPECT_EQ(c.getKd(), q(3));
    c.setAntiWindup(F::NO_ANTI_WINDUP).setTrackingTime(-1);
    EXPECT_EQ(c.getAntiWindup(), F::NO_ANTI_WINDUP);
    EXPECT_EQ(c.getNonFiniteCount(), 0u);
}

}  // namespace

#include "FixedController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controller_loop.h"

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

}  // namespace

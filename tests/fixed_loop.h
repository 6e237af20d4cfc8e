// The loops of controller_loop.h that the board libraries are compared on (SATURATING and
// SATURATING_FULL), run by the fixed-point controller on a plant in the same Q16.16 integers:
// no float operation anywhere, so that the host and every board give the same trace.
#ifndef NORV_TESTS_FIXED_LOOP_H
#define NORV_TESTS_FIXED_LOOP_H

#include "FixedController.h"
#include "controller_loop.h"

namespace fixed_loop {

typedef norv::FixedController F;
typedef F::Value Q;

// The traces of each loop (closed_loop::TraceHash over the outputs and measurements).
const unsigned long long kPeersHash = 0x592dfa68eda11419ULL;
const unsigned long long kFullHash = 0x72293e25aa10b6d5ULL;

// The loop's gains 2, 8 /s and 0.02 s, and its settings, as in controller_loop::configure.
inline F make(controller_loop::Config config) {
    F c(2 * F::ONE, 8 * F::ONE, F::fromDouble(0.02));
    c.setOutputLimits(0, 100 * F::ONE);
    if (config == controller_loop::SATURATING_FULL) {
        c.setAntiWindup(F::BACK_CALCULATION)
            .setTrackingTime(F::ONE / 4)
            .setIntegralLimits(-200 * F::ONE, 200 * F::ONE)
            .setProportionalWeight(F::ONE / 2)
            .setFilterN(10 * F::ONE);
    }
    return c;
}

// controller_loop::Feed for this controller: one time-stamped feed.
struct Feed {
    Q operator()(F& c, Q y, unsigned long t, const Q*) { return c.setInput(y, t); }
};

// The loop on c: set point 60 for 500 steps, then 20; in the full loop the set point is the
// feed-forward; the plant y += (u - y) / 16. feed(c, y, t, null) makes each step, onStep(i,
// output, y) sees it. Returns the final measurement.
template <typename FeedStep, typename OnStep>
Q runOn(F& c, controller_loop::Config config, FeedStep& feed, OnStep& onStep) {
    Q y = 0;
    unsigned long t = 0;
    c.setTarget(60 * F::ONE);
    c.setInput(y, t);
    for (int i = 0; i < controller_loop::kSteps; ++i) {
        const Q target = i < controller_loop::changeAt(config) ? 60 * F::ONE : 20 * F::ONE;
        c.setTarget(target);
        if (config == controller_loop::SATURATING_FULL) {
            c.setFeedForward(target);
        }
        t += controller_loop::kStepMs;
        const Q out = feed(c, y, t, static_cast<const Q*>(nullptr));
        y = F::add(F::mul(F::sub(out, y), F::ONE / 16), y);
        onStep(i, out, y);
    }
    return y;
}

template <typename OnStep>
Q run(controller_loop::Config config, OnStep& onStep) {
    F c = make(config);
    Feed feed;
    return runOn(c, config, feed, onStep);
}

}  // namespace fixed_loop

#endif  // NORV_TESTS_FIXED_LOOP_H

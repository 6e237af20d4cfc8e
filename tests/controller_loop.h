// Closed loops of the production controller as a plain C++11 template, so that tests, the
// benchmark and the board programs run the same loops and compare their traces bit for bit.
// The plant is a first-order lag (time constant 160 ms at 10 ms steps) behind an actuator.
#ifndef NORV_TESTS_CONTROLLER_LOOP_H
#define NORV_TESTS_CONTROLLER_LOOP_H

#include "Controller.h"
#include "closed_loop.h"

namespace controller_loop {

const int kSteps = 1000;
const unsigned long kStepMs = 10;
const int kTargetChange = 400;

enum Config {
    // Every feature on: reverse action (the plant is cooled from 100 towards 0), limits 0..100
    // on an actuator that saturates on its own at 90 (reported with setApplied),
    // back-calculation, integral limits, set-point weight 0.5, derivative on measurement
    // filtered with N = 10, and feed-forward of the steady cooling. Set points 70, then 40.
    FULL,
    // What the common board libraries offer: limits 0..100, conditional integration and the
    // derivative on measurement. The plant is heated from 0; set points 30, then 60.
    PEERS,
    // The loop the board libraries are compared on: the peers' features, set point 60 for 500
    // steps, then 20, so that the output sits on its upper and then on its lower limit.
    SATURATING,
    // The same plant and set points with every feature that loop can use: FULL's settings in
    // direct action, with the steady drive (the set point) as feed-forward.
    SATURATING_FULL,
};

// The step where the set point changes.
inline int changeAt(Config config) {
    return config == SATURATING || config == SATURATING_FULL ? 500 : kTargetChange;
}

// The traces of a correct controller with IEEE single and double arithmetic (TraceHash).
const unsigned long long kFullDoubleHash = 0x4cadd43a2ee0cde3ULL;
const unsigned long long kFullFloatHash = 0x1c951d169d97a9ceULL;
const unsigned long long kPeersDoubleHash = 0x710ace32997bd8adULL;
const unsigned long long kPeersFloatHash = 0x160d4b254292a8e6ULL;
const unsigned long long kSaturatingDoubleHash = 0x42f3457410d577c0ULL;
const unsigned long long kSaturatingFloatHash = 0x87448152e210a2eaULL;
const unsigned long long kSaturatingFullDoubleHash = 0x7f2a9b16e2f5dd0dULL;
const unsigned long long kSaturatingFullFloatHash = 0x6b027f2185ae2285ULL;

template <typename V>
void configure(norv::Controller<V>& c, Config config) {
    typedef norv::Controller<V> C;
    c.setOutputLimits(V(0), V(100));
    if (config == FULL) {
        c.setDirection(C::REVERSE_ACTION);
    }
    if (config == FULL || config == SATURATING_FULL) {
        c.setAntiWindup(C::BACK_CALCULATION)
            .setTrackingTime(static_cast<V>(0.25))
            .setIntegralLimits(V(-200), V(200))
            .setProportionalWeight(static_cast<V>(0.5))
            .setFilterN(V(10));
    }
}

// The classes built with just the features of a loop: the peers' (PEERS and SATURATING) and
// what SATURATING_FULL uses. Their traces must be the run-time class's.
const unsigned kPeersFeatures = norv::Feature::PEERS;
const unsigned kSaturatingFullFeatures =
    norv::Feature::OUTPUT_LIMITS | norv::Feature::INTEGRAL_LIMITS | norv::Feature::BACK_CALC |
    norv::Feature::WEIGHTS | norv::Feature::FILTER | norv::Feature::FEED_FORWARD;

template <typename V>
void configure(norv::Controller<V, kPeersFeatures>& c, Config) {
    c.setOutputLimits(V(0), V(100));
}
template <typename V>
void configure(norv::Controller<V, kSaturatingFullFeatures>& c, Config) {
    c.setOutputLimits(V(0), V(100))
        .setTrackingTime(static_cast<V>(0.25))
        .setIntegralLimits(V(-200), V(200))
        .setProportionalWeight(static_cast<V>(0.5))
        .setFilterN(V(10));
}

// Feed-forward where the controller has it: a class built without it runs no loop that uses it.
template <bool Has>
struct FeedForward {
    template <typename C, typename V>
    static void set(C& c, V value) {
        c.setFeedForward(value);
    }
};
template <>
struct FeedForward<false> {
    template <typename C, typename V>
    static void set(C&, V) {}
};
template <typename V, unsigned Features>
void setFeedForward(norv::Controller<V, Features>& c, V value) {
    FeedForward<(Features & norv::Feature::FEED_FORWARD) != 0>::set(c, value);
}
template <typename C, typename V>
void setFeedForward(C& c, V value) {
    c.setFeedForward(value);
}

template <typename V>
V targetAt(Config config, int step) {
    if (config == FULL) {
        return step < kTargetChange ? V(70) : V(40);
    }
    if (config == PEERS) {
        return step < kTargetChange ? V(30) : V(60);
    }
    return step < changeAt(config) ? V(60) : V(20);
}

// What the actuator makes of the output: no more than `most`.
template <typename V>
V actuator(V out, V most) {
    return out > most ? most : out;
}

// The plain step: one time-stamped feed, then what the actuator did, when it saturates on its
// own (most is not null) and did not follow.
struct Feed {
    template <typename C, typename V>
    V operator()(C& c, V y, unsigned long t, const V* most) {
        const V out = c.setInput(y, t);
        if (most != nullptr && out > *most) {
            c.setApplied(*most);
        }
        return out;
    }
};

// Runs the loop on controller c, set up for the configuration: each step sets the target (and in
// the full loop the feed-forward), then feed(c, y, t, &most or null) makes the step and returns
// the output; onStep(i, output, y) sees every step. Returns the final measurement. C is the
// production controller or anything with its setTarget, setFeedForward and setInput(y, t).
// The loop's first feed, which only takes note of the time: one copy for every loop a
// controller class runs, where the feeds are written out at every call.
template <typename C, typename V>
__attribute__((noinline)) void firstFeed(C& c, V y, unsigned long t) {
    c.setInput(y, t);
}

template <typename V, typename C, typename FeedStep, typename OnStep>
V runOn(C& c, Config config, FeedStep& feed, OnStep& onStep) {
    const V ambient = config == FULL ? V(100) : V(0);
    const V rate = static_cast<V>(0.0625);
    // The full loop's actuator gives no more than 90 of the 100 it may be asked for.
    const V most = config == FULL ? V(90) : V(100);
    V y = ambient;
    unsigned long t = 0;
    c.setTarget(targetAt<V>(config, 0));
    firstFeed(c, y, t);
    for (int i = 0; i < kSteps; ++i) {
        const V target = targetAt<V>(config, i);
        c.setTarget(target);
        if (config == FULL) {
            setFeedForward(c, ambient - target);
        } else if (config == SATURATING_FULL) {
            setFeedForward(c, target);
        }
        t += kStepMs;
        const V out = feed(c, y, t, config == FULL ? &most : nullptr);
        const V applied = actuator(out, most);
        const V drive = config == FULL ? ambient - applied : applied;
        y = (drive - y) * rate + y;
        onStep(i, out, y);
    }
    return y;
}

// The loop on a production controller (the run-time class, or one built with the loop's
// features) with the loop's gains and configuration.
template <typename V, unsigned Features = norv::Feature::ALL, typename FeedStep, typename OnStep>
V run(Config config, FeedStep& feed, OnStep& onStep) {
    norv::Controller<V, Features> c(V(2), V(8), static_cast<V>(0.02));
    configure(c, config);
    return runOn<V>(c, config, feed, onStep);
}

template <typename V, unsigned Features = norv::Feature::ALL, typename OnStep>
V run(Config config, OnStep& onStep) {
    Feed feed;
    return run<V, Features>(config, feed, onStep);
}

}  // namespace controller_loop

#endif  // NORV_TESTS_CONTROLLER_LOOP_H

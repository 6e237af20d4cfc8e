// The relay experiment against two plants simulated in plain C++11 arithmetic, so that tests and
// board programs run the same experiment in either type and compare the trace bit for bit.
#ifndef NORV_TESTS_AUTOTUNE_LOOP_H
#define NORV_TESTS_AUTOTUNE_LOOP_H

#include "Autotune.h"
#include "closed_loop.h"

namespace autotune_loop {

const int kMaxSteps = 4000;
const int kStepMs = 10;
const int kDelaySteps = 100;  // a dead time of 1 s

// The trace of a correct tuner with IEEE single and double arithmetic, hashed with
// closed_loop::TraceHash: every output and measurement, then Ku and Tu, of both plants.
const unsigned long long kDoubleTraceHash = 0xb30459f65af293e8ULL;
const unsigned long long kFloatTraceHash = 0xa43f7a8265b2bf0cULL;

// A dead time of 1 s, then either 2 / (5 s + 1) (the lag's pole for 10 ms steps written out,
// exp(-0.002)) or the integrator 0.5 / s.
template <typename V>
struct Plant {
    bool integrating;
    V delayed[kDelaySteps];
    int head;
    V y;

    explicit Plant(bool integrating) : integrating(integrating), head(0), y(0) {
        for (int k = 0; k < kDelaySteps; ++k) {
            delayed[k] = V(0);
        }
    }

    V step(V u) {
        const V x = delayed[head];
        delayed[head] = u;
        head = head + 1 == kDelaySteps ? 0 : head + 1;
        if (integrating) {
            y = static_cast<V>(0.005) * x + y;
        } else {
            const V a = static_cast<V>(0.9980019986673331);
            y = a * y + (V(1) - a) * (V(2) * x);
        }
        return y;
    }
};

// The plain step: one time-stamped feed.
struct Feed {
    template <typename V>
    V operator()(norv::Autotune<V>& tuner, V y, unsigned long t) {
        return tuner.setInput(y, t);
    }
};

// Runs the experiment on one plant, each step through feed(tuner, y, t); returns the tuner as
// it ended and adds its trace to `hash`.
template <typename V, typename FeedStep>
norv::Autotune<V> run(bool integrating, closed_loop::TraceHash& hash, FeedStep& feed) {
    norv::Autotune<V> tuner(V(0), V(0), V(1), static_cast<V>(0.0525));
    Plant<V> plant(integrating);
    V y = V(0);
    unsigned long t = 0;
    for (int i = 0; i < kMaxSteps && tuner.getState() == norv::Autotune<V>::State::Running; ++i) {
        const V u = feed(tuner, y, t);
        y = plant.step(u);
        hash(i, u, y);
        t += kStepMs;
    }
    hash.add(tuner.getUltimateGain());
    hash.add(tuner.getUltimatePeriod());
    return tuner;
}

template <typename V>
norv::Autotune<V> run(bool integrating, closed_loop::TraceHash& hash) {
    Feed feed;
    return run<V>(integrating, hash, feed);
}

// Both plants; true when both experiments ended Done.
template <typename V, typename FeedStep>
bool run(closed_loop::TraceHash& hash, FeedStep& feed) {
    const bool lag = run<V>(false, hash, feed).getState() == norv::Autotune<V>::State::Done;
    const bool integrator = run<V>(true, hash, feed).getState() == norv::Autotune<V>::State::Done;
    return lag && integrator;
}

template <typename V>
bool run(closed_loop::TraceHash& hash) {
    Feed feed;
    return run<V>(hash, feed);
}

}  // namespace autotune_loop

#endif  // NORV_TESTS_AUTOTUNE_LOOP_H

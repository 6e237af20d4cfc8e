// The closed loop of the check as a plain C++11 template, so tests and board programs can run
// it with either controller type and look at every step.
#ifndef NORV_TESTS_CLOSED_LOOP_H
#define NORV_TESTS_CLOSED_LOOP_H

#include "PID.h"
#include "contraction_off.h"

namespace closed_loop {

const int kSteps = 1000;
const int kStepMs = 10;

// The trace of a correct controller with IEEE single and double arithmetic, hashed with
// TraceHash: the bits of every output and plant position of the 1000 steps.
const unsigned long long kDoubleTraceHash = 0x44472c03ccd4d6e4ULL;
const unsigned long long kFloatTraceHash = 0xd7d92540b9863489ULL;

// Runs the check's loop: a plant that integrates the controller's outputs against a constant
// pull, fed back every 10 ms. Calls onStep(i, output, ds) after each step; returns the final ds.
template <typename V, typename OnStep>
V run(OnStep& onStep) {
    const V target = static_cast<V>(30.0);
    unsigned long t = 0;
    norv::PID<V> pid(static_cast<V>(1.0), static_cast<V>(0.5), static_cast<V>(0.9));
    pid.setInput(static_cast<V>(0.0), t);
    const V g = static_cast<V>(9.8);
    const V stepSeconds = static_cast<V>(kStepMs / 1000.0);
    V ac = static_cast<V>(0.0);
    V ds = static_cast<V>(0.0);
    pid.setTarget(target);
    for (int i = 0; i < kSteps; ++i) {
        t += kStepMs;
        pid.setInput(ds, t);
        const V result = pid.getOutput();
        ac = ac + result;
        ds = stepSeconds * (ac - g) + ds;
        onStep(i, result, ds);
    }
    return ds;
}

// Folds the bits of every output and plant position into one FNV-1a hash, so two runs can be
// compared bit for bit at every step with one number.
struct TraceHash {
    unsigned long long value;
    TraceHash() : value(14695981039346656037ULL) {}
    template <typename V>
    void operator()(int, V output, V ds) {
        add(output);
        add(ds);
    }
    template <typename V>
    void add(V v) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&v);
        for (unsigned k = 0; k < sizeof(V); ++k) {
            value = (value ^ bytes[k]) * 1099511628211ULL;
        }
    }
};

struct Ignore {
    template <typename V>
    void operator()(int, V, V) {}
};

template <typename V>
V run() {
    Ignore ignore;
    return run<V>(ignore);
}

}  // namespace closed_loop

#endif  // NORV_TESTS_CLOSED_LOOP_H

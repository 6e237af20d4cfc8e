// The closed loops of controller_loop.h on the fixed-point controller: an adapter converts the
// loop's measurements to Q16.16 and the outputs back, with operations that give the same bits
// on every board (a scaling by 2^16, a conversion to and from an integer).
#ifndef NORV_TESTS_FIXED_LOOP_H
#define NORV_TESTS_FIXED_LOOP_H

#include "FixedController.h"
#include "controller_loop.h"

namespace fixed_loop {

typedef norv::FixedController::Value Fixed;

// Truncated toward zero; the loops' values are well inside the range.
template <typename V>
Fixed toFixed(V v) {
    return static_cast<Fixed>(v * V(65536));
}
template <typename V>
V fromFixed(Fixed q) {
    return static_cast<V>(q) / V(65536);
}

// The trace of the saturating loop (the peers' features), float plant, TraceHash.
const unsigned long long kSaturatingFloatHash = 0x600187193549a429ULL;

// The loop's settings: limits 0..100, and for the loops with every feature the run-time
// class's settings.
inline void configure(norv::FixedController& c, controller_loop::Config config) {
    typedef norv::FixedController C;
    // Worked out by the compiler: no float routine at run time.
    constexpr Fixed quarter = C::fromDouble(0.25);
    constexpr Fixed half = C::fromDouble(0.5);
    c.setOutputLimits(C::fromInt(0), C::fromInt(100));
    if (config == controller_loop::FULL) {
        c.setDirection(C::REVERSE_ACTION);
    }
    if (config == controller_loop::FULL || config == controller_loop::SATURATING_FULL) {
        c.setAntiWindup(C::BACK_CALCULATION)
            .setTrackingTime(quarter)
            .setIntegralLimits(C::fromInt(-200), C::fromInt(200))
            .setProportionalWeight(half)
            .setFilterN(C::fromInt(10));
    }
}

// The fixed-point controller behind the loop's interface in V.
template <typename V>
struct Adapter {
    norv::FixedController c;
    // The loops' gains: 2, 8 /s, 0.02 s.
    static constexpr Fixed kKd = norv::FixedController::fromDouble(0.02);
    explicit Adapter(controller_loop::Config config)
        : c(norv::FixedController::fromInt(2), norv::FixedController::fromInt(8), kKd) {
        configure(c, config);
    }
    void setTarget(V v) { c.setTarget(toFixed(v)); }
    void setFeedForward(V v) { c.setFeedForward(toFixed(v)); }
    void setApplied(V v) { c.setApplied(toFixed(v)); }
    V setInput(V y, unsigned long t) { return fromFixed<V>(c.setInput(toFixed(y), t)); }
};

}  // namespace fixed_loop

#endif  // NORV_TESTS_FIXED_LOOP_H

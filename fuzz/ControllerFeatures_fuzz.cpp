// Fuzzes the classes built with some of the features (Controller<V, Features>) against the
// run-time class Controller<V> with the same settings: gains, limits, set points, measurements,
// time stamps and intervals of any bit pattern, the operations each built class has. At every
// step both must give the same bits (NaN payloads aside), on both roads through the step.
//
// Input: a type byte (even: double, odd: float), a byte choosing the built class, the three
// gains, then records of an operation byte, two values and a 64-bit time stamp or interval.
#include <math.h>

#include "Controller.h"
#include "replay.h"

namespace {

using norv::Feature;

// The built classes: the peers' features, and limits with back-calculation and manual mode.
const unsigned kPeers = Feature::PEERS;
const unsigned kTracking = Feature::OUTPUT_LIMITS | Feature::INTEGRAL_LIMITS | Feature::BACK_CALC |
                           Feature::MANUAL_CONTROL;

// Either class, with the road through the step chosen per feed.
template <typename V, unsigned Features>
struct Road : norv::Controller<V, Features> {
    typedef norv::Controller<V, Features> C;
    Road(V kp, V ki, V kd) : C(kp, ki, kd) {}
    V feed(bool other, V value, unsigned long t) {
        if (!other || !C::isFinite(value) || this->has(C::FIXED_PERIOD)) {
            return this->setInput(value, t);
        }
        const unsigned long interval = this->phase() != C::NOT_STARTED ? t - this->lastTime : 0;
        this->lastTime = t;
        return this->template stepAs<!C::kSkipKnown>(value, interval);
    }
};

// One record on c, with the operations of the built class (Features) alone.
template <unsigned Features, typename V, unsigned Built>
void run(Road<V, Built>& c, bool other, const Record<V>& r) {
    typedef norv::Controller<V, Built> C;
    switch (r.op % 12) {
        case 0:
            c.feed(other, r.a, r.time);
            break;
        case 1:
            c.update(r.a, r.time);
            break;
        case 2:
            c.setKp(r.a).setKi(r.b);
            break;
        case 3:
            c.setKd(r.a).setTarget(r.b);
            break;
        case 4:
            c.setOutputLimits(r.a, r.b);
            break;
        case 5:
            c.setApplied(r.a);
            break;
        case 6:
            c.setDirection(r.time % 2 == 0 ? C::DIRECT_ACTION : C::REVERSE_ACTION);
            break;
        case 7:
            c.setPeriod(r.time % 4 == 0 ? 0 : r.time);
            break;
        case 8:
            c.setIntegral(r.a).setBumpless(r.time % 2 == 0);
            break;
        case 9:
            if constexpr ((Features & Feature::INTEGRAL_LIMITS) != 0) {
                c.setIntegralLimits(r.a, r.b);
            }
            break;
        case 10:
            if constexpr ((Features & Feature::MANUAL_CONTROL) != 0) {
                c.setMode(r.time % 2 == 0 ? C::AUTOMATIC_MODE : C::MANUAL_MODE).setOutput(r.a);
            }
            if constexpr ((Features & Feature::BACK_CALC) != 0) {
                c.setTrackingTime(r.b);
            }
            break;
        default:
            c.reset();
            break;
    }
}

template <typename V, unsigned Features>
void compare(Input& input) {
    const Script<V> script(input, 2);
    Road<V, Feature::ALL> runTime(script.kp, script.ki, script.kd);
    Road<V, Features> built(script.kp, script.ki, script.kd);
    if constexpr ((Features & Feature::CONDITIONAL) == 0) {
        runTime.setAntiWindup(norv::Controller<V>::BACK_CALCULATION);
    }
    for (int s = 0; s < script.count; ++s) {
        const Record<V>& r = script.records[s];
        // The built class takes the other road on odd records, so both roads meet both.
        run<Features>(runTime, false, r);
        run<Features>(built, s % 2 == 1, r);
        const V a = runTime.getOutput();
        const V b = built.getOutput();
        check(sameBits(a, b) || (isnan(a) && isnan(b)), "output of the built class", s);
        const V i = runTime.getI();
        const V j = built.getI();
        check(sameBits(i, j) || (isnan(i) && isnan(j)), "integral of the built class", s);
    }
}

template <typename V>
void fuzz(Input& input) {
    if (input.take<uint8_t>() % 2 == 0) {
        compare<V, kPeers>(input);
    } else {
        compare<V, kTracking>(input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return byValueType(data, size, [](Input& input, auto zero) { fuzz<decltype(zero)>(input); });
}

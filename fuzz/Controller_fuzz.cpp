// Fuzzes norv::Controller<double> and norv::Controller<float> with gains, settings,
// measurements, time stamps and intervals of any bit pattern. The script runs on two controllers
// built over memory of different garbage, on a copy taken halfway, and on one that takes the
// other road through the step (the one that skips known operations on boards without a float
// unit, or the full one): all must give the same bits at every step, and setters must hand
// their values back unchanged.
//
// Input: a type byte (even: double, odd: float), the three gains, then records of an operation
// byte, two values and a 64-bit time stamp or interval.
#include <math.h>

#include "Controller.h"
#include "replay.h"

namespace {

// A controller whose feeding operations can take either road through the step; the other road
// also forgets the cached coefficients first, so that working them out again must give the
// bits the cache gives.
template <typename V>
struct Twin : norv::Controller<V> {
    typedef norv::Controller<V> C;
    Twin(V kp, V ki, V kd) : C(kp, ki, kd) {}

    V feed(bool other, V value, unsigned long t) {
        if (!other) {
            return this->setInput(value, t);
        }
        if (!C::isFinite(value)) {
            return this->skip();
        }
        if (this->has(C::FIXED_PERIOD)) {
            this->key = 0;
            return this->template stepAs<!C::kSkipKnown>(value, this->lastTime);
        }
        const unsigned long interval = this->phase() != C::NOT_STARTED ? t - this->lastTime : 0;
        this->lastTime = t;
        this->key = 0;
        return this->template stepAs<!C::kSkipKnown>(value, interval);
    }
    V step(bool other, V value, unsigned long interval) {
        if (!other) {
            return this->update(value, interval);
        }
        if (!C::isFinite(value)) {
            return this->skip();
        }
        this->key = 0;
        const V u = this->template stepAs<!C::kSkipKnown>(value, interval);
        if (this->has(C::FIXED_PERIOD) && interval != 0 && interval != this->lastTime) {
            this->preparePeriod();
        }
        return u;
    }
};

// Runs records [from, to) on a controller, recording the output after each.
template <typename V>
void run(Twin<V>& c, bool other, const Record<V>* records, int from, int to, V* outputs) {
    typedef norv::Controller<V> C;
    for (int s = from; s < to; ++s) {
        const Record<V>& r = records[s];
        switch (r.op % 20) {
            case 0:
                check(sameBits(c.feed(other, r.a, r.time), c.getOutput()), "feed", s);
                break;
            case 1:
                check(sameBits(c.step(other, r.a, r.time), c.getOutput()), "update", s);
                break;
            case 2:
            case 3:
            case 4:
            case 5:
                setAndReadBack(c, r.op % 20 - 2, r.a, s);
                break;
            case 6:
                c.setOutputLimits(r.a, r.b);
                break;
            case 7:
                c.setIntegralLimits(r.a, r.b);
                break;
            case 8:
                c.setAntiWindup(static_cast<typename C::AntiWindup>(r.time % 3))
                    .setTrackingTime(r.a);
                break;
            case 9:
                c.setApplied(r.a);
                break;
            case 10:
                c.setProportionalWeight(r.a).setDerivativeWeight(r.b);
                check(sameBits(c.getProportionalWeight(), r.a), "weight", s);
                break;
            case 11:
                c.setFilterTime(r.a);
                break;
            case 12:
                c.setFilterN(r.a);
                break;
            case 13:
                check(sameBits(c.setFeedForward(r.a).getFeedForward(), r.a), "ff", s);
                break;
            case 14:
                c.setMode(r.time % 2 == 0 ? C::AUTOMATIC_MODE : C::MANUAL_MODE).setOutput(r.a);
                break;
            case 15:
                c.setDirection(r.time % 2 == 0 ? C::DIRECT_ACTION : C::REVERSE_ACTION);
                break;
            case 16:
                c.setPeriod(r.time % 4 == 0 ? 0 : r.time);
                break;
            case 17:
                c.setIntegral(r.a);
                break;
            case 18:
                c.setBumpless(r.time % 2 == 0);
                break;
            default:
                c.reset();
                break;
        }
        outputs[s] = c.getOutput();
    }
}

template <typename V>
void fuzz(Input& input) {
    const Script<V> script(input, 2);
    V first[kMaxRecords] = {};
    replay<Twin<V>>(
        first, script.count,
        [&](Twin<V>& c, int from, int to, V* out) { run(c, false, script.records, from, to, out); },
        script.kp, script.ki, script.kd);
    V other[kMaxRecords] = {};
    Twin<V> c(script.kp, script.ki, script.kd);
    run(c, true, script.records, 0, script.count, other);
    for (int s = 0; s < script.count; ++s) {
        // NaN payloads may differ between the roads; every other value must not.
        check(sameBits(first[s], other[s]) || (isnan(first[s]) && isnan(other[s])),
              "output of the other road", s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return byValueType(data, size, [](Input& input, auto zero) { fuzz<decltype(zero)>(input); });
}

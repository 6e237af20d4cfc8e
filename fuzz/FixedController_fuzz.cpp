// Fuzzes norv::FixedController with gains, settings, measurements, time stamps and intervals of
// any bit pattern, under the sanitizers (no signed overflow, no shift out of range). The script
// runs on two controllers built over memory of different garbage and on a copy taken halfway,
// which must give the same output at every step; every output lies within the output limits
// and the range; and the saturating arithmetic is checked on each record's values against the
// exact result in 64-bit integers.
//
// Input: the three gains, then records of an operation byte, two values and a time stamp or
// interval.
#include "FixedController.h"
#include "replay.h"

namespace {

typedef norv::FixedController F;
typedef F::Value Q;

Q saturated(long long exact) {
    return exact > F::MAX ? F::MAX : exact < F::MIN ? F::MIN : static_cast<Q>(exact);
}

// a * b / 2^shift, rounded to nearest with halves away from zero, in exact arithmetic.
Q product(Q a, Q b, int shift) {
    const long long p = static_cast<long long>(a) * b;
    const long long m = ((p < 0 ? -p : p) + (1LL << (shift - 1))) >> shift;
    return saturated(p < 0 ? -m : m);
}

struct Probe : F {
    using F::F;
    using F::mul24;
};

void checkArithmetic(Q a, Q b, int record) {
    check(F::add(a, b) == saturated(static_cast<long long>(a) + b), "add", record);
    check(F::sub(a, b) == saturated(static_cast<long long>(a) - F::limit(b)), "sub", record);
    check(F::mul(a, b) == product(a, b, 16), "mul", record);
    check(Probe::mul24(a, b) == product(a, b, 24), "mul24", record);
}

void run(F& c, const Record<Q>* records, int from, int to, Q* outputs) {
    for (int s = from; s < to; ++s) {
        const Record<Q>& r = records[s];
        switch (r.op % 20) {
            case 0:
                check(c.setInput(r.a, r.time) == c.getOutput(), "feed", s);
                break;
            case 1:
                check(c.update(r.a, r.time) == c.getOutput(), "update", s);
                break;
            case 2:
            case 3:
            case 4:
            case 5:
                setAndReadBack(c, r.op % 20 - 2, F::limit(r.a), s);
                break;
            case 6:
                c.setOutputLimits(r.a, r.b);
                break;
            case 7:
                c.setIntegralLimits(r.a, r.b);
                break;
            case 8:
                c.setAntiWindup(static_cast<F::AntiWindup>(r.time % 3)).setTrackingTime(r.a);
                break;
            case 9:
                c.setApplied(r.a);
                break;
            case 10:
                c.setProportionalWeight(r.a).setDerivativeWeight(r.b);
                check(c.getProportionalWeight() == F::limit(r.a), "weight", s);
                break;
            case 11:
                c.setFilterTime(r.a);
                break;
            case 12:
                c.setFilterN(r.a);
                break;
            case 13:
                check(c.setFeedForward(r.a).getFeedForward() == F::limit(r.a), "ff", s);
                break;
            case 14:
                c.setMode(r.time % 2 == 0 ? F::AUTOMATIC_MODE : F::MANUAL_MODE).setOutput(r.a);
                break;
            case 15:
                c.setDirection(r.time % 2 == 0 ? F::DIRECT_ACTION : F::REVERSE_ACTION);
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
        const Q u = c.getOutput();
        check(u >= F::MIN && (u == 0 || (u >= c.getOutputMin() && u <= c.getOutputMax())),
              "output within the limits", s);
        check(c.getI() >= F::MIN && c.getD() >= F::MIN && c.getP() >= F::MIN, "terms in range", s);
        outputs[s] = u;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const Script<Q> script(input, 2);
    for (int s = 0; s < script.count; ++s) {
        checkArithmetic(script.records[s].a, script.records[s].b, s);
    }
    Q first[kMaxRecords] = {};
    replay<F>(
        first, script.count,
        [&](F& c, int from, int to, Q* out) { run(c, script.records, from, to, out); }, script.kp,
        script.ki, script.kd);
    return 0;
}

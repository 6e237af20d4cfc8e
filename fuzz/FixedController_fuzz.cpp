// Fuzzes norv::FixedController with gains, settings, measurements, time stamps and intervals of
// any bit pattern. The script runs on two controllers built over memory of different garbage
// and on a copy taken halfway: all must give the same value at every step. The sanitizers
// catch any overflow of the arithmetic; every automatic step's output must lie within the
// output limits, and the integral within its limits (or at 0, after reset()).
//
// Input: the three gains, then records of an operation byte, two values and a 64-bit time
// stamp or interval.
#include "FixedController.h"
#include "replay.h"

namespace {

typedef norv::FixedController C;
typedef C::Value Fixed;

struct Bounds {
    Fixed outMin, outMax, intMin, intMax;
};

void run(C& c, Bounds& bounds, const Record<Fixed>* records, int from, int to, Fixed* outputs) {
    for (int s = from; s < to; ++s) {
        const Record<Fixed>& r = records[s];
        bool stepped = false;
        switch (r.op % 16) {
            case 0:
                c.setInput(r.a, r.time);
                stepped = true;
                break;
            case 1:
                c.update(r.a, r.time);
                stepped = true;
                break;
            case 2:
                // The board clock only where the period stands in for it.
                if (c.getPeriod() != 0) {
                    c.setInput(r.a);
                    stepped = true;
                }
                break;
            case 3:
                c.setKp(r.a).setKi(r.b);
                break;
            case 4:
                c.setKd(r.a).setTarget(r.b);
                break;
            case 5:
                if (r.a <= r.b) {
                    bounds.outMin = C::limit(r.a);
                    bounds.outMax = C::limit(r.b);
                }
                c.setOutputLimits(r.a, r.b);
                break;
            case 6:
                if (r.a <= r.b) {
                    bounds.intMin = C::limit(r.a);
                    bounds.intMax = C::limit(r.b);
                }
                c.setIntegralLimits(r.a, r.b);
                break;
            case 7:
                c.setAntiWindup(static_cast<C::AntiWindup>(r.time % 3)).setTrackingTime(r.a);
                break;
            case 8:
                c.setApplied(r.a);
                break;
            case 9:
                c.setProportionalWeight(r.a).setDerivativeWeight(r.b);
                break;
            case 10:
                c.setFilterTime(r.a).setFeedForward(r.b);
                break;
            case 11:
                c.setMode(r.time % 2 == 0 ? C::AUTOMATIC_MODE : C::MANUAL_MODE).setOutput(r.a);
                break;
            case 12:
                c.setDirection(r.time % 2 == 0 ? C::DIRECT_ACTION : C::REVERSE_ACTION);
                break;
            case 13:
                c.setPeriod(r.time % 4 == 0 ? 0 : r.time);
                break;
            case 14:
                c.setIntegral(r.a);
                break;
            default:
                c.reset();
                break;
        }
        const Fixed u = c.getOutput();
        if (stepped && c.getMode() == C::AUTOMATIC_MODE) {
            check(u >= bounds.outMin && u <= bounds.outMax, "output within its limits", s);
        }
        // reset() leaves the integral at 0 until a step or a setter limits it.
        check(c.getI() == 0 || (c.getI() >= bounds.intMin && c.getI() <= bounds.intMax),
              "integral within its limits", s);
        outputs[s] = u;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const Fixed kp = input.take<Fixed>();
    const Fixed ki = input.take<Fixed>();
    const Fixed kd = input.take<Fixed>();
    Record<Fixed> records[kMaxRecords] = {};
    const int count = takeRecords(input, 2, records);
    Fixed first[kMaxRecords] = {};
    replay<C>(
        first, count,
        [&](C& c, int from, int to, Fixed* out) {
            // The limits as the controller holds them: none until a script sets them; a copy
            // taken halfway starts from the limits of that point, which the first run left.
            static Bounds held;
            if (from == 0) {
                held = Bounds{C::MIN, C::MAX, C::MIN, C::MAX};
            }
            Bounds bounds = held;
            run(c, bounds, records, from, to, out);
            if (to != count) {
                held = bounds;
            }
        },
        kp, ki, kd);
    return 0;
}

// Fuzzes norv::Autotune<double> and norv::Autotune<float> with settings, measurements and time
// stamps of any bit pattern. The script runs on two tuners built over memory of different
// garbage, and on a copy taken halfway: all must give the same bits at every step, in the
// output, the state, the figures and every rule's gains. A tuner that is not Done must give no
// gains, and one that is Running no failure.
//
// Input: a type byte (even: double, odd: float), the four constructor values, then records of an
// operation byte, two values and a 64-bit time stamp. One operation runs a small simulated
// plant for a number of steps, so that the experiment can reach a limit cycle and its results.
#include "Autotune.h"
#include "replay.h"

namespace {

const int kRules = 4;
const int kFields = 7 + 5 * kRules;  // the figures of a snapshot, in bits

// Everything a tuner shows after a step, as bits.
struct Snapshot {
    unsigned long long field[kFields];
};

template <typename V>
Snapshot snapshot(const norv::Autotune<V>& tuner, int step) {
    typedef norv::Autotune<V> Tuner;
    Snapshot s = {};
    s.field[0] = bitsOf(tuner.getOutput());
    s.field[1] = static_cast<unsigned long long>(tuner.getState());
    s.field[2] = static_cast<unsigned long long>(tuner.getFailure());
    s.field[3] = tuner.getCycles();
    s.field[4] = bitsOf(tuner.getUltimateGain());
    s.field[5] = bitsOf(tuner.getUltimatePeriod());
    s.field[6] = bitsOf(tuner.getAmplitude());
    const bool done = tuner.getState() == Tuner::State::Done;
    if ((tuner.getState() == Tuner::State::Running) !=
        (tuner.getFailure() == Tuner::Failure::None && !done)) {
        mismatch("failure against state", step);
    }
    for (int r = 0; r < kRules; ++r) {
        const typename Tuner::Gains g = tuner.getGains(static_cast<typename Tuner::Rule>(r));
        const V values[5] = {g.kp, g.ki, g.kd, g.pWeight, g.dWeight};
        for (int k = 0; k < 5; ++k) {
            s.field[7 + 5 * r + k] = bitsOf(values[k]);
            if (!done && bitsOf(values[k]) != 0) {
                mismatch("gains before Done", step);
            }
        }
    }
    return s;
}

// A lag fed by the tuner's output, `count` samples `interval` ms apart from `time`.
template <typename V>
void plant(norv::Autotune<V>& tuner, V pole, unsigned long time, int step) {
    const unsigned count = static_cast<unsigned>(time & 0x3FF);
    const unsigned long interval = 1 + ((time >> 10) & 0xFF);
    unsigned long t = time >> 18;
    V y = V(0);
    for (unsigned k = 0; k < count; ++k) {
        const V u = tuner.setInput(y, t);
        check(sameBits(u, tuner.getOutput()), "setInput's result", step);
        y = y + pole * (u - y);
        t += interval;
    }
}

// Runs the steps on a tuner, recording a snapshot after each.
template <typename V>
void run(norv::Autotune<V>& tuner, const Record<V>* steps, int from, int to, Snapshot* out) {
    for (int s = from; s < to; ++s) {
        const Record<V>& step = steps[s];
        switch (step.op % 10) {
            case 0:
            case 1:
                check(sameBits(tuner.setInput(step.a, step.time), tuner.getOutput()),
                      "setInput's result", s);
                break;
            case 2:
                tuner.setTarget(step.a);
                break;
            case 3:
                tuner.setOutput(step.a, step.b);
                break;
            case 4:
                tuner.setHysteresis(step.a);
                break;
            case 5:
                // Small counts mostly, so that the experiment can finish; now and then any.
                if (step.time >> 63) {
                    tuner.setCycles(static_cast<unsigned>(step.time),
                                    static_cast<unsigned>(step.time >> 32));
                } else {
                    tuner.setCycles(step.time & 7, (step.time >> 3) & 3);
                }
                break;
            case 6:
                tuner.setTolerance(step.a);
                break;
            case 7:
                tuner.setTimeout(step.time).setReverse((step.op >> 4) & 1);
                break;
            case 8:
                tuner.restart();
                break;
            default:
                plant(tuner, step.a, step.time, s);
                break;
        }
        out[s] = snapshot(tuner, s);
    }
}

template <typename V>
void fuzz(Input& input) {
    const V target = input.take<V>();
    const V bias = input.take<V>();
    const V stepSize = input.take<V>();
    const V hysteresis = input.take<V>();
    Record<V> steps[kMaxRecords] = {};
    const int count = takeRecords(input, 2, steps);
    static Snapshot snapshots[kMaxRecords];
    replay<norv::Autotune<V>>(
        snapshots, count,
        [&](norv::Autotune<V>& tuner, int from, int to, Snapshot* out) {
            run(tuner, steps, from, to, out);
        },
        target, bias, stepSize, hysteresis);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return byValueType(data, size, [](Input& input, auto zero) { fuzz<decltype(zero)>(input); });
}

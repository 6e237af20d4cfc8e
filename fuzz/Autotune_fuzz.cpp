// Fuzzes norv::Autotune<double> and norv::Autotune<float> with settings, measurements and time
// stamps of any bit pattern. The script runs on two tuners built over memory of different
// garbage, and on a copy taken halfway: all must give the same bits at every step, in the
// output, the state, the figures and every rule's gains. A tuner that is not Done must give no
// gains, and one that is Running no failure.
//
// Input: a type byte (even: double, odd: float), the four constructor values, then records of an
// operation byte, two values and a 64-bit time stamp. One operation runs a small simulated
// plant for a number of steps, so that the experiment can reach a limit cycle and its results.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "Autotune.h"
#include "input.h"

namespace {

const int kMaxSteps = 64;
const int kRules = 4;
const int kFields = 7 + 5 * kRules;  // the figures of a snapshot, in bits

template <typename V>
unsigned long long bitsOf(V v) {
    unsigned long long bits = 0;
    memcpy(&bits, &v, sizeof v);
    return bits;
}

[[noreturn]] void mismatch(const char* what, int step) {
    fprintf(stderr, "mismatch in %s at step %d\n", what, step);
    abort();
}

template <typename V>
struct Operation {
    uint8_t op;
    V a;
    V b;
    unsigned long time;
};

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
        if (bitsOf(u) != bitsOf(tuner.getOutput())) {
            mismatch("setInput's result", step);
        }
        y = y + pole * (u - y);
        t += interval;
    }
}

// Runs the steps on a tuner, recording a snapshot after each.
template <typename V>
void run(norv::Autotune<V>& tuner, const Operation<V>* steps, int from, int to, Snapshot* out) {
    for (int s = from; s < to; ++s) {
        const Operation<V>& step = steps[s];
        switch (step.op % 10) {
            case 0:
            case 1:
                if (bitsOf(tuner.setInput(step.a, step.time)) != bitsOf(tuner.getOutput())) {
                    mismatch("setInput's result", s);
                }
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

// A tuner constructed over storage filled with `garbage`, so that a field the constructor
// leaves unset shows as a difference between two of them.
template <typename V>
class DirtyTuner {
  public:
    DirtyTuner(unsigned char garbage, V target, V bias, V step, V hysteresis) {
        memset(storage_, garbage, sizeof storage_);
        tuner_ = new (storage_) norv::Autotune<V>(target, bias, step, hysteresis);
    }
    ~DirtyTuner() { tuner_->~Autotune(); }
    DirtyTuner(const DirtyTuner&) = delete;
    DirtyTuner& operator=(const DirtyTuner&) = delete;

    norv::Autotune<V>& operator*() { return *tuner_; }

  private:
    alignas(norv::Autotune<V>) unsigned char storage_[sizeof(norv::Autotune<V>)];
    norv::Autotune<V>* tuner_;
};

template <typename V>
void fuzz(Input& input) {
    const V target = input.take<V>();
    const V bias = input.take<V>();
    const V stepSize = input.take<V>();
    const V hysteresis = input.take<V>();
    Operation<V> steps[kMaxSteps] = {};
    int count = 0;
    while (input.size() > 0 && count < kMaxSteps) {
        steps[count].op = input.take<uint8_t>();
        steps[count].a = input.take<V>();
        steps[count].b = input.take<V>();
        steps[count].time = input.take<unsigned long>();
        ++count;
    }
    const int half = count / 2;
    static Snapshot first[kMaxSteps];
    static Snapshot second[kMaxSteps];
    static Snapshot copied[kMaxSteps];
    DirtyTuner<V> a(0x00, target, bias, stepSize, hysteresis);
    DirtyTuner<V> b(0xA5, target, bias, stepSize, hysteresis);
    run(*a, steps, 0, half, first);
    norv::Autotune<V> copy = *a;
    run(*a, steps, half, count, first);
    run(*b, steps, 0, count, second);
    run(copy, steps, half, count, copied);
    for (int s = 0; s < count; ++s) {
        if (memcmp(&first[s], &second[s], sizeof(Snapshot)) != 0) {
            mismatch("two fresh tuners", s);
        }
        if (s >= half && memcmp(&first[s], &copied[s], sizeof(Snapshot)) != 0) {
            mismatch("a copy", s);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    if (input.take<uint8_t>() % 2 == 0) {
        fuzz<double>(input);
    } else {
        fuzz<float>(input);
    }
    return 0;
}

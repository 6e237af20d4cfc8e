// Fuzzes norv::PID<double> and norv::PID<float> with gains, measurements, set points, time
// stamps and intervals of any bit pattern. The script runs on two controllers built over memory
// of different garbage, and on a copy taken halfway: all must give the same bits at every step,
// and each setter's value must come back from its getter unchanged.
//
// Input: a type byte (even: double, odd: float), the three gains, then records of an operation
// byte, a value and a 64-bit time stamp or interval.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "PID.h"
#include "input.h"

namespace {

const int kMaxSteps = 64;

// The bits of a value, NaN payloads and the sign of zero included.
template <typename V>
unsigned long long bitsOf(V v) {
    unsigned long long bits = 0;
    memcpy(&bits, &v, sizeof v);
    return bits;
}

template <typename V>
bool sameBits(V a, V b) {
    return bitsOf(a) == bitsOf(b);
}

[[noreturn]] void mismatch(const char* what, int step) {
    fprintf(stderr, "mismatch in %s at step %d\n", what, step);
    abort();
}

template <typename V>
struct Step {
    uint8_t op;
    V value;
    unsigned long time;
};

// Runs the steps on a controller, recording the output after each.
template <typename V>
void run(norv::PID<V>& pid, const Step<V>* steps, int from, int to, V* outputs) {
    for (int s = from; s < to; ++s) {
        const Step<V>& step = steps[s];
        switch (step.op % 6) {
            case 0:
                pid.setInput(step.value, step.time);
                break;
            case 1:
                if (!sameBits(pid.update(step.value, step.time), pid.getOutput())) {
                    mismatch("update's result", s);
                }
                break;
            case 2:
                if (!sameBits(pid.setKp(step.value).getKp(), step.value)) {
                    mismatch("kp", s);
                }
                break;
            case 3:
                if (!sameBits(pid.setKi(step.value).getKi(), step.value)) {
                    mismatch("ki", s);
                }
                break;
            case 4:
                if (!sameBits(pid.setKd(step.value).getKd(), step.value)) {
                    mismatch("kd", s);
                }
                break;
            default:
                if (!sameBits(pid.setTarget(step.value).getTarget(), step.value)) {
                    mismatch("target", s);
                }
                break;
        }
        outputs[s] = pid.getOutput();
    }
}

// A controller constructed over storage filled with `garbage`, so that a field the constructor
// leaves unset shows as a difference between two of them.
template <typename V>
class Dirty {
  public:
    Dirty(unsigned char garbage, V kp, V ki, V kd) {
        memset(storage_, garbage, sizeof storage_);
        pid_ = new (storage_) norv::PID<V>(kp, ki, kd);
    }
    ~Dirty() { pid_->~PID(); }
    Dirty(const Dirty&) = delete;
    Dirty& operator=(const Dirty&) = delete;

    norv::PID<V>& operator*() { return *pid_; }

  private:
    alignas(norv::PID<V>) unsigned char storage_[sizeof(norv::PID<V>)];
    norv::PID<V>* pid_;
};

template <typename V>
void fuzz(Input& input) {
    const V kp = input.take<V>();
    const V ki = input.take<V>();
    const V kd = input.take<V>();
    Step<V> steps[kMaxSteps] = {};
    int count = 0;
    while (input.size() > 0 && count < kMaxSteps) {
        steps[count].op = input.take<uint8_t>();
        steps[count].value = input.take<V>();
        steps[count].time = input.take<unsigned long>();
        ++count;
    }
    const int half = count / 2;
    V first[kMaxSteps];
    V second[kMaxSteps];
    V copied[kMaxSteps];
    Dirty<V> a(0x00, kp, ki, kd);
    Dirty<V> b(0xA5, kp, ki, kd);
    run(*a, steps, 0, half, first);
    norv::PID<V> copy = *a;
    run(*a, steps, half, count, first);
    run(*b, steps, 0, count, second);
    run(copy, steps, half, count, copied);
    for (int s = 0; s < count; ++s) {
        if (!sameBits(first[s], second[s])) {
            mismatch("output of two fresh controllers", s);
        }
        if (s >= half && !sameBits(first[s], copied[s])) {
            mismatch("output of a copy", s);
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

// Fuzzes norv::PID<double> and norv::PID<float> with gains, measurements, set points, time
// stamps and intervals of any bit pattern. The script runs on two controllers built over memory
// of different garbage, and on a copy taken halfway: all must give the same bits at every step,
// and each setter's value must come back from its getter unchanged.
//
// Input: a type byte (even: double, odd: float), the three gains, then records of an operation
// byte, a value and a 64-bit time stamp or interval.
#include "PID.h"
#include "replay.h"

namespace {

// Runs records [from, to) on a controller, recording the output after each.
template <typename V>
void run(norv::PID<V>& pid, const Record<V>* records, int from, int to, V* outputs) {
    for (int s = from; s < to; ++s) {
        const Record<V>& r = records[s];
        switch (r.op % 6) {
            case 0:
                pid.setInput(r.a, r.time);
                break;
            case 1:
                check(sameBits(pid.update(r.a, r.time), pid.getOutput()), "update's result", s);
                break;
            default:
                setAndReadBack(pid, r.op % 6 - 2, r.a, s);
                break;
        }
        outputs[s] = pid.getOutput();
    }
}

template <typename V>
void fuzz(Input& input) {
    const Script<V> script(input, 1);
    V outputs[kMaxRecords] = {};
    replay<norv::PID<V>>(
        outputs, script.count,
        [&](norv::PID<V>& pid, int from, int to, V* out) {
            run(pid, script.records, from, to, out);
        },
        script.kp, script.ki, script.kd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return byValueType(data, size, [](Input& input, auto zero) { fuzz<decltype(zero)>(input); });
}

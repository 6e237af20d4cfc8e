// Fuzzes norv::Controller<double> and norv::Controller<float> with gains, settings,
// measurements, time stamps and intervals of any bit pattern. The script runs on two controllers
// built over memory of different garbage, on a copy taken halfway, and on one that takes the
// other road through the step (the one that skips known operations on boards without a float
// unit, or the full one): all must give the same bits at every step, and setters must hand
// their values back unchanged.
//
// Input: a type byte (even: double, odd: float), the three gains, then records of an operation
// byte, two values and a 64-bit time stamp or interval.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "Controller.h"
#include "input.h"

namespace {

const int kMaxSteps = 64;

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
        return this->template stepAs<!C::kSkipKnown>(value, interval);
    }
};

template <typename V>
struct Record {
    uint8_t op;
    V a, b;
    unsigned long time;
};

template <typename V>
void check(bool same, const char* what, int s) {
    if (!same) {
        mismatch(what, s);
    }
}

// Runs records [from, to) on a controller, recording the output after each.
template <typename V>
void run(Twin<V>& c, bool other, const Record<V>* records, int from, int to, V* outputs) {
    typedef norv::Controller<V> C;
    for (int s = from; s < to; ++s) {
        const Record<V>& r = records[s];
        switch (r.op % 20) {
            case 0:
                check<V>(sameBits(c.feed(other, r.a, r.time), c.getOutput()), "feed", s);
                break;
            case 1:
                check<V>(sameBits(c.step(other, r.a, r.time), c.getOutput()), "update", s);
                break;
            case 2:
                check<V>(sameBits(c.setKp(r.a).getKp(), r.a), "kp", s);
                break;
            case 3:
                check<V>(sameBits(c.setKi(r.a).getKi(), r.a), "ki", s);
                break;
            case 4:
                check<V>(sameBits(c.setKd(r.a).getKd(), r.a), "kd", s);
                break;
            case 5:
                check<V>(sameBits(c.setTarget(r.a).getTarget(), r.a), "target", s);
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
                check<V>(sameBits(c.getProportionalWeight(), r.a), "weight", s);
                break;
            case 11:
                c.setFilterTime(r.a);
                break;
            case 12:
                c.setFilterN(r.a);
                break;
            case 13:
                check<V>(sameBits(c.setFeedForward(r.a).getFeedForward(), r.a), "ff", s);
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

// A controller constructed over storage filled with `garbage`, so that a field the constructor
// leaves unset shows as a difference between two of them.
template <typename V>
class Dirty {
  public:
    Dirty(unsigned char garbage, V kp, V ki, V kd) {
        memset(storage_, garbage, sizeof storage_);
        c_ = new (storage_) Twin<V>(kp, ki, kd);
    }
    ~Dirty() { c_->~Twin(); }
    Dirty(const Dirty&) = delete;
    Dirty& operator=(const Dirty&) = delete;

    Twin<V>& operator*() { return *c_; }

  private:
    alignas(Twin<V>) unsigned char storage_[sizeof(Twin<V>)];
    Twin<V>* c_;
};

template <typename V>
void fuzz(Input& input) {
    const V kp = input.take<V>();
    const V ki = input.take<V>();
    const V kd = input.take<V>();
    Record<V> records[kMaxSteps] = {};
    int count = 0;
    while (input.size() > 0 && count < kMaxSteps) {
        records[count].op = input.take<uint8_t>();
        records[count].a = input.take<V>();
        records[count].b = input.take<V>();
        records[count].time = input.take<unsigned long>();
        ++count;
    }
    const int half = count / 2;
    V first[kMaxSteps];
    V second[kMaxSteps];
    V copied[kMaxSteps];
    V other[kMaxSteps];
    Dirty<V> a(0x00, kp, ki, kd);
    Dirty<V> b(0xA5, kp, ki, kd);
    Twin<V> c(kp, ki, kd);
    run(*a, false, records, 0, half, first);
    Twin<V> copy = *a;
    run(*a, false, records, half, count, first);
    run(*b, false, records, 0, count, second);
    run(copy, false, records, half, count, copied);
    run(c, true, records, 0, count, other);
    for (int s = 0; s < count; ++s) {
        check<V>(sameBits(first[s], second[s]), "output of two fresh controllers", s);
        check<V>(s < half || sameBits(first[s], copied[s]), "output of a copy", s);
        // NaN payloads may differ between the roads; every other value must not.
        check<V>(sameBits(first[s], other[s]) || (first[s] != first[s] && other[s] != other[s]),
                 "output of the other road", s);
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

// The frame the controller and tuner targets share: a script of records read from the input is
// run on two objects built over memory of different garbage and, from halfway, on a copy of one;
// all must give the same bits at every record. Also the checks both controllers share.
#ifndef NORV_FUZZ_REPLAY_H
#define NORV_FUZZ_REPLAY_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "input.h"

const int kMaxRecords = 64;

// The bits of a value, NaN payloads and the sign of zero included.
template <typename V>
unsigned long long bitsOf(V v) {
    unsigned long long bits = 0;
    memcpy(&bits, &v, sizeof v);
    return bits;
}

// Whether two values, or two results made of them, are the same to the bit. A single value is
// compared in a register: memcmp goes through the sanitizer's checks, too slow for every step.
template <typename T>
bool sameBits(const T& a, const T& b) {
    if constexpr (sizeof(T) <= sizeof(unsigned long long)) {
        return bitsOf(a) == bitsOf(b);
    } else {
        return memcmp(&a, &b, sizeof a) == 0;
    }
}

[[noreturn]] inline void mismatch(const char* what, int record) {
    fprintf(stderr, "mismatch in %s at step %d\n", what, record);
    abort();
}

inline void check(bool same, const char* what, int record) {
    if (!same) {
        mismatch(what, record);
    }
}

// One operation of a script: which, up to two values, and a time stamp, an interval or a count.
template <typename V>
struct Record {
    uint8_t op;
    V a;
    V b;
    unsigned long time;
};

// Reads records until the input or the room ends; each carries `values` values (1 or 2), so
// with one, `b` stays zero.
template <typename V>
int takeRecords(Input& input, int values, Record<V> (&records)[kMaxRecords]) {
    int count = 0;
    while (input.size() > 0 && count < kMaxRecords) {
        Record<V>& r = records[count++];
        r.op = input.take<uint8_t>();
        r.a = input.take<V>();
        r.b = values == 2 ? input.take<V>() : V(0);
        r.time = input.take<unsigned long>();
    }
    return count;
}

// An object constructed over storage filled with `garbage`, so that a field the constructor
// leaves unset shows as a difference between two of them.
template <typename T>
class Dirty {
  public:
    template <typename... Args>
    explicit Dirty(unsigned char garbage, Args... args) {
        memset(storage_, garbage, sizeof storage_);
        object_ = new (storage_) T(args...);
    }
    ~Dirty() { object_->~T(); }
    Dirty(const Dirty&) = delete;
    Dirty& operator=(const Dirty&) = delete;

    T& operator*() { return *object_; }

  private:
    alignas(T) unsigned char storage_[sizeof(T)];
    T* object_;
};

// Runs records [0, count) on two Ts built from `args` over different garbage, and
// [count / 2, count) again on a copy of the first taken halfway. `run(object, from, to, out)`
// runs records [from, to) and leaves the result of each in out[record]; the first object's
// results are left in `first` for the target's own checks.
template <typename T, typename Result, typename Run, typename... Args>
void replay(Result (&first)[kMaxRecords], int count, Run run, Args... args) {
    // Static: a tuner's results are large for a fuzzer's stack.
    static Result second[kMaxRecords];
    static Result copied[kMaxRecords];
    const int half = count / 2;
    Dirty<T> a(0x00, args...);
    Dirty<T> b(0xA5, args...);
    run(*a, 0, half, first);
    T copy = *a;
    run(*a, half, count, first);
    run(*b, 0, count, second);
    run(copy, half, count, copied);
    for (int s = 0; s < count; ++s) {
        check(sameBits(first[s], second[s]), "two built over different garbage", s);
        check(s < half || sameBits(first[s], copied[s]), "a copy taken halfway", s);
    }
}

// A controller's script: its three gains, then records of `values` values each.
template <typename V>
struct Script {
    Script(Input& input, int values)
        : kp(input.take<V>()),
          ki(input.take<V>()),
          kd(input.take<V>()),
          count(takeRecords(input, values, records)) {}

    const V kp;
    const V ki;
    const V kd;
    Record<V> records[kMaxRecords] = {};
    const int count;
};

// Sets a controller's kp, ki, kd or target (`which` 0 to 3) to `value`, which its getter must
// give back to the bit.
template <typename C, typename V>
void setAndReadBack(C& c, int which, V value, int record) {
    switch (which) {
        case 0:
            check(sameBits(c.setKp(value).getKp(), value), "kp", record);
            break;
        case 1:
            check(sameBits(c.setKi(value).getKi(), value), "ki", record);
            break;
        case 2:
            check(sameBits(c.setKd(value).getKd(), value), "kd", record);
            break;
        default:
            check(sameBits(c.setTarget(value).getTarget(), value), "target", record);
            break;
    }
}

// Calls fuzz(input, V()) on the rest of the input, with V double when the first byte is even
// and float when it is odd.
template <typename Fuzz>
int byValueType(const uint8_t* data, size_t size, Fuzz fuzz) {
    Input input(data, size);
    if (input.take<uint8_t>() % 2 == 0) {
        fuzz(input, 0.0);
    } else {
        fuzz(input, 0.0f);
    }
    return 0;
}

#endif  // NORV_FUZZ_REPLAY_H

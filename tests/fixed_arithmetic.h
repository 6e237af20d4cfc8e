// The saturating arithmetic of the fixed-point controller as a table of cases, shared by the
// host's test and the board program: the ATmega328P works the sums out in its own code, so each
// board must give the host's results for them.
#ifndef NORV_TESTS_FIXED_ARITHMETIC_H
#define NORV_TESTS_FIXED_ARITHMETIC_H

#include "FixedController.h"
#include "closed_loop.h"

namespace fixed_arithmetic {

typedef norv::FixedController F;
typedef F::Value Q;

struct Case {
    const char* name;
    Q a, b, sum, difference, product;
};

// The most negative word, which the range leaves out.
constexpr Q kLowest = -F::MAX - 1;

const Case kCases[] = {
    {"small", F::fromDouble(1.5), F::fromDouble(2.25), F::fromDouble(3.75), F::fromDouble(-0.75),
     F::fromDouble(3.375)},
    {"signs", F::fromDouble(-1.5), F::fromDouble(2.25), F::fromDouble(0.75), F::fromDouble(-3.75),
     F::fromDouble(-3.375)},
    {"half up", 1, F::ONE / 2, F::ONE / 2 + 1, 1 - F::ONE / 2, 1},
    {"half down", -1, F::ONE / 2, F::ONE / 2 - 1, -1 - F::ONE / 2, -1},
    {"below half", 1, F::ONE / 2 - 1, F::ONE / 2, 2 - F::ONE / 2, 0},
    {"sum high", F::MAX, 1, F::MAX, F::MAX - 1, 32768},
    {"sum low", F::MIN, -1, F::MIN, F::MIN + 1, 32768},
    {"both high", F::MAX, F::MAX, F::MAX, 0, F::MAX},
    {"both low", F::MIN, F::MIN, F::MIN, 0, F::MAX},
    {"product high", F::fromDouble(300), F::fromDouble(200), F::fromDouble(500), F::fromDouble(100),
     F::MAX},
    {"product low", F::fromDouble(-300), F::fromDouble(200), F::fromDouble(-100),
     F::fromDouble(-500), F::MIN},
    // Exactly 2^31, one past the range: its end, not the most negative word (and negated, -MAX).
    {"product of exactly 32768", 128 * F::ONE, 256 * F::ONE, 384 * F::ONE, -128 * F::ONE, F::MAX},
    {"the most negative word", kLowest, 0, F::MIN, F::MIN, 0},
    {"the most negative word second", -5, kLowest, F::MIN, F::MAX - 5, 163840},
    {"extremes", F::MAX, F::MIN, 0, F::MAX, F::MIN},
};

// The products' Q8.24 form too, which the controller keeps to itself.
struct Exposed : F {
    using F::mul24;
};

// The sum, difference and both products of many operands of every size and sign, from a
// generator of integers alone, hashed: a carry lost in a product shows here. kSweepHash is the
// host's.
inline unsigned long long sweepHash(int count) {
    F::Word state = 2463534242u;
    const auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const auto operand = [&next]() {
        const F::Word bits = next();
        const Q v = static_cast<Q>(next() >> (1 + (bits & 31u) % 31u));
        return (bits & 32u) != 0 ? -v : v;
    };
    closed_loop::TraceHash hash;
    for (int k = 0; k < count; ++k) {
        const Q a = operand();
        const Q b = operand();
        hash.add(F::add(a, b));
        hash.add(F::sub(a, b));
        hash.add(F::mul(a, b));
        hash.add(Exposed::mul24(a, b));
    }
    return hash.value;
}
const int kSweepCount = 4000;
const unsigned long long kSweepHash = 0xbb9d3dd413ce4fd7ULL;

}  // namespace fixed_arithmetic

#endif  // NORV_TESTS_FIXED_ARITHMETIC_H

// The arithmetic helpers: values and result types as board code relies on them, the random
// generator's sequence and ranges, and the bit operations.
#include "Arithmetic.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>

#include <string>
#include <type_traits>

namespace {

// Result types follow the usual arithmetic conversions, as the board's expressions do.
static_assert(std::is_same_v<decltype(min(1UL, 2)), unsigned long>);
// The integer is converted to float and not to double.
static_assert(std::is_same_v<decltype(max(1.5f, 2)), float>);
// Two bytes stay a byte, as nothing is computed with them, whereas sq multiplies and so promotes
// its byte to int.
static_assert(std::is_same_v<decltype(min(byte{1}, byte{2})), byte>);
// All three arguments shape the result: the double value wins over the int and long bounds.
static_assert(std::is_same_v<decltype(constrain(1.0, 0, 2L)), double>);
static_assert(std::is_same_v<decltype(sq(byte{3})), int>);
static_assert(std::is_same_v<decltype(abs(2UL)), unsigned long>);
static_assert(std::is_same_v<decltype(word(1, 2)), word>);
// Needs the helpers to be usable in constant expressions, so making one of them an ordinary
// run-time function breaks the build.
static_assert(min(3, 4) == 3 && max(3, 4) == 4 && constrain(9, 0, 5) == 5, "constant");

// One named check. Both values are stored as T, so a row tests the value after conversion, while
// result types are left to the assertions above. Braces reject narrowing, which is why some signed
// results are cast before going into an unsigned table.
template <typename T>
struct Case {
    const char* name;
    T got;
    T expected;
};

// T has to be given at the call, because it cannot be deduced from nested braces. Doubles are
// compared exactly, and a failing row does not stop those after it.
template <typename T>
void expectAll(std::initializer_list<Case<T>> cases) {
    for (const Case<T>& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.name;
    }
}

TEST(Arithmetic, MinAndMax) {
    // 3000000000 does not fit in 32 bits, so the last two rows fail if the arguments are not
    // widened to long.
    expectAll<long>({
        {"MinInts", min(3, -4), -4},
        {"MaxInts", max(3, -4), 3},
        {"MinOfEqual", min(5, 5), 5},
        {"MinWidensToLong", min(7, 3000000000L), 7},
        {"MaxWidensToLong", max(7, 3000000000L), 3000000000L},
    });
    expectAll<unsigned long>({
        // -1 becomes the largest unsigned long, as in the board's comparison.
        {"MixedSignednessComparesUnsigned", min(5UL, -1), 5UL},
        {"MaxMixedSignedness", max(5UL, -1), ULONG_MAX},
        {"ElapsedTimeCapped", min(1000UL - 400UL, 100), 100UL},
    });
    // Any ordering comparison with a NaN is false, and the last two rows pin down that the second
    // argument is then the result.
    expectAll<double>({
        {"MinDoubles", min(0.5, -0.25), -0.25},
        {"MaxMixedFloatInt", max(2.5f, 3), 3.0},
        {"MinNanFirstGivesTheSecond", min(NAN, 1.0), 1.0},
        {"MaxNanFirstGivesTheSecond", max(NAN, 1.0), 1.0},
    });
}

TEST(Arithmetic, Constrain) {
    // With reversed bounds the lower one is tested first: -1 is below 10 and gives 10, while 15 is
    // not, but is above 0 and gives 0.
    expectAll<long>({
        {"Inside", constrain(5, 0, 10), 5},
        {"Below", constrain(-5, 0, 10), 0},
        {"Above", constrain(50, 0, 10), 10},
        {"AtLow", constrain(0, 0, 10), 0},
        {"AtHigh", constrain(10, 0, 10), 10},
        {"ReversedBoundsBelow", constrain(-1, 10, 0), 10},
        {"ReversedBoundsOtherwise", constrain(15, 10, 0), 0},
    });
    expectAll<double>({
        {"Floats", constrain(300.5f, 0.0f, 255.0f), 255.0},
        {"MixedTypes", constrain(0.5, 0, 1L), 0.5},
    });
    EXPECT_TRUE(isnan(constrain(NAN, 0.0, 1.0))) << "a NaN compares with nothing";
}

TEST(Arithmetic, Map) {
    // The division comes last and truncates: 512 * 255 / 1023 is 127.6 and gives 127. Inputs
    // outside the range are extended, not clamped, so 20 gives 200, and an empty input range gives
    // the output minimum where the division would be by zero.
    expectAll<long>({
        {"AnalogToByte", map(1023, 0, 1023, 0, 255), 255},
        {"Midpoint", map(512, 0, 1023, 0, 255), 127},
        {"TruncatesTowardsZero", map(3, 0, 10, 0, 1), 0},
        {"Reversed", map(0, 0, 1023, 255, 0), 255},
        {"NegativeOutput", map(5, 0, 10, -100, 100), 0},
        {"NegativeTruncatesTowardsZero", map(1, 0, 3, 0, -2), 0},
        {"OutsideTheRange", map(20, 0, 10, 0, 100), 200},
        {"EmptyInputRangeGivesOutMin", map(7, 3, 3, 40, 50), 40},
    });
}

TEST(Arithmetic, PowersAnglesAndAbs) {
    expectAll<double>({
        {"SqInt", sq(-7), 49},
        {"SqDouble", sq(1.5), 2.25},
        {"Radians", radians(180), PI},
        {"Degrees", degrees(HALF_PI), 90},
        {"TwoPi", TWO_PI, 2 * PI},
        {"DegToRad", DEG_TO_RAD * RAD_TO_DEG, 1},
        {"AbsDouble", abs(-2.5), 2.5},
        {"AbsFloat", abs(-0.25f), 0.25},
        {"RoundIsTheCLibrarys", round(-2.5), -3},
    });
    // The rows above only relate the constants to PI, so PI itself is held against a literal here.
    EXPECT_NEAR(PI, 3.14159265358979, 1e-14);
    // Unsigned values pass through unchanged: 5 - 7 wraps to ULONG_MAX - 1 and does not become 2.
    expectAll<unsigned long long>({
        {"AbsInt", static_cast<unsigned long long>(abs(-3)), 3},
        {"AbsLong", static_cast<unsigned long long>(abs(-3000000000L)), 3000000000ULL},
        {"AbsUnsignedIsItself", abs(7u), 7},
        {"AbsUnsignedLongIsItself", abs(ULONG_MAX), ULONG_MAX},
        {"AbsOfAnElapsedTime", abs(5UL - 7UL), ULONG_MAX - 1},
    });
}

TEST(Arithmetic, BitOperations) {
    // The rows below change b in turn, and a braced list is evaluated from left to right: 0x08,
    // 0x09, 0x01, 0x81, 0x80. Moving a row changes what the later ones expect.
    uint8_t b = 0;
    unsigned long long wide = 0;
    // Volatile, so that the helpers must also accept variables declared as hardware registers are.
    volatile uint8_t reg = 0xF0;
    expectAll<unsigned long long>({
        {"Bit0", bit(0), 1},
        {"Bit63", bit(63), 1ULL << 63},
        {"BitReadSet", static_cast<unsigned long long>(bitRead(0x80, 7)), 1},
        {"BitReadClear", static_cast<unsigned long long>(bitRead(0x80, 6)), 0},
        {"BitReadHigh", static_cast<unsigned long long>(bitRead(1ULL << 40, 40)), 1},
        {"BitSet", bitSet(b, 3), 0x08},
        {"BitSetAgain", bitSet(b, 0), 0x09},
        {"BitClear", bitClear(b, 3), 0x01},
        {"BitWriteOn", bitWrite(b, 7, true), 0x81},
        {"BitWriteOff", bitWrite(b, 0, LOW), 0x80},
        {"BitSetWide", bitSet(wide, 50), 1ULL << 50},
        {"BitClearVolatile", bitClear(reg, 4), 0xE0},
        {"LowByte", lowByte(0x1234), 0x34},
        {"HighByte", highByte(0x1234), 0x12},
        {"HighByteOfNegative", highByte(-2), 0xFF},
        {"WordOfBytes", word(0x12, 0x34), 0x1234},
        {"WordOfAValue", word(70000u), 70000},
        {"MakeWord", makeWord(0xAB, 0xCD), 0xABCD},
    });
    EXPECT_EQ(b, 0x80) << "bitWrite changed the variable in place";
    // 513 is 0x0201, so its high byte is 2.
    const word w = 513;  // the type beside the conversion
    EXPECT_EQ(highByte(w), 2);
    const boolean yes = true;
    EXPECT_TRUE(yes);
}

// The generator is SplitMix64: from seed 0 its first outputs are these published values.
TEST(Random, IsSplitMix64) {
    randomSeed(0);
    const uint64_t first[] = {0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL, 0x06C45D188009454FULL};
    for (const uint64_t expected : first) {
        // Each call takes one output of the generator and reduces it modulo the bound. With a
        // 64-bit long only the first value exceeds LONG_MAX and is changed; the other two come out
        // as they are.
        EXPECT_EQ(static_cast<uint64_t>(random(LONG_MAX)), expected % LONG_MAX);
    }
}

TEST(Random, ASeedRepeatsItsSequence) {
    long a[20];
    randomSeed(42);
    for (long& v : a) {
        v = random(1000);
    }
    randomSeed(42);
    for (const long v : a) {
        EXPECT_EQ(random(1000), v);
    }
    randomSeed(43);
    int same = 0;
    for (const long v : a) {
        // Chance alone gives about 20 / 1000 = 0.02 matches, so five would mean that the sequences
        // are related.
        same += random(1000) == v;
    }
    EXPECT_LT(same, 5) << "another seed, another sequence";
}

struct RangeRow {
    const char* name;
    long low;  // 0 and no low: random(high)
    long high;
    bool oneArgument;
};

// GoogleTest finds this by the argument's type and prints the row's name instead of its raw bytes.
void PrintTo(const RangeRow& row, std::ostream* os) {
    *os << row.name;
}

class RandomRange : public testing::TestWithParam<RangeRow> {};

// Every value in the range appears and nothing outside it; for ranges too wide to cover, the
// draws stay inside.
TEST_P(RandomRange, StaysInsideAndCoversIt) {
    const RangeRow& r = GetParam();
    randomSeed(7);
    // Subtracted as unsigned because LONG_MAX - LONG_MIN overflows a long; here it gives
    // ULONG_MAX. For -8 to -2 it still gives 6.
    const unsigned long width =
        static_cast<unsigned long>(r.high) - static_cast<unsigned long>(r.low);
    // The size must match the limit of 16 used below. Wider ranges are only checked against their
    // bounds.
    bool seen[16] = {};
    for (int k = 0; k < 2000; ++k) {
        const long v = r.oneArgument ? random(r.high) : random(r.low, r.high);
        // Both bounds are asserted before the value becomes an index, so a stray draw ends the
        // test instead of writing outside the array.
        ASSERT_GE(v, r.low);
        ASSERT_LT(v, r.high);
        if (width <= 16) {
            seen[static_cast<unsigned long>(v) - static_cast<unsigned long>(r.low)] = true;
        }
    }
    for (unsigned long k = 0; width <= 16 && k < width; ++k) {
        EXPECT_TRUE(seen[k]) << r.low + static_cast<long>(k) << " never came";
    }
}

INSTANTIATE_TEST_SUITE_P(Random, RandomRange,
                         testing::Values(RangeRow{"One", 0, 1, true}, RangeRow{"Die", 1, 7, false},
                                         RangeRow{"Ten", 0, 10, true},
                                         RangeRow{"Negative", -8, -2, false},
                                         RangeRow{"AcrossZero", -5, 5, false},
                                         RangeRow{"Widest", LONG_MIN, LONG_MAX, false},
                                         RangeRow{"LargestOneArgument", 0, LONG_MAX, true}),
                         [](const testing::TestParamInfo<RangeRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(Random, EmptyRanges) {
    // A bound of zero or less gives 0, and an empty or reversed pair gives its low end, so no
    // remainder by zero is taken.
    EXPECT_EQ(random(0), 0);
    EXPECT_EQ(random(-5), 0);
    EXPECT_EQ(random(5, 5), 5);
    EXPECT_EQ(random(9, 3), 9);
}

TEST(Random, DrawsAreEvenlySpread) {
    // The fixed seed makes the result the same on every run, so the check cannot fail now and then
    // by chance.
    randomSeed(1);
    int counts[10] = {};
    const int n = 100000;
    for (int k = 0; k < n; ++k) {
        ++counts[random(10)];
    }
    // Chi-square with 9 degrees of freedom; above 27.9 happens by chance once in a thousand.
    double chi2 = 0;
    for (const int c : counts) {
        // Each value is expected 10000 times; one that came 10100 times adds 100 * 100 / 10000 = 1
        // to the sum.
        const double d = c - n / 10.0;
        chi2 += d * d / (n / 10.0);
    }
    EXPECT_LT(chi2, 27.9);
}

}  // namespace

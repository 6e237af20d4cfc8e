#include "PID.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "closed_loop.h"
#include "pid_cases.h"

namespace {

// Exposes the protected state so tests can look at what the public interface hides.
template <typename V>
struct Probe : norv::PID<V> {
    using norv::PID<V>::PID;
    using norv::PID<V>::errorMagnitudeChanged;
    using norv::PID<V>::error;
    using norv::PID<V>::lastTime;
    using norv::PID<V>::seconds;
};

class Cases : public testing::TestWithParam<int> {};

TEST_P(Cases, DoubleAndFloatGiveTheTableOutputs) {
    const pid_cases::Case& c = pid_cases::kCases[GetParam()];
    double d = 0;
    EXPECT_EQ(pid_cases::run<norv::PID<double>>(c, &d), -1) << "double output " << d;
    float f = 0;
    EXPECT_EQ(pid_cases::run<norv::PID<float>>(c, &f), -1) << "float output " << f;
}

INSTANTIATE_TEST_SUITE_P(PIDTable, Cases, testing::Range(0, pid_cases::kCaseCount),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(pid_cases::kCases[info.param].name);
                         });

// With ki = 1 and one unit of error from zero, the output is the step's dt itself.
template <typename V>
V dtOf(unsigned long interval) {
    norv::PID<V> pid(0, 1, 0);
    pid.setTarget(1);
    return pid.update(0, interval);
}

TEST(PIDTest, FloatDtIsTheDoubleQuotientNarrowed) {
    EXPECT_EQ(dtOf<float>(3), 0.003f);
    EXPECT_EQ(dtOf<double>(3), 0.003);
    // 2^24 + 3 has no float: converting it first and dividing in float gives another dt.
    EXPECT_EQ(dtOf<float>(16777219UL), 0x1.0624ep+14f);
    EXPECT_NE(dtOf<float>(16777219UL), static_cast<float>(16777219UL) / 1000.0f);
}

// A float controller takes a cheaper road to dt below 2^24 ms; it must give the bits of the
// double quotient narrowed, for every interval a board's 32-bit unsigned long can hold.
TEST(PIDTest, FloatDtHasTheDoubleQuotientsBitsForEvery32BitInterval) {
    const unsigned long count = 1UL << 32;
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<unsigned long> mismatches(threads, 0);
    std::vector<unsigned long> firstBad(threads, 0);
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            for (unsigned long n = w; n < count; n += threads) {
                const float fast = Probe<float>::seconds(n, 0.0f);
                const float exact = static_cast<float>(static_cast<double>(n) / 1000.0);
                uint32_t a = 0;
                uint32_t b = 0;
                memcpy(&a, &fast, sizeof a);
                memcpy(&b, &exact, sizeof b);
                if (a != b && mismatches[w]++ == 0) {
                    firstBad[w] = n;
                }
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    for (unsigned w = 0; w < threads; ++w) {
        EXPECT_EQ(mismatches[w], 0u) << "first at interval " << firstBad[w];
    }
}

TEST(PIDTest, EarlierTimeStampWrapsTheInterval) {
    norv::PID<double> pid(0, 1, 1);
    pid.setTarget(1);
    pid.setInput(0, 1000);
    pid.setInput(0, 500);
    const double hugeDt = static_cast<double>(0UL - 500UL) / 1000.0;
    // The integral jumps by the wrapped dt; the derivative's difference is zero.
    EXPECT_EQ(pid.getOutput(), hugeDt + 1.0);
}

TEST(PIDTest, SettersChainOnTheSameObject) {
    norv::PID<double> pid(0, 0, 0);
    norv::PID<double>& same = pid.setKp(1).setKi(2).setKd(3).setTarget(4);
    EXPECT_EQ(&same, &pid);
    EXPECT_EQ(pid.getKp(), 1);
    EXPECT_EQ(pid.getKi(), 2);
    EXPECT_EQ(pid.getKd(), 3);
    EXPECT_EQ(pid.getTarget(), 4);
}

TEST(PIDTest, StartsAtZeroAndIsAPlainValue) {
    Probe<float> pid(1, 2, 3);
    EXPECT_EQ(pid.getOutput(), 0);
    EXPECT_EQ(pid.getTarget(), 0);
    EXPECT_EQ(pid.error, 0);
    EXPECT_EQ(pid.lastTime, 0u);
    static_assert(std::is_trivially_copyable<norv::PID<double>>::value, "");
    static_assert(!std::is_polymorphic<norv::PID<double>>::value, "");
    static_assert(sizeof(norv::PID<double>) == sizeof(unsigned long) + 7 * sizeof(double), "");
}

TEST(PIDTest, UntimedFeedTakesTheTimeFromMillis) {
    Probe<double> pid(0, 0, 0);
    const unsigned long before = millis();
    pid.setInput(0);
    const unsigned long after = millis();
    EXPECT_GE(pid.lastTime, before);
    EXPECT_LE(pid.lastTime, after);
}

TEST(PIDTest, NonFiniteInputsPropagate) {
    norv::PID<double> pid(1, 1, 1);
    EXPECT_TRUE(std::isnan(pid.update(std::numeric_limits<double>::quiet_NaN(), 10)));
    norv::PID<float> inf(1, 0, 0);
    // An infinite error times a zero gain is NaN, so the output is NaN too.
    EXPECT_TRUE(std::isnan(inf.update(-std::numeric_limits<float>::infinity(), 10)));
}

struct SignRow {
    const char* name;
    double stored, next;
    bool changed;
};

void PrintTo(const SignRow& row, std::ostream* os) {
    *os << row.name;
}

class SignChange : public testing::TestWithParam<SignRow> {};

TEST_P(SignChange, OnlyAStrictChangeOfSignCounts) {
    const SignRow& row = GetParam();
    Probe<double> pid(0, 0, 0);
    pid.error = row.stored;
    EXPECT_EQ(pid.errorMagnitudeChanged(row.next), row.changed);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    PIDTest, SignChange,
    testing::Values(SignRow{"PlusToMinus", 2, -1, true}, SignRow{"MinusToPlus", -0.5, 3, true},
                    SignRow{"SameSign", 2, 1, false}, SignRow{"ToZero", 2, 0, false},
                    SignRow{"FromZero", 0, -1, false},
                    SignRow{"NegativeZeroToPlus", -0.0, 1, false},
                    SignRow{"NaNStored", kNaN, 1, false}, SignRow{"NaNNew", -1, kNaN, false}),
    [](const testing::TestParamInfo<SignRow>& info) { return std::string(info.param.name); });

// The check's loop, bit for bit: the first steps against the published trace, the end against
// its 17 significant digits, and every step of both types through the trace hash.
TEST(PIDTest, ClosedLoopTraceIsExact) {
    struct FirstSteps {
        double out[2] = {0, 0};
        double ds[2] = {0, 0};
        void operator()(int i, double o, double d) {
            if (i < 2) {
                out[i] = o;
                ds[i] = d;
            }
        }
    } first;
    const double final = closed_loop::run<double>(first);
    EXPECT_EQ(first.out[0], 2730.15);
    EXPECT_EQ(first.ds[0], 27.2035);
    EXPECT_NEAR(first.out[1], -2445.35, 0.01);
    EXPECT_NEAR(first.ds[1], 29.953, 0.001);
    char text[32];
    snprintf(text, sizeof text, "%.17g", final);
    EXPECT_STREQ(text, "29.999999999999815");

    closed_loop::TraceHash doubles;
    closed_loop::run<double>(doubles);
    EXPECT_EQ(doubles.value, closed_loop::kDoubleTraceHash);
    closed_loop::TraceHash floats;
    EXPECT_EQ(closed_loop::run<float>(floats), 0x1.dffffep+4f);
    EXPECT_EQ(floats.value, closed_loop::kFloatTraceHash);
}

}  // namespace

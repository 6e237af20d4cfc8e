// Print's decimal integers and two-decimal doubles into a counting device, against
// std::to_chars and snprintf producing the same text into a buffer.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <charconv>
#include <random>
#include <vector>

#include "devices.h"

namespace {

// Measures how fast numbers become decimal text by running different formatters over the same
// prepared values. Each pass turns a whole vector into a Tally of byte count and byte sum, which
// gives the formatters a common result to compare and leaves the optimizer no unused text to drop.
// The input vectors are built once during static initialization, outside the timed loops, and the
// registrations at the end pair each input with its formatters.
const size_t kValues = 256;

// The fixed seed gives every run the same values, so timings of separate runs stay comparable.
std::vector<unsigned long> randomU64() {
    std::mt19937_64 rng(7);
    std::vector<unsigned long> v(kValues);
    for (unsigned long& x : v) {
        x = rng();
    }
    return v;
}

std::vector<int> smallInts() {
    std::mt19937 rng(7);
    std::vector<int> v(kValues);
    for (int& x : v) {
        // The remainder keeps values in 0 to 999, so texts have one to three digits and no sign.
        x = static_cast<int>(rng() % 1000);
    }
    return v;
}

std::vector<double> readings() {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> range(-1000.0, 1000.0);
    std::vector<double> v(kValues);
    for (double& x : v) {
        x = range(rng);
    }
    return v;
}

// The bytes and their sum, as Counter keeps them, for a text in a buffer.
struct Tally {
    size_t bytes = 0;
    size_t sum = 0;
    void add(const char* text, size_t size) {
        for (size_t k = 0; k < size; ++k) {
            // The cast keeps a byte above 127 from turning negative where char is signed. The text
            // "42" adds 52 + 50 = 102 here and 2 to bytes.
            sum += static_cast<unsigned char>(text[k]);
        }
        bytes += size;
    }
};

template <typename T>
Tally viaToChars(const std::vector<T>& values) {
    Tally tally;
    for (const T x : values) {
        // A 64-bit integer needs at most 20 characters, sign included, and to_chars writes no
        // terminator, so the length comes from r.ptr.
        char buf[24];
        const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x);
        tally.add(buf, static_cast<size_t>(r.ptr - buf));
    }
    return tally;
}

template <typename T>
Tally viaSnprintf(const std::vector<T>& values, const char* format) {
    Tally tally;
    for (const T x : values) {
        char buf[32];
        // The format must match T, as snprintf cannot check it. The returned length leaves out the
        // terminator, so "-12.50" counts as 6 bytes.
        const int n = snprintf(buf, sizeof buf, format, x);
        tally.add(buf, static_cast<size_t>(n));
    }
    return tally;
}

// The second argument of print is the base for integers and the number of decimals for doubles. A
// new Counter per call starts the totals at zero.
template <typename T>
Tally viaPrint(const std::vector<T>& values, int baseOrDigits) {
    Counter out;
    for (const T x : values) {
        out.print(x, baseOrDigits);
    }
    Tally tally;
    tally.bytes = out.bytes;
    tally.sum = out.sum;
    return tally;
}

// Each iteration hands its tally to DoNotOptimize, whose memory clobber also keeps the compiler
// from formatting the unchanged values only once.
template <typename T>
void finish(benchmark::State& state, const std::vector<T>& values) {
    // Items are single numbers: 10 iterations over 256 values count as 2560. Call this after the
    // loop, when the iteration count is final.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
    state.SetLabel("number");
}

// The library's integer rows first check that it prints what to_chars prints.
template <typename T>
void printDecimal(benchmark::State& state, const std::vector<T>& values) {
    // Both passes run before the loop, so the check costs no measured time.
    const Tally want = viaToChars(values);
    const Tally got = viaPrint(values, DEC);
    if (want.bytes != got.bytes || want.sum != got.sum) {
        state.SkipWithError("print and to_chars disagree");
        return;
    }
    Tally last;
    for (auto _ : state) {
        last = viaPrint(values, DEC);
        benchmark::DoNotOptimize(last);
    }
    finish(state, values);
}

template <typename T>
void toChars(benchmark::State& state, const std::vector<T>& values) {
    Tally last;
    for (auto _ : state) {
        last = viaToChars(values);
        benchmark::DoNotOptimize(last);
    }
    finish(state, values);
}

// Also serves doubles, given a format such as "%.2f".
template <typename T>
void printfDecimal(benchmark::State& state, const std::vector<T>& values, const char* format) {
    Tally last;
    for (auto _ : state) {
        last = viaSnprintf(values, format);
        benchmark::DoNotOptimize(last);
    }
    finish(state, values);
}

void printTwoDecimals(benchmark::State& state, const std::vector<double>& values) {
    Tally last;
    for (auto _ : state) {
        last = viaPrint(values, 2);
        benchmark::DoNotOptimize(last);
    }
    finish(state, values);
}

const std::vector<unsigned long> kRandom = randomU64();
const std::vector<int> kSmall = smallInts();
const std::vector<double> kReadings = readings();

// Rows that share the name up to the last slash format the same vector and are meant to be read
// against each other.
BENCHMARK_CAPTURE(printDecimal, random_u64, kRandom)->Name("print_dec/random_u64/norv");
BENCHMARK_CAPTURE(toChars, random_u64, kRandom)->Name("print_dec/random_u64/to_chars");
BENCHMARK_CAPTURE(printfDecimal, random_u64, kRandom, "%lu")->Name("print_dec/random_u64/snprintf");
BENCHMARK_CAPTURE(printDecimal, small_int, kSmall)->Name("print_dec/small_int/norv");
BENCHMARK_CAPTURE(toChars, small_int, kSmall)->Name("print_dec/small_int/to_chars");
BENCHMARK_CAPTURE(printfDecimal, small_int, kSmall, "%d")->Name("print_dec/small_int/snprintf");
BENCHMARK_CAPTURE(printTwoDecimals, reading, kReadings)->Name("print_double_2/reading/norv");
BENCHMARK_CAPTURE(printfDecimal, reading, kReadings, "%.2f")
    ->Name("print_double_2/reading/snprintf");

}  // namespace

// Stream's parseInt and find over a device in memory, against strtol, std::search and memmem over
// the same bytes. The rows are per byte; find runs at two input sizes, so a cost that grows
// faster than the input shows as a rising time per byte.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>

#include "devices.h"

namespace {

// Numbers of up to five digits, some negative, one space after each: about 64 KiB.
struct Numbers {
    std::string text;
    int count = 0;
};

Numbers numbers() {
    std::mt19937 rng(11);
    std::uniform_int_distribution<long> range(-99999, 99999);
    Numbers n;
    while (n.text.size() < (1u << 16)) {
        n.text += std::to_string(range(rng)) + ' ';
        ++n.count;
    }
    return n;
}

const Numbers kNumbers = numbers();

long sumByParseInt(MemoryStream& in) {
    in.rewind();
    long sum = 0;
    for (int k = 0; k < kNumbers.count; ++k) {
        sum += in.parseInt();
    }
    return sum;
}

long sumByStrtol() {
    const char* p = kNumbers.text.c_str();
    long sum = 0;
    for (int k = 0; k < kNumbers.count; ++k) {
        char* end = nullptr;
        sum += strtol(p, &end, 10);
        p = end;
    }
    return sum;
}

void perByte(benchmark::State& state, size_t bytes) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.SetLabel("byte");
}

void parseIntNorv(benchmark::State& state) {
    MemoryStream in(kNumbers.text.data(), kNumbers.text.size());
    if (sumByParseInt(in) != sumByStrtol()) {
        state.SkipWithError("parseInt and strtol disagree");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(sumByParseInt(in));
    }
    perByte(state, kNumbers.text.size());
}

void parseIntStrtol(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(sumByStrtol());
    }
    perByte(state, kNumbers.text.size());
}

// A haystack whose only occurrence of the target is at its very end.
struct Haystack {
    std::string text;
    std::string target;
};

// Random lower-case letters and the target "norv".
Haystack shortTarget(size_t size) {
    std::mt19937 rng(13);
    Haystack h{std::string(size, ' '), "norv"};
    for (char& c : h.text) {
        c = static_cast<char>('a' + rng() % 26);
    }
    // Break every earlier occurrence; 'x' is not in the target, so none can form anew.
    for (size_t at = h.text.find(h.target); at != std::string::npos;
         at = h.text.find(h.target, at)) {
        h.text[at] = 'x';
    }
    h.text.replace(size - h.target.size(), h.target.size(), h.target);
    return h;
}

// The target a...ab of the given length over a run of 'a': every byte fails at the last place
// of the target and falls back by one.
Haystack overlapping(size_t size, size_t length) {
    Haystack h{std::string(size, 'a'), std::string(length - 1, 'a') + 'b'};
    h.text[size - 1] = 'b';
    return h;
}

void findNorv(benchmark::State& state, const Haystack& h) {
    MemoryStream in(h.text.data(), h.text.size());
    if (!in.find(h.target.data(), h.target.size()) || in.consumed() != h.text.size()) {
        state.SkipWithError("find did not stop at the end");
        return;
    }
    for (auto _ : state) {
        in.rewind();
        benchmark::DoNotOptimize(in.find(h.target.data(), h.target.size()));
    }
    perByte(state, h.text.size());
}

void findSearch(benchmark::State& state, const Haystack& h) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            std::search(h.text.begin(), h.text.end(), h.target.begin(), h.target.end()));
    }
    perByte(state, h.text.size());
}

void findMemmem(benchmark::State& state, const Haystack& h) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            memmem(h.text.data(), h.text.size(), h.target.data(), h.target.size()));
    }
    perByte(state, h.text.size());
}

void registerFind(const std::string& name, const Haystack& h) {
    benchmark::RegisterBenchmark((name + "/norv").c_str(), findNorv, h);
    benchmark::RegisterBenchmark((name + "/std::search").c_str(), findSearch, h);
    benchmark::RegisterBenchmark((name + "/memmem").c_str(), findMemmem, h);
}

int registerAll() {
    benchmark::RegisterBenchmark("parse_int/64KiB/norv", parseIntNorv);
    benchmark::RegisterBenchmark("parse_int/64KiB/strtol", parseIntStrtol);
    const std::pair<const char*, size_t> sizes[] = {{"64KiB", 1u << 16}, {"1MiB", 1u << 20}};
    for (const auto& size : sizes) {
        registerFind(std::string("find/short/") + size.first, shortTarget(size.second));
        for (size_t length : {4, 16, 64}) {
            registerFind("find/overlap_" + std::to_string(length) + "/" + size.first,
                         overlapping(size.second, length));
        }
    }
    return 0;
}

[[maybe_unused]] const int kRegistered = registerAll();

}  // namespace

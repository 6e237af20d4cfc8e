// The runs the circuit benchmarks share: a sketch's setup() and loop() for ten board seconds an
// iteration on a fresh bench (and circuit), its loop() counting its passes in `passes`, and the
// board rate reported (board_rate.h). A sketch that counts no passes is counted by runs.
#ifndef NORV_BENCH_SKETCH_RUNS_H
#define NORV_BENCH_SKETCH_RUNS_H

#include <benchmark/benchmark.h>
#include <stdint.h>

#include <initializer_list>
#include <string>

#include "Bench.h"
#include "Wire.h"
#include "board_rate.h"
#include "circuit/Circuit.h"

namespace norv::benchruns {

using testbench::Bench;
using testbench::Circuit;

inline constexpr uint64_t kBoardTime = testbench::seconds(10);
inline int64_t passes = 0;

// A circuit's text: an Uno and these parts and connections.
inline std::string uno(const std::string& parts, const std::string& connections) {
    return "{ \"parts\": [ { \"type\": \"wokwi-arduino-uno\", \"id\": \"uno\" }, " + parts +
           " ], \"connections\": [ " + connections + " ] }";
}

// An SSD1306 at 0x3C sent these commands in one transaction, after their control byte.
inline void oledCommands(std::initializer_list<uint8_t> bytes) {
    Wire.beginTransmission(0x3C);
    Wire.write(static_cast<uint8_t>(0x00));
    for (uint8_t b : bytes) {
        Wire.write(b);
    }
    Wire.endTransmission();
}

inline void reportRuns(benchmark::State& state) {
    reportBoardRate(state, passes > 0 ? passes : static_cast<int64_t>(state.iterations()),
                    kBoardTime);
}

// The sketch on the bare bench; `around(bench, run)` scripts the bench's pins or attaches a
// device of its own, and calls run() to run the sketch while they are there.
template <class Around>
void runBare(benchmark::State& state, void (*setup)(), void (*loop)(), Around around) {
    passes = 0;
    for (auto _ : state) {
        Bench bench;
        around(bench, [&bench, setup, loop] { bench.runSketch(setup, loop, kBoardTime); });
    }
    reportRuns(state);
}

inline void runBare(benchmark::State& state, void (*setup)(), void (*loop)()) {
    runBare(state, setup, loop, [](Bench&, const auto& run) { run(); });
}

// The sketch with a circuit: `circuit` is its text, or with `name` null the path of its file.
// `script(bench, circuit)` schedules what the test does during the run; `check(bench, circuit)`
// then says whether the parts showed what the sketch drove, else the row fails with `failure`.
template <class Script, class Check>
void runCircuit(benchmark::State& state, const std::string& circuit, const char* name,
                void (*setup)(), void (*loop)(), Script script, Check check, const char* failure) {
    passes = 0;
    for (auto _ : state) {
        Bench bench;
        Circuit c = name != nullptr ? Circuit(bench, circuit, name) : Circuit(bench, circuit);
        script(bench, c);
        bench.runSketch(setup, loop, kBoardTime);
        if (!check(bench, c)) {
            state.SkipWithError(failure);
            return;
        }
    }
    reportRuns(state);
}

// A row of the catalogue: the circuit's text (empty: the bare bench) and a check of the circuit
// alone.
template <class Check>
void run(benchmark::State& state, const std::string& circuitText, void (*setup)(), void (*loop)(),
         Check check) {
    if (circuitText.empty()) {
        runBare(state, setup, loop);
        return;
    }
    runCircuit(
        state, circuitText, "bench.json", setup, loop, [](Bench&, Circuit&) {},
        [&check](Bench&, Circuit& c) { return check(c); },
        "the part did not show what the sketch drove");
}

}  // namespace norv::benchruns

#endif  // NORV_BENCH_SKETCH_RUNS_H

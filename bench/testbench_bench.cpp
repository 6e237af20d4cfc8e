// The test bench's costs: a wait in board time against the same wait on the console emulation,
// which spends it in processor time.
#include <benchmark/benchmark.h>

#include "Arduino.h"
#include "Bench.h"

namespace {

using norv::testbench::Bench;

// Serial.parseInt() with nothing to read runs out its 1000 ms time-out.
void parseIntTimeOutBench(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Serial.parseInt());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("wait");
}

void parseIntTimeOutConsole(benchmark::State& state) {
    Serial.setTimeout(1000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Serial.parseInt());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("wait");
}

BENCHMARK(parseIntTimeOutBench)->Name("wait_parseInt_1000ms/bench");
// One wait takes a second; one iteration is enough to see it.
BENCHMARK(parseIntTimeOutConsole)->Name("wait_parseInt_1000ms/console")->Iterations(1);

}  // namespace

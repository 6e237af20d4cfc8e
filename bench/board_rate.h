// The counters of a benchmark that runs a sketch on the bench for a given board time per
// iteration: loop passes per second, and board seconds per wall second, the figure that
// bench/table.py holds against its goal.
#ifndef NORV_BENCH_BOARD_RATE_H
#define NORV_BENCH_BOARD_RATE_H

#include <benchmark/benchmark.h>
#include <stdint.h>

inline void reportBoardRate(benchmark::State& state, int64_t passes, uint64_t boardTime) {
    state.SetItemsProcessed(passes);
    state.SetLabel("pass");
    state.counters["board_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(boardTime) / 1e6,
        benchmark::Counter::kIsRate);
}

#endif  // NORV_BENCH_BOARD_RATE_H

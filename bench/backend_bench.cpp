// What the backend costs the console emulation: millis() and the pin lines through the seam,
// against copies of the same functions as they were before it, calling the C library directly.
// The lines go to /dev/null while a row runs, so the rows measure formatting, not a terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include "Arduino.h"

namespace {

// millis() before the seam.
unsigned long millisBefore() {
    static unsigned long last = 0;
    const clock_t ticks = clock();
    if (ticks == static_cast<clock_t>(-1)) {
        return last;
    }
    const unsigned long perSecond = static_cast<unsigned long>(CLOCKS_PER_SEC);
    const unsigned long t = static_cast<unsigned long>(ticks);
    last = t / perSecond * 1000UL + t % perSecond * 1000UL / perSecond;
    return last;
}

// digitalWrite() and pinMode() before the seam. noinline keeps them out-of-line calls, as the
// library's are.
__attribute__((noinline)) void digitalWriteBefore(byte pin, byte value) {
    printf("Set pin[%d] value to %d\n", pin, value);
}

__attribute__((noinline)) void pinModeBefore(byte pin, byte mode) {
    printf("Set pin[%d] mode to %c\n", pin, mode);
}

// Standard output goes to /dev/null for the lifetime of the object.
class Silence {
  public:
    Silence() {
        fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~Silence() {
        fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

  private:
    int saved_;
};

void millisSeam(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(millis());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("call");
}

void millisDirect(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(millisBefore());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("call");
}

// A pinMode and two digitalWrites, the lines a blink prints.
void stubsSeam(benchmark::State& state) {
    const Silence quiet;
    byte level = 0;
    for (auto _ : state) {
        pinMode(13, OUTPUT);
        digitalWrite(13, level);
        digitalWrite(12, static_cast<byte>(level ^ 1));
        level ^= 1;
    }
    state.SetItemsProcessed(3 * state.iterations());
    state.SetLabel("call");
}

void stubsDirect(benchmark::State& state) {
    const Silence quiet;
    byte level = 0;
    for (auto _ : state) {
        pinModeBefore(13, OUTPUT);
        digitalWriteBefore(13, level);
        digitalWriteBefore(12, static_cast<byte>(level ^ 1));
        level ^= 1;
    }
    state.SetItemsProcessed(3 * state.iterations());
    state.SetLabel("call");
}

BENCHMARK(millisSeam)->Name("seam_millis/norv");
BENCHMARK(millisDirect)->Name("seam_millis/before");
BENCHMARK(stubsSeam)->Name("seam_stub_lines/norv");
BENCHMARK(stubsDirect)->Name("seam_stub_lines/before");

}  // namespace

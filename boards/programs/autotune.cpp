// The autotuner's relay experiment on a board, with Autotune<float> and Autotune<double>, on the
// two plants of the host's test: the same trace bit for bit, and the cost of a step. Prints
// what it finds; exits with 0 only when every check passes.
#include "Autotune.h"
#include "autotune_loop.h"
#include "board.h"
#include "report.h"

namespace {

// A 32-bit double is IEEE single: its trace is the float trace.
const unsigned long long kExpectedFloatHash = autotune_loop::kFloatTraceHash;
const unsigned long long kExpectedDoubleHash = sizeof(double) == sizeof(float)
                                                   ? autotune_loop::kFloatTraceHash
                                                   : autotune_loop::kDoubleTraceHash;

template <typename V>
struct Channel {
    static volatile V value;
    static volatile unsigned long time;
};
template <typename V>
volatile V Channel<V>::value;
template <typename V>
volatile unsigned long Channel<V>::time;

// Each step in a timed window; the measurement and time come in through volatile variables, so
// no part of the step can move out of it.
struct TimedFeed {
    unsigned long total, most, steps;
    TimedFeed() : total(0), most(0), steps(0) {}
    template <typename V>
    V operator()(norv::Autotune<V>& tuner, V y, unsigned long t) {
        Channel<V>::value = y;
        Channel<V>::time = t;
        __asm__ __volatile__("" : : "r"(&tuner) : "memory");
        board::interruptsOff();
        const board::Stamp start = board::stamp();
        const V u = tuner.setInput(Channel<V>::value, Channel<V>::time);
        __asm__ __volatile__("" ::: "memory");
        const board::Stamp end = board::stamp();
        board::interruptsOn();
        const unsigned long count = board::elapsed(start, end);
        total += count;
        most = count > most ? count : most;
        ++steps;
        return u;
    }
};

// What the timed window costs with no step in it.
unsigned long windowCost() {
    unsigned long least = ~0UL;
    for (int k = 0; k < 16; ++k) {
        board::interruptsOff();
        const board::Stamp start = board::stamp();
        __asm__ __volatile__("" ::: "memory");
        const board::Stamp end = board::stamp();
        board::interruptsOn();
        const unsigned long count = board::elapsed(start, end);
        least = count < least ? count : least;
    }
    return least;
}

template <typename V>
void runExperiment(const char* what, unsigned long long expected) {
    closed_loop::TraceHash hash;
    TimedFeed feed;
    const unsigned long window = windowCost();
    const bool done = autotune_loop::run<V>(hash, feed);
    report::text("     ");
    report::text(what);
    report::text(" trace ");
    report::hex(hash.value);
    report::text(", host ");
    report::hex(expected);
    report::text("\n");
    report::check(done, what, "finds both limit cycles");
    report::check(hash.value == expected, what, "gives the host's trace");
    report::text("     ");
    report::text(what);
    report::text(" step: ");
    report::ratio(feed.total - window * feed.steps, feed.steps);
    report::text(" ");
    report::text(board::kCountUnit);
    report::text(" per step (most ");
    report::dec(feed.most - window);
    report::text(", over ");
    report::dec(feed.steps);
    report::text(" steps)\n");
}

}  // namespace

int main() {
    board::init();
    runExperiment<float>("Autotune<float>", kExpectedFloatHash);
    runExperiment<double>("Autotune<double>", kExpectedDoubleHash);
    report::finish();
}

// The autotuner's relay experiment on a board, with Autotune<float> and Autotune<double>, on the
// two plants of the host's test: the same trace bit for bit, and the cost of a step. Prints
// what it finds; exits with 0 only when every check passes.
#include "Autotune.h"
#include "autotune_loop.h"
#include "board.h"
#include "measure.h"
#include "report.h"

namespace {

// A 32-bit double is IEEE single: its trace is the float trace.
const unsigned long long kExpectedFloatHash = autotune_loop::kFloatTraceHash;
const unsigned long long kExpectedDoubleHash = sizeof(double) == sizeof(float)
                                                   ? autotune_loop::kFloatTraceHash
                                                   : autotune_loop::kDoubleTraceHash;

using measure::Channel;

// Each step in a timed window; the measurement and time come in through volatile variables, so
// no part of the step can move out of it.
struct TimedFeed {
    unsigned long total, most, steps;
    TimedFeed() : total(0), most(0), steps(0) {}
    template <typename V>
    V operator()(norv::Autotune<V>& tuner, V y, unsigned long t) {
        Channel<V>::value = y;
        Channel<V>::time = t;
        measure::opaque(tuner);
        V u = 0;
        const unsigned long count =
            measure::timed([&] { u = tuner.setInput(Channel<V>::value, Channel<V>::time); });
        total += count;
        most = count > most ? count : most;
        ++steps;
        return u;
    }
};

template <typename V>
void runExperiment(const char* what, unsigned long long expected) {
    closed_loop::TraceHash hash;
    TimedFeed feed;
    const unsigned long window = measure::emptyWindow();
    const bool done = autotune_loop::run<V>(hash, feed);
    report::trace(what, hash.value, expected);
    report::check(done, what, "finds both limit cycles");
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

// The autotuner's relay experiment on a board, with Autotune<float> and Autotune<double>, on the
// two plants of the host's test: the same trace bit for bit. Prints what it finds; exits with 0
// only when every check passes.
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
void runExperiment(const char* what, unsigned long long expected) {
    closed_loop::TraceHash hash;
    const bool done = autotune_loop::run<V>(hash);
    report::text("     ");
    report::text(what);
    report::text(" trace ");
    report::hex(hash.value);
    report::text(", host ");
    report::hex(expected);
    report::text("\n");
    report::check(done, what, "finds both limit cycles");
    report::check(hash.value == expected, what, "gives the host's trace");
}

}  // namespace

int main() {
    board::init();
    runExperiment<float>("Autotune<float>", kExpectedFloatHash);
    runExperiment<double>("Autotune<double>", kExpectedDoubleHash);
    report::finish();
}

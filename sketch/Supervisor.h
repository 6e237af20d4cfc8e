// The runner's supervisor: the sketch runs in a child process, and the runner's own process
// waits for it. Whatever ends the child (its bound, a hang, exit(), a crash, a signal to the
// runner), the supervisor finishes what the child recorded in memory the two share: standard
// output's unwritten bytes, the trace file, and a message saying how the run ended.
#ifndef NORV_SKETCH_SUPERVISOR_H
#define NORV_SKETCH_SUPERVISOR_H

#include <stddef.h>

#include "Guard.h"
#include "Options.h"
#include "Output.h"
#include "RunPage.h"
#include "Trace.h"

namespace norv {
namespace sketch {

// The exit statuses of a run (the README and the usage text list them).
enum Status : int {
    kNormalEnd = 0,
    kRunnerFailed = 1,      // the runner itself could not start the run
    kRefused = 2,           // input refused, before setup()
    kHung = 3,              // the hang guard ended the run
    kCircuitFailed = 4,     // a circuit's scenario step failed, or parts fought on a net
    kCrashed = 5,           // the sketch crashed: a fatal signal, abort(), an uncaught exception
    kExited = 6,            // the sketch called exit()
    kTraceFailed = 7,       // an output file (--trace, --display, --html...) could not be written
    kScenarioTimeOut = 42,  // a circuit's scenario ran out of time
    kSignalBase = 128,      // + the signal that stopped the runner
};

// What the child shares with the supervisor.
struct Shared {
    testbench::Beacon beacon;
    testbench::output::Pending pending;
    volatile int ended = 0;    // the run returned, with `status`
    volatile int status = 0;   // its exit status
    volatile int onBench = 0;  // board times in the beacon are the bench's
    char uncaught[512] = {};   // an uncaught exception's type and what()
    PageLcd lcds[16] = {};     // the circuit's I2C LCDs, for the page
    volatile int lcdCount = 0;
    char output[1 << 16];  // standard output's buffer
};

// In the child: the shared state and the trace's store (nullptr without a trace); both null in
// a process that is not supervised (a test calling run() itself).
Shared* shared();
testbench::TraceStore* sharedTrace();

// Starts the supervision: forks, and returns in the child only. The parent waits for the
// child and exits with the run's status. Nothing happens (it returns in this process,
// unsupervised) when the trace file cannot be opened or the shared memory cannot be had, so
// that run() reports that as it would.
void supervise(const Options& options, const char* program);

// The child's run has returned with `status`: the supervisor need not say how it ended.
void ended(int status);

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_SUPERVISOR_H

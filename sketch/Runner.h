// Runs a sketch on the host as a board's runtime does: setup() once, then loop() over and over,
// here until a bound given on the command line.
#ifndef NORV_SKETCH_RUNNER_H
#define NORV_SKETCH_RUNNER_H

#include <functional>

#include "Options.h"

namespace norv {
namespace sketch {

using Function = void (*)();

// setup() once, then loop() until the first bound of the options is reached.
void run(const Options& options, Function setup, Function loop);
// The same, each pass (setup(), or loop() with the serial hooks after it) run through `passes`.
using Passes = std::function<void(const std::function<void()>&)>;
void run(const Options& options, Function setup, Function loop, const Passes& passes);

// Start-up, before any constructor of the program runs: when the command line asks for the
// test bench, the bench is made now, so that the program's constructors see board time 0 and
// their pin and serial calls are in the trace. A command line that run() will refuse makes
// nothing. run() then uses the bench made here. Before that, the run is put under a supervisor
// (Supervisor.h): this returns in a child process, and the runner's process waits for it.
void startUp(int argc, const char* const* argv);

// The whole program: reads the command line, prints the usage text (--help, exit status 0) or
// an error on standard error (exit status 2), or runs the sketch to its end; the exit statuses
// are those of Supervisor.h.
int run(int argc, const char* const* argv, Function setup, Function loop);

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_RUNNER_H

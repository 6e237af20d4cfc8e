// Runs a sketch on the host as a board's runtime does: setup() once, then loop() over and over,
// here until a bound given on the command line.
#ifndef NORV_SKETCH_RUNNER_H
#define NORV_SKETCH_RUNNER_H

#include "Options.h"

namespace norv {
namespace sketch {

using Function = void (*)();

// setup() once, then loop() until the first bound of the options is reached.
void run(const Options& options, Function setup, Function loop);

// The whole program: reads the command line, prints the usage text (--help, exit status 0) or
// an error on standard error (exit status 2), or runs the sketch to its bound (exit status 0).
int run(int argc, const char* const* argv, Function setup, Function loop);

}  // namespace sketch
}  // namespace norv

#endif  // NORV_SKETCH_RUNNER_H

// The program of every sketch on the host: the sketch supplies setup() and loop().
#include <stdio.h>
#include <stdlib.h>

#include "Halted.h"
#include "Runner.h"

void setup();
void loop();

namespace {

// Runs before the program's constructors: constructors of priority 101 come before those
// without one, in every unit of the program. The C library hands the command line to the
// initializers of the program, as to main.
__attribute__((constructor(101))) void startUp(int argc, char** argv, char** /*environment*/) {
    norv::sketch::startUp(argc, argv);
}

// A board never runs the program's destructors or exit handlers; the host runs them once the
// run is over, and what they do to the board must not show.
void halt() {
    fflush(stdout);
    norv::halt();
}

}  // namespace

// Every exit() of the program comes here first (norv::sketch links with --wrap=exit): the
// board halts before any exit handler or destructor runs, those of statics made during the run
// included, which an exit handler registered by main would only follow.
extern "C" {
[[noreturn]] void __real_exit(int status);   // NOLINT(bugprone-reserved-identifier)
[[noreturn]] void __wrap_exit(int status) {  // NOLINT(bugprone-reserved-identifier)
    halt();
    __real_exit(status);
}
}

int main(int argc, char** argv) {
    // For an exit that does not go through exit() above (one in a shared library): registered
    // once the program's constructors are done, it still comes before their destructors.
    atexit(halt);
    const int status = norv::sketch::run(argc, argv, setup, loop);
    halt();
    return status;
}

// The program of every sketch on the host: the sketch supplies setup() and loop().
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

}  // namespace

int main(int argc, char** argv) {
    return norv::sketch::run(argc, argv, setup, loop);
}

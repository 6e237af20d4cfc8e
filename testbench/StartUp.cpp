// The start-up bench of a sketch under test: made before the program's constructors run, so
// that they see board time and their board calls are traced, as a board's runtime is there
// before the sketch's constructors. Linked only into programs that ask for it:
// norv::testbench_startup names the symbol below to the linker.
#include "Bench.h"

// The symbol that pulls this unit into the program.
extern "C" {
extern const char norv_testbench_start_up;
const char norv_testbench_start_up = 0;
}

namespace {

// Priority 101 runs before every constructor without one, in every unit of the program.
__attribute__((constructor(101))) void startUp() {
    norv::testbench::Bench::makeStartUp();
}

}  // namespace

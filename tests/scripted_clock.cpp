#include "scripted_clock.h"

namespace scripted_clock {

clock_t now = 0;
clock_t step = 0;
int reads = 0;

}  // namespace scripted_clock

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the linker's --wrap gives it
extern "C" clock_t __wrap_clock() {
    ++scripted_clock::reads;
    const clock_t t = scripted_clock::now;
    scripted_clock::now += scripted_clock::step;
    return t;
}

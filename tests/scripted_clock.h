// A processor clock the test scripts, for a test program linked with -Wl,--wrap=clock and
// scripted_clock.cpp: every reading of clock() returns `now`, then moves it on by `step` (0
// holds it still); `reads` counts the readings.
#ifndef NORV_TESTS_SCRIPTED_CLOCK_H
#define NORV_TESTS_SCRIPTED_CLOCK_H

#include <time.h>

namespace scripted_clock {

extern clock_t now;
extern clock_t step;
extern int reads;

}  // namespace scripted_clock

#endif  // NORV_TESTS_SCRIPTED_CLOCK_H

// Standard output kept safe for a supervisor: stdio's buffer lives in memory that a supervising
// process shares, and after each write this process notes which bytes of it are still unwritten,
// so that the supervisor can write them when this process dies before it flushes them (a crash,
// a kill). Without tracking, nothing changes.
#ifndef NORV_TESTBENCH_OUTPUT_H
#define NORV_TESTBENCH_OUTPUT_H

#include <stddef.h>
#include <stdio.h>

namespace norv::testbench::output {

// The unwritten bytes of the buffer: [begin, end).
struct Pending {
    volatile size_t begin = 0;
    volatile size_t end = 0;
};

// Gives standard output `buffer` (of `size` bytes; before anything is printed), line-buffered
// on a terminal and fully buffered otherwise, as stdio would, and notes its unwritten bytes in
// `pending` at each note().
void track(char* buffer, size_t size, Pending* pending);

namespace detail {
extern char* buffer;
extern size_t size;
extern Pending* pending;
void noteNow();
}  // namespace detail

// After each write to standard output.
inline void note() {
    if (detail::pending != nullptr) {
        detail::noteNow();
    }
}

}  // namespace norv::testbench::output

#endif  // NORV_TESTBENCH_OUTPUT_H

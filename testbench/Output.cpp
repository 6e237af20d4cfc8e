#include "Output.h"

#include <unistd.h>

namespace norv::testbench::output {

namespace detail {
char* buffer = nullptr;
size_t size = 0;
Pending* pending = nullptr;

void noteNow() {
#ifdef __GLIBC__
    // stdio's own marks of the bytes it holds; only trusted inside the buffer given to it.
    const char* from = stdout->_IO_write_base;
    const char* to = stdout->_IO_write_ptr;
    if (from >= buffer && to >= from && to <= buffer + size) {
        pending->begin = static_cast<size_t>(from - buffer);
        pending->end = static_cast<size_t>(to - buffer);
    } else {
        pending->begin = pending->end = 0;
    }
#endif
}
}  // namespace detail

void track(char* buffer, size_t size, Pending* pending) {
    if (setvbuf(stdout, buffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, size) != 0) {
        return;
    }
    detail::buffer = buffer;
    detail::size = size;
    detail::pending = pending;
}

}  // namespace norv::testbench::output

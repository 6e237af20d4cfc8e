// The bounded string copies that a board's C library offers beside the standard ones: strlcpy
// and strlcat. Declared here only where the host's C library lacks them (the build tests it and
// defines NORV_OWN_STRLCPY); otherwise they are the C library's own, through <string.h>.
#ifndef NORV_LINUX_CSTRING_H
#define NORV_LINUX_CSTRING_H

#include <stddef.h>
#include <string.h>

#ifdef NORV_OWN_STRLCPY
extern "C" {
// Copies src into dst, at most size - 1 bytes and then a terminating zero (nothing when size is
// 0); returns strlen(src), so a result of size or more means the copy was cut short.
size_t strlcpy(char* dst, const char* src, size_t size);
// Appends src to the string in dst, a buffer of `size` bytes, keeping it terminated; returns the
// length of the string it tried to make, strlen(dst) + strlen(src). When dst holds no zero in
// its first `size` bytes, nothing is written and the result is size + strlen(src).
size_t strlcat(char* dst, const char* src, size_t size);
}
#endif

#endif  // NORV_LINUX_CSTRING_H

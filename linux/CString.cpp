/*
 * Copies and appends strings within a buffer size; the append finds the terminator, then leaves
 * the rest to the copy.
 */
#include "CString.h"

#ifdef NORV_OWN_STRLCPY

extern "C" size_t strlcpy(char* dst, const char* src, size_t size) {
    const size_t length = strlen(src);
    // Without this test, size - 1 would wrap around at 0.
    if (size != 0) {
        const size_t n = length < size - 1 ? length : size - 1;
        memcpy(dst, src, n);
        dst[n] = '\0';
    }
    return length;
}

extern "C" size_t strlcat(char* dst, const char* src, size_t size) {
    const size_t used = strnlen(dst, size);
    if (used == size) {
        return size + strlen(src);
    }
    // Appending "cde" to "ab" in 4 bytes stores "abc" and returns 2 + 3 = 5.
    return used + strlcpy(dst + used, src, size - used);
}

#endif

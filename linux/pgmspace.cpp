/*
 * Prints flash strings as ordinary C strings.
 */
#include "pgmspace.h"

size_t Print::print(const __FlashStringHelper* str) {
    // Without the cast this would call itself forever.
    return print(reinterpret_cast<const char*>(str));
}

size_t Print::println(const __FlashStringHelper* str) {
    const size_t n = print(str);
    return n + println();
}

#include "Conversions.h"

#include <stdio.h>

namespace {

char* unsignedToText(unsigned long value, char* s, int radix, bool negative) {
    if (radix < 2 || radix > 36) {
        s[0] = '\0';
        return s;
    }
    // Digits of a 64-bit value in base 2 at most, written backwards, then turned round.
    char digits[64];
    int n = 0;
    const unsigned long base = static_cast<unsigned long>(radix);
    do {
        const unsigned long d = value % base;
        value /= base;
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    } while (value != 0);
    char* out = s;
    if (negative) {
        *out++ = '-';
    }
    while (n > 0) {
        *out++ = digits[--n];
    }
    *out = '\0';
    return s;
}

}  // namespace

char* ltoa(long value, char* s, int radix) {
    if (radix == 10 && value < 0) {
        // Negated as unsigned, so the most negative value keeps its full magnitude.
        return unsignedToText(0UL - static_cast<unsigned long>(value), s, radix, true);
    }
    return unsignedToText(static_cast<unsigned long>(value), s, radix, false);
}

char* itoa(int value, char* s, int radix) {
    if (radix == 10) {
        return ltoa(value, s, radix);
    }
    return unsignedToText(static_cast<unsigned int>(value), s, radix, false);
}

char* utoa(unsigned int value, char* s, int radix) {
    return unsignedToText(value, s, radix, false);
}

char* ultoa(unsigned long value, char* s, int radix) {
    return unsignedToText(value, s, radix, false);
}

char* dtostrf(double value, signed char width, unsigned char prec, char* s) {
    // Unbounded, as the board's is: the caller sizes s.
    sprintf(s, "%*.*f", width, prec, value);  // NOLINT(clang-analyzer-security.insecureAPI.*)
    return s;
}

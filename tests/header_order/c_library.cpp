// The board header alone brings the C library that board code uses, and the version macro that
// libraries test comes with the target.
#include <Arduino.h>

#if !defined(ARDUINO) || ARDUINO < 100
#error "norv::host defines ARDUINO"
#endif

double cLibrary(const char* text, double x) {
    char copy[8];
    memcpy(copy, text, sizeof copy);
    int digits = isdigit(static_cast<unsigned char>(copy[0])) ? 1 : 0;
    char* block = static_cast<char*>(malloc(sizeof copy));
    if (block != nullptr) {
        memcpy(block, copy, sizeof copy);
        digits += block[1];
        free(block);
    }
    const uint8_t b = static_cast<uint8_t>(strlen(text));
    const size_t n = sizeof b + b;
    return sqrt(x) + sin(x) + floor(x) + (isnan(x) ? 1 : 0) + digits + static_cast<double>(n) +
           atof(text) + fabs(x) + pow(x, 2);
}

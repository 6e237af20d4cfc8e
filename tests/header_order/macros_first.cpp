// Board code that brings its own macros of the board's names before the board header: the
// header's functions are declared with parenthesised names, so the macros cannot rewrite them,
// and the code's later calls get its own macros.
#define min(a, b) ((a) < (b) ? (a) : (b))
#define max(a, b) ((a) > (b) ? (a) : (b))
#define constrain(amt, low, high) ((amt) < (low) ? (low) : ((amt) > (high) ? (high) : (amt)))
#define sq(x) ((x) * (x))
#define radians(deg) ((deg)*DEG_TO_RAD)
#define bit(b) (1UL << (b))
#define bitSet(value, b) ((value) |= (1UL << (b)))

#include <Arduino.h>

int macrosFirst(int a, int b) {
    unsigned long flags = 0;
    bitSet(flags, 2);
    return min(a, b) + max(a, b) + constrain(a, 0, 9) + sq(b) + static_cast<int>(radians(a)) +
           static_cast<int>(bit(3) + flags) + static_cast<int>((min)(a, 2L));
}

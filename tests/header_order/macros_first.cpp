// Board code that defines its own min and max macros before the board header: the header's
// functions are declared with parenthesised names, so the macros cannot rewrite them.
#define min(a, b) ((a) < (b) ? (a) : (b))
#define max(a, b) ((a) > (b) ? (a) : (b))

#include <Arduino.h>

int macrosFirst(int a, int b) {
    return min(a, b) + max(a, b) + static_cast<int>((min)(a, 2L));
}

// The board header first, then the C++ library's, with `using namespace std` as some board
// code writes it: unqualified calls of one type go to std, mixed types to the board's. (The
// board's `byte` and C++17's std::byte are then both visible, so such code writes ::byte or
// uint8_t; a using-directive before the board header leaves its own `byte` ambiguous.)
#include <Arduino.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

using namespace std;

static_assert(is_same_v<decltype(min(1, 2)), const int&>, "std::min for one type");
static_assert(is_same_v<decltype(max(1UL, 2)), unsigned long>, "the board's max for two");
static_assert(is_same_v<decltype(abs(-2.5f)), float>, "abs of a float stays a float");
static_assert(is_same_v<decltype(abs(5u)), unsigned int>, "abs of an unsigned is itself");
static_assert(is_same_v<decltype(round(2.5f)), float>, "std::round");

unsigned long boardFirst(unsigned long elapsed, int limit) {
    const uint8_t small = static_cast<uint8_t>(max(limit, 0));
    if (isnan(static_cast<double>(elapsed)) || isinf(floor(1.5))) {
        return 0;
    }
    return min(elapsed, limit) +
           static_cast<unsigned long>(llround(sqrt(static_cast<double>(small))));
}

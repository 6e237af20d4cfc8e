// The C++ library's headers first, then the board header: the standard names keep their
// meaning, qualified and not, and the board's names sit beside them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include <Arduino.h>

static_assert(std::min(1, 2) == 1 && std::max(1, 2) == 2, "std::min and std::max");
static_assert(std::is_same_v<decltype(std::abs(-1L)), long>, "std::abs");
static_assert(std::is_same_v<decltype(round(2.5)), double>, "round is the C library's");
static_assert(std::is_same_v<decltype(min(1UL, 2)), unsigned long>, "the board's min");
static_assert(std::is_same_v<decltype(std::min<int>({3, 1, 2})), int>, "initializer lists");

long stdFirst(long x) {
    return std::clamp(x, -5L, 5L) + constrain(x, -5, 5) + abs(x) + std::lround(std::sqrt(4.0));
}

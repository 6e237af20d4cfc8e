// The board's arithmetic helpers: min, max, constrain, map and friends, the angle constants,
// random numbers and bit operations. All are functions or constants, never function-like
// macros, so code that also includes the C++ library's <algorithm>, <cmath> or <cstdlib>, with
// or without `using namespace std`, keeps every standard name; abs and round are the C
// library's.
#ifndef NORV_LINUX_ARITHMETIC_H
#define NORV_LINUX_ARITHMETIC_H

#include <math.h>
#include <stdlib.h>

#include <type_traits>

#include "Arduino.h"

// Function names are parenthesised where they are declared, so that a macro of the same name,
// defined before this header by code that brings its own, cannot rewrite the declaration.

typedef bool boolean;

constexpr double PI = 3.1415926535897932384626433832795;
constexpr double HALF_PI = 1.5707963267948966192313216916398;
constexpr double TWO_PI = 6.283185307179586476925286766559;
constexpr double DEG_TO_RAD = 0.017453292519943295769236907684886;
constexpr double RAD_TO_DEG = 57.295779513082320876798154814105;
constexpr double EULER = 2.718281828459045235360287471352;

// min and max of two values of any arithmetic types, in their common type, as the board's
// comparisons give it: min(millis() - start, 100) is an unsigned long. Both are converted
// before the comparison, so mixed signedness compares as the common type does, without a
// warning. When neither value is below the other, the second is the result. With `using
// namespace std`, std::min and std::max win for two values of one type; they give the first
// there, which differs only for a NaN or zeros of both signs.
template <typename T, typename U>
constexpr std::common_type_t<T, U>(min)(T a, U b) {
    using C = std::common_type_t<T, U>;
    const C x = static_cast<C>(a);
    const C y = static_cast<C>(b);
    return x < y ? x : y;
}

template <typename T, typename U>
constexpr std::common_type_t<T, U>(max)(T a, U b) {
    using C = std::common_type_t<T, U>;
    const C x = static_cast<C>(a);
    const C y = static_cast<C>(b);
    return y < x ? x : y;
}

// amt held within low..high, in the common type of the three. With low above high the result
// is low for amounts below low and high otherwise, as the board's comparisons give it.
template <typename T, typename L, typename H>
constexpr std::common_type_t<T, L, H>(constrain)(T amt, L low, H high) {
    using C = std::common_type_t<T, L, H>;
    const C a = static_cast<C>(amt);
    const C l = static_cast<C>(low);
    const C h = static_cast<C>(high);
    return a < l ? l : (h < a ? h : a);
}

template <typename T>
constexpr auto(sq)(T x) -> decltype(x * x) {
    return x * x;
}

constexpr double(radians)(double deg) {
    return deg * DEG_TO_RAD;
}
constexpr double(degrees)(double rad) {
    return rad * RAD_TO_DEG;
}

// The C library's abs leaves unsigned arguments ambiguous; a board's gives them back unchanged.
constexpr unsigned int abs(unsigned int x) {
    return x;
}
constexpr unsigned long abs(unsigned long x) {
    return x;
}
constexpr unsigned long long abs(unsigned long long x) {
    return x;
}

// x moved from the range in_min..in_max to out_min..out_max in integer arithmetic, truncating
// towards zero: (x - in_min) * (out_max - out_min) / (in_max - in_min) + out_min. Values outside
// the input range map outside the output range. An empty input range (in_min == in_max), which
// would divide by zero, gives out_min.
long map(long x, long in_min, long in_max, long out_min, long out_max);

// Pseudo-random numbers from a generator of this library's own, the same sequence in every run
// and on every machine: SplitMix64 (a 64-bit state advanced by 0x9E3779B97F4A7C15 per draw, each
// output a fixed mix of it). random(max) is a draw modulo max, in 0..max-1, and 0 when max is 0
// or less; random(min, max) is min plus a draw modulo max - min, in min..max-1, and min when
// max is not above min; a draw is the mix's 64 bits. randomSeed(s) restarts the sequence from s; a
// program that never seeds sees the sequence of seed 0. The C library's random() with no argument
// is its own.
long random(long howBig);
long random(long howSmall, long howBig);
void randomSeed(unsigned long seed);

// Bit `n` set: 1UL << n, for n in 0..63.
constexpr unsigned long(bit)(unsigned int n) {
    return 1UL << n;
}

// Bit `n` of value, 0 or 1.
template <typename T>
constexpr auto(bitRead)(T value, unsigned int n) -> decltype((value >> n) & 1) {
    return (value >> n) & 1;
}

// bitSet, bitClear and bitWrite change value in place and return it.
template <typename T>
T&(bitSet)(T& value, unsigned int n) {
    value = static_cast<T>(value | static_cast<T>((bit)(n)));
    return value;
}

template <typename T>
T&(bitClear)(T& value, unsigned int n) {
    value = static_cast<T>(value & static_cast<T>(~(bit)(n)));
    return value;
}

template <typename T>
T&(bitWrite)(T& value, unsigned int n, bool on) {
    return on ? (bitSet)(value, n) : (bitClear)(value, n);
}

template <typename T>
constexpr byte(lowByte)(T w) {
    return static_cast<byte>(w & 0xFF);
}

// Shifted as unsigned, so a negative value gives the byte of its two's complement.
template <typename T>
constexpr byte(highByte)(T w) {
    return static_cast<byte>((static_cast<std::make_unsigned_t<decltype(+w)>>(w) >> 8) & 0xFF);
}

// `word` is both the board's unsigned type of at least 16 bits (here unsigned int) and its
// conversion: word(w) is w as a word, word(high, low) is high * 256 + low. A type and a
// function cannot share a name, so the conversion is a macro for makeWord, which the board
// also offers under that name.
typedef unsigned int word;
constexpr word makeWord(word w) {
    return w;
}
constexpr word makeWord(byte high, byte low) {
    return static_cast<word>(high << 8 | low);
}
#define word(...) makeWord(__VA_ARGS__)

// The names a board header defines as macros, as macros expanding to themselves (see the pin
// modes in Arduino.h): #ifdef finds them, and they stay functions and typed constants.
#ifndef PI
#define PI PI
#endif
#ifndef HALF_PI
#define HALF_PI HALF_PI
#endif
#ifndef TWO_PI
#define TWO_PI TWO_PI
#endif
#ifndef DEG_TO_RAD
#define DEG_TO_RAD DEG_TO_RAD
#endif
#ifndef RAD_TO_DEG
#define RAD_TO_DEG RAD_TO_DEG
#endif
#ifndef EULER
#define EULER EULER
#endif
#ifndef min
#define min min
#endif
#ifndef max
#define max max
#endif
#ifndef constrain
#define constrain constrain
#endif
#ifndef sq
#define sq sq
#endif
#ifndef radians
#define radians radians
#endif
#ifndef degrees
#define degrees degrees
#endif
#ifndef abs
#define abs abs
#endif
#ifndef round
#define round round
#endif
#ifndef bit
#define bit bit
#endif
#ifndef bitRead
#define bitRead bitRead
#endif
#ifndef bitSet
#define bitSet bitSet
#endif
#ifndef bitClear
#define bitClear bitClear
#endif
#ifndef bitWrite
#define bitWrite bitWrite
#endif
#ifndef lowByte
#define lowByte lowByte
#endif
#ifndef highByte
#define highByte highByte
#endif

#endif  // NORV_LINUX_ARITHMETIC_H

// What the board programs time code with: the volatile channel a measurement and its time come
// in through, so that no part of a step can move out of its timed window; a compiler barrier;
// and the cost of a window with nothing in it, which every figure has subtracted.
#ifndef NORV_BOARDS_MEASURE_H
#define NORV_BOARDS_MEASURE_H

#include "board.h"

namespace measure {

inline void barrier() {
    __asm__ __volatile__("" ::: "memory");
}

// Makes an object's state unknown to the compiler, as in a program that set it elsewhere: no
// part of a step is folded for what the compiler saw stored.
template <typename T>
inline void opaque(T& object) {
    __asm__ __volatile__("" : : "r"(&object) : "memory");
}

template <typename V>
struct Channel {
    static volatile V value;
    static volatile unsigned long time;
};
template <typename V>
volatile V Channel<V>::value;
template <typename V>
volatile unsigned long Channel<V>::time;

// Runs step() with interrupts off between two readings of the counter; returns the count.
template <typename Step>
__attribute__((always_inline)) inline unsigned long timed(Step step) {
    board::interruptsOff();
    const board::Stamp start = board::stamp();
    step();
    barrier();
    const board::Stamp end = board::stamp();
    board::interruptsOn();
    return board::elapsed(start, end);
}

inline unsigned long emptyWindow() {
    unsigned long least = ~0UL;
    for (int k = 0; k < 16; ++k) {
        const unsigned long count = timed([] {});
        least = count < least ? count : least;
    }
    return least;
}

}  // namespace measure

#endif  // NORV_BOARDS_MEASURE_H

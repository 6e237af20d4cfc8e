// The instruction counter of the simulated Cortex-M boards. SysTick counts down from the 25 MHz
// processor clock; QEMU run with -icount shift=10 gives every instruction 1024 ns of virtual
// time, so one instruction is exactly 25.6 SysTick counts, and rounding a window's counts to
// whole instructions is exact.
#ifndef NORV_BOARDS_CORTEX_M_BOARD_COUNTER_H
#define NORV_BOARDS_CORTEX_M_BOARD_COUNTER_H

namespace board {

typedef unsigned long Stamp;

const char* const kCountUnit = "instructions";

inline Stamp stamp() {
    return *reinterpret_cast<volatile unsigned long*>(0xe000e018UL);
}

// 24-bit down counter: a window may span one wrap.
inline unsigned long elapsed(Stamp start, Stamp end) {
    const unsigned long counts = (start - end) & 0xffffffUL;
    return (counts * 5 + 64) / 128;
}

inline void interruptsOff() {
    __asm__ __volatile__("cpsid i" ::: "memory");
}

inline void interruptsOn() {
    __asm__ __volatile__("cpsie i" ::: "memory");
}

}  // namespace board

#endif  // NORV_BOARDS_CORTEX_M_BOARD_COUNTER_H

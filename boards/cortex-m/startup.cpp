// Start-up of the MPS2 boards (Cortex-M3 and Cortex-M4F): the vector table, the copy of .data
// and the clearing of .bss, the FPU switched on where there is one, then main.
#include "board.h"

extern "C" {
extern unsigned long __stack_top;
extern unsigned long __data_load[], __data_start[], __data_end[], __bss_start[], __bss_end[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
void resetHandler();
void timerHandler();
}

// The program's main, called by its symbol: C++ lets no function call main by name.
extern "C" int programMain() __asm__("main");

namespace {

void unexpected() {
    board::write("unexpected exception\n");
    board::exit(3);
}

typedef void (*Handler)();

}  // namespace

// 16 system exceptions, then external interrupts 0 to 8; the millis() timer is interrupt 8.
extern "C" __attribute__((section(".vectors"), used)) const Handler vectorTable[25] = {
    reinterpret_cast<Handler>(&__stack_top),
    resetHandler,
    unexpected,
    unexpected,
    unexpected,
    unexpected,
    unexpected,
    0,
    0,
    0,
    0,
    unexpected,
    unexpected,
    0,
    unexpected,
    unexpected,
    unexpected,
    unexpected,
    unexpected,
    unexpected,
    unexpected,
    unexpected,
    unexpected,
    unexpected,
    timerHandler,
};

extern "C" void resetHandler() {
    for (unsigned long *from = __data_load, *to = __data_start; to < __data_end;) {
        *to++ = *from++;
    }
    for (unsigned long* to = __bss_start; to < __bss_end;) {
        *to++ = 0;
    }
#if defined(__ARM_FP)
    // Full access to coprocessors 10 and 11, the FPU, before any floating-point instruction.
    *reinterpret_cast<volatile unsigned long*>(0xe000ed88UL) |= 0xfUL << 20;
    __asm__ __volatile__("dsb\n\tisb" ::: "memory");
#endif
    for (void (**init)() = __init_array_start; init < __init_array_end; ++init) {
        (*init)();
    }
    board::exit(programMain());
}

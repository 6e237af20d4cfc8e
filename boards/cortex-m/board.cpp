// MPS2 board support: millis() from the first CMSDK timer, output through the C library's
// semihosting console, and the exit status through a semihosting call of its own, because the
// library's _exit reports an exit without its status.
#include <unistd.h>

#include "Arduino.h"
#include "board.h"

extern "C" void initialise_monitor_handles();

namespace {

volatile unsigned long milliseconds = 0;

struct Timer {
    unsigned long control, value, reload, interrupt;
};
volatile Timer& timer0() {
    return *reinterpret_cast<volatile Timer*>(0x40000000UL);
}
volatile unsigned long& reg(unsigned long address) {
    return *reinterpret_cast<volatile unsigned long*>(address);
}

const unsigned long kSysTickControl = 0xe000e010UL;
const unsigned long kSysTickReload = 0xe000e014UL;
const unsigned long kSysTickValue = 0xe000e018UL;
const unsigned long kInterruptEnable = 0xe000e100UL;
const unsigned long kClockHz = 25000000UL;

const unsigned long kSysExitExtended = 0x20;
const unsigned long kApplicationExit = 0x20026;

}  // namespace

extern "C" void timerHandler() {
    timer0().interrupt = 1;
    milliseconds = milliseconds + 1;
}

unsigned long millis() {
    return milliseconds;
}

namespace board {

void init() {
    initialise_monitor_handles();
    volatile Timer& timer = timer0();
    timer.reload = kClockHz / 1000 - 1;
    timer.value = kClockHz / 1000 - 1;
    timer.control = 1 | 8;  // enable, interrupt enable
    reg(kInterruptEnable) = 1UL << 8;
    // SysTick free-running from the processor clock, without its interrupt.
    reg(kSysTickReload) = 0xffffffUL;
    reg(kSysTickValue) = 0;
    reg(kSysTickControl) = 1 | 4;
    interruptsOn();
}

void write(const char* text) {
    unsigned long length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    ::write(1, text, length);
}

void exit(int status) {
    interruptsOff();
    unsigned long block[2] = {kApplicationExit, static_cast<unsigned long>(status)};
    register unsigned long operation __asm__("r0") = kSysExitExtended;
    register unsigned long* argument __asm__("r1") = block;
    __asm__ __volatile__("bkpt 0xab" : "+r"(operation) : "r"(argument) : "memory");
    for (;;) {
    }
}

}  // namespace board

#include "Clock.h"

#include <time.h>

unsigned long micros() {
    // As millis(): whole seconds and the rest are scaled apart, so nothing overflows.
    static unsigned long last = 0;
    const clock_t ticks = clock();
    if (ticks == static_cast<clock_t>(-1)) {
        return last;
    }
    const unsigned long perSecond = static_cast<unsigned long>(CLOCKS_PER_SEC);
    const unsigned long t = static_cast<unsigned long>(ticks);
    last = t / perSecond * 1000000UL + t % perSecond * 1000000UL / perSecond;
    return last;
}

void delay(unsigned long ms) {
    const unsigned long start = millis();
    while (millis() - start < ms) {
        yield();
    }
}

void delayMicroseconds(unsigned int us) {
    const unsigned long start = micros();
    while (micros() - start < us) {
    }
}

__attribute__((weak)) void yield() {}

#include "Clock.h"

#include "Backend.h"

// The clock and the waits reach the host through the active backend (Backend.h).
unsigned long micros() {
    return norv::backend().micros();
}

void delay(unsigned long ms) {
    norv::backend().delay(ms);
}

void delayMicroseconds(unsigned int us) {
    norv::backend().delayMicroseconds(us);
}

__attribute__((weak)) void yield() {}

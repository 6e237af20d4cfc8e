// A board program holding a controller: it builds only if PID.h found this board's header.
#include "PID.h"

#ifndef NORV_BOARD_EXAMPLE_ARDUINO_H
#error "PID.h took another Arduino.h than the board's own"
#endif

namespace {
volatile unsigned long ticks = 0;
volatile float measurement = 0.0f;
volatile float output = 0.0f;
}  // namespace

unsigned long millis() {
    return ticks;
}

int main() {
    norv::PID<float> pid(1.0f, 0.5f, 0.9f);
    pid.setTarget(30.0f);
    for (;;) {
        ++ticks;
        pid.setInput(measurement);
        output = pid.getOutput();
    }
}

// The ATmega328P's cycle counter: Timer1 runs from the 16 MHz clock without a prescaler, so
// one count is one CPU cycle; windows up to 65535 cycles are measured exactly.
#ifndef NORV_BOARDS_AVR_BOARD_COUNTER_H
#define NORV_BOARDS_AVR_BOARD_COUNTER_H

#include <avr/interrupt.h>
#include <avr/io.h>
#include <stdint.h>

namespace board {

typedef uint16_t Stamp;

const char* const kCountUnit = "cycles";

inline Stamp stamp() {
    return TCNT1;
}

inline unsigned long elapsed(Stamp start, Stamp end) {
    return static_cast<Stamp>(end - start);
}

inline void interruptsOff() {
    cli();
}

inline void interruptsOn() {
    sei();
}

}  // namespace board

#endif  // NORV_BOARDS_AVR_BOARD_COUNTER_H

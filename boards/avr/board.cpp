// ATmega328P board support: millis() from Timer0, output and exit status through the
// general-purpose I/O registers that the simulator runner watches.
#include <avr/sleep.h>

#include "Arduino.h"
#include "board.h"

namespace {
volatile unsigned long milliseconds = 0;
}

// Timer0 in CTC mode: 16 MHz / 64 / 250 = one compare match per millisecond.
ISR(TIMER0_COMPA_vect) {
    milliseconds = milliseconds + 1;
}

unsigned long millis() {
    const uint8_t status = SREG;
    cli();
    const unsigned long now = milliseconds;
    SREG = status;
    return now;
}

namespace board {

void init() {
    TCCR0A = _BV(WGM01);
    OCR0A = 249;
    TCCR0B = _BV(CS01) | _BV(CS00);
    TIMSK0 = _BV(OCIE0A);
    TCCR1A = 0;
    TCCR1B = _BV(CS10);
    sei();
}

void write(const char* text) {
    while (*text != '\0') {
        GPIOR0 = static_cast<uint8_t>(*text++);
    }
}

// The runner takes GPIOR1 as the exit status and stops when the CPU sleeps with interrupts
// off: returning from main would leave it spinning.
void exit(int status) {
    GPIOR1 = static_cast<uint8_t>(status);
    cli();
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_enable();
    for (;;) {
        sleep_cpu();
    }
}

}  // namespace board

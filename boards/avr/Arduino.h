// The board header of the ATmega328P programs: the one board function the controller needs.
#ifndef NORV_BOARDS_AVR_ARDUINO_H
#define NORV_BOARDS_AVR_ARDUINO_H

// Milliseconds since the board started, from a 1 kHz timer interrupt.
unsigned long millis();

#endif  // NORV_BOARDS_AVR_ARDUINO_H

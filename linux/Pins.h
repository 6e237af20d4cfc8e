// The board's pin interface beside pinMode and the reads and writes: levels, the host board's
// pin numbers, interrupts (recorded for a test bench to fire), pulses, shift registers and
// tones. Outputs print what they were asked to do, as the other pin functions do.
#ifndef NORV_LINUX_PINS_H
#define NORV_LINUX_PINS_H

#include "Arduino.h"

const byte LOW = 0;
const byte HIGH = 1;

// The host board: digital pins 0..21, of which 14..21 are also the analog inputs A0..A7, and
// the built-in LED on 13, the numbering of the most common small boards, so that the numbers a
// program prints and loops over are the ones its author knows.
const byte NUM_DIGITAL_PINS = 22;
const byte NUM_ANALOG_INPUTS = 8;
const byte LED_BUILTIN = 13;
// Also a macro, for code that tests it with #ifdef.
#define LED_BUILTIN LED_BUILTIN
const byte A0 = 14;
const byte A1 = 15;
const byte A2 = 16;
const byte A3 = 17;
const byte A4 = 18;
const byte A5 = 19;
const byte A6 = 20;
const byte A7 = 21;

// Interrupt modes, beside LOW and HIGH; distinct from both, so a recorded mode says which of the
// five was asked for.
const int CHANGE = 2;
const int FALLING = 3;
const int RISING = 4;
const int NOT_AN_INTERRUPT = -1;

// Every host pin has an interrupt of the same number; other numbers have none.
constexpr int digitalPinToInterrupt(byte pin) {
    return pin < NUM_DIGITAL_PINS ? pin : NOT_AN_INTERRUPT;
}

// Records `isr` and `mode` for the interrupt, replacing what was there; detachInterrupt clears
// it. Numbers without an interrupt are ignored. Nothing fires them on the host by itself.
void attachInterrupt(byte interrupt, void (*isr)(), int mode);
void detachInterrupt(byte interrupt);

// Set and clear the flag that says whether interrupts may fire; it starts set.
void interrupts();
void noInterrupts();

// The length of a pulse of `state` on the pin, in microseconds, or 0 when none arrives in
// `timeout` microseconds. Host pins never change, so no pulse arrives: 0, at once.
unsigned long pulseIn(byte pin, byte state, unsigned long timeout = 1000000UL);
unsigned long pulseInLong(byte pin, byte state, unsigned long timeout = 1000000UL);

// Bit orders of shiftIn and shiftOut.
const byte LSBFIRST = 0;
const byte MSBFIRST = 1;

// Eight bits through digitalWrite: for each, the data pin is set to the bit, then the clock pin
// goes HIGH and LOW.
void shiftOut(byte dataPin, byte clockPin, byte bitOrder, byte value);
// Eight bits through digitalRead: for each, the clock pin goes HIGH, the data pin is read, and
// the clock pin goes LOW. On the host every pin reads 0, and so does the byte.
byte shiftIn(byte dataPin, byte clockPin, byte bitOrder);

// Print "Set pin[P] tone to F Hz", with " for D ms" when a duration is given (0 means until
// noTone), and "Set pin[P] tone off".
void tone(byte pin, unsigned int frequency, unsigned long duration = 0);
void noTone(byte pin);

// The names a board header defines as macros, as macros expanding to themselves (see the pin
// modes in Arduino.h).
#ifndef LOW
#define LOW LOW
#endif
#ifndef HIGH
#define HIGH HIGH
#endif
#ifndef CHANGE
#define CHANGE CHANGE
#endif
#ifndef FALLING
#define FALLING FALLING
#endif
#ifndef RISING
#define RISING RISING
#endif
#ifndef NOT_AN_INTERRUPT
#define NOT_AN_INTERRUPT NOT_AN_INTERRUPT
#endif
#ifndef digitalPinToInterrupt
#define digitalPinToInterrupt digitalPinToInterrupt
#endif
#ifndef interrupts
#define interrupts interrupts
#endif
#ifndef noInterrupts
#define noInterrupts noInterrupts
#endif
#ifndef LSBFIRST
#define LSBFIRST LSBFIRST
#endif
#ifndef MSBFIRST
#define MSBFIRST MSBFIRST
#endif

namespace norv {

// What attachInterrupt recorded for one interrupt: the routine (null when none) and its mode.
struct AttachedInterrupt {
    void (*isr)();
    int mode;
};

// The record of interrupt `number`; an empty one for numbers without an interrupt.
AttachedInterrupt attachedInterrupt(int number);
// Whether interrupts() or noInterrupts() came last.
bool interruptsEnabled();

}  // namespace norv

#endif  // NORV_LINUX_PINS_H

// The board's pin interface beside pinMode and the reads and writes: levels, the host board's
// pin numbers, interrupts (recorded for a test bench to fire), pulses, shift registers and
// tones. Outputs print what they were asked to do, as the other pin functions do.
#ifndef NORV_LINUX_PINS_H
#define NORV_LINUX_PINS_H

#include "Arduino.h"

const byte LOW = 0;
const byte HIGH = 1;

// Interrupt modes, beside LOW and HIGH; distinct from both, so a recorded mode says which of the
// five was asked for.
const int CHANGE = 2;
const int FALLING = 3;
const int RISING = 4;
const int NOT_AN_INTERRUPT = -1;

// What digitalPinToPort gives for a pin on no port, and the port number that is none.
const uint8_t NOT_A_PIN = 0;
const uint8_t NOT_A_PORT = 0;

// The board's pin map and identity macros: NUM_DIGITAL_PINS, NUM_ANALOG_INPUTS, LED_BUILTIN,
// A0.., the bus pins, digitalPinToInterrupt, digitalPinToPort and digitalPinToBitMask (the
// chip's port and bit of a pin, which Ports.h's registers take) and the clock of the cycle
// macros (Cycles.h). They are the host board's (boards/host.h)
// unless the build picks another board's profile by naming its header in NORV_BOARD_PROFILE,
// as norv_add_sketch's BOARD does.
#ifdef NORV_BOARD_PROFILE
// cppcheck-suppress preprocessorErrorDirective ; the build names the header
#include NORV_BOARD_PROFILE
#else
#include "boards/host.h"
#endif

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
// noTone), and "Set pin[P] tone off". One pin plays at a time, as on a board: tone() on another
// pin while a tone plays does nothing, and prints nothing, until noTone() on the playing pin or
// the end of its duration; on the playing pin it changes the tone.
void tone(byte pin, unsigned int frequency, unsigned long duration = 0);
void noTone(byte pin);

// The names a board header defines as macros, as macros expanding to themselves (see the pin
// modes in Arduino.h).
#ifndef NUM_DIGITAL_PINS
#define NUM_DIGITAL_PINS NUM_DIGITAL_PINS
#endif
#ifndef NUM_ANALOG_INPUTS
#define NUM_ANALOG_INPUTS NUM_ANALOG_INPUTS
#endif
#ifndef LED_BUILTIN
#define LED_BUILTIN LED_BUILTIN
#endif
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
#ifndef digitalPinToPort
#define digitalPinToPort digitalPinToPort
#endif
#ifndef digitalPinToBitMask
#define digitalPinToBitMask digitalPinToBitMask
#endif
#ifndef NOT_A_PIN
#define NOT_A_PIN NOT_A_PIN
#endif
#ifndef NOT_A_PORT
#define NOT_A_PORT NOT_A_PORT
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

// The pin map as the emulation sees it at run time: the interrupt that an edge on `pin` fires
// (digitalPinToInterrupt, or -1), the pin that analogRead(channel) reads (A0 + channel for
// the channel numbers, the pin itself otherwise), the count of analog inputs and that of the
// board's pins (NUM_DIGITAL_PINS, and the 328P's analog-only A6 and A7). The host board's, unless
// the program was built for another profile, which then defines all four (boards/runtime.h).
int pinInterrupt(uint8_t pin);
uint8_t analogInputPin(uint8_t channel);
uint8_t analogInputCount();
uint8_t boardPinCount();
// The profile the program is built for: "host", "atmega328p" or "atmega2560".
const char* boardProfile();
// The port and bit mask of a pin (digitalPinToPort and digitalPinToBitMask), the same way.
uint8_t pinPort(uint8_t pin);
uint8_t pinBitMask(uint8_t pin);

}  // namespace norv

#endif  // NORV_LINUX_PINS_H

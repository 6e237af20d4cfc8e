// The bare board header grown by the names the library's examples use, declared as a board
// header declares them for the ATmega328P: enough to compile a sketch, nothing to link.
#ifndef NORV_TESTS_NOSTDLIB_SKETCH_ARDUINO_H
#define NORV_TESTS_NOSTDLIB_SKETCH_ARDUINO_H

#include "../Arduino.h"

#define LOW 0x0
#define HIGH 0x1
#define INPUT 0x0
#define OUTPUT 0x1

// The analog inputs follow the fourteen digital pins.
static const unsigned char A0 = 14;
static const unsigned char LED_BUILTIN = 13;

void pinMode(unsigned char pin, unsigned char mode);
void digitalWrite(unsigned char pin, unsigned char value);
int digitalRead(unsigned char pin);
int analogRead(unsigned char pin);
void analogWrite(unsigned char pin, int value);

#endif  // NORV_TESTS_NOSTDLIB_SKETCH_ARDUINO_H

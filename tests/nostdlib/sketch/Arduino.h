// The bare board header grown by the names the library's examples use, declared as a board
// header declares them for the ATmega328P: enough to compile a sketch, nothing to link.
#ifndef NORV_TESTS_NOSTDLIB_SKETCH_ARDUINO_H
#define NORV_TESTS_NOSTDLIB_SKETCH_ARDUINO_H

#include "../Arduino.h"

#define LOW 0x0
#define HIGH 0x1
#define INPUT 0x0
#define OUTPUT 0x1
#define INPUT_PULLUP 0x2

// amt held to [low, high]: low below it, high above it.
#define constrain(amt, low, high) ((amt) < (low) ? (low) : ((amt) > (high) ? (high) : (amt)))

typedef unsigned char byte;

// The analog inputs follow the fourteen digital pins.
static const unsigned char A0 = 14;
static const unsigned char LED_BUILTIN = 13;

void pinMode(unsigned char pin, unsigned char mode);
void digitalWrite(unsigned char pin, unsigned char value);
int digitalRead(unsigned char pin);
int analogRead(unsigned char pin);
void analogWrite(unsigned char pin, int value);

typedef decltype(sizeof(0)) size_t;

// The serial port, with the print overloads the examples call.
class HardwareSerial {
  public:
    void begin(unsigned long baud);
    size_t print(const char* text);
    size_t print(char c);
    size_t print(int value, int base = 10);
    size_t print(unsigned int value, int base = 10);
    size_t print(long value, int base = 10);
    size_t print(unsigned long value, int base = 10);
    size_t print(double value, int digits = 2);
    size_t println(const char* text);
    size_t println(char c);
    size_t println(int value, int base = 10);
    size_t println(unsigned int value, int base = 10);
    size_t println(long value, int base = 10);
    size_t println(unsigned long value, int base = 10);
    size_t println(double value, int digits = 2);
    size_t println();
};

extern HardwareSerial Serial;

#endif  // NORV_TESTS_NOSTDLIB_SKETCH_ARDUINO_H

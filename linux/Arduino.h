// Host emulation of the board programming interface: clock, pins and servo print what they are
// asked to do, so board code builds and runs unchanged on Linux.
#ifndef NORV_LINUX_ARDUINO_H
#define NORV_LINUX_ARDUINO_H

#include <stddef.h>
#include <stdint.h>

typedef uint8_t byte;

// Pin modes are printable letters, so a pinMode line shows which mode was asked for.
const byte INPUT = 'z';
const byte INPUT_PULLUP = 'Z';
const byte OUTPUT = 'o';

// Processor time used by the process, in milliseconds: a process that sleeps sees no progress,
// a busy loop does. If the processor clock ever fails, the last good reading is returned, so
// time stands still rather than jumping.
unsigned long millis();

// Print "Set pin[P] mode to M" / "Set pin[P] value to V" on standard output (analogWrite prints
// the same line as digitalWrite).
void pinMode(byte pin, byte mode);
void digitalWrite(byte pin, byte value);
void analogWrite(byte pin, byte value);

// Every pin reads 0.
byte digitalRead(byte pin);

// A pseudo-random reading in 0..1023 from rand(), never seeded, so runs repeat.
unsigned short analogRead(byte pin);

// A servo that prints "Servo -> V" for write() and does nothing else; the queries return 0 or
// false.
class Servo {
  public:
    Servo() {}
    unsigned char attach(int pin);
    unsigned char attach(int pin, int min, int max);
    void detach();
    void write(int value);
    void writeMicroseconds(int value);
    int read();
    int readMicroseconds();
    bool attached();

  private:
    // The board's servo state; the host stub keeps it only for the layout.
    [[maybe_unused]] uint8_t servoIndex = 0;
    [[maybe_unused]] signed char min = 0;
    [[maybe_unused]] signed char max = 0;
};

#endif  // NORV_LINUX_ARDUINO_H

// Host emulation of the board programming interface: clock, pins and servo print what they are
// asked to do, Print formats text for any byte device, so board code builds and runs unchanged
// on Linux. Nothing here allocates on the heap.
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

// Number bases for Print's integer forms.
const int DEC = 10;
const int HEX = 16;
const int OCT = 8;
const int BIN = 2;

class Print;

// An object that knows how to print itself through any Print device.
class Printable {
  public:
    // Writes the object's text through p; returns the byte count p reported.
    virtual size_t writeTo(Print& p) const = 0;

  protected:
    ~Printable() = default;
};

// The byte sink of the board interface. A device supplies write(uint8_t); Print turns strings,
// characters, integers, floating-point numbers and Printable objects into calls of it. Every
// formatting call returns the sum of what the byte writes reported, and keeps going when a write
// reports 0.
class Print {
  public:
    Print() : write_error(0) {}

    // Writes one byte; returns how many bytes were written (1 or 0).
    virtual size_t write(uint8_t) = 0;
    // Writes `size` bytes one at a time, however many fail; a device may write them faster.
    virtual size_t write(const uint8_t* buffer, size_t size);

    // A null string writes nothing.
    size_t write(const char* str);
    size_t write(const char* buffer, size_t size);

    int getWriteError() { return write_error; }
    void clearWriteError() { setWriteError(0); }

    size_t print(const char* str);
    size_t print(char c);
    // Integers: base 0 writes the low byte raw; 10 prints a sign for negative values; any other
    // base is narrowed to 8 bits (below 2 means 10) and prints signed values in their 64-bit
    // two's-complement form. Digits above 9 are upper-case letters. A digit of 128 or more (a
    // base above 128) is the byte '0' + digit, modulo 256, and is written even when that is 0.
    size_t print(unsigned char b, int base = DEC);
    size_t print(int n, int base = DEC);
    size_t print(unsigned int n, int base = DEC);
    size_t print(long n, int base = DEC);
    size_t print(unsigned long n, int base = DEC);
    // Fixed decimals (narrowed to 8 bits), rounded half up in the last place; "nan", "inf" and,
    // beyond +-4294967040, "ovf".
    size_t print(double n, int digits = 2);
    size_t print(const Printable& x);

    // As print, then a carriage return and a line feed.
    size_t println();
    size_t println(const char* str);
    size_t println(char c);
    size_t println(unsigned char b, int base = DEC);
    size_t println(int n, int base = DEC);
    size_t println(unsigned int n, int base = DEC);
    size_t println(long n, int base = DEC);
    size_t println(unsigned long n, int base = DEC);
    size_t println(double n, int digits = 2);
    size_t println(const Printable& x);

  protected:
    // Devices are not deleted through a Print pointer, so the destructor need not be virtual.
    ~Print() = default;
    void setWriteError(int err = 1) { write_error = err; }

  private:
    size_t printNumber(unsigned long n, uint8_t base);
    size_t printFloat(double number, uint8_t digits);

    int write_error;
};

#endif  // NORV_LINUX_ARDUINO_H

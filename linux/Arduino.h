// Host emulation of the board programming interface, so board code builds and runs unchanged on
// Linux: clock, pins and servo print what they are asked to do; Print formats text for any byte
// device; Stream adds timed reads, parsing and string finding; Serial is the console. Nothing
// here allocates on the heap but String (WString.h) and the Stream reads that return one.
#ifndef NORV_LINUX_ARDUINO_H
#define NORV_LINUX_ARDUINO_H

// The C library that board code gets through the board header.
#include <ctype.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "WString.h"

typedef uint8_t byte;

// Pin modes are printable letters, so a pinMode line shows which mode was asked for.
const byte INPUT = 'z';
const byte INPUT_PULLUP = 'Z';
const byte OUTPUT = 'o';
// A board header defines its constants and helpers as macros, and board code tests them with
// #ifdef. Here each such name is also a macro that expands to itself: #ifdef finds it, while
// the name keeps its value, its type and its scope. A macro that code defined before the header
// is left as it is.
#ifndef INPUT
#define INPUT INPUT
#endif
#ifndef INPUT_PULLUP
#define INPUT_PULLUP INPUT_PULLUP
#endif
#ifndef OUTPUT
#define OUTPUT OUTPUT
#endif

// The board functions below and Serial reach the host through a backend (Backend.h); what
// they are described to do here is the default one's behaviour.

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
    // The board's servo state; the host stub keeps it only for the layout, zeroed so that a
    // copied Servo never copies indeterminate bytes.
    [[maybe_unused]] uint8_t servoIndex = 0;
    [[maybe_unused]] signed char min = 0;
    [[maybe_unused]] signed char max = 0;
};

// Number bases for Print's integer forms.
const int DEC = 10;
const int HEX = 16;
const int OCT = 8;
const int BIN = 2;
#ifndef DEC
#define DEC DEC
#endif
#ifndef HEX
#define HEX HEX
#endif
#ifndef OCT
#define OCT OCT
#endif
#ifndef BIN
#define BIN BIN
#endif

class Print;
// The type of F("text"), a string in program memory (see pgmspace.h).
class __FlashStringHelper;  // NOLINT(bugprone-reserved-identifier): the board interface's name

// An object that knows how to print itself through any Print device.
class Printable {
  public:
    // Writes the object's text through p; returns the byte count p reported.
    virtual size_t writeTo(Print& p) const = 0;
    // The same under the name callers of the board interface use.
    size_t printTo(Print& p) const { return writeTo(p); }

  protected:
    ~Printable() = default;
};

// The byte sink of the board interface. A device supplies write(uint8_t); Print turns strings,
// characters, integers, floating-point numbers and Printable objects into calls of it. Every
// formatting call returns the sum of what the byte writes reported, and keeps going when a write
// reports 0.
class Print {
  public:
    constexpr Print() : write_error(0) {}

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
    size_t print(const __FlashStringHelper* str);
    // All of its bytes, a zero byte included.
    size_t print(const String& s);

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
    size_t println(const __FlashStringHelper* str);
    size_t println(const String& s);

  protected:
    // Devices are not deleted through a Print pointer, so the destructor need not be virtual.
    ~Print() = default;
    void setWriteError(int err = 1) { write_error = err; }

  private:
    size_t printNumber(unsigned long n, uint8_t base);
    size_t printFloat(double number, uint8_t digits);

    int write_error;
};

// The longest wait of a Stream unless set otherwise, in milliseconds.
const int PARSE_TIMEOUT = 1000;
// The skip character meaning "skip nothing".
const int NO_SKIP_CHAR = 1;
#ifndef PARSE_TIMEOUT
#define PARSE_TIMEOUT PARSE_TIMEOUT
#endif
#ifndef NO_SKIP_CHAR
#define NO_SKIP_CHAR NO_SKIP_CHAR
#endif

// A Print that can also be read. A device supplies available, read, peek and flush; Stream
// builds on read and peek reads that wait up to a time-out, number parsing, buffer reads and a
// streaming search for one or several strings. Waits busy-poll the device against millis().
//
// Characters given to it (targets, terminators, skip characters) are compared with read bytes as
// signed 8-bit values, so characters 0x80..0xFF there never match; parseFloat alone compares
// bytes.
class Stream : public Print {
  public:
    constexpr Stream() : _timeout(PARSE_TIMEOUT), _startMillis(0) {}

    // Number of bytes that can be read without waiting.
    virtual int available() = 0;
    // The next byte (0..255), consumed, or -1 when none is there.
    virtual int read() = 0;
    // The next byte, left unread, or -1.
    virtual int peek() = 0;
    virtual void flush() = 0;

    void setTimeout(unsigned long timeout) { _timeout = timeout; }

    // Reads until the target has arrived (true) or a read times out (false). Input is consumed
    // through the character that completes the target. An empty target is found at once; a
    // null one is never found and nothing is read.
    bool find(const char* target);
    bool find(const char* target, size_t length);
    bool find(const uint8_t* target);
    bool find(const uint8_t* target, size_t length);
    // As find, but stops with false as soon as the terminator has arrived. A null terminator is
    // no terminator; an empty one ends the search at once.
    bool findUntil(const char* target, const char* terminator);
    bool findUntil(const char* target, size_t targetLen, const char* terminator, size_t termLen);
    bool findUntil(const uint8_t* target, const char* terminator);
    bool findUntil(const uint8_t* target, size_t targetLen, const char* terminator, size_t termLen);

    // The next integer in the input, skipping anything before a minus sign or digit; 0 when
    // none arrives. Digits beyond the range of long saturate at LONG_MAX or LONG_MIN.
    long parseInt();
    // As parseInt, with a fractional part after a '.'. Digits after the '.' that would take the
    // number past the range of long are read and dropped.
    float parseFloat();

    // Reads up to `length` bytes, stopping at a time-out; returns how many were stored. No
    // terminating zero is written.
    size_t readBytes(char* buffer, size_t length);
    size_t readBytes(uint8_t* buffer, size_t length);
    // As readBytes, and also stops at the terminator, which is consumed but not stored.
    size_t readBytesUntil(char terminator, char* buffer, size_t length);
    size_t readBytesUntil(char terminator, uint8_t* buffer, size_t length);
    // What arrives until a read times out (or the terminator, consumed but not kept, arrives),
    // as a String: these two allocate, as Strings do.
    String readString();
    String readStringUntil(char terminator);

  protected:
    // One string being looked for: `index` leading characters of it match the latest input.
    struct MultiTarget {
        const char* str;
        size_t len;
        size_t index;
    };

    // read() and peek() that wait up to the time-out; -1 when it runs out. The device is asked
    // at least once, even with a time-out of 0.
    int timedRead();
    int timedPeek();
    // Discards input up to the next minus sign or digit and returns it, unread; -1 on time-out.
    int peekNextDigit();
    // skipChar is ignored wherever it appears within the number. A time-out always ends the
    // number, also when skipChar is 0xFF, the byte a time-out narrows to.
    long parseInt(char skipChar);
    float parseFloat(char skipChar);
    // Reads until one of the targets has arrived and returns its index (the earlier one when
    // two complete on the same byte), or -1 on a time-out. Self-overlapping targets are never
    // missed. A target of length 0 wins before anything is read.
    int findMulti(MultiTarget* targets, int tCount);

    // The longest wait, in millis() units.
    unsigned long _timeout;
    // The start of the latest wait: set when a timed read or peek finds nothing waiting and
    // starts to poll; a byte that is already there is returned without reading the clock.
    unsigned long _startMillis;

  private:
    // timedRead and timedPeek: asks the device with `ask` until it has a byte or the time-out
    // runs out.
    int timed(int (Stream::*ask)());
};

// The console port: what is written goes to standard output, byte by byte; it never has input,
// so reads time out. begin, end, availableForWrite and the truth test exist so board code builds
// unchanged. Its
// bytes travel through the active backend (Backend.h), which a test bench may replace.
class LinuxSerial : public Stream {
  public:
    constexpr LinuxSerial() {}

    using Print::write;
    // Returns 0 when standard output refuses the byte.
    size_t write(uint8_t c) override;
    // 0: nothing ever arrives.
    int available() override;
    // -1: nothing ever arrives.
    int read() override;
    int peek() override;
    // Standard output is not flushed: its text stays in call order with the board stubs'.
    void flush() override;

    // The line rate, in baud. The console ignores it: its bytes take no time. On a test bench
    // each byte takes ten bit times of board time.
    void begin(unsigned long baud);
    void end();
    // How many bytes can be written without waiting: on the console always the board's 64.
    int availableForWrite();
    explicit operator bool() const { return true; }

  protected:
    // The backend's number of the port: 0 for Serial.
    constexpr explicit LinuxSerial(uint8_t port) : port_(port) {}

  private:
    uint8_t port_ = 0;
};

// A further serial port (Serial1 to Serial3), with Serial's interface. On the console it leads
// nowhere: what is written counts as sent, and nothing arrives.
class LinuxSerialPort : public LinuxSerial {
  public:
    constexpr explicit LinuxSerialPort(uint8_t port) : LinuxSerial(port) {}
};

// Constant-initialized, so it is usable even from other units' static initializers.
extern LinuxSerial Serial;
extern LinuxSerialPort Serial1;
extern LinuxSerialPort Serial2;
extern LinuxSerialPort Serial3;

// The rest of the board interface, each in a unit of its own.
#include "Arithmetic.h"
#include "CString.h"
#include "Clock.h"
#include "Conversions.h"
#include "Cycles.h"
#include "Pins.h"
#include "Ports.h"
#include "binary.h"
#include "pgmspace.h"

#endif  // NORV_LINUX_ARDUINO_H

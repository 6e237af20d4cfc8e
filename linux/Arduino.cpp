#include "Arduino.h"

#include "Backend.h"
#include "Ports.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

// The board functions reach the host through the active backend (Backend.h).
unsigned long millis() {
    return norv::backend().millis();
}

void pinMode(byte pin, byte mode) {
    norv::backend().pinMode(pin, mode);
    norv::detail::portPinMode(pin, mode);
}

void digitalWrite(byte pin, byte value) {
    norv::backend().digitalWrite(pin, value);
    norv::detail::portPinWrite(pin, value);
}

void analogWrite(byte pin, byte value) {
    norv::backend().analogWrite(pin, value);
}

byte digitalRead(byte pin) {
    return static_cast<byte>(norv::backend().digitalRead(pin));
}

unsigned short analogRead(byte pin) {
    return static_cast<unsigned short>(norv::backend().analogRead(pin));
}

unsigned char Servo::attach(int pin) {
    norv::backend().servoAttach(this, pin);
    return 0;
}
unsigned char Servo::attach(int pin, int /*min*/, int /*max*/) {
    norv::backend().servoAttach(this, pin);
    return 0;
}
void Servo::detach() {
    norv::backend().servoDetach(this);
}
void Servo::write(int value) {
    norv::backend().servoWrite(this, value);
}
void Servo::writeMicroseconds(int /*value*/) {}
int Servo::read() {
    return 0;
}
int Servo::readMicroseconds() {
    return 0;
}
bool Servo::attached() {
    return false;
}

size_t Print::write(const uint8_t* buffer, size_t size) {
    size_t n = 0;
    for (size_t k = 0; k < size; ++k) {
        n += write(buffer[k]);
    }
    return n;
}

size_t Print::write(const char* str) {
    if (str == nullptr) {
        return 0;
    }
    return write(reinterpret_cast<const uint8_t*>(str), strlen(str));
}

size_t Print::write(const char* buffer, size_t size) {
    return write(reinterpret_cast<const uint8_t*>(buffer), size);
}

size_t Print::print(const char* str) {
    return write(str);
}

size_t Print::print(char c) {
    return write(static_cast<uint8_t>(c));
}

size_t Print::print(unsigned char b, int base) {
    return print(static_cast<unsigned long>(b), base);
}

size_t Print::print(int n, int base) {
    return print(static_cast<long>(n), base);
}

size_t Print::print(unsigned int n, int base) {
    return print(static_cast<unsigned long>(n), base);
}

size_t Print::print(long n, int base) {
    if (base == 0) {
        return write(static_cast<uint8_t>(n));
    }
    if (base == 10) {
        if (n < 0) {
            // Negating in unsigned arithmetic gives the most negative value its full magnitude.
            const size_t sign = print('-');
            return sign + printNumber(0UL - static_cast<unsigned long>(n), 10);
        }
        return printNumber(static_cast<unsigned long>(n), 10);
    }
    return printNumber(static_cast<unsigned long>(n), static_cast<uint8_t>(base));
}

size_t Print::print(unsigned long n, int base) {
    if (base == 0) {
        return write(static_cast<uint8_t>(n));
    }
    return printNumber(n, static_cast<uint8_t>(base));
}

size_t Print::print(double n, int digits) {
    return printFloat(n, static_cast<uint8_t>(digits));
}

size_t Print::print(const Printable& x) {
    return x.writeTo(*this);
}

size_t Print::println() {
    const size_t n = print('\r');
    return n + print('\n');
}

size_t Print::println(const char* str) {
    const size_t n = print(str);
    return n + println();
}

size_t Print::println(char c) {
    const size_t n = print(c);
    return n + println();
}

size_t Print::println(unsigned char b, int base) {
    const size_t n = print(b, base);
    return n + println();
}

size_t Print::println(int n, int base) {
    const size_t count = print(n, base);
    return count + println();
}

size_t Print::println(unsigned int n, int base) {
    const size_t count = print(n, base);
    return count + println();
}

size_t Print::println(long n, int base) {
    const size_t count = print(n, base);
    return count + println();
}

size_t Print::println(unsigned long n, int base) {
    const size_t count = print(n, base);
    return count + println();
}

size_t Print::println(double n, int digits) {
    const size_t count = print(n, digits);
    return count + println();
}

size_t Print::println(const Printable& x) {
    const size_t n = print(x);
    return n + println();
}

namespace {

// "00" to "99": decimal numbers are written two digits per division.
const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of n backwards from end; returns where they start. The divisor is a
// constant, so the compiler divides by multiplying.
char* decimalDigits(unsigned long n, char* end) {
    char* str = end;
    while (n >= 100) {
        const unsigned long pair = n % 100;
        n /= 100;
        str -= 2;
        str[0] = kDigitPairs[2 * pair];
        str[1] = kDigitPairs[2 * pair + 1];
    }
    if (n >= 10) {
        str -= 2;
        str[0] = kDigitPairs[2 * n];
        str[1] = kDigitPairs[2 * n + 1];
    } else {
        *--str = static_cast<char>('0' + n);
    }
    return str;
}

}  // namespace

size_t Print::printNumber(unsigned long n, uint8_t base) {
    // 64 binary digits of a 64-bit value and a terminating zero, filled from the end.
    char buf[8 * sizeof(unsigned long) + 1];
    char* const end = &buf[sizeof buf - 1];
    *end = '\0';
    char* str = end;
    if (base < 2) {
        base = 10;
    }
    if (base == 10) {
        str = decimalDigits(n, end);
    } else {
        do {
            const unsigned digit = static_cast<unsigned>(n % base);
            n /= base;
            unsigned char c;
            if (digit < 10 || digit >= 128) {
                c = static_cast<unsigned char>('0' + digit);
            } else {
                c = static_cast<unsigned char>('A' + digit - 10);
            }
            *--str = static_cast<char>(c);
        } while (n != 0);
    }
    // Written with its length, so a digit that came out as a zero byte cannot cut the number.
    return write(reinterpret_cast<const uint8_t*>(str), static_cast<size_t>(end - str));
}

size_t Print::printFloat(double number, uint8_t digits) {
    if (isnan(number)) {
        return print("nan");
    }
    if (isinf(number)) {
        return print("inf");
    }
    // The largest magnitude whose integer part, rounded, still fits 32 bits on a board.
    if (number > 4294967040.0 || number < -4294967040.0) {
        return print("ovf");
    }
    size_t n = 0;
    if (number < 0.0) {
        n += print('-');
        number = -number;
    }
    double rounding = 0.5;
    for (uint8_t k = 0; k < digits; ++k) {
        rounding /= 10.0;
    }
    number += rounding;
    const unsigned long intPart = static_cast<unsigned long>(number);
    double remainder = number - static_cast<double>(intPart);
    n += print(intPart);
    if (digits > 0) {
        n += print(".");
    }
    while (digits-- > 0) {
        remainder *= 10.0;
        const int toPrint = static_cast<int>(remainder);
        n += print(toPrint);
        remainder -= static_cast<double>(toPrint);
    }
    return n;
}

// A byte that is already there needs no clock: the device is asked first, and the wait, with
// its start time, begins only when it has nothing. The device is still asked at least once, and
// a wait still lasts _timeout from its start.
int Stream::timed(int (Stream::*ask)()) {
    int c = (this->*ask)();
    if (c >= 0) {
        return c;
    }
    _startMillis = millis();
    while (millis() - _startMillis < _timeout) {
        c = (this->*ask)();
        if (c >= 0) {
            return c;
        }
    }
    return -1;
}

int Stream::timedRead() {
    return timed(&Stream::read);
}

int Stream::timedPeek() {
    return timed(&Stream::peek);
}

namespace {

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// A character given to Stream, as the signed value it is compared with read bytes as.
int widened(char c) {
    return static_cast<signed char>(c);
}

// Adds a digit to a magnitude that stops growing once it passes what a long can hold.
unsigned long accumulate(unsigned long magnitude, int digit) {
    const unsigned long limit = static_cast<unsigned long>(LONG_MAX) + 1UL;
    if (magnitude > (limit - static_cast<unsigned long>(digit)) / 10UL) {
        return limit;
    }
    return magnitude * 10UL + static_cast<unsigned long>(digit);
}

long toLong(unsigned long magnitude, bool negative) {
    if (negative) {
        return magnitude > static_cast<unsigned long>(LONG_MAX) ? LONG_MIN
                                                                : -static_cast<long>(magnitude);
    }
    return magnitude > static_cast<unsigned long>(LONG_MAX) ? LONG_MAX
                                                            : static_cast<long>(magnitude);
}

// Whether a and b hold the same n bytes: a plain loop for the few bytes where a library call
// would cost more than the comparison.
bool sameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        return memcmp(a, b, n) == 0;
    }
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int Stream::peekNextDigit() {
    for (;;) {
        const int c = timedPeek();
        if (c < 0 || c == '-' || isDigit(c)) {
            return c;
        }
        read();
    }
}

long Stream::parseInt() {
    return parseInt(NO_SKIP_CHAR);
}

float Stream::parseFloat() {
    return parseFloat(NO_SKIP_CHAR);
}

long Stream::parseInt(char skipChar) {
    const int skip = widened(skipChar);
    bool negative = false;
    unsigned long magnitude = 0;
    int c = peekNextDigit();
    if (c < 0) {
        return 0;
    }
    do {
        if (c == skip) {
            // ignored wherever it stands
        } else if (c == '-') {
            negative = true;
        } else if (isDigit(c)) {
            magnitude = accumulate(magnitude, c - '0');
        }
        read();
        c = timedPeek();
    } while (c >= 0 && (isDigit(c) || c == skip));
    return toLong(magnitude, negative);
}

float Stream::parseFloat(char skipChar) {
    bool negative = false;
    bool fractional = false;
    unsigned long magnitude = 0;
    float fraction = 1.0f;
    int peeked = peekNextDigit();
    if (peeked < 0) {
        return 0;
    }
    // Compared as bytes, so any skip character can match.
    char c = static_cast<char>(peeked);
    do {
        if (c == skipChar) {
            // ignored wherever it stands
        } else if (c == '-') {
            negative = true;
        } else if (c == '.') {
            fractional = true;
        } else if (isDigit(c)) {
            const unsigned long next = accumulate(magnitude, c - '0');
            // A fraction digit that no longer fits a long is dropped rather than saturating
            // the whole number: it is far below a float's precision.
            if (!fractional || next <= static_cast<unsigned long>(LONG_MAX)) {
                magnitude = next;
                if (fractional) {
                    fraction = static_cast<float>(fraction * 0.1);
                }
            }
        }
        read();
        peeked = timedPeek();
        c = static_cast<char>(peeked);
    } while (peeked >= 0 && (isDigit(c) || c == '.' || c == skipChar));
    const float value = static_cast<float>(toLong(magnitude, negative));
    return fractional ? value * fraction : value;
}

size_t Stream::readBytes(char* buffer, size_t length) {
    size_t count = 0;
    while (count < length) {
        const int c = timedRead();
        if (c < 0) {
            break;
        }
        buffer[count++] = static_cast<char>(c);
    }
    return count;
}

size_t Stream::readBytes(uint8_t* buffer, size_t length) {
    return readBytes(reinterpret_cast<char*>(buffer), length);
}

size_t Stream::readBytesUntil(char terminator, char* buffer, size_t length) {
    if (length < 1) {
        return 0;
    }
    size_t index = 0;
    while (index < length) {
        const int c = timedRead();
        if (c < 0 || c == widened(terminator)) {
            break;
        }
        buffer[index++] = static_cast<char>(c);
    }
    return index;
}

size_t Stream::readBytesUntil(char terminator, uint8_t* buffer, size_t length) {
    return readBytesUntil(terminator, reinterpret_cast<char*>(buffer), length);
}

bool Stream::find(const char* target) {
    if (target == nullptr) {
        return false;
    }
    return findUntil(target, strlen(target), nullptr, 0);
}

bool Stream::find(const char* target, size_t length) {
    return findUntil(target, length, nullptr, 0);
}

bool Stream::find(const uint8_t* target) {
    return find(reinterpret_cast<const char*>(target));
}

bool Stream::find(const uint8_t* target, size_t length) {
    return find(reinterpret_cast<const char*>(target), length);
}

bool Stream::findUntil(const char* target, const char* terminator) {
    if (target == nullptr) {
        return false;
    }
    if (terminator == nullptr) {
        return findUntil(target, strlen(target), nullptr, 0);
    }
    return findUntil(target, strlen(target), terminator, strlen(terminator));
}

bool Stream::findUntil(const char* target, size_t targetLen, const char* terminator,
                       size_t termLen) {
    if (target == nullptr) {
        return false;
    }
    if (terminator == nullptr) {
        MultiTarget one[] = {{target, targetLen, 0}};
        return findMulti(one, 1) == 0;
    }
    MultiTarget two[] = {{target, targetLen, 0}, {terminator, termLen, 0}};
    return findMulti(two, 2) == 0;
}

bool Stream::findUntil(const uint8_t* target, const char* terminator) {
    return findUntil(reinterpret_cast<const char*>(target), terminator);
}

bool Stream::findUntil(const uint8_t* target, size_t targetLen, const char* terminator,
                       size_t termLen) {
    return findUntil(reinterpret_cast<const char*>(target), targetLen, terminator, termLen);
}

int Stream::findMulti(MultiTarget* targets, int tCount) {
    for (int k = 0; k < tCount; ++k) {
        if (targets[k].len == 0) {
            return k;
        }
    }
    for (;;) {
        const int c = timedRead();
        if (c < 0) {
            return -1;
        }
        for (int k = 0; k < tCount; ++k) {
            MultiTarget& t = targets[k];
            if (c == widened(t.str[t.index])) {
                if (++t.index == t.len) {
                    return k;
                }
                continue;
            }
            if (t.index == 0) {
                continue;
            }
            // Fall back to the longest prefix of the target that ends the input read so far,
            // so that an occurrence overlapping the failed one is not missed.
            const size_t origIndex = t.index;
            do {
                --t.index;
                if (c != widened(t.str[t.index])) {
                    continue;
                }
                if (t.index == 0) {
                    t.index = 1;
                    break;
                }
                // The input just before c is the target's own text up to origIndex, so the
                // candidate prefix is compared with the target itself.
                const size_t diff = origIndex - t.index;
                if (sameBytes(t.str, t.str + diff, t.index)) {
                    ++t.index;
                    break;
                }
            } while (t.index != 0);
        }
    }
}

size_t LinuxSerial::write(uint8_t c) {
    return norv::backend().serialWrite(port_, c);
}
int LinuxSerial::available() {
    return norv::backend().serialAvailable(port_);
}
int LinuxSerial::read() {
    return norv::backend().serialRead(port_);
}
int LinuxSerial::peek() {
    return norv::backend().serialPeek(port_);
}
void LinuxSerial::flush() {
    norv::backend().serialFlush(port_);
}
void LinuxSerial::begin(unsigned long baud) {
    norv::backend().serialBegin(port_, baud);
}
void LinuxSerial::end() {
    norv::backend().serialEnd(port_);
}
int LinuxSerial::availableForWrite() {
    return norv::backend().serialAvailableForWrite(port_);
}

LinuxSerial Serial;
LinuxSerialPort Serial1(1);
LinuxSerialPort Serial2(2);
LinuxSerialPort Serial3(3);

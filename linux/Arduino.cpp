#include "Arduino.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

unsigned long millis() {
    // clock() counts CLOCKS_PER_SEC ticks a second (a million on Linux). Whole seconds and the
    // rest are scaled apart, so no intermediate product can overflow.
    static unsigned long last = 0;
    const clock_t ticks = clock();
    if (ticks < 0) {
        return last;
    }
    const unsigned long perSecond = static_cast<unsigned long>(CLOCKS_PER_SEC);
    const unsigned long t = static_cast<unsigned long>(ticks);
    last = t / perSecond * 1000UL + t % perSecond * 1000UL / perSecond;
    return last;
}

void pinMode(byte pin, byte mode) {
    printf("Set pin[%d] mode to %c\n", pin, mode);
}

void digitalWrite(byte pin, byte value) {
    printf("Set pin[%d] value to %d\n", pin, value);
}

void analogWrite(byte pin, byte value) {
    printf("Set pin[%d] value to %d\n", pin, value);
}

byte digitalRead(byte /*pin*/) {
    return 0;
}

unsigned short analogRead(byte /*pin*/) {
    return static_cast<unsigned short>(abs(rand()) & 0x3FF);
}

unsigned char Servo::attach(int /*pin*/) {
    return 0;
}
unsigned char Servo::attach(int /*pin*/, int /*min*/, int /*max*/) {
    return 0;
}
void Servo::detach() {}
void Servo::write(int value) {
    printf("Servo -> %d\n", value);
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

size_t Print::printNumber(unsigned long n, uint8_t base) {
    // 64 binary digits of a 64-bit value and a terminating zero, filled from the end.
    char buf[8 * sizeof(unsigned long) + 1];
    char* const end = &buf[sizeof buf - 1];
    *end = '\0';
    char* str = end;
    if (base < 2) {
        base = 10;
    }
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

#include "Arduino.h"

#include <stdio.h>
#include <stdlib.h>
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

#include "Pins.h"

#include <stdio.h>

namespace {

norv::AttachedInterrupt attached[NUM_DIGITAL_PINS] = {};
bool enabled = true;

}  // namespace

void attachInterrupt(byte interrupt, void (*isr)(), int mode) {
    if (interrupt < NUM_DIGITAL_PINS) {
        attached[interrupt] = {isr, mode};
    }
}

void detachInterrupt(byte interrupt) {
    if (interrupt < NUM_DIGITAL_PINS) {
        attached[interrupt] = {nullptr, 0};
    }
}

void interrupts() {
    enabled = true;
}

void noInterrupts() {
    enabled = false;
}

unsigned long pulseIn(byte /*pin*/, byte /*state*/, unsigned long /*timeout*/) {
    return 0;
}

unsigned long pulseInLong(byte pin, byte state, unsigned long timeout) {
    return pulseIn(pin, state, timeout);
}

void shiftOut(byte dataPin, byte clockPin, byte bitOrder, byte value) {
    for (int k = 0; k < 8; ++k) {
        const int shift = bitOrder == LSBFIRST ? k : 7 - k;
        digitalWrite(dataPin, static_cast<byte>((value >> shift) & 1));
        digitalWrite(clockPin, HIGH);
        digitalWrite(clockPin, LOW);
    }
}

byte shiftIn(byte dataPin, byte clockPin, byte bitOrder) {
    unsigned value = 0;
    for (int k = 0; k < 8; ++k) {
        const int shift = bitOrder == LSBFIRST ? k : 7 - k;
        digitalWrite(clockPin, HIGH);
        value |= static_cast<unsigned>(digitalRead(dataPin) & 1) << shift;
        digitalWrite(clockPin, LOW);
    }
    return static_cast<byte>(value);
}

void tone(byte pin, unsigned int frequency, unsigned long duration) {
    if (duration == 0) {
        printf("Set pin[%d] tone to %u Hz\n", pin, frequency);
    } else {
        printf("Set pin[%d] tone to %u Hz for %lu ms\n", pin, frequency, duration);
    }
}

void noTone(byte pin) {
    printf("Set pin[%d] tone off\n", pin);
}

namespace norv {

AttachedInterrupt attachedInterrupt(int number) {
    if (number < 0 || number >= NUM_DIGITAL_PINS) {
        return {nullptr, 0};
    }
    return attached[number];
}

bool interruptsEnabled() {
    return enabled;
}

}  // namespace norv

#include "Pins.h"

#include "Backend.h"

// The host board's run-time pin map, as the replaceable default: a program built for another
// profile brings its own copy, which wins.
#define NORV_PIN_MAP_LINKAGE __attribute__((weak))
#include "boards/runtime.h"

// Interrupts, pulses and tones reach the host through the active backend (Backend.h), which
// keeps the record of what is attached.
void attachInterrupt(byte interrupt, void (*isr)(), int mode) {
    if (interrupt < NUM_DIGITAL_PINS) {
        norv::backend().attachInterrupt(interrupt, isr, mode);
    }
}

void detachInterrupt(byte interrupt) {
    if (interrupt < NUM_DIGITAL_PINS) {
        norv::backend().detachInterrupt(interrupt);
    }
}

void interrupts() {
    norv::backend().interrupts();
}

void noInterrupts() {
    norv::backend().noInterrupts();
}

unsigned long pulseIn(byte pin, byte state, unsigned long timeout) {
    return norv::backend().pulseIn(pin, state, timeout);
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
    norv::backend().tone(pin, frequency, duration);
}

void noTone(byte pin) {
    norv::backend().noTone(pin);
}

namespace norv {

AttachedInterrupt attachedInterrupt(int number) {
    if (number < 0 || number >= NUM_DIGITAL_PINS) {
        return {nullptr, 0};
    }
    const Backend::Interrupt i = backend().attached(static_cast<uint8_t>(number));
    return {i.isr, i.mode};
}

bool interruptsEnabled() {
    return backend().interruptsOn();
}

}  // namespace norv

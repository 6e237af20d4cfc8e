// The run-time half of a board profile: the pin map as the emulation and the test bench use it,
// from the profile the unit is compiled with. Exactly one unit of a program built for a profile
// includes it (norv_add_sketch writes that unit); its definitions replace the host board's.
#ifndef NORV_LINUX_BOARDS_RUNTIME_H
#define NORV_LINUX_BOARDS_RUNTIME_H

#include "../Arduino.h"

// The host board's unit defines it as weak, so that a profile's copy replaces it.
#ifndef NORV_PIN_MAP_LINKAGE
#define NORV_PIN_MAP_LINKAGE
#endif

namespace norv {

NORV_PIN_MAP_LINKAGE int pinInterrupt(uint8_t pin) {
    return digitalPinToInterrupt(pin);
}

NORV_PIN_MAP_LINKAGE uint8_t analogInputPin(uint8_t channel) {
    return channel < NUM_ANALOG_INPUTS ? static_cast<uint8_t>(channel + A0) : channel;
}

NORV_PIN_MAP_LINKAGE uint8_t analogInputCount() {
    return NUM_ANALOG_INPUTS;
}

NORV_PIN_MAP_LINKAGE uint8_t boardPinCount() {
#if defined(NORV_BOARD_ATMEGA328P)
    return A7 + 1;  // the chip's analog-only A6 and A7 follow the digital pins
#else
    return NUM_DIGITAL_PINS;
#endif
}

NORV_PIN_MAP_LINKAGE const char* boardProfile() {
#if defined(NORV_BOARD_ATMEGA2560)
    return "atmega2560";
#elif defined(NORV_BOARD_ATMEGA328P)
    return "atmega328p";
#else
    return "host";
#endif
}

NORV_PIN_MAP_LINKAGE uint8_t pinPort(uint8_t pin) {
    return digitalPinToPort(pin);
}

NORV_PIN_MAP_LINKAGE uint8_t pinBitMask(uint8_t pin) {
    return digitalPinToBitMask(pin);
}

}  // namespace norv

#endif  // NORV_LINUX_BOARDS_RUNTIME_H

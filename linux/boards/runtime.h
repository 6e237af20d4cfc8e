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

NORV_PIN_MAP_LINKAGE uint8_t digitalPinCount() {
    return NUM_DIGITAL_PINS;
}

}  // namespace norv

#endif  // NORV_LINUX_BOARDS_RUNTIME_H

// The 328P board's larger sibling with 54 digital pins (BOARD atmega2560): digital pins 0..53, the
// analog inputs A0..A15 on 54..69, the LED on 13, SPI on 50..53, I2C on 20 and 21, and six
// external interrupts: 0 and 1 on pins 2 and 3, 2 to 5 on pins 21 down to 18.
//
// Identity: the board macro its tools define, and its clock; not the architecture macros, for
// the reason the 328P board's profile gives (atmega328p.h).
#ifndef NORV_LINUX_BOARDS_MEGA_H
#define NORV_LINUX_BOARDS_MEGA_H

#define NORV_BOARD_ATMEGA2560 1
#define ARDUINO_AVR_MEGA2560 1
#ifndef F_CPU
#define F_CPU 16000000L
#endif

const byte NUM_DIGITAL_PINS = 70;
const byte NUM_ANALOG_INPUTS = 16;
const byte LED_BUILTIN = 13;
const byte A0 = 54;
const byte A1 = 55;
const byte A2 = 56;
const byte A3 = 57;
const byte A4 = 58;
const byte A5 = 59;
const byte A6 = 60;
const byte A7 = 61;
const byte A8 = 62;
const byte A9 = 63;
const byte A10 = 64;
const byte A11 = 65;
const byte A12 = 66;
const byte A13 = 67;
const byte A14 = 68;
const byte A15 = 69;
const byte SS = 53;
const byte MOSI = 51;
const byte MISO = 50;
const byte SCK = 52;
const byte SDA = 20;
const byte SCL = 21;

// Internal linkage: each profile has its own, and a program is built for one.
static constexpr int digitalPinToInterrupt(byte pin) {
    return pin == 2 ? 0 : pin == 3 ? 1 : pin >= 18 && pin <= 21 ? 23 - pin : NOT_AN_INTERRUPT;
}

// The chip's clock, which the cycle macros count in (Cycles.h).
#define NORV_BOARD_CLOCK F_CPU

// The chip's ports (Ports.h), numbered by letter from A = 1 (I, 9, is none), and each pin's bit,
// as the board's pin-out gives them: 0 and 1 on PE0 and PE1, 22..29 on PA0..PA7, 30..37 on
// PC7..PC0, 42..49 on PL7..PL0, 50..53 on PB3..PB0, A0..A7 on PF0..PF7, A8..A15 on PK0..PK7.
static constexpr uint8_t kNorvPinPort[70] = {
    5,  5,  5, 5, 7, 5, 8, 8, 8, 8, 2, 2, 2, 2, 10, 10, 8,  8,  4,  4,  4,  4,  1,  1,
    1,  1,  1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 4,  7,  7,  7,  12, 12, 12, 12, 12, 12,
    12, 12, 2, 2, 2, 2, 6, 6, 6, 6, 6, 6, 6, 6, 11, 11, 11, 11, 11, 11, 11, 11};
static constexpr uint8_t kNorvPinBit[70] = {0, 1, 4, 5, 5, 3, 3, 4, 5, 6, 4, 5, 6, 7, 1, 0, 1, 0,
                                            3, 2, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2,
                                            1, 0, 7, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0, 3, 2, 1, 0,
                                            0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
static constexpr uint8_t digitalPinToPort(byte pin) {
    return pin < 70 ? kNorvPinPort[pin] : NOT_A_PIN;
}
static constexpr uint8_t digitalPinToBitMask(byte pin) {
    return pin < 70 ? static_cast<uint8_t>(1u << kNorvPinBit[pin]) : 0;
}

#endif  // NORV_LINUX_BOARDS_MEGA_H

// The 328P board (BOARD atmega328p): digital pins 0..13, the analog inputs A0..A5 on 14..19 (and
// the chip's A6 and A7 on 20 and 21, which its smaller-package boards bring out), the LED on 13,
// SPI on 10..13, I2C on A4 and A5, and two external interrupts: 0 on pin 2, 1 on pin 3.
//
// Identity: the board macro its tools define, and its clock. Not the architecture macros
// (ARDUINO_ARCH_AVR, __AVR__, __AVR_ATmega328P__): libraries test those to write the chip's
// registers directly, which the host has not, so they would turn a working build into a broken
// one.
#ifndef NORV_LINUX_BOARDS_UNO_H
#define NORV_LINUX_BOARDS_UNO_H

#define NORV_BOARD_ATMEGA328P 1
#define ARDUINO_AVR_UNO 1
#ifndef F_CPU
#define F_CPU 16000000L
#endif

const byte NUM_DIGITAL_PINS = 20;
const byte NUM_ANALOG_INPUTS = 6;
const byte LED_BUILTIN = 13;
const byte A0 = 14;
const byte A1 = 15;
const byte A2 = 16;
const byte A3 = 17;
const byte A4 = 18;
const byte A5 = 19;
const byte A6 = 20;
const byte A7 = 21;
const byte SS = 10;
const byte MOSI = 11;
const byte MISO = 12;
const byte SCK = 13;
const byte SDA = 18;
const byte SCL = 19;

// Internal linkage: each profile has its own, and a program is built for one.
static constexpr int digitalPinToInterrupt(byte pin) {
    return pin == 2 ? 0 : pin == 3 ? 1 : NOT_AN_INTERRUPT;
}

// The chip's clock, which the cycle macros count in (Cycles.h).
#define NORV_BOARD_CLOCK F_CPU

// The chip's ports (Ports.h), numbered by letter from A = 1: pins 0..7 are PD0..PD7, 8..13
// PB0..PB5, A0..A5 PC0..PC5; A6 and A7 are analog inputs only, on no port.
static constexpr uint8_t digitalPinToPort(byte pin) {
    return pin < 8 ? 4 : pin < 14 ? 2 : pin < 20 ? 3 : NOT_A_PIN;
}
static constexpr uint8_t digitalPinToBitMask(byte pin) {
    return static_cast<uint8_t>(pin < 8    ? 1u << pin
                                : pin < 14 ? 1u << (pin - 8)
                                : pin < 20 ? 1u << (pin - 14)
                                           : 0);
}

#endif  // NORV_LINUX_BOARDS_UNO_H

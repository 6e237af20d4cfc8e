// The host board, the default profile: digital pins 0..21, of which 14..21 are also the analog
// inputs A0..A7, and the built-in LED on 13, the numbering of the most common small boards, so
// that the numbers a program prints and loops over are the ones its author knows. Every pin has
// an interrupt of its own number. It defines no board or architecture identity macros: code
// that tests them takes its generic branch.
#ifndef NORV_LINUX_BOARDS_HOST_H
#define NORV_LINUX_BOARDS_HOST_H

#define NORV_BOARD_HOST 1

const byte NUM_DIGITAL_PINS = 22;
const byte NUM_ANALOG_INPUTS = 8;
const byte LED_BUILTIN = 13;
const byte A0 = 14;
const byte A1 = 15;
const byte A2 = 16;
const byte A3 = 17;
const byte A4 = 18;
const byte A5 = 19;
const byte A6 = 20;
const byte A7 = 21;
// The bus pins of the small boards: SPI on 10..13, I2C on A4 and A5.
const byte SS = 10;
const byte MOSI = 11;
const byte MISO = 12;
const byte SCK = 13;
const byte SDA = 18;
const byte SCL = 19;

// Internal linkage: each profile has its own, and a program is built for one.
static constexpr int digitalPinToInterrupt(byte pin) {
    return pin < NUM_DIGITAL_PINS ? pin : NOT_AN_INTERRUPT;
}

// The clock the cycle macros count in (Cycles.h): the small boards' 16 MHz. It is not F_CPU,
// which code takes for a chip of a board's own.
#define NORV_BOARD_CLOCK 16000000L

// Ports of eight pins in order (Ports.h): port 1 holds pins 0..7, port 2 8..15, port 3 16..21.
static constexpr uint8_t digitalPinToPort(byte pin) {
    return pin < NUM_DIGITAL_PINS ? static_cast<uint8_t>(pin / 8 + 1) : NOT_A_PIN;
}
static constexpr uint8_t digitalPinToBitMask(byte pin) {
    return pin < NUM_DIGITAL_PINS ? static_cast<uint8_t>(1u << (pin % 8)) : 0;
}

#endif  // NORV_LINUX_BOARDS_HOST_H

// An LCD driver as board code writes one, through an I2C backpack at 0x27: P0 RS, P1 RW, P2 E,
// P3 backlight, P4..P7 D4..D7. The tests of the model and of its pictures drive it the same way.
#ifndef NORV_TESTS_TESTBENCH_DEVICES_LCD_DRIVER_H
#define NORV_TESTS_TESTBENCH_DEVICES_LCD_DRIVER_H

#include <stdint.h>

#include "Arduino.h"
#include "Wire.h"

namespace lcd_driver {

inline constexpr uint8_t kRs = 0x01;
inline constexpr uint8_t kRw = 0x02;
inline constexpr uint8_t kE = 0x04;
inline constexpr uint8_t kLight = 0x08;

inline void expander(uint8_t pins) {
    Wire.beginTransmission(0x27);
    Wire.write(pins);
    Wire.endTransmission();
}
inline void nibble(uint8_t high, uint8_t flags) {
    expander(static_cast<uint8_t>((high & 0xF0) | flags | kE | kLight));
    expander(static_cast<uint8_t>((high & 0xF0) | flags | kLight));
}
inline void send(uint8_t b, uint8_t flags = 0) {
    nibble(b, flags);
    nibble(static_cast<uint8_t>(b << 4), flags);
}
inline void command(uint8_t c) {
    send(c);
    delay(c <= 0x03 ? 2 : 0);
}
inline void print(const char* text) {
    for (; *text != 0; ++text) {
        send(static_cast<uint8_t>(*text), kRs);
    }
}
inline void start() {
    delay(50);
    nibble(0x30, 0);
    delay(5);
    nibble(0x30, 0);
    nibble(0x30, 0);
    nibble(0x20, 0);  // four bits from here
    command(0x28);    // two lines
    command(0x0C);    // display on
    command(0x01);
    command(0x06);
}

}  // namespace lcd_driver

#endif  // NORV_TESTS_TESTBENCH_DEVICES_LCD_DRIVER_H

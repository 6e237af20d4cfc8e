// The HD44780 in four-bit mode as the parallel LCD library drives it, for the tests of the
// parts on its pins.
#ifndef NORV_TESTS_TESTBENCH_CIRCUIT_FOUR_BIT_LCD_H
#define NORV_TESTS_TESTBENCH_CIRCUIT_FOUR_BIT_LCD_H

#include <stdint.h>

#include "Arduino.h"

namespace norv::testbench {

// A nibble on D4..D7, a pulse on E; the initialization by instruction of the datasheet.
struct FourBit {
    uint8_t rs, e, d[4];
    void nibble(uint8_t v) {
        for (int i = 0; i < 4; ++i) {
            digitalWrite(d[i], (v >> i) & 1);
        }
        digitalWrite(e, LOW);
        delayMicroseconds(1);
        digitalWrite(e, HIGH);
        delayMicroseconds(1);
        digitalWrite(e, LOW);
        delayMicroseconds(100);
    }
    void send(uint8_t v, bool data) {
        digitalWrite(rs, data ? HIGH : LOW);
        nibble(v >> 4);
        nibble(v & 0x0F);
    }
    void begin() {
        pinMode(rs, OUTPUT);
        pinMode(e, OUTPUT);
        for (uint8_t p : d) {
            pinMode(p, OUTPUT);
        }
        delay(50);
        digitalWrite(rs, LOW);
        nibble(0x03);
        delayMicroseconds(4500);
        nibble(0x03);
        delayMicroseconds(4500);
        nibble(0x03);
        delayMicroseconds(150);
        nibble(0x02);
        send(0x28, false);  // two lines, 5x8
        send(0x0C, false);  // display on
        send(0x01, false);  // clear
        delayMicroseconds(2000);
        send(0x06, false);  // entry mode
    }
    void print(const char* s) {
        while (*s != '\0') {
            send(static_cast<uint8_t>(*s++), true);
        }
    }
};

}  // namespace norv::testbench

#endif  // NORV_TESTS_TESTBENCH_CIRCUIT_FOUR_BIT_LCD_H

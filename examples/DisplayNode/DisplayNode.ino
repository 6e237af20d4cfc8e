// A display node: lines "T=23.4" arrive on Serial at 9600 baud from a sensor node, and each
// reading is shown on a 16x2 character LCD behind an I2C backpack at 0x27, with the count of
// readings. Until the first one comes it shows "waiting".
//
// The LCD is driven in four-bit mode through the backpack's expander: P0 RS, P2 E, P3
// backlight, P4..P7 D4..D7.
#include <Wire.h>
#include <stdio.h>

const uint8_t kLcd = 0x27;
const uint8_t kRs = 0x01;
const uint8_t kEnable = 0x04;
const uint8_t kBacklight = 0x08;

char line[24];
size_t length = 0;
unsigned int readings = 0;

void lcdPins(uint8_t pins) {
    Wire.beginTransmission(kLcd);
    Wire.write(pins);
    Wire.endTransmission();
}

// The controller latches four data bits on the falling edge of E.
void lcdNibble(uint8_t high, uint8_t rs) {
    lcdPins((high & 0xF0) | rs | kEnable | kBacklight);
    lcdPins((high & 0xF0) | rs | kBacklight);
}

void lcdSend(uint8_t b, uint8_t rs) {
    lcdNibble(b, rs);
    lcdNibble(b << 4, rs);
}

void lcdCommand(uint8_t c) {
    lcdSend(c, 0);
    if (c <= 0x03) {
        delay(2);  // clear and home take 1.52 ms
    }
}

void lcdBegin() {
    delay(50);
    lcdNibble(0x30, 0);
    delay(5);
    lcdNibble(0x30, 0);
    delayMicroseconds(150);
    lcdNibble(0x30, 0);
    lcdNibble(0x20, 0);
    lcdCommand(0x28);  // four bits, two lines
    lcdCommand(0x0C);  // display on, no cursor
    lcdCommand(0x01);  // clear
    lcdCommand(0x06);  // the cursor moves right
}

// Writes a row in full, padded with blanks, so nothing of an older text stays.
void lcdLine(uint8_t row, const char* text) {
    lcdCommand(0x80 | (row == 0 ? 0x00 : 0x40));
    size_t k = 0;
    for (; k < 16 && text[k] != 0; ++k) {
        lcdSend(text[k], kRs);
    }
    for (; k < 16; ++k) {
        lcdSend(' ', kRs);
    }
}

void show(const char* reading) {
    char row[17];
    snprintf(row, sizeof row, "Temp %.9s C", reading);  // the 16 columns, no more
    lcdLine(0, row);
    snprintf(row, sizeof row, "Readings %u", readings);
    lcdLine(1, row);
}

void setup() {
    Serial.begin(9600);
    Wire.begin();
    lcdBegin();
    lcdLine(0, "waiting");
}

void loop() {
    while (Serial.available() > 0) {
        const char c = static_cast<char>(Serial.read());
        if (c == '\n') {
            line[length] = 0;
            if (length > 2 && line[0] == 'T' && line[1] == '=') {
                ++readings;
                show(line + 2);
            }
            length = 0;
        } else if (c != '\r' && length + 1 < sizeof line) {
            line[length++] = c;
        }
    }
}

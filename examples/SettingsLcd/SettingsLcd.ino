// Keeps its settings in an I2C EEPROM at 0x50 and shows them on a 16x2 character LCD behind an
// I2C backpack at 0x27: a set point and how many times the board has started. A line
// "set 21.5" on Serial changes the set point and stores it.
//
// The settings block at EEPROM address 0: a marker byte, the set point in tenths (two bytes,
// high first) and the count of starts (two bytes). The LCD is driven in four-bit mode through
// the backpack's expander: P0 RS, P2 E, P3 backlight, P4..P7 D4..D7.
#include <Wire.h>
#include <stdio.h>

const uint8_t kLcd = 0x27;
const uint8_t kEeprom = 0x50;
const uint8_t kMarker = 0xA5;
const int kDefaultTenths = 200;

const uint8_t kRs = 0x01;
const uint8_t kEnable = 0x04;
const uint8_t kBacklight = 0x08;

int setPointTenths = kDefaultTenths;
unsigned int starts = 0;
bool haveEeprom = false;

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
    // From power-on the controller is in eight-bit mode: three function sets bring it to a known
    // state whatever it was in, and the fourth chooses four bits.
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

void lcdLine(uint8_t row, const char* text) {
    lcdCommand(0x80 | (row == 0 ? 0x00 : 0x40));
    for (uint8_t col = 0; col < 16; ++col) {
        lcdSend(*text != 0 ? *text++ : ' ', kRs);
    }
}

void eepromAddress(uint16_t address) {
    Wire.beginTransmission(kEeprom);
    Wire.write(address >> 8);
    Wire.write(address & 0xFF);
}

bool eepromRead(uint16_t address, uint8_t* data, uint8_t n) {
    eepromAddress(address);
    if (Wire.endTransmission(false) != 0 || Wire.requestFrom(kEeprom, n) != n) {
        return false;
    }
    for (uint8_t k = 0; k < n; ++k) {
        data[k] = Wire.read();
    }
    return true;
}

bool eepromWrite(uint16_t address, const uint8_t* data, uint8_t n) {
    eepromAddress(address);
    Wire.write(data, n);
    if (Wire.endTransmission() != 0) {
        return false;
    }
    // The part does not answer during its write cycle: poll until it does, for up to 20 ms.
    const unsigned long start = millis();
    do {
        Wire.beginTransmission(kEeprom);
        if (Wire.endTransmission() == 0) {
            return true;
        }
    } while (millis() - start < 20);
    return false;
}

bool save() {
    const uint8_t block[5] = {kMarker, uint8_t(setPointTenths >> 8), uint8_t(setPointTenths & 0xFF),
                              uint8_t(starts >> 8), uint8_t(starts & 0xFF)};
    return eepromWrite(0, block, sizeof block);
}

void show() {
    char line[32];  // lcdLine shows the first 16
    if (!haveEeprom) {
        lcdLine(0, "no EEPROM");
        lcdLine(1, "");
        return;
    }
    const int whole = setPointTenths / 10;
    const int tenth = abs(setPointTenths % 10);
    snprintf(line, sizeof line, "Set point %s%d.%d", setPointTenths < 0 && whole == 0 ? "-" : "",
             whole, tenth);
    lcdLine(0, line);
    snprintf(line, sizeof line, "Starts %u", starts);
    lcdLine(1, line);
}

void setup() {
    Serial.begin(9600);
    Wire.begin();
    lcdBegin();
    uint8_t block[5];
    haveEeprom = eepromRead(0, block, sizeof block);
    if (haveEeprom && block[0] == kMarker) {
        setPointTenths = int16_t(block[1] << 8 | block[2]);
        starts = block[3] << 8 | block[4];
    } else {
        setPointTenths = kDefaultTenths;
        starts = 0;
    }
    ++starts;
    if (haveEeprom) {
        haveEeprom = save();
    }
    show();
    Serial.print("start ");
    Serial.print(starts);
    Serial.print(", set point ");
    Serial.println(setPointTenths / 10.0, 1);
}

void loop() {
    if (Serial.available() == 0) {
        return;
    }
    String line = Serial.readStringUntil('\n');
    line.trim();
    if (!line.startsWith("set ")) {
        Serial.println("say: set 21.5");
        return;
    }
    const float value = line.substring(4).toFloat();
    setPointTenths = int(value * 10.0f + (value < 0 ? -0.5f : 0.5f));
    const bool saved = haveEeprom && save();
    show();
    Serial.print(saved ? "saved " : "not saved ");
    Serial.println(setPointTenths / 10.0, 1);
}

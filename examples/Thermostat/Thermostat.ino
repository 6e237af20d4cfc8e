// A thermostat: a DHT22 on pin 2 measures the room every 2 s, the production controller turns
// the error into a heating duty (0..100 %), and a relay on pin 7 switches the heater for that
// share of each 10 s window. An LCD behind its I2C backpack (0x27) shows the temperature, the
// set point and the duty; a line "set 22.5" on Serial changes the set point. The circuit is
// diagram.json; the scenarios (*.test.yaml) warm and cool the room and watch the relay.
#include <Wire.h>

#include "Controller.h"

const byte kDht = 2;
const byte kRelay = 7;
const byte kLcd = 0x27;
const unsigned long kWindowMs = 10000;

norv::Controller<float> control(40.0f, 0.5f, 0.0f);
float celsius = 0;
float duty = 0;
unsigned long windowStart = 0;
unsigned long lastRead = 0;

// The DHT22's answer to the start signal: each bit's high time against the low before it.
bool readDht(float& temperature) {
    byte frame[5] = {0, 0, 0, 0, 0};
    pinMode(kDht, OUTPUT);
    digitalWrite(kDht, LOW);
    delayMicroseconds(1100);
    pinMode(kDht, INPUT_PULLUP);
    delayMicroseconds(55);
    if (pulseIn(kDht, HIGH, 300) == 0) {  // the sensor's 80 us low, then its 80 us high
        return false;
    }
    for (int bit = 0; bit < 40; ++bit) {
        const unsigned long high = pulseIn(kDht, HIGH, 300);
        if (high == 0) {
            return false;
        }
        frame[bit / 8] = (frame[bit / 8] << 1) | (high > 40 ? 1 : 0);
    }
    if (frame[4] != static_cast<byte>(frame[0] + frame[1] + frame[2] + frame[3])) {
        return false;
    }
    const int raw = ((frame[2] & 0x7F) << 8) | frame[3];
    temperature = ((frame[2] & 0x80) != 0 ? -raw : raw) / 10.0f;
    return true;
}

// The LCD through its backpack: P0 RS, P2 E, P3 backlight, P4..P7 D4..D7.
void lcdNibble(byte rs, byte v) {
    Wire.beginTransmission(kLcd);
    Wire.write((v << 4) | 0x08 | rs | 0x04);
    Wire.write((v << 4) | 0x08 | rs);
    Wire.endTransmission();
    delayMicroseconds(50);
}
void lcdSend(byte rs, byte v) {
    lcdNibble(rs, v >> 4);
    lcdNibble(rs, v & 0x0F);
}
void lcdPrint(byte row, const char* text) {
    lcdSend(0, 0x80 | (row == 0 ? 0x00 : 0x40));
    for (byte i = 0; i < 16; ++i) {
        lcdSend(1, *text != '\0' ? *text++ : ' ');
    }
}
void lcdBegin() {
    delay(50);
    lcdNibble(0, 3);
    delay(5);
    lcdNibble(0, 3);
    delay(1);
    lcdNibble(0, 3);
    lcdNibble(0, 2);
    lcdSend(0, 0x28);
    lcdSend(0, 0x0C);
    lcdSend(0, 0x01);
    delay(2);
}

void show() {
    char line[32];
    char t[8];
    char s[8];
    dtostrf(celsius, 4, 1, t);
    dtostrf(control.getTarget(), 4, 1, s);
    snprintf(line, sizeof line, "T %s set %s", t, s);
    lcdPrint(0, line);
    snprintf(line, sizeof line, "heat %3d%%", static_cast<int>(duty + 0.5f));
    lcdPrint(1, line);
    Serial.print("T=");
    Serial.print(celsius, 1);
    Serial.print(" duty=");
    Serial.println(duty, 0);
}

void setup() {
    Serial.begin(115200);
    Wire.begin();
    lcdBegin();
    pinMode(kRelay, OUTPUT);
    control.setOutputLimits(0.0f, 100.0f).setTarget(21.0f);
    Serial.println("thermostat");
}

void loop() {
    const unsigned long now = millis();
    if (now - lastRead >= 2000 || lastRead == 0) {
        lastRead = now;
        if (readDht(celsius)) {
            duty = control.setInput(celsius, now);
            show();
        } else {
            Serial.println("sensor?");
        }
    }
    if (now - windowStart >= kWindowMs) {
        windowStart = now;
    }
    digitalWrite(kRelay, (now - windowStart) < duty / 100.0f * kWindowMs ? HIGH : LOW);
    if (Serial.available() > 0) {
        String line = Serial.readStringUntil('\n');
        if (line.startsWith("set ")) {
            control.setTarget(line.substring(4).toFloat());
            Serial.print("set point ");
            Serial.println(control.getTarget(), 1);
        }
    }
    delay(10);  // a pass every 10 ms is plenty for a room
}

// A board of the network tests: the I2C controller. Every 10 ms it writes a count to the target
// at 0x08 and reads two bytes back, prints both results on Serial, drives pin 7 with the
// count's lowest bit and sends a letter on Serial1. What arrives on Serial1 is echoed to Serial.
#include <Wire.h>

unsigned int count = 0;

void setup() {
    Serial.begin(115200);
    Serial1.begin(9600);
    Wire.begin();
    pinMode(7, OUTPUT);
}

void loop() {
    Wire.beginTransmission(0x08);
    Wire.write(static_cast<uint8_t>(count));
    const int status = Wire.endTransmission();
    const int got = Wire.requestFrom(0x08, 2);
    Serial.print(status);
    Serial.print(' ');
    Serial.print(got);
    while (Wire.available() > 0) {
        Serial.print(' ');
        Serial.print(Wire.read());
    }
    Serial.println();
    digitalWrite(7, count & 1);
    Serial1.write(static_cast<char>('a' + count % 26));
    while (Serial1.available() > 0) {
        Serial.write(Serial1.read());
    }
    ++count;
    delay(10);
}

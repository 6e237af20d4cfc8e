// A day on a board that keeps busy: an LED blinking at 10 Hz, a reading printed every second and
// an LCD backpack updated every ten, so that a day's trace fills the bench's million entries.
#include <Wire.h>

unsigned long lastBlink = 0;
unsigned long lastPrint = 0;
unsigned long lastLcd = 0;
unsigned long readings = 0;
bool led = false;

void setup() {
    Serial.begin(115200);
    pinMode(13, OUTPUT);
    Wire.begin();
}

void loop() {
    const unsigned long now = millis();
    if (now - lastBlink >= 50) {
        lastBlink = now;
        led = !led;
        digitalWrite(13, led ? HIGH : LOW);
    }
    if (now - lastPrint >= 1000) {
        lastPrint = now;
        Serial.print("reading ");
        Serial.println(++readings);
        analogWrite(9, readings % 256);
    }
    if (now - lastLcd >= 10000) {
        lastLcd = now;
        Wire.beginTransmission(0x27);
        Wire.write(0x08);
        Wire.write(0x0C);
        Wire.write(0x08);
        Wire.endTransmission();
    }
    delay(5);
}

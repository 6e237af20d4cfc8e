// A board of the network tests: an I2C controller that reads one byte from 0x08 at board time 0,
// but only after a long while of the wall clock (no board time passes in a bare loop), then
// every 10 ms, and prints what each read got (TieTarget.ino takes the address at time 0).
#include <Wire.h>

void setup() {
    Serial.begin(115200);
    Wire.begin();
    for (volatile unsigned long spin = 0; spin < 20000000UL; spin = spin + 1) {
    }
}

void loop() {
    Serial.println(Wire.requestFrom(0x08, 1));
    while (Wire.available() > 0) {
        Wire.read();
    }
    delay(10);
}

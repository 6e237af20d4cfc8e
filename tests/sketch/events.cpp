// A sketch with a serial hook: the runner calls serialEvent() after a loop() that leaves input
// waiting, and not after one that does not.
#include <Arduino.h>

void setup() {
    Serial.begin(9600);
}

void loop() {
    Serial.print("loop ");
}

void serialEvent() {
    Serial.print("event ");
    while (Serial.available() > 0) {
        Serial.write(static_cast<uint8_t>(Serial.read()));
    }
    Serial.print("; ");
}

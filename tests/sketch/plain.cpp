// A sketch written as C++: it includes the board header itself and is compiled as it is.
#include <Arduino.h>

void setup() {
    Serial.println("plain setup");
}

void loop() {
    Serial.println("plain loop");
}

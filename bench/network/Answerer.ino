// The benchmark's target board: at 0x08 it answers each read with the last byte that came on
// Serial and that byte plus one, and looks at Serial every 5 ms of board time.
#include <Wire.h>

uint8_t last = 0;

void requested() {
    Wire.write(last);
    Wire.write(static_cast<uint8_t>(last + 1));
}

void setup() {
    Serial.begin(115200);
    Wire.begin(0x08);
    Wire.onRequest(requested);
}

void loop() {
    while (Serial.available() > 0) {
        last = static_cast<uint8_t>(Serial.read());
    }
    delay(5);
}

// The benchmark's controller board: every 10 ms of board time it reads two bytes from the
// target at 0x08 and sends their sum on Serial: 100 transactions and 100 bytes a board second.
#include <Wire.h>

uint8_t sum = 0;

void setup() {
    Serial.begin(115200);
    Wire.begin();
}

void loop() {
    Wire.requestFrom(0x08, 2);
    while (Wire.available() > 0) {
        sum = static_cast<uint8_t>(sum + Wire.read());
    }
    Serial.write(sum);
    delay(10);
}

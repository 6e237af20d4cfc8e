// A board of the network tests: an I2C target at 0x08 from board time 0, answering a read with
// one byte.
#include <Wire.h>

void requested() {
    Wire.write(1);
}

void setup() {
    Wire.begin(0x08);
    Wire.onRequest(requested);
}

void loop() {
    delay(10);
}

// A sketch whose global constructor uses the board before main: on the bench it sees board time
// 0, its pin calls are in the trace, and setup() finds the pins as it left them.
#include <Arduino.h>

namespace {

struct Early {
    unsigned long at;
    Early() : at(micros()) {
        pinMode(2, INPUT_PULLUP);
        pinMode(13, OUTPUT);
        digitalWrite(13, HIGH);
    }
};

Early early;

}  // namespace

void setup() {
    Serial.begin(9600);
    Serial.print("constructor at ");
    Serial.println(early.at);
    Serial.print("pin 2 reads ");
    Serial.println(digitalRead(2));
}

void loop() {}

// Counts the presses of a push button between pin 2 and ground, with the Debounce library
// (examples/libraries/Debounce): one count per press, however its contacts bounce.
#include <Debounce.h>

Debounce button(2);
unsigned long presses = 0;

void setup() {
    Serial.begin(9600);
    button.begin();
}

void loop() {
    if (button.update()) {
        ++presses;
        Serial.print("press ");
        Serial.println(presses);
    }
}

// A sketch that uses library folders: one laid out flat with utility/, one under src/ that calls
// the first, one of a header alone, and copies of two libraries the host gives itself, whose own
// headers would stop the build, so the emulation's are the ones it sees.
#include <EEPROM.h>
#include <Flat.h>
#include <Header.h>
#include <Nested.h>
#include <Servo.h>

Servo servo;

void setup() {
    servo.attach(9);
    servo.write(90);
    Serial.print(flatPins());
    Serial.print(' ');
    Serial.print(nestedSum(3));
    Serial.print(' ');
    Serial.print(headerOnly());
    Serial.print(' ');
    Serial.println(EEPROM.length());
}

void loop() {}

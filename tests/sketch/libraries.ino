// A sketch that uses library folders: one laid out flat with utility/, one under src/ that calls
// the first, one of a header alone, and copies of four libraries the host gives itself, whose
// own headers would stop the build, so the emulation's are the ones it sees.
#include <EEPROM.h>
#include <Flat.h>
#include <Header.h>
#include <Nested.h>
#include <Servo.h>
#include <SoftwareSerial.h>
#include <Stepper.h>

Servo servo;
SoftwareSerial link(10, 11);
Stepper motor(200, 4, 5, 6, 7);

void setup() {
    servo.attach(9);
    servo.write(90);
    link.begin(9600);
    link.print('x');
    motor.step(1);
    Serial.print(flatPins());
    Serial.print(' ');
    Serial.print(nestedSum(3));
    Serial.print(' ');
    Serial.print(headerOnly());
    Serial.print(' ');
    Serial.println(EEPROM.length());
}

void loop() {}

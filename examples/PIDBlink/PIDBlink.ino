// Blink without delay, steered by a controller: the LED's brightness follows a set point that
// switches between dim and bright every second, and a norv::PID drives the LED's PWM towards it.
// Nothing in loop() waits: the blink and the controller's 10 ms step both watch millis().
//
// The brightness is measured in hardware: an RC low-pass (10 kOhm, 10 uF) from the LED's pin to
// A0 turns the PWM into a voltage. The controller's output is the change of the duty per step,
// so the duty sums the outputs and holds the voltage with no error left; kp then acts as the
// loop's integral gain and kd as its proportional one.
#include <norv.h>

const int ledPin = 9;  // a PWM pin
const unsigned long blinkMs = 1000;
const unsigned long stepMs = 10;
const float dimVolts = 1.0f;
const float brightVolts = 4.0f;

norv::PID<float> pid(4.0f, 0.0f, 0.3f);  // kp, ki, kd
float duty = 0.0f;                       // 0..255
bool bright = false;
unsigned long lastBlink = 0;
unsigned long lastStep = 0;

void setup() {
    pinMode(ledPin, OUTPUT);
    pid.setTarget(dimVolts);
}

void loop() {
    const unsigned long now = millis();
    if (now - lastBlink >= blinkMs) {
        lastBlink = now;
        bright = !bright;
        pid.setTarget(bright ? brightVolts : dimVolts);
    }
    if (now - lastStep >= stepMs) {
        lastStep = now;
        const float volts = analogRead(A0) * (5.0f / 1023.0f);
        pid.setInput(volts, now);
        duty = duty + pid.getOutput();
        if (duty < 0.0f) {
            duty = 0.0f;
        } else if (duty > 255.0f) {
            duty = 255.0f;
        }
        analogWrite(ledPin, static_cast<int>(duty));
    }
}

// A heater held at a temperature by the production controller. Its output is the heater's PWM
// duty, limited to 0..255; while the heater sits on a limit the integral stops winding up, so
// the temperature does not overshoot once it gets there. The derivative acts on the measurement
// (no kick when the set point moves) through a filter that calms the sensor's noise. A button
// switches to manual mode, holding the heater where it is, and back without a bump.
//
// Wiring: a heater driven through a transistor from PWM pin 9; a temperature sensor giving
// 10 mV per degree on A0; a button from pin 2 to ground.
#include <norv.h>

typedef norv::Controller<float> Heater;

const int heaterPin = 9;
const int buttonPin = 2;
const unsigned long periodMs = 100;

Heater heater(20.0f, 0.5f, 5.0f);  // kp, ki, kd
unsigned long lastStep = 0;
int lastButton = HIGH;

void setup() {
    Serial.begin(9600);
    pinMode(heaterPin, OUTPUT);
    pinMode(buttonPin, INPUT_PULLUP);
    heater.setOutputLimits(0.0f, 255.0f)
        .setAntiWindup(Heater::CONDITIONAL_INTEGRATION)
        .setDerivativeWeight(0.0f)
        .setFilterN(10.0f)
        .setTarget(60.0f);  // degrees
}

void loop() {
    const unsigned long now = millis();
    if (now - lastStep < periodMs) {
        return;
    }
    lastStep = now;

    const int button = digitalRead(buttonPin);
    if (button == LOW && lastButton == HIGH) {
        const bool manual = heater.getMode() == Heater::AUTOMATIC_MODE;
        heater.setMode(manual ? Heater::MANUAL_MODE : Heater::AUTOMATIC_MODE);
        Serial.println(manual ? "manual" : "automatic");
    }
    lastButton = button;

    const float celsius = analogRead(A0) * (500.0f / 1023.0f);
    analogWrite(heaterPin, static_cast<int>(heater.setInput(celsius, now)));
}

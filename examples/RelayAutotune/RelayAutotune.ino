// Tunes a heater by the relay-feedback experiment: the autotuner switches the heater between two
// power levels around the set point until the temperature swings in a steady cycle, measures the
// cycle's amplitude and period, and prints through Serial the ultimate gain and period and the
// gains of two tuning rules: one for a fast response, one without overshoot.
//
// Wiring: a heater driven through a transistor from PWM pin 9; a temperature sensor giving
// 10 mV per degree on A0.
#include <norv.h>

typedef norv::Autotune<float> Tuner;

const int heaterPin = 9;
const unsigned long periodMs = 100;

// Around 60 degrees, the heater at 128 +/- 100 of 255, switching 0.5 degrees past the set point.
Tuner tuner(60.0f, 128.0f, 100.0f, 0.5f);
unsigned long lastStep = 0;
bool reported = false;

void printGains(const char* rule, Tuner::Gains gains) {
    Serial.print(rule);
    Serial.print(": kp ");
    Serial.print(gains.kp, 4);
    Serial.print(", ki ");
    Serial.print(gains.ki, 4);
    Serial.print(", kd ");
    Serial.println(gains.kd, 4);
}

void report() {
    if (tuner.getState() == Tuner::State::Failed) {
        Serial.print("tuning failed, reason ");
        Serial.println(static_cast<int>(tuner.getFailure()));
        return;
    }
    Serial.print("ultimate gain ");
    Serial.print(tuner.getUltimateGain(), 4);
    Serial.print(", period ");
    Serial.print(tuner.getUltimatePeriod(), 3);
    Serial.println(" s");
    printGains("fast", tuner.getGains(Tuner::Rule::Classic));
    printGains("no overshoot", tuner.getGains(Tuner::Rule::NoOvershoot));
}

void setup() {
    Serial.begin(9600);
    pinMode(heaterPin, OUTPUT);
    Serial.println("tuning");
}

void loop() {
    const unsigned long now = millis();
    if (now - lastStep < periodMs) {
        return;
    }
    lastStep = now;
    const float celsius = analogRead(A0) * (500.0f / 1023.0f);
    // Once the experiment is over, the output rests at the middle power level.
    analogWrite(heaterPin, static_cast<int>(tuner.setInput(celsius, now)));
    if (!reported && tuner.getState() != Tuner::State::Running) {
        reported = true;
        report();
    }
}

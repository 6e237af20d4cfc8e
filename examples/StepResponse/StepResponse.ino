// The controller's check as a sketch: a PID steers a plant to the set point 30 in steps of
// 10 ms and prints a CSV trace through Serial every 100 ms (time in ms, set point, measurement,
// output). It drives the actuator with analogWrite and, on a board, reads the sensor with
// analogRead.
//
// The plant is simulated here, as in the check: the outputs add up to a speed, and the speed
// less a constant pull moves the position that the controller measures. On the host, whose
// analogRead reads noise, only that simulation makes the trace mean anything; its time is
// simulated too, so every run gives the check's numbers. On a board with a real plant (a
// sensor on A0, the actuator on PWM pin 9), set simulated to false: the sketch then
// paces its steps with millis() and measures with analogRead. A test on the host bench does the
// same, with a plant model behind A0 and pin 9.
#include <norv.h>

bool simulated = true;
const byte kSensorPin = A0;
const byte kActuatorPin = 9;
const unsigned long kStepMs = 10;
const int kSteps = 1000;
const double kTarget = 30.0;
const double kPull = 9.8;

// The check's gains: kp, ki, kd.
norv::PID<double> pid(1.0, 0.5, 0.9);
unsigned long stamp = 0;  // time of the latest step, in ms
int steps = 0;
int duty = -1;  // the actuator's last setting

// The simulated plant.
double speed = 0.0;
double position = 0.0;

void setup() {
    Serial.begin(9600);
    Serial.println("time_ms,setpoint,measurement,output");
    // As in the check, the first measurement comes before the set point is given.
    pid.setInput(measure(), stamp);
    pid.setTarget(kTarget);
}

void loop() {
    if (steps == kSteps || (!simulated && millis() - stamp < kStepMs)) {
        return;
    }
    ++steps;
    stamp += kStepMs;
    const double measurement = measure();
    pid.setInput(measurement, stamp);
    const double output = pid.getOutput();
    drive(output);
    if (steps % 10 == 0) {
        printRow(measurement, output);
    }
}

// The sensor spans 0..60 over the analog range 0..1023.
double measure() {
    return simulated ? position : analogRead(kSensorPin) * (60.0 / 1023.0);
}

// The actuator takes the output clamped to 0..255, written when it changes; the simulated plant
// takes the output itself.
void drive(double output) {
    const int setting = static_cast<int>(constrain(output, 0.0, 255.0));
    if (setting != duty) {
        duty = setting;
        analogWrite(kActuatorPin, static_cast<byte>(duty));
    }
    if (simulated) {
        speed = speed + output;
        position = (kStepMs / 1000.0) * (speed - kPull) + position;
    }
}

void printRow(double measurement, double output) {
    Serial.print(stamp);
    Serial.print(',');
    Serial.print(kTarget, 6);
    Serial.print(',');
    Serial.print(measurement, 6);
    Serial.print(',');
    Serial.println(output, 6);
}

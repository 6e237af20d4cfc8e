// A board-style program: the closed loop of the controller's check, with the plant simulated in
// loop(), printing a CSV trace (time in ms, set point, measurement, output) through Serial.
//
// On the host, main() stands in for the board's runtime and takes optional gains, so the same
// program shows what each term of the controller does: step_response [KP KI KD].
#include <Arduino.h>
#include <stdio.h>
#include <stdlib.h>

#include <PID.h>

namespace {

const double kTarget = 30.0;
const double kPull = 9.8;  // constant pull on the plant
const int kStepMs = 10;
const int kSteps = 1000;

// The check's gains, unless the command line gives others.
norv::PID<double> pid(1.0, 0.5, 0.9);

// The plant is simulated, so its time is too: every step is exactly 10 ms, whatever the
// processor does. A board would feed a real reading with pid.setInput(value), stamped by millis().
unsigned long t = 0;
double ac = 0.0;  // running sum of the controller's outputs
double ds = 0.0;  // plant position: the measurement
int steps = 0;

void printRow(double measurement, double output) {
    Serial.print(t);
    Serial.print(',');
    Serial.print(kTarget, 6);
    Serial.print(',');
    Serial.print(measurement, 6);
    Serial.print(',');
    Serial.println(output, 6);
}

}  // namespace

void setup() {
    // As in the check, the first measurement comes before the set point is given.
    pid.setInput(ds, t);
    pid.setTarget(kTarget);
    Serial.println("time_ms,setpoint,measurement,output");
    printRow(ds, pid.getOutput());
}

// One 10 ms step: feed the measurement, read the output, let the plant move.
void loop() {
    if (steps == kSteps) {
        return;
    }
    ++steps;
    t += kStepMs;
    const double measurement = ds;
    pid.setInput(measurement, t);
    const double output = pid.getOutput();
    ac = ac + output;
    ds = (kStepMs / 1000.0) * (ac - kPull) + ds;
    printRow(measurement, output);
}

// Reads one gain; false unless the whole argument is a number.
static bool parseGain(const char* text, double& gain) {
    char* end = nullptr;
    gain = strtod(text, &end);
    return end != text && *end == '\0';
}

int main(int argc, char** argv) {
    if (argc != 1) {
        double kp = 0.0;
        double ki = 0.0;
        double kd = 0.0;
        if (argc != 4 || !parseGain(argv[1], kp) || !parseGain(argv[2], ki) ||
            !parseGain(argv[3], kd)) {
            fprintf(stderr, "usage: %s [KP KI KD]\n", argv[0]);
            return 2;
        }
        pid.setKp(kp).setKi(ki).setKd(kd);
    }
    setup();
    for (int i = 0; i < kSteps; ++i) {
        loop();
    }
    return 0;
}

// A stepper motor driven through two or four pins, as the board platform's library drives it:
// step(n) moves n steps (negative: backwards), waiting between steps for the speed setSpeed()
// gave, and drives the pins in the library's sequence, by the step count modulo 4:
//   four wires (pin1..pin4): 1010, 0110, 0101, 1001
//   two wires (pin1, pin2):  01, 11, 10, 00
// The constructor makes the pins outputs. Everything goes through pinMode, digitalWrite and
// micros(), so the console prints each change and the test bench traces it on board time.
#ifndef NORV_LINUX_STEPPER_H
#define NORV_LINUX_STEPPER_H

#include "Arduino.h"

class Stepper {
  public:
    Stepper(int numberOfSteps, int motorPin1, int motorPin2);
    Stepper(int numberOfSteps, int motorPin1, int motorPin2, int motorPin3, int motorPin4);

    // Revolutions per minute: a step every 60e6 / (numberOfSteps * rpm) microseconds. Until set,
    // and for 0 or less, steps follow each other without a wait.
    void setSpeed(long rpm);
    // Blocks until the steps are done.
    void step(int steps);

  private:
    void drive(int phase);

    int steps_;
    int pins_[4];
    int pinCount_;
    int position_ = 0;             // 0..steps_-1
    unsigned long stepDelay_ = 0;  // microseconds
    uint32_t lastStep_ = 0;        // micros() of the last step
};

#endif  // NORV_LINUX_STEPPER_H

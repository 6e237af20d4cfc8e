/*
 * Turns a step count into timed pin changes: step() polls micros() until the delay from setSpeed()
 * has passed, moves position_ around the revolution, and has drive() write that position's coil
 * pattern to the pins.
 */
#include "Stepper.h"

namespace {

// The coil pattern of each phase, pin1 in the highest bit.
const uint8_t kFourWires[4] = {0b1010, 0b0110, 0b0101, 0b1001};
const uint8_t kTwoWires[4] = {0b01, 0b11, 0b10, 0b00};

}  // namespace

// At least one step per revolution keeps the division in setSpeed() away from zero.
Stepper::Stepper(int numberOfSteps, int motorPin1, int motorPin2)
    : steps_(numberOfSteps > 0 ? numberOfSteps : 1),
      pins_{motorPin1, motorPin2, 0, 0},
      pinCount_(2) {
    for (int k = 0; k < pinCount_; ++k) {
        pinMode(static_cast<byte>(pins_[k]), OUTPUT);
    }
}

Stepper::Stepper(int numberOfSteps, int motorPin1, int motorPin2, int motorPin3, int motorPin4)
    : steps_(numberOfSteps > 0 ? numberOfSteps : 1),
      pins_{motorPin1, motorPin2, motorPin3, motorPin4},
      pinCount_(4) {
    for (int k = 0; k < pinCount_; ++k) {
        pinMode(static_cast<byte>(pins_[k]), OUTPUT);
    }
}

void Stepper::setSpeed(long rpm) {
    // 200 steps at 60 rpm give 60000000 / 200 / 60 = 5000 microseconds.
    stepDelay_ = rpm > 0 ? 60UL * 1000UL * 1000UL / static_cast<unsigned long>(steps_) /
                               static_cast<unsigned long>(rpm)
                         : 0;
}

void Stepper::step(int steps) {
    const bool forward = steps > 0;
    // Negating as unsigned gives the count even for the lowest int, which has no positive
    // counterpart.
    unsigned long left = forward ? static_cast<unsigned long>(steps)
                                 : 0UL - static_cast<unsigned long>(static_cast<long>(steps));
    while (left > 0) {
        // micros() wraps at 32 bits, as on a board.
        const auto now = static_cast<uint32_t>(micros());
        // Unsigned subtraction survives the wrap: from 0xFFFFFFFB to 5 is 10 microseconds.
        if (now - lastStep_ < stepDelay_) {
            continue;
        }
        lastStep_ = now;
        if (forward) {
            position_ = position_ + 1 == steps_ ? 0 : position_ + 1;
        } else {
            position_ = position_ == 0 ? steps_ - 1 : position_ - 1;
        }
        --left;
        drive(position_ % 4);
    }
}

void Stepper::drive(int phase) {
    const uint8_t pattern = pinCount_ == 4 ? kFourWires[phase] : kTwoWires[phase];
    for (int k = 0; k < pinCount_; ++k) {
        // With four pins the shift runs from 3 to 0, so pin1 gets the highest bit.
        const int bit = (pattern >> (pinCount_ - 1 - k)) & 1;
        digitalWrite(static_cast<byte>(pins_[k]), bit != 0 ? HIGH : LOW);
    }
}

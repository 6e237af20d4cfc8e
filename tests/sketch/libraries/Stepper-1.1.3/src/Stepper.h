// A project's copy of the board platform's stepper library: its class would clash with the
// emulation's.
#ifndef STEPPER_COPY_H
#define STEPPER_COPY_H

#error "This copy is not the emulation's Stepper."

class Stepper {};

#endif  // STEPPER_COPY_H

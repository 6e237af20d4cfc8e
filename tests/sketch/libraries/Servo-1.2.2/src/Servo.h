// A project's copy of the board platform's servo library: it knows no host, and its class would
// clash with the emulation's.
#ifndef SERVO_COPY_H
#define SERVO_COPY_H

#error "This library does not support the selected architecture."

class Servo {
  public:
    void attach(int pin);
};

#endif  // SERVO_COPY_H

// The servo library's header, which board code includes for Servo. The class itself comes with
// the board header here, so code that never includes this one builds too.
#ifndef NORV_LINUX_SERVO_H
#define NORV_LINUX_SERVO_H

#include "Arduino.h"

// The pulse widths of the servo library, in microseconds: the shortest and longest that
// attach(pin) assumes, and the one a servo gets before its first write.
#define MIN_PULSE_WIDTH 544
#define MAX_PULSE_WIDTH 2400
#define DEFAULT_PULSE_WIDTH 1500

#endif  // NORV_LINUX_SERVO_H

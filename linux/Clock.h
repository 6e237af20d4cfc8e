// The board's time functions beside millis(): micros() on the same processor clock, waits that
// spin on it, and yield().
#ifndef NORV_LINUX_CLOCK_H
#define NORV_LINUX_CLOCK_H

#include "Arduino.h"

// Processor time used by the process, in microseconds: the clock millis() reads, at a finer
// scale. A failed clock reading returns the last good one, as millis() does.
unsigned long micros();

// Spin until `ms` milliseconds of millis() have passed, calling yield() while waiting. On the
// processor-time clock a wait costs as much processor time as it lasts, as a Stream time-out
// does. delay(0) returns at once.
void delay(unsigned long ms);
// As delay, for `us` microseconds of micros(), without yield().
void delayMicroseconds(unsigned int us);

// Does nothing. It is a weak definition, so a program may define its own yield(), which delay()
// then calls.
void yield();

#endif  // NORV_LINUX_CLOCK_H

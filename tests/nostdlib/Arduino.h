// The least a board header offers the controller: a clock. Nothing else, no library headers.
#ifndef NORV_TESTS_NOSTDLIB_ARDUINO_H
#define NORV_TESTS_NOSTDLIB_ARDUINO_H

unsigned long millis();

#endif

// This board's own header: the controller must build against it and nothing else.
#ifndef NORV_BOARD_EXAMPLE_ARDUINO_H
#define NORV_BOARD_EXAMPLE_ARDUINO_H

unsigned long millis();

#endif

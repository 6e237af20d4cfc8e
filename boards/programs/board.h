// What a board offers its test programs: text output, an exit status the simulator hands to
// the shell, and a counter for timing code. Each board folder implements it; its
// board_counter.h supplies the inline counter, so reading it costs a few instructions.
#ifndef NORV_BOARDS_BOARD_H
#define NORV_BOARDS_BOARD_H

#include "board_counter.h"

namespace board {

// Starts the millis() timer interrupt and the counter, and enables interrupts.
void init();

void write(const char* text);

// Ends the simulation with this status.
[[noreturn]] void exit(int status);

}  // namespace board

#endif  // NORV_BOARDS_BOARD_H

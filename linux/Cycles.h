// The board header's clock-cycle macros, in the clock of the board profile (NORV_BOARD_CLOCK:
// F_CPU on the chips' profiles, 16 MHz on the host board). Libraries size their busy loops and
// time-outs with them; as on a board they are function-like macros of integer arithmetic.
#ifndef NORV_LINUX_CYCLES_H
#define NORV_LINUX_CYCLES_H

#ifndef clockCyclesPerMicrosecond
#define clockCyclesPerMicrosecond() (NORV_BOARD_CLOCK / 1000000L)
#endif
#ifndef clockCyclesToMicroseconds
#define clockCyclesToMicroseconds(a) ((a) / clockCyclesPerMicrosecond())
#endif
#ifndef microsecondsToClockCycles
#define microsecondsToClockCycles(a) ((a)*clockCyclesPerMicrosecond())
#endif

#endif  // NORV_LINUX_CYCLES_H

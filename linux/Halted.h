// The board once the program is over. A board never runs a program's global destructors or its
// exit handlers; the host does, after the run, and what they do to the board must not show: a
// destructor's digitalWrite or Serial.print after the run's last line is not what the board did.
#ifndef NORV_LINUX_HALTED_H
#define NORV_LINUX_HALTED_H

namespace norv {

// From now on every board call goes nowhere, whichever backend was active: pin, servo, tone and
// bus calls print and record nothing, serial bytes count as sent and vanish, reads find nothing
// (a pin reads LOW, a bus no device) and waits return at once. A backend installed later
// (setBackend) is used again.
void halt();
// Whether halt() has been called and no backend installed since.
bool halted();

}  // namespace norv

#endif  // NORV_LINUX_HALTED_H

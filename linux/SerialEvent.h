// The serial hook of a board's main loop: after each loop(), serialEvent() (serialEvent1() to
// serialEvent3() for Serial1 to Serial3) is called for each port with data waiting, if the
// program defines it.
#ifndef NORV_LINUX_SERIALEVENT_H
#define NORV_LINUX_SERIALEVENT_H

namespace norv {

// Calls the hook of each port, Serial first, that the program defines and that has data
// waiting. A port whose hook the program leaves out is not asked, so costs nothing.
void serialEvents();

}  // namespace norv

#endif  // NORV_LINUX_SERIALEVENT_H

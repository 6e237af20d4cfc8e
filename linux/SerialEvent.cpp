#include "SerialEvent.h"

#include "Arduino.h"

// Weak declarations without a definition, as a board's runtime has them: each is null unless the
// program defines the function.
void serialEvent() __attribute__((weak));
void serialEvent1() __attribute__((weak));
void serialEvent2() __attribute__((weak));
void serialEvent3() __attribute__((weak));

namespace norv {

void serialEvents() {
    struct Hook {
        void (*event)();
        LinuxSerial& port;
    };
    const Hook hooks[] = {
        {serialEvent, Serial},
        {serialEvent1, Serial1},
        {serialEvent2, Serial2},
        {serialEvent3, Serial3},
    };
    for (const Hook& h : hooks) {
        if (h.event != nullptr && h.port.available() > 0) {
            h.event();
        }
    }
}

}  // namespace norv

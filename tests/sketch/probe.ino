// The runner's probe: calls functions before defining them, takes a helper from a unit beside
// it, and prints where the compiler places its lines and what the runner called.
#include "helper.h"

int loops = 0;

void setup() {
    Serial.print(__FILE__);
    Serial.print(':');
    Serial.println(__LINE__);
    report("setup");
}

void loop() {
    loops = twice(loops) / 2 + 1;
    report("loop");
}

void report(const char* what) {
    Serial.print(what);
    Serial.print(' ');
    Serial.println(loops);
}

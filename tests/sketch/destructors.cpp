// A sketch whose objects use the board in their destructors, which a board never runs: the host
// runs them after the run, at the end of main or in exit(), and none of what they do may show.
// The second pass of loop() calls exit().
#include <Arduino.h>
#include <stdlib.h>

namespace {

struct Lamp {
    const char* name;
    ~Lamp() {
        digitalWrite(13, LOW);
        tone(8, 440);
        Serial.print(name);
        Serial.println(" destroyed");
    }
};

Lamp lamp{"global"};

}  // namespace

void setup() {
    Serial.println("hello");
}

void loop() {
    static Lamp inLoop{"local static"};
    static int passes = 0;
    Serial.println("loop");
    if (++passes == 2) {
        exit(0);
    }
}

// A sketch that ends badly on purpose, as the environment variable FAULT says, at pass 100 of
// loop() after printing a line a pass: segv, abort, throw, exit0, exit7, spin (no board call),
// sleep (a last long delay()) or none (it runs on). The runner's fault table runs it.
#include <Arduino.h>
#include <stdlib.h>
#include <string.h>

#include <stdexcept>

namespace {

const char* fault = "none";
unsigned long passes = 0;
volatile int* nowhere = nullptr;

}  // namespace

void setup() {
    const char* f = getenv("FAULT");
    fault = f != nullptr ? f : "none";
    Serial.begin(115200);
    pinMode(13, OUTPUT);
}

void loop() {
    ++passes;
    digitalWrite(13, passes % 2);
    Serial.print("pass ");
    Serial.println(passes);
    if (passes < 100) {
        delay(10);
        return;
    }
    if (strcmp(fault, "segv") == 0) {
        *nowhere = 1;
    } else if (strcmp(fault, "abort") == 0) {
        abort();
    } else if (strcmp(fault, "throw") == 0) {
        throw std::runtime_error("the sensor is gone");
    } else if (strcmp(fault, "exit0") == 0) {
        exit(0);
    } else if (strcmp(fault, "exit7") == 0) {
        exit(7);
    } else if (strcmp(fault, "spin") == 0) {
        for (volatile bool forever = true; forever;) {
        }
    } else if (strcmp(fault, "sleep") == 0) {
        delay(5000);
    }
    delay(10);
}

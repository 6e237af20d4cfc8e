#include "Flat.h"

#include <Arduino.h>

#include "twice.h"  // in utility/, on the path of the library's own units

int flatPins() {
    return NUM_DIGITAL_PINS;
}

int flatTwice(int n) {
    return twice(n);
}

#include "Arithmetic.h"

#include <stdint.h>

long map(long x, long in_min, long in_max, long out_min, long out_max) {
    if (in_max == in_min) {
        return out_min;
    }
    return (x - in_min) * (out_max - out_min) / (in_max - in_min) + out_min;
}

namespace {

uint64_t state = 0;

// One SplitMix64 step: advance the state by the golden-ratio increment and mix it.
uint64_t draw() {
    state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

long random(long howBig) {
    if (howBig <= 0) {
        return 0;
    }
    return static_cast<long>(draw() % static_cast<uint64_t>(howBig));
}

long random(long howSmall, long howBig) {
    if (howBig <= howSmall) {
        return howSmall;
    }
    // In unsigned arithmetic, so that the widest ranges neither overflow nor lose their sign.
    const uint64_t range = static_cast<uint64_t>(howBig) - static_cast<uint64_t>(howSmall);
    return static_cast<long>(static_cast<uint64_t>(howSmall) + draw() % range);
}

void randomSeed(unsigned long seed) {
    state = seed;
}

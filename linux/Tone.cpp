/*
 * Keeps the pin that holds the generator; playing() judges expiry from the time passed in, so an
 * ended tone needs no stop().
 */
#include "Tone.h"

namespace norv {

bool ToneGenerator::start(uint8_t pin, uint64_t now, unsigned long durationMs) {
    const int current = playing(now);
    if (current >= 0 && current != pin) {
        return false;
    }
    pin_ = pin;
    timed_ = durationMs > 0;
    // A duration past the end of board time never ends.
    const uint64_t length = static_cast<uint64_t>(durationMs) * 1000u;
    // Dividing back reveals a wrapped product, and a sum below now a wrapped end.
    timed_ = timed_ && length / 1000u == durationMs && now + length >= now;
    end_ = timed_ ? now + length : 0;
    return true;
}

void ToneGenerator::stop(uint8_t pin) {
    if (pin_ == pin) {
        pin_ = -1;
        timed_ = false;
    }
}

int ToneGenerator::playing(uint64_t now) const {
    if (pin_ < 0 || (timed_ && now >= end_)) {
        return -1;
    }
    return pin_;
}

}  // namespace norv

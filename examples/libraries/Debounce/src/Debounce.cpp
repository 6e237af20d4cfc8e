/*
 * Debounces a polled pin: each level change restarts a timer, and begin() must come first to take
 * the starting levels.
 */
#include "Debounce.h"

Debounce::Debounce(uint8_t pin, unsigned long settleMs) : pin_(pin), settleMs_(settleMs) {}

void Debounce::begin() {
    pinMode(pin_, INPUT_PULLUP);
    last_ = settled_ = digitalRead(pin_);
    changedAt_ = millis();
}

bool Debounce::update() {
    const int level = digitalRead(pin_);
    const unsigned long now = millis();
    if (level != last_) {
        last_ = level;
        changedAt_ = now;
    }
    // Unsigned subtraction keeps the elapsed time right when millis() wraps.
    if (level == settled_ || now - changedAt_ < settleMs_) {
        return false;
    }
    settled_ = level;
    return settled_ == LOW;
}

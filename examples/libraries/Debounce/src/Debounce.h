// A push button between a pin and ground, read without its contacts' bounce: the pin takes a new
// level only once it has held it for the settling time, so one press counts once however many
// edges its contacts make.
#ifndef DEBOUNCE_H
#define DEBOUNCE_H

#include <Arduino.h>

class Debounce {
  public:
    explicit Debounce(uint8_t pin, unsigned long settleMs = 20);

    // The pin as an input with its pull-up on: released reads HIGH.
    void begin();
    // Reads the pin; true once for each press, when the pin has settled LOW.
    bool update();
    // Whether the settled level is LOW.
    bool pressed() const { return settled_ == LOW; }

  private:
    uint8_t pin_;
    unsigned long settleMs_;
    int settled_ = HIGH;
    int last_ = HIGH;  // the level the pin read last time
    unsigned long changedAt_ = 0;
};

#endif  // DEBOUNCE_H

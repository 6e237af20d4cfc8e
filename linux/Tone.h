// The board's one tone generator. A board makes tones with one timer, so one pin plays at a
// time: tone() on another pin while a tone plays has no effect until noTone() on the playing pin
// or the end of its duration; on the playing pin it sets the new frequency and duration. Each
// backend keeps one, on its own clock.
#ifndef NORV_LINUX_TONE_H
#define NORV_LINUX_TONE_H

#include <stdint.h>

namespace norv {

class ToneGenerator {
  public:
    // A tone asked for on `pin` at `now` (microseconds) for `durationMs` (0: until noTone).
    // True when it plays: nothing plays, or `pin` is the one playing. It then holds the
    // generator until its duration ends.
    bool start(uint8_t pin, uint64_t now, unsigned long durationMs);
    // noTone(pin): frees the generator when `pin` holds it. Another pin's tone plays on.
    void stop(uint8_t pin);
    // The pin that plays at `now`, or -1.
    int playing(uint64_t now) const;

  private:
    int pin_ = -1;
    bool timed_ = false;
    uint64_t end_ = 0;  // when timed_, the tone ends here
};

}  // namespace norv

#endif  // NORV_LINUX_TONE_H

#include "Guard.h"

#include <stdio.h>

#include <algorithm>
#include <string>

namespace norv::testbench {

namespace {

std::string hangMessage(uint64_t boardTime, const char* lastCall) {
    return "board code hung: a guarded section ran past its wall-time limit at board time " +
           formatTime(boardTime) + "; last board call: " + lastCall;
}

// Arms the watchdog for its lifetime; arm() again starts a new section (a new pass).
struct Section {
    Watchdog& w;
    explicit Section(Watchdog& dog) : w(dog) { w.arm(); }
    ~Section() { w.disarm(); }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
};

}  // namespace

HangError::HangError(uint64_t boardTime, const char* lastCall)
    : std::runtime_error(hangMessage(boardTime, lastCall)),
      boardTime(boardTime),
      lastCall(lastCall) {}

Guard::Guard(Clock& clock) : clock_(clock), watchdog_([this] { lastWords(); }) {}

void Guard::hang() {
    watchdog_.disarm();
    throw HangError(clock_.now(), lastCall());
}

void Guard::lastWords() const {
    const std::string text = hangMessage(clock_.now(), lastCall()) +
                             " (no board call came to end it, so the process ends here)\n";
    fputs(text.c_str(), stderr);
}

void Guard::run(const std::function<void()>& fn) {
    const Section section(watchdog_);
    fn();
}

void Guard::loop(const std::function<void()>& fn, uint64_t until) {
    const Section section(watchdog_);
    const uint64_t step = std::max<uint64_t>(clock_.idleStep(), 1);
    while (clock_.now() < until) {
        watchdog_.arm();
        const uint64_t before = clock_.now();
        fn();
        // A pass that did not move the clock still costs the idle step, so the loop ends.
        // cppcheck-suppress knownConditionTrueFalse ; fn() may move the clock
        if (clock_.now() == before) {
            clock_.moveTo(clock_.now() + step);
        }
    }
}

}  // namespace norv::testbench

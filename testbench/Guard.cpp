#include "Guard.h"

#include <stdio.h>

#include <algorithm>
#include <string>
#include <utility>

namespace norv::testbench {

// Opens a section for its lifetime; pass() starts a new pass of the outermost one.
struct Section {
    Guard& g;
    // Only the outermost section starts the limits; nested ones just count, so they cannot extend
    // the time allowed.
    explicit Section(Guard& guard) : g(guard) {
        if (g.depth_++ == 0) {
            pass();
        }
    }
    // Runs during unwinding too, so a HangError leaves the depth right and the watchdog disarmed.
    ~Section() {
        if (--g.depth_ == 0) {
            g.watchdog_.disarm();
        }
    }
    void pass() {
        g.start_ = g.clock_.now();
        g.watchdog_.arm();
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
};

HangError::HangError(const std::string& what, uint64_t boardTime, const char* lastCall)
    : std::runtime_error(what), boardTime(boardTime), lastCall(lastCall) {}

StopRequest::StopRequest(int signal)
    : std::runtime_error("stopped by signal " + std::to_string(signal)), signal(signal) {}

Guard::Guard(Clock& clock) : clock_(clock), watchdog_([this] { lastWords(); }, kHangStatus) {}

void Guard::hang() {
    const uint64_t now = clock_.now();
    throw HangError("board code hung: a guarded section ran past its board-time limit of " +
                        formatTime(limit_) + ", at board time " + formatTime(now) +
                        "; last board call: " + lastCall(),
                    now, lastCall());
}

void Guard::lastWords() const {
    fflush(stdout);
    const std::string text = prefix_ + "board code hung: a guarded section went " +
                             std::to_string(watchdog_.limit().count()) +
                             " ms of wall time without a board call, at board time " +
                             formatTime(clock_.now()) + "; last board call: " + lastCall() +
                             " (the process ends here, with status " + std::to_string(kHangStatus) +
                             ")\n";
    fputs(text.c_str(), stderr);
    fflush(stderr);
    if (atWatchdog_) {
        atWatchdog_();
    }
}

void Guard::run(const std::function<void()>& fn) {
    const Section section(*this);
    fn();
    // A section that ends in a long wait makes no board call after it: judged as it returns.
    if (depth_ == 1 && limit_ != 0 && clock_.now() - start_ > limit_) {
        hang();
    }
}

void Guard::loop(const std::function<void()>& fn, uint64_t until) {
    Section section(*this);
    const uint64_t step = std::max<uint64_t>(clock_.idleStep(), 1);
    while (clock_.now() < until) {
        if (depth_ == 1) {
            section.pass();
        }
        const uint64_t before = clock_.now();
        fn();
        if (depth_ == 1 && limit_ != 0 && clock_.now() - start_ > limit_) {
            hang();
        }
        // A pass that did not move the clock still costs the idle step, so the loop ends.
        // cppcheck-suppress knownConditionTrueFalse ; fn() may move the clock
        if (clock_.now() == before) {
            clock_.moveTo(clock_.now() + step);
        }
    }
}

}  // namespace norv::testbench

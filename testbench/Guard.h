// The hang guard: board code runs in guarded sections (setup(), one pass of loop(), a test's own
// section); every board call names itself and ends a section that has run past its wall-time
// limit with a HangError.
#ifndef NORV_TESTBENCH_GUARD_H
#define NORV_TESTBENCH_GUARD_H

#include <stdint.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "Time.h"
#include "Watchdog.h"

namespace norv::testbench {

// Thrown out of a board call when a guarded section has run past its wall-time limit.
class HangError : public std::runtime_error {
  public:
    HangError(uint64_t boardTime, const char* lastCall);
    uint64_t boardTime;
    const char* lastCall;
};

class Guard {
  public:
    explicit Guard(Clock& clock);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // Wall time a guarded section may take: 45 ms unless set (or NORV_TESTBENCH_HANG_MS).
    void setLimit(std::chrono::milliseconds limit) { watchdog_.setLimit(limit); }
    // Every board call starts here: it names itself for the hang report and ends a section
    // that has outlived its limit.
    void enter(const char* call) {
        lastCall_.store(call, std::memory_order_relaxed);
        if (watchdog_.expired()) {
            hang();
        }
    }
    // Runs fn as a guarded section.
    void run(const std::function<void()>& fn);
    // Calls fn over and over, each pass a guarded section, until board time reaches `until`. A
    // pass that does not move the clock costs the idle step.
    void loop(const std::function<void()>& fn, uint64_t until);
    const char* lastCall() const { return lastCall_.load(std::memory_order_relaxed); }

  private:
    [[noreturn]] void hang();
    void lastWords() const;

    Clock& clock_;
    std::atomic<const char*> lastCall_{"none"};
    Watchdog watchdog_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_GUARD_H

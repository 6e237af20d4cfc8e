// The hang guard: board code runs in guarded sections (setup(), one pass of loop(), a test's own
// section). A section that keeps making board calls is judged by board time: the first call
// after it has run past its limit ends it with a HangError. One that makes no board call at all
// is ended by the watchdog (Watchdog.h) once it has gone its wall-time limit without one; the
// process then exits with kHangStatus. A section that returns past its limit (a last long
// delay()) is ended as it returns. Neither depends on the machine's speed.
#ifndef NORV_TESTBENCH_GUARD_H
#define NORV_TESTBENCH_GUARD_H

#include <stdint.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "Time.h"
#include "Watchdog.h"

namespace norv::testbench {

// The board time a guarded section may take unless set: an hour, far beyond any pass of loop()
// a board runs as meant, yet found within seconds of wall time when a section polls the clock.
constexpr uint64_t kDefaultHangLimit = seconds(3600);
// The exit status of a program that hung: the watchdog's, and the sketch runner's for both.
constexpr int kHangStatus = 3;

// Thrown out of a board call when a guarded section has run past its board-time limit.
class HangError : public std::runtime_error {
  public:
    HangError(const std::string& what, uint64_t boardTime, const char* lastCall);
    uint64_t boardTime;
    const char* lastCall;
};

// Where board code stands, kept where a supervising process can read it after this one has
// died (shared memory): the latest board call and the board time at its start. A supervisor
// asks the run to stop by setting `stop` to a signal's number; the next board call then throws
// a StopRequest. Plain volatile fields: one thread writes, and the reader looks once the
// writer is gone or stopped.
struct Beacon {
    const char* volatile call = "none";
    volatile uint64_t time = 0;
    volatile int stop = 0;
};

// Thrown out of a board call once a supervisor has asked the run to stop (Beacon::stop).
class StopRequest : public std::runtime_error {
  public:
    explicit StopRequest(int signal);
    int signal;
};

class Guard {
  public:
    explicit Guard(Clock& clock);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // Board time a guarded section may take; 0 for no limit.
    void setLimit(uint64_t boardTime) { limit_ = boardTime; }
    uint64_t limit() const { return limit_; }
    // Wall time a guarded section may go without a board call: 10 s unless set; 0 for none.
    void setWatchdogLimit(std::chrono::milliseconds limit) { watchdog_.setLimit(limit); }
    // Called on the watchdog's thread after its message, before the process ends: to flush
    // what the run has written so far (a trace file, say).
    void atWatchdog(std::function<void()> fn) { atWatchdog_ = std::move(fn); }

    // Every board call starts here: it names itself for the hang reports and ends a section
    // that has run past its limit.
    void enter(const char* call) {
        lastCall_.store(call, std::memory_order_relaxed);
        watchdog_.beat();
        const uint64_t now = clock_.now();
        beacon_->call = call;
        beacon_->time = now;
        if (beacon_->stop != 0) {
            throw StopRequest(beacon_->stop);
        }
        if (depth_ > 0 && limit_ != 0 && now - start_ > limit_) {
            hang();
        }
    }
    // A board call still in progress (a long wait on the wall clock) is no hang either; a stop
    // asked for meanwhile ends it.
    void beat() {
        watchdog_.beat();
        if (beacon_->stop != 0) {
            throw StopRequest(beacon_->stop);
        }
    }
    // A board call that moved the clock (a wait) tells the beacon where it left it.
    void stamp() { beacon_->time = clock_.now(); }
    // Where enter() reports each call (nullptr: only to this guard).
    void setBeacon(Beacon* beacon) { beacon_ = beacon != nullptr ? beacon : &ownBeacon_; }
    // What starts the hang messages (the program's name and ": ", say), so that both kinds
    // read alike.
    void setMessagePrefix(std::string prefix) { prefix_ = std::move(prefix); }
    const std::string& messagePrefix() const { return prefix_; }
    // Runs fn as a guarded section.
    void run(const std::function<void()>& fn);
    // Calls fn over and over, each pass a guarded section, until board time reaches `until`. A
    // pass that does not move the clock costs the idle step.
    void loop(const std::function<void()>& fn, uint64_t until);
    const char* lastCall() const { return lastCall_.load(std::memory_order_relaxed); }

  private:
    friend struct Section;
    [[noreturn]] void hang();
    void lastWords() const;

    Clock& clock_;
    uint64_t limit_ = kDefaultHangLimit;
    uint64_t start_ = 0;  // board time at which the current section (or pass) began
    int depth_ = 0;       // sections open; an inner one runs within the outer one's limit
    std::atomic<const char*> lastCall_{"none"};
    Beacon ownBeacon_;
    Beacon* beacon_ = &ownBeacon_;
    std::string prefix_;
    std::function<void()> atWatchdog_;
    Watchdog watchdog_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_GUARD_H

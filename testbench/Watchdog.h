// The hang guard's wall clock: a thread that watches a guarded section of board code (setup(),
// one pass of loop(), a test's own section) and ends the process when the section has gone its
// limit of wall time without a single board call: a bare spin or a computation that never
// ends, which no board call can report. Sections that make board calls are judged by board
// time instead (Guard.h), so the limit can be generous.
#ifndef NORV_TESTBENCH_WATCHDOG_H
#define NORV_TESTBENCH_WATCHDOG_H

#include <stdint.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace norv::testbench {

// The limit unless set: seconds, not milliseconds, so that no loaded machine, sanitizer or
// memory checker makes a section that is merely slow look hung.
constexpr std::chrono::milliseconds kDefaultWatchdogLimit{10000};

class Watchdog {
  public:
    // `lastWords` is called on the watchdog's thread just before it ends the process with
    // `status`. The section's own thread makes no board call meanwhile, so what it wrote up to
    // its last call may be read.
    Watchdog(std::function<void()> lastWords, int status);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // 0 watches nothing.
    void setLimit(std::chrono::milliseconds limit) { limitMs_.store(limit.count()); }
    std::chrono::milliseconds limit() const { return std::chrono::milliseconds(limitMs_.load()); }

    // A section starts (again, for a new pass) or ends.
    void arm() {
        if (!thread_.joinable() && limitMs_.load(std::memory_order_relaxed) > 0) {
            start();
        }
        beat();
        armed_.store(true, std::memory_order_release);
    }
    void disarm() { armed_.store(false, std::memory_order_release); }
    // A board call came. One thread beats, so a plain increment will do; the release lets the
    // watchdog's thread see what the section wrote before it.
    void beat() {
        beats_.store(beats_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

  private:
    void start();
    void watch();

    std::function<void()> lastWords_;
    int status_;
    std::atomic<int64_t> limitMs_;
    std::atomic<uint64_t> beats_{0};
    std::atomic<bool> armed_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_WATCHDOG_H

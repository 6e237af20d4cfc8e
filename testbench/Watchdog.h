// The hang guard's clock: a thread that watches guarded sections of board code (setup(), one
// pass of loop(), a test's own section) and flags one that has run longer than its wall-time
// limit. Board calls see the flag and end the section; a section that makes no board calls at
// all is ended for it, with a message, once it has run twice the limit.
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

class Watchdog {
  public:
    // `lastWords` is called from the watchdog's thread just before it ends the process; it must
    // only read atomics.
    explicit Watchdog(std::function<void()> lastWords);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void setLimit(std::chrono::milliseconds limit) { limitMs_.store(limit.count()); }
    std::chrono::milliseconds limit() const { return std::chrono::milliseconds(limitMs_.load()); }

    // A section starts (again, for a new pass) or ends.
    void arm() {
        if (!thread_.joinable()) {
            start();
        }
        // One thread arms, so a plain increment will do; it is cheaper than a locked one.
        generation_.store(generation_.load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
        expired_.store(false, std::memory_order_relaxed);
        armed_.store(true, std::memory_order_release);
    }
    void disarm() {
        armed_.store(false, std::memory_order_release);
        expired_.store(false, std::memory_order_relaxed);
    }
    bool armed() const { return armed_.load(std::memory_order_relaxed); }
    // True once the armed section has outlived its limit.
    bool expired() const { return expired_.load(std::memory_order_relaxed); }

  private:
    void start();
    void watch();

    std::function<void()> lastWords_;
    std::atomic<int64_t> limitMs_;
    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> armed_{false};
    std::atomic<bool> expired_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_WATCHDOG_H

/*
 * Runs a polling thread beside the guarded code: arm() starts it on first use, beat() advances a
 * counter, and the thread times how long that counter stands still while armed. The mutex covers
 * only stop_ and the wake-up; the rest passes through atomics, so a beat never waits for a lock.
 */
#include "Watchdog.h"

#include <stdlib.h>

#include <algorithm>
#include <utility>

namespace norv::testbench {

Watchdog::Watchdog(std::function<void()> lastWords, int status)
    : lastWords_(std::move(lastWords)), status_(status), limitMs_(kDefaultWatchdogLimit.count()) {}

Watchdog::~Watchdog() {
    if (thread_.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
}

void Watchdog::start() {
    thread_ = std::thread([this] { watch(); });
}

void Watchdog::watch() {
    using Clock = std::chrono::steady_clock;
    uint64_t seen = 0;
    bool watching = false;
    Clock::time_point since;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const int64_t limitMs = limitMs_.load();
        // It looks ten times a limit, so a hang is seen within a tenth of it past the limit.
        const std::chrono::milliseconds look(std::clamp<int64_t>(limitMs / 10, 1, 100));
        if (wake_.wait_for(lock, look, [this] { return stop_; })) {
            return;
        }
        const uint64_t beats = beats_.load(std::memory_order_acquire);
        if (!armed_.load(std::memory_order_acquire) || limitMs <= 0) {
            watching = false;
            continue;
        }
        const Clock::time_point now = Clock::now();
        // Time runs from the look that first saw this count, so a stall ends the process at or
        // slightly after the limit, never before it.
        if (!watching || beats != seen) {
            seen = beats;
            since = now;
            watching = true;
            continue;
        }
        if (now - since >= std::chrono::milliseconds(limitMs)) {
            lastWords_();
            // _Exit runs no destructors or atexit handlers, which could block on the hung thread.
            _Exit(status_);
        }
    }
}

}  // namespace norv::testbench

#include "Watchdog.h"

#include <stdlib.h>

#include <utility>

namespace norv::testbench {

namespace {

// How often the thread looks; a hang is seen within this much of its limit.
constexpr std::chrono::milliseconds kLook(5);

// The limit unless set: NORV_TESTBENCH_HANG_MS, for slow runs under a memory checker, or 45 ms,
// so that even a section making no board calls ends within 100 ms.
int64_t defaultLimitMs() {
    const char* text = getenv("NORV_TESTBENCH_HANG_MS");
    if (text != nullptr) {
        char* end = nullptr;
        const long ms = strtol(text, &end, 10);
        if (end != text && *end == '\0' && ms > 0) {
            return ms;
        }
    }
    return 45;
}

}  // namespace

Watchdog::Watchdog(std::function<void()> lastWords)
    : lastWords_(std::move(lastWords)), limitMs_(defaultLimitMs()) {}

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
    while (!wake_.wait_for(lock, kLook, [this] { return stop_; })) {
        if (!armed_.load(std::memory_order_acquire)) {
            watching = false;
            continue;
        }
        const uint64_t generation = generation_.load(std::memory_order_relaxed);
        const Clock::time_point now = Clock::now();
        if (!watching || generation != seen) {
            seen = generation;
            since = now;
            watching = true;
            continue;
        }
        const std::chrono::milliseconds allowed(limitMs_.load());
        if (now - since >= allowed) {
            expired_.store(true, std::memory_order_relaxed);
        }
        if (now - since >= 2 * allowed) {
            // No board call has come to take the flag: the code spins without one.
            lastWords_();
            _Exit(3);
        }
    }
}

}  // namespace norv::testbench

#include "Time.h"

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace norv::testbench {

namespace {

// Events are kept as a heap, earliest (then first scheduled) on top.
bool later(const uint64_t t1, const uint64_t o1, const uint64_t t2, const uint64_t o2) {
    return t1 != t2 ? t1 > t2 : o1 > o2;
}

uint64_t wallMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

std::string formatTime(uint64_t t) {
    char text[40];
    snprintf(text, sizeof text, "%llu.%06llu s", static_cast<unsigned long long>(t / 1000000u),
             static_cast<unsigned long long>(t % 1000000u));
    return text;
}

void Clock::setTime(uint64_t t) {
    if (t < now()) {
        throw std::invalid_argument("board time cannot go back: asked for " + formatTime(t) +
                                    " at " + formatTime(now()));
    }
    runTo(t);
}

void Clock::advance(uint64_t d) {
    if (d > kEndOfTime - now()) {
        throw std::out_of_range("board time cannot pass " + formatTime(kEndOfTime) +
                                ": asked for " + formatTime(d) + " more at " + formatTime(now()));
    }
    runTo(now() + d);
}

void Clock::runTo(uint64_t t) {
    if (t > kEndOfTime) {
        throw std::out_of_range("board time cannot pass " + formatTime(kEndOfTime) +
                                ": asked for " + formatTime(t));
    }
    if (t > now()) {
        moveTo(t);
    } else if (nextDue_ <= now()) {
        dispatchTo(now());
    }
}

void Clock::at(uint64_t t, std::function<void()> fn, const void* owner) {
    events_.push_back(Event{t, order_++, std::move(fn), owner});
    std::push_heap(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
        return later(a.time, a.order, b.time, b.order);
    });
    nextDue_ = events_.front().time;
}

void Clock::cancel(const void* owner) {
    for (Event& e : events_) {
        if (e.owner == owner) {
            e.fire = [] {};
            e.owner = nullptr;
        }
    }
}

void Clock::followRealTime() {
    realTime_ = true;
    wallBase_ = now() - wallMicros();
}

void Clock::followWallClock() {
    const uint64_t t = wallMicros() + wallBase_;
    if (t > now()) {
        moveTo(t);
    }
}

// In real time a program that polls (idle reads that come less than kPollWindow apart) sleeps
// kPollSleep at each, so that waiting costs no core; the wall clock, and board time with it,
// goes on meanwhile, as it does for a board.
const uint64_t kPollWindow = 1000;
const std::chrono::microseconds kPollSleep(200);
// A wait sleeps at most this long at a time, then looks at the events and beats.
const uint64_t kSleepSlice = 50000;

void Clock::poll() {
    const uint64_t wall = wallMicros();
    if (wall - lastPoll_ < kPollWindow) {
        std::this_thread::sleep_for(kPollSleep);
    }
    lastPoll_ = wall;
    followWallClock();
}

uint64_t Clock::read() {
    if (realTime_) {
        poll();
        return now();
    }
    settle();
    const uint64_t t = now();
    moveTo(t + idleStep_);
    return t;
}

void Clock::dispatchTo(uint64_t t) {
    if (dispatching_ || held_) {
        // A callback or an interrupt handler that moves the clock (a delay in a handler) does
        // not fire further events from inside itself: they fire, in order, once it has
        // returned.
        now_.store(std::max(now(), t), std::memory_order_relaxed);
        return;
    }
    const Raised busy(dispatching_);
    const auto cmp = [](const Event& a, const Event& b) {
        return later(a.time, a.order, b.time, b.order);
    };
    while (!events_.empty() && events_.front().time <= t) {
        std::pop_heap(events_.begin(), events_.end(), cmp);
        Event e = std::move(events_.back());
        events_.pop_back();
        nextDue_ = events_.empty() ? UINT64_MAX : events_.front().time;
        now_.store(std::max(now(), e.time), std::memory_order_relaxed);
        e.fire();
    }
    nextDue_ = events_.empty() ? UINT64_MAX : events_.front().time;
    now_.store(std::max(now(), t), std::memory_order_relaxed);
}

uint64_t Clock::gated(uint64_t t) {
    gate_->open(t);
    // The gate may have moved the clock itself (a transaction another board started on the way).
    return std::max(t, now());
}

void Clock::wait(uint64_t us) {
    if (!realTime_) {
        moveTo(now() + us);
        return;
    }
    // Asleep to the end, waking for what falls due on the way (a scripted edge fires its
    // interrupt during the wait, as on a board).
    const uint64_t end = now() + us;
    for (followWallClock(); now() < end; followWallClock()) {
        if (heartbeat_) {
            heartbeat_();
        }
        const uint64_t until = std::min(end, std::max(nextDue_, now() + 1));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::min(until - now(), kSleepSlice)));
    }
}

}  // namespace norv::testbench

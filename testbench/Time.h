// Board time and the events scheduled on it: the clock a bench runs board code on, which moves
// only when the program reads or waits (or follows the wall clock, if asked), firing what falls
// due on the way.
#ifndef NORV_TESTBENCH_TIME_H
#define NORV_TESTBENCH_TIME_H

#include <stdint.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace norv::testbench {

// Board time: microseconds.
constexpr uint64_t ms(uint64_t n) {
    return n * 1000u;
}
constexpr uint64_t seconds(uint64_t n) {
    return n * 1000000u;
}
// The board times at which millis() and micros() come back to 0.
constexpr uint64_t kMillisWrap = (uint64_t{1} << 32) * 1000u;
constexpr uint64_t kMicrosWrap = uint64_t{1} << 32;

// The end of board time's range: 2^62 us, some 146,000 years. A move of the clock beyond it
// throws std::out_of_range, so that board time never wraps around and goes back.
constexpr uint64_t kEndOfTime = uint64_t{1} << 62;

// Board time as text, in seconds with six decimals: "12.345678 s".
std::string formatTime(uint64_t t);

// What a clock asks before it moves past its horizon: a board in a network (network/Link.h)
// waits there until the other boards allow it, and sets a new horizon.
class Gate {
  public:
    virtual void open(uint64_t t) = 0;

  protected:
    ~Gate() = default;
};

class Clock {
  public:
    // Read from the hang guard's thread too, hence atomic.
    uint64_t now() const { return now_.load(std::memory_order_relaxed); }
    // Moves the clock to t, firing what falls due on the way; a t before now() throws
    // std::invalid_argument, one past kEndOfTime std::out_of_range, and neither changes anything.
    void setTime(uint64_t t);
    // As setTime, but a t that has passed is no error and does nothing.
    void runTo(uint64_t t);
    // runTo(now() + d), refusing a d that would pass kEndOfTime.
    void advance(uint64_t d);
    void setIdleStep(uint64_t d) { idleStep_ = d; }
    uint64_t idleStep() const { return idleStep_; }
    // Calls fn at board time t; callbacks due at the same time run in the order scheduled.
    // `owner` names who scheduled it, for cancel().
    void at(uint64_t t, std::function<void()> fn, const void* owner = nullptr);
    // The events `owner` scheduled do nothing when they come (they still come, at their times).
    void cancel(const void* owner);
    void followRealTime();
    bool realTime() const { return realTime_; }
    // Called now and then while the clock sleeps in real time, so that a long wait shows as
    // alive (to the hang guard's watchdog).
    void setHeartbeat(std::function<void()> fn) { heartbeat_ = std::move(fn); }
    void beat() {
        if (heartbeat_) {
            heartbeat_();
        }
    }
    // A move past the horizon asks the gate first (no gate: no horizon).
    void setGate(Gate* gate) {
        gate_ = gate;
        horizon_ = gate != nullptr ? 0 : UINT64_MAX;
    }
    void setHorizon(uint64_t t) { horizon_ = t; }
    uint64_t horizon() const { return horizon_; }
    // The board time of the earliest event, UINT64_MAX when none is scheduled.
    uint64_t nextDue() const { return nextDue_; }
    bool dispatching() const { return dispatching_; }
    // While held (an interrupt handler runs), a move of the clock fires nothing: what falls due
    // fires, in order, once it is released and the clock next moves or settles.
    bool& held() { return held_; }

    // A read that finds nothing costs the idle step (or, in real time, sees the wall clock,
    // asleep for a moment when it polls).
    void idle() {
        if (realTime_) {
            poll();
        } else {
            moveTo(now() + idleStep_);
        }
    }
    // Fires what is due at or before now, so that a read sees it.
    void settle() {
        if (nextDue_ <= now()) {
            dispatchTo(now());
        }
    }
    // The time a clock read shows; the read itself costs the idle step.
    uint64_t read();
    void moveTo(uint64_t t) {
        if (t > horizon_) {
            t = gated(t);
        }
        if (t >= nextDue_) {
            dispatchTo(t);
        } else {
            now_.store(t, std::memory_order_relaxed);
        }
    }
    void dispatchTo(uint64_t t);
    // A delay of `us`: board time moves on, or, in real time, the wall clock is slept on.
    void wait(uint64_t us);

  private:
    struct Event {
        uint64_t time;
        uint64_t order;
        std::function<void()> fire;
        const void* owner;
    };
    void followWallClock();
    void poll();
    uint64_t gated(uint64_t t);

    std::atomic<uint64_t> now_{0};
    uint64_t idleStep_ = 10;
    uint64_t nextDue_ = UINT64_MAX;
    uint64_t order_ = 0;
    std::vector<Event> events_;
    bool dispatching_ = false;
    bool realTime_ = false;
    bool held_ = false;
    uint64_t wallBase_ = 0;  // board time minus the wall clock's microseconds, in real time
    uint64_t lastPoll_ = 0;  // the wall clock's microseconds at the latest idle read
    std::function<void()> heartbeat_;
    uint64_t horizon_ = UINT64_MAX;
    Gate* gate_ = nullptr;
};

// Holds a flag up for its lifetime.
struct Raised {
    bool& flag;
    explicit Raised(bool& f) : flag(f) { flag = true; }
    ~Raised() { flag = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_TIME_H

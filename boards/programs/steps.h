// What the controller's timing programs share: the loop's step in a timed window, fed with time
// stamps or at a fixed period, PID<V>'s step alongside, the printed cost, and the peers' step
// written on plain values, the floor of its operations.
#ifndef NORV_BOARDS_STEPS_H
#define NORV_BOARDS_STEPS_H

#include "PID.h"
#include "board.h"
#include "controller_loop.h"
#include "measure.h"
#include "report.h"

namespace steps {

using measure::Channel;

// The total, the most of any step, and the most of a step whose interval repeats the one
// before: a new interval works out the coefficients that the steps after it reuse.
struct Timing {
    unsigned long total, most, mostRepeated;
    void add(unsigned long count, bool repeated) {
        total += count;
        most = count > most ? count : most;
        if (repeated && count > mostRepeated) {
            mostRepeated = count;
        }
    }
};

template <bool Periodic>
struct Feeding {};

// How a timed window feeds: through a function of its own that is not inlined, the way a
// program's loop calls a feed (and a peer's step is called), or with the feed written out in
// the window. A program is built for one of them: the *_inlined programs write the feeds out.
enum Call { CALLED, INLINED };
#if defined(NORV_INLINED_FEEDS)
const Call kFeeds = INLINED;
const char* const kFeedsName = "inlined: ";
#else
const Call kFeeds = CALLED;
const char* const kFeedsName = "";
#endif

// The feeds as functions of their own, the step inside each: neither inlined nor cloned for
// the one controller a program gives them.
template <typename C, typename V>
__attribute__((noinline, noclone)) auto calledFeed(C& c, V y, unsigned long t)
    -> decltype(c.setInput(y, t)) {
    return c.setInput(y, t);
}
template <typename C, typename V>
__attribute__((noinline, noclone)) auto calledFeed(C& c, V y) -> decltype(c.setInput(y)) {
    return c.setInput(y);
}

// The time-stamped feed; the measurement and the time are read in the window.
template <typename C>
void begin(C&, Feeding<false>) {}
template <typename V, typename C>
__attribute__((always_inline)) inline V feedOnce(C& c, Feeding<false>, Call how) {
    return how == CALLED ? calledFeed(c, static_cast<V>(Channel<V>::value), Channel<V>::time)
                         : c.setInput(Channel<V>::value, Channel<V>::time);
}

// The fixed period: switched on after the loop's first feed took note of the time, so that the
// trace is the time-stamped one.
template <typename C>
void begin(C& c, Feeding<true>) {
    if (c.getPeriod() == 0) {
        c.setPeriod(controller_loop::kStepMs);
    }
}
template <typename V, typename C>
__attribute__((always_inline)) inline V feedOnce(C& c, Feeding<true>, Call how) {
    return how == CALLED ? calledFeed(c, static_cast<V>(Channel<V>::value))
                         : c.setInput(Channel<V>::value);
}

// The loop's step in a timed window: the measurement and time come in through volatile
// variables, so no part of the step can move out of the window; what the actuator did is
// reported inside it, as a program would.
template <bool Periodic = false, Call How = kFeeds>
struct TimedFeed {
    Timing timing;
    unsigned long lastTime, lastInterval;
    TimedFeed() : timing(), lastTime(0), lastInterval(0) {}
    template <typename C, typename V>
    V operator()(C& c, V y, unsigned long t, const V* most) {
        begin(c, Feeding<Periodic>());
        Channel<V>::value = y;
        Channel<V>::time = t;
        measure::opaque(c);
        V out = 0;
        const unsigned long count = measure::timed([&]() __attribute__((always_inline)) {
            out = feedOnce<V>(c, Feeding<Periodic>(), How);
            if (most != nullptr && out > *most) {
                c.setApplied(*most);
            }
        });
        const unsigned long interval = t - lastTime;
        timing.add(count, interval == lastInterval);
        lastTime = t;
        lastInterval = interval;
        return out;
    }
};

// PID<V>'s step on each measurement of the loop: the reference. Its output is not fed back.
template <typename V>
struct PidAlongside {
    norv::PID<V> pid;
    Timing timing;
    PidAlongside() : pid(V(2), V(8), static_cast<V>(0.02)), timing() {}
    void operator()(int, V, V y) {
        Channel<V>::value = y;
        timing.add(measure::timed([&]() __attribute__((always_inline)) {
                       if (kFeeds == CALLED) {
                           calledFeed(pid, static_cast<V>(Channel<V>::value), Channel<V>::time);
                       } else {
                           pid.setInput(Channel<V>::value, Channel<V>::time);
                       }
                   }),
                   true);
    }
};

// Prints what costs: its mean per step, less the empty window, and its most.
inline void printCost(const char* what, const Timing& timing, unsigned long window) {
    const unsigned long steps = controller_loop::kSteps;
    report::text(what);
    report::ratio(timing.total - window * steps, steps);
    report::text(" ");
    report::text(board::kCountUnit);
    report::text(" per step (most ");
    report::dec(timing.most - window);
    report::text(", at a repeated interval ");
    report::dec(timing.mostRepeated - window);
    report::text(")\n");
}

// A step as a percentage of a reference, both totals of the loop less the empty windows.
inline void printPercent(const char* what, const Timing& step, const Timing& reference,
                         unsigned long window) {
    const unsigned long empty = window * controller_loop::kSteps;
    report::text(what);
    report::ratio(step.total - empty, (reference.total - empty) / 100);
    report::text(" %\n");
}

// Each loop's step written for that loop alone on plain values: its features with nothing to
// test, in the operations and order of the controller's step, so its trace is the
// controller's. What it costs is the floor of those operations on the board, against which the
// controller's choice of features at run time is measured.
//
// The peers' features: limits 0..100, conditional integration, the derivative on measurement.
// The same operations as the controller's step with them, no more: 5 additions or
// subtractions, 3 multiplications and 2 comparisons a step (the gain and the limits are values
// in memory, as the controller's are, so that no constant turns an operation into another).
// Fed with time stamps or at a fixed period, as the controller is; each feed is written out
// where it is called, and the programs time it as they time the controller's.
template <typename V>
struct PlainPeers {
    V target, kp, integral, edPrevious, output, kiDt, db, outMin, outMax;
    unsigned long lastTime, key, period;
    bool started;
    unsigned char held;  // the limit the output sat on: 0 none, 1 the upper, 2 the lower
    PlainPeers()
        : target(0),
          kp(2),
          integral(0),
          edPrevious(0),
          output(0),
          kiDt(0),
          db(0),
          outMin(0),
          outMax(100),
          lastTime(0),
          key(0),
          period(0),
          started(false),
          held(0) {}

    void setTarget(V value) { target = value; }
    void setFeedForward(V) {}
    void setApplied(V) {}
    unsigned long getPeriod() const { return period; }
    void setPeriod(unsigned long ms) {
        period = ms;
        prepare(ms);
    }

    __attribute__((always_inline)) V setInput(V y, unsigned long t) {
        const unsigned long interval = started ? t - lastTime : 0;
        lastTime = t;
        if (interval != 0 && interval != key) {
            prepare(interval);
        }
        return step(y, interval != 0);
    }
    __attribute__((always_inline)) V setInput(V y) { return step(y, started); }

  private:
    __attribute__((noinline)) void prepare(unsigned long interval) {
        key = interval;
        const V dt = static_cast<V>(interval) / V(1000);
        kiDt = V(8) * dt;
        db = static_cast<V>(0.02) / dt;
    }

    // Ordered for the fewest values held across the float routines' calls: each operation's
    // operands and rounding are the controller's, so the order of independent ones changes
    // no bit.
    __attribute__((always_inline)) V step(V y, bool moved) {
        const V ed = -y;
        started = true;
        // No filter: D is this step's alone, 0 on the first, and kept nowhere.
        V d = 0;
        if (moved) {
            d = db * (ed - edPrevious);
        }
        edPrevious = ed;
        const V e = target - y;
        V i = integral;
        if (moved) {
            const V inc = kiDt * e;
            if (held != (__builtin_signbit(inc) ? 2 : 1)) {
                i = i + inc;
            }
        }
        const V v = (kp * e + i) + d;
        V u = v;
        unsigned char sat = 0;
        if (v > outMax) {
            u = outMax;
            sat = 1;
        } else if (v < outMin) {
            u = outMin;
            sat = 2;
        }
        held = sat;
        output = u;
        integral = i;
        return u;
    }
};

}  // namespace steps

#endif  // NORV_BOARDS_STEPS_H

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

// The time-stamped feed.
template <typename C>
void begin(C&, Feeding<false>) {}
template <typename V, typename C>
V feedOnce(C& c, Feeding<false>) {
    return c.setInput(Channel<V>::value, Channel<V>::time);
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
V feedOnce(C& c, Feeding<true>) {
    return c.setInput(Channel<V>::value);
}

// The loop's step in a timed window: the measurement and time come in through volatile
// variables, so no part of the step can move out of the window; what the actuator did is
// reported inside it, as a program would.
template <bool Periodic = false>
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
        const unsigned long count = measure::timed([&] {
            out = feedOnce<V>(c, Feeding<Periodic>());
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
        timing.add(measure::timed([&] { pid.setInput(Channel<V>::value, Channel<V>::time); }),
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
template <typename V>
struct PlainPeers {
    V target, integral, edPrevious, output, kiDt, db;
    unsigned long lastTime, key;
    bool started, high, low;
    PlainPeers()
        : target(0),
          integral(0),
          edPrevious(0),
          output(0),
          kiDt(0),
          db(0),
          lastTime(0),
          key(0),
          started(false),
          high(false),
          low(false) {}

    void setTarget(V value) { target = value; }
    void setFeedForward(V) {}
    void setApplied(V) {}

    __attribute__((noinline)) V setInput(V y, unsigned long t) {
        const unsigned long interval = started ? t - lastTime : 0;
        lastTime = t;
        const V kp = V(2);
        const V e = target - y;
        const V ed = -y;
        const V delta = started ? ed - edPrevious : V(0);
        edPrevious = ed;
        started = true;
        V d = 0;
        V i = integral;
        if (interval != 0) {
            if (interval != key) {
                key = interval;
                const V dt = static_cast<V>(interval) / V(1000);
                kiDt = V(8) * dt;
                db = static_cast<V>(0.02) / dt;
            }
            d = db * delta;
            const V inc = kiDt * e;
            if (!(__builtin_signbit(inc) ? low : high)) {
                i = i + inc;
            }
        }
        const V v = (kp * e + i) + d;
        high = v > V(100);
        low = !high && v < V(0);
        output = high ? V(100) : low ? V(0) : v;
        integral = i;
        return output;
    }
};

}  // namespace steps

#endif  // NORV_BOARDS_STEPS_H

// The production controller on a board, with Controller<float> and Controller<double>: the
// table of cases, the two closed loops with the host's traces, and the cost of one step in
// each loop against PID<V>'s step on the same measurements and against the same step written
// for that loop alone. Prints what it finds; exits with 0 only when every check passes.
#include "Controller.h"
#include "PID.h"
#include "board.h"
#include "controller_cases.h"
#include "controller_loop.h"
#include "measure.h"
#include "report.h"

namespace {

// A 32-bit double is IEEE single: its traces are the float traces.
const bool kSingleDouble = sizeof(double) == sizeof(float);

template <typename V>
unsigned long long expectedHash(controller_loop::Config config);
template <>
unsigned long long expectedHash<float>(controller_loop::Config config) {
    return config == controller_loop::FULL ? controller_loop::kFullFloatHash
                                           : controller_loop::kPeersFloatHash;
}
template <>
unsigned long long expectedHash<double>(controller_loop::Config config) {
    if (kSingleDouble) {
        return expectedHash<float>(config);
    }
    return config == controller_loop::FULL ? controller_loop::kFullDoubleHash
                                           : controller_loop::kPeersDoubleHash;
}

template <typename V>
void runCases(const char* type) {
    for (int k = 0; k < controller_cases::kCaseCount; ++k) {
        V got = 0;
        const int step = controller_cases::run<V>(k, &got);
        controller_cases::Case c;
        controller_cases::load(&c, &controller_cases::kCases[k]);
        if (!report::check(step < 0, type, c.name)) {
            report::text("     first wrong step ");
            report::dec(static_cast<unsigned long>(step));
            report::text("\n");
        }
    }
}

using measure::barrier;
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

// The loop's step in a timed window: the measurement and time come in through volatile
// variables, so no part of the step can move out of the window; what the actuator did is
// reported inside it, as a program would.
struct TimedFeed {
    Timing timing;
    unsigned long lastTime, lastInterval;
    TimedFeed() : timing(), lastTime(0), lastInterval(0) {}
    template <typename C, typename V>
    V operator()(C& c, V y, unsigned long t, const V* most) {
        Channel<V>::value = y;
        Channel<V>::time = t;
        measure::opaque(c);
        V out = 0;
        const unsigned long count = measure::timed([&] {
            out = c.setInput(Channel<V>::value, Channel<V>::time);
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

void printCost(const char* what, const Timing& timing, unsigned long window) {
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

// Every feature: reverse action (the gains negated), limits 0..100, back-calculation with a
// tracking time of 0.25 s, integral limits -200..200, proportional weight 0.5, the derivative on
// measurement filtered with N = 10, feed-forward, and the actuator's report.
template <typename V>
struct PlainFull {
    V target, feedForward, integral, derivative, edPrevious, output, kiDt, kbDt, da, db;
    unsigned long lastTime, key;
    bool started;
    PlainFull()
        : target(0),
          feedForward(0),
          integral(0),
          derivative(0),
          edPrevious(0),
          output(0),
          kiDt(0),
          kbDt(0),
          da(0),
          db(0),
          lastTime(0),
          key(0),
          started(false) {}

    void setTarget(V value) { target = value; }
    void setFeedForward(V value) { feedForward = value; }
    static V limitIntegral(V i) { return i > V(200) ? V(200) : i < V(-200) ? V(-200) : i; }
    __attribute__((noinline)) void setApplied(V actual) {
        integral = limitIntegral(integral + (actual - output) * kbDt);
    }

    __attribute__((noinline)) V setInput(V y, unsigned long t) {
        const unsigned long interval = started ? t - lastTime : 0;
        lastTime = t;
        const V kp = V(-2);
        const V e = target - y;
        const V pe = static_cast<V>(0.5) * target - y;
        const V ed = -y;
        const V delta = started ? ed - edPrevious : V(0);
        edPrevious = ed;
        started = true;
        V d = derivative;
        V i = integral;
        if (interval != 0) {
            if (interval != key) {
                key = interval;
                const V dt = static_cast<V>(interval) / V(1000);
                const V kd = -static_cast<V>(0.02);
                const V kpn = kp * V(10);
                kiDt = V(-8) * dt;
                kbDt = (V(1) / static_cast<V>(0.25)) * dt;
                const V g = V(1) / (kd + kpn * dt);
                da = kd * g;
                db = da * kpn;
            }
            d = da * d + db * delta;
            derivative = d;
            i = limitIntegral(i + kiDt * e);
        }
        const V v = ((kp * pe + i) + d) + feedForward;
        const bool high = v > V(100);
        const bool low = !high && v < V(0);
        const V u = high ? V(100) : low ? V(0) : v;
        if ((high || low) && interval != 0) {
            i = limitIntegral(i + (u - v) * kbDt);
        }
        output = u;
        integral = i;
        return u;
    }
};

// A loop of controller_loop.h with a plain step, each step timed as the controller's.
template <typename Plain, typename V>
void runPlain(const char* type, controller_loop::Config config, unsigned long window,
              unsigned long controllerTotal) {
    Plain c;
    TimedFeed feed;
    closed_loop::TraceHash hash;
    controller_loop::runOn<V>(c, config, feed, hash);
    report::check(hash.value == expectedHash<V>(config), type,
                  "plain step gives the controller's trace");
    report::text("     ");
    report::text(type);
    printCost(" the same step on plain values: ", feed.timing, window);
    report::text("     ");
    report::text(type);
    report::text(" step / plain step: ");
    report::ratio(controllerTotal - window * controller_loop::kSteps,
                  (feed.timing.total - window * controller_loop::kSteps) / 100);
    report::text(" %\n");
}

// plain: also time the loop's plain step (not for a double that is float: the same figures,
// and the ATmega328P's flash holds no second copy).
template <typename V>
void runLoop(const char* type, controller_loop::Config config, const char* name, bool plain) {
    closed_loop::TraceHash hash;
    controller_loop::run<V>(config, hash);
    report::text("     ");
    report::text(type);
    report::text(" ");
    report::text(name);
    report::text(" trace ");
    report::hex(hash.value);
    report::text("\n");
    report::check(hash.value == expectedHash<V>(config), type, "gives the host's trace");

    const unsigned long window = measure::emptyWindow();
    TimedFeed feed;
    PidAlongside<V> pid;
    controller_loop::run<V>(config, feed, pid);
    report::text("     ");
    report::text(type);
    printCost(" step: ", feed.timing, window);
    report::text("     ");
    report::text(type);
    printCost(" PID<V> on the same measurements: ", pid.timing, window);
    report::text("     ");
    report::text(type);
    report::text(" step / PID<V> step: ");
    report::ratio(feed.timing.total - window * controller_loop::kSteps,
                  (pid.timing.total - window * controller_loop::kSteps) / 100);
    report::text(" %\n");
    if (plain && config == controller_loop::FULL) {
        runPlain<PlainFull<V>, V>(type, config, window, feed.timing.total);
    } else if (plain) {
        runPlain<PlainPeers<V>, V>(type, config, window, feed.timing.total);
    }
}

}  // namespace

int main() {
    board::init();
    runCases<float>("float ");
    runCases<double>("double");
    report::text("     every feature on:\n");
    runLoop<float>("float ", controller_loop::FULL, "every feature", true);
    runLoop<double>("double", controller_loop::FULL, "every feature", !kSingleDouble);
    report::text("     limits, conditional integration, derivative on measurement:\n");
    runLoop<float>("float ", controller_loop::PEERS, "peers' features", true);
    runLoop<double>("double", controller_loop::PEERS, "peers' features", !kSingleDouble);
    report::text("     sizeof Controller<float> ");
    report::dec(sizeof(norv::Controller<float>));
    report::text(", sizeof Controller<double> ");
    report::dec(sizeof(norv::Controller<double>));
    report::text("\n");
    report::finish();
}

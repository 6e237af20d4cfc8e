// The production controller on a board, with Controller<float> and Controller<double>: the
// two closed loops with the host's traces, and the cost of one step in
// each loop against PID<V>'s step on the same measurements and against the same step written
// for that loop alone. Prints what it finds; exits with 0 only when every check passes.
#include "Controller.h"
#include "board.h"
#include "controller_loop.h"
#include "measure.h"
#include "report.h"
#include "steps.h"

namespace {

using steps::printCost;
using steps::printPercent;
using steps::TimedFeed;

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

// The loop FULL on plain values (the floor; see steps.h). Every feature: reverse action (the gains
// negated), limits 0..100, back-calculation with a tracking time of 0.25 s, integral limits
// -200..200, proportional weight 0.5, the derivative on measurement filtered with N = 10,
// feed-forward, and the actuator's report.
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

    __attribute__((always_inline)) V setInput(V y, unsigned long t) {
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
              const steps::Timing& controller) {
    Plain c;
    TimedFeed<> feed;
    closed_loop::TraceHash hash;
    controller_loop::runOn<V>(c, config, feed, hash);
    report::check(hash.value == expectedHash<V>(config), type,
                  "plain step gives the controller's trace");
    report::text("     ");
    report::text(type);
    printCost(" the same step on plain values: ", feed.timing, window);
    report::text("     ");
    report::text(type);
    printPercent(" step / plain step: ", controller, feed.timing, window);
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
    TimedFeed<> feed;
    steps::PidAlongside<V> pid;
    controller_loop::run<V>(config, feed, pid);
    report::text("     ");
    report::text(type);
    printCost(" step: ", feed.timing, window);
    report::text("     ");
    report::text(type);
    printCost(" PID<V> on the same measurements: ", pid.timing, window);
    report::text("     ");
    report::text(type);
    printPercent(" step / PID<V> step: ", feed.timing, pid.timing, window);
    if (plain && config == controller_loop::FULL) {
        runPlain<PlainFull<V>, V>(type, config, window, feed.timing);
    } else if (plain) {
        runPlain<steps::PlainPeers<V>, V>(type, config, window, feed.timing);
    }
}

}  // namespace

int main() {
    board::init();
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

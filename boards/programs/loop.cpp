// The check's closed loop on a board, with PID<float> and PID<double>: the same trace as the
// host, the untimed feed against the board's millis(), and the cost of one update against its
// floor. Prints what it finds; exits with 0 only when every check passes.
#include "PID.h"
#include "board.h"
#include "closed_loop.h"
#include "report.h"

namespace {

// A 32-bit double is IEEE single: its trace is the float trace.
const unsigned long long kExpectedFloatHash = closed_loop::kFloatTraceHash;
const unsigned long long kExpectedDoubleHash =
    sizeof(double) == sizeof(float) ? closed_loop::kFloatTraceHash : closed_loop::kDoubleTraceHash;

template <typename V>
void runLoop(const char* what, unsigned long long expected) {
    closed_loop::TraceHash hash;
    closed_loop::run<V>(hash);
    report::trace(what, hash.value, expected);
}

// Exposes the time stamp the untimed feed stored.
template <typename V>
struct Probe : norv::PID<V> {
    Probe() : norv::PID<V>(V(0), V(1), V(0)) {}
    unsigned long stamp() const { return this->lastTime; }
};

unsigned long nextMillis() {
    const unsigned long start = millis();
    unsigned long now = start;
    for (unsigned long spins = 0; now == start && spins < 1000000UL; ++spins) {
        now = millis();
    }
    return now;
}

// The untimed feed must stamp each measurement with millis() and measure from the previous
// stamp: it must match a controller fed the same stamps explicitly.
template <typename V>
void runUntimedFeed(const char* type) {
    Probe<V> pid;
    pid.setTarget(V(1));
    const unsigned long before = nextMillis();
    pid.setInput(V(0));
    const unsigned long first = pid.stamp();
    const unsigned long later = nextMillis();
    pid.setInput(V(0));
    const unsigned long second = pid.stamp();
    norv::PID<V> timed(V(0), V(1), V(0));
    timed.setTarget(V(1));
    timed.setInput(V(0), first);
    timed.setInput(V(0), second);
    report::check(before != 0 && later > before, type, "millis() advances");
    report::check(first >= before && first <= later && second >= later, type,
                  "setInput(value) stamps with millis()");
    report::check(pid.getOutput() == timed.getOutput() && pid.getOutput() > V(0), type,
                  "setInput(value) measures from the previous stamp");
}

// The step's inputs come in and its output goes out through volatile variables, read and
// written between the two counter readings: the compiler can move none of the step's
// arithmetic out of the timed window.
template <typename V>
struct Channel {
    static volatile V feedback;
    static volatile V output;
    static volatile unsigned long interval;
    static volatile V gains[4];
};
template <typename V>
volatile V Channel<V>::feedback;
template <typename V>
volatile V Channel<V>::output;
template <typename V>
volatile unsigned long Channel<V>::interval;
template <typename V>
volatile V Channel<V>::gains[4];

inline void barrier() {
    __asm__ __volatile__("" ::: "memory");
}

struct Timing {
    unsigned long total, least, most;
    unsigned long long trace;
};

// The check's loop again, one timed step per iteration.
template <typename V, typename Step>
Timing timeLoop(Step& step) {
    const V g = static_cast<V>(9.8);
    const V stepSeconds = static_cast<V>(closed_loop::kStepMs / 1000.0);
    V ac = V(0);
    V ds = V(0);
    Channel<V>::interval = closed_loop::kStepMs;
    step.start();
    closed_loop::TraceHash hash;
    Timing timing = {0, ~0UL, 0, 0};
    for (int i = 0; i < closed_loop::kSteps; ++i) {
        Channel<V>::feedback = ds;
        board::interruptsOff();
        const board::Stamp start = board::stamp();
        const V feedback = Channel<V>::feedback;
        const unsigned long interval = Channel<V>::interval;
        Channel<V>::output = step(feedback, interval);
        barrier();
        const board::Stamp end = board::stamp();
        board::interruptsOn();
        const unsigned long count = board::elapsed(start, end);
        timing.total += count;
        timing.least = count < timing.least ? count : timing.least;
        timing.most = count > timing.most ? count : timing.most;
        const V result = Channel<V>::output;
        ac = ac + result;
        ds = stepSeconds * (ac - g) + ds;
        hash(i, result, ds);
    }
    timing.trace = hash.value;
    return timing;
}

// The controller as a program keeps it: in memory, its state read and stored on every update.
template <typename V>
struct ControllerStep {
    norv::PID<V> pid;
    ControllerStep() : pid(Channel<V>::gains[0], Channel<V>::gains[1], Channel<V>::gains[2]) {
        __asm__ __volatile__("" : : "r"(&pid) : "memory");
    }
    void start() {
        pid.setInput(V(0), 0);
        pid.setTarget(Channel<V>::gains[3]);
    }
    V operator()(V feedback, unsigned long interval) {
        const V out = pid.update(feedback, interval);
        barrier();
        return out;
    }
};

// The floor: the nine steps of update on plain locals, nothing around them.
template <typename V>
struct FloorStep {
    V integral, error, target, kp, ki, kd;
    FloorStep()
        : integral(0),
          error(0),
          target(0),
          kp(Channel<V>::gains[0]),
          ki(Channel<V>::gains[1]),
          kd(Channel<V>::gains[2]) {}
    void start() {
        (*this)(V(0), 0);
        target = Channel<V>::gains[3];
    }
    V operator()(V feedback, unsigned long interval) {
        const V e = target - feedback;
        const V dt = static_cast<V>(static_cast<double>(interval) / 1000.0);
        if ((e > V(0) && error < V(0)) || (e < V(0) && error > V(0))) {
            integral = V(0);
        }
        integral = e * dt + integral;
        const V p = kp * e;
        const V i = ki * integral;
        V d = V(0);
        if (interval != 0) {
            d = (e - error) * kd / dt;
        }
        error = e;
        return (p + i) + d;
    }
};

// What the timed window costs with no step in it: subtracted from every figure.
template <typename V>
struct EmptyStep {
    void start() {}
    V operator()(V feedback, unsigned long) { return feedback; }
};

void printPerStep(const char* what, const Timing& timing, unsigned long overhead) {
    const unsigned long steps = closed_loop::kSteps;
    report::text(what);
    report::text(": ");
    report::ratio(timing.total - overhead * steps, steps);
    report::text(" ");
    report::text(board::kCountUnit);
    report::text(" per update (least ");
    report::dec(timing.least - overhead);
    report::text(", most ");
    report::dec(timing.most - overhead);
    report::text(")\n");
}

template <typename V>
void runTiming(const char* type, unsigned long long expected) {
    Channel<V>::gains[0] = static_cast<V>(1.0);
    Channel<V>::gains[1] = static_cast<V>(0.5);
    Channel<V>::gains[2] = static_cast<V>(0.9);
    Channel<V>::gains[3] = static_cast<V>(30.0);
    EmptyStep<V> empty;
    const Timing bracket = timeLoop<V>(empty);
    ControllerStep<V> controller;
    const Timing update = timeLoop<V>(controller);
    FloorStep<V> floor;
    const Timing bare = timeLoop<V>(floor);

    report::text("     ");
    report::text(type);
    report::text(" timing window: ");
    report::dec(bracket.least);
    report::text(" ");
    report::text(board::kCountUnit);
    report::text("\n");
    report::check(bracket.least == bracket.most, type, "timing window costs the same every time");
    report::text("     ");
    report::text(type);
    printPerStep(" update", update, bracket.least);
    report::text("     ");
    report::text(type);
    printPerStep(" floor ", bare, bracket.least);
    report::text("     ");
    report::text(type);
    report::text(" update / floor: ");
    report::ratio(update.total - bracket.least * closed_loop::kSteps,
                  (bare.total - bracket.least * closed_loop::kSteps) / 100);
    report::text(" %\n");
    report::check(update.trace == expected && bare.trace == expected, type,
                  "timed loops of update and floor give the host's trace");
}

}  // namespace

int main() {
    board::init();
    runLoop<float>("float  closed loop", kExpectedFloatHash);
    runLoop<double>("double closed loop", kExpectedDoubleHash);
    runUntimedFeed<float>("float ");
    runUntimedFeed<double>("double");
    runTiming<float>("float ", kExpectedFloatHash);
    runTiming<double>("double", kExpectedDoubleHash);
    report::text("     sizeof PID<float> ");
    report::dec(sizeof(norv::PID<float>));
    report::text(", sizeof PID<double> ");
    report::dec(sizeof(norv::PID<double>));
    report::text("\n");
    report::finish();
}

// One production-controller step in its closed loops (tests/controller_loop.h), against the
// same step written inline on plain locals, in the order and with the operations the host's
// step takes, so it rounds the same: its trace must hash to the library's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>

#include "controller_loop.h"
#include "fixed_loop.h"

namespace {

// The step of Controller<V> with every feature, as a plain struct of locals: the settings a
// configuration gives are plain values here, and the step is spelled out in one function.
template <typename V>
struct InlineStep {
    V kp, ki, kd, target, pWeight, dWeight, outMin, outMax, intMin, intMax;
    V n, inverseTracking, feedForward;
    V integral = 0, derivative = 0, edPrevious = 0, output = 0, dt = 0, da = 0, db = 0, kiDt = 0;
    unsigned long lastTime = 0, key = 0;
    bool started = false, high = false, low = false, backCalculation = false;

    explicit InlineStep(controller_loop::Config config)
        : kp(2),
          ki(8),
          kd(static_cast<V>(0.02)),
          target(0),
          pWeight(1),
          dWeight(0),
          outMin(0),
          outMax(100),
          intMin(-std::numeric_limits<V>::infinity()),
          intMax(std::numeric_limits<V>::infinity()),
          n(0),
          inverseTracking(1),
          feedForward(0) {
        if (config == controller_loop::FULL) {
            kp = -kp;  // reverse action: the gains negated
            ki = -ki;
            kd = -kd;
            backCalculation = true;
            inverseTracking = V(1) / static_cast<V>(0.25);
            intMin = V(-200);
            intMax = V(200);
            pWeight = static_cast<V>(0.5);
            n = V(10);
        }
    }

    static V limit(V v, V lo, V hi) { return v > hi ? hi : v < lo ? lo : v; }

    void setTarget(V value) { target = value; }
    void setFeedForward(V value) { feedForward = value; }

    V setInput(V y, unsigned long t) {
        const unsigned long interval = started ? t - lastTime : 0;
        lastTime = t;
        const V e = target - y;
        const V ep = pWeight * target - y;
        const V ed = dWeight * target - y;
        const V delta = started ? ed - edPrevious : V(0);
        edPrevious = ed;
        started = true;
        if (interval != 0) {
            if (interval != key) {
                key = interval;
                dt = static_cast<V>(interval) / V(1000);
                kiDt = ki * dt;
                const V kpn = kp * n;
                if (n != V(0) && kd * kpn > V(0)) {
                    const V g = V(1) / (kd + kpn * dt);
                    da = kd * g;
                    db = da * kpn;
                } else {
                    da = V(0);
                    db = kd / dt;
                }
            }
            derivative = da * derivative + db * delta;
        }
        const V p = kp * ep;
        if (interval != 0) {
            const V inc = kiDt * e;
            if (backCalculation || !(std::signbit(inc) ? low : high)) {
                integral = limit(integral + inc, intMin, intMax);
            }
        }
        const V v = ((p + integral) + derivative) + feedForward;
        high = v > outMax;
        low = !high && v < outMin;
        output = high ? outMax : low ? outMin : v;
        if (backCalculation && (high || low) && interval != 0) {
            integral = limit(integral + ((output - v) * inverseTracking) * dt, intMin, intMax);
        }
        return output;
    }

    void setApplied(V actual) {
        if (actual < output) {
            high = true;
            low = false;
        }
        if (backCalculation) {
            integral = limit(integral + ((actual - output) * inverseTracking) * dt, intMin, intMax);
        }
    }
};

// The loop of controller_loop.h with the inline step in place of the controller.
template <typename V, typename OnStep>
V inlineLoop(controller_loop::Config config, OnStep& onStep) {
    InlineStep<V> c(config);
    controller_loop::Feed feed;
    return controller_loop::runOn<V>(c, config, feed, onStep);
}

template <typename V>
bool sameTrace(controller_loop::Config config) {
    closed_loop::TraceHash library;
    closed_loop::TraceHash reference;
    controller_loop::run<V>(config, library);
    inlineLoop<V>(config, reference);
    return library.value == reference.value;
}

template <typename V, int Config, bool Library>
void controllerStep(benchmark::State& state) {
    const controller_loop::Config config = static_cast<controller_loop::Config>(Config);
    if (!sameTrace<V>(config)) {
        state.SkipWithError("the inline step does not round like the controller");
        return;
    }
    closed_loop::Ignore ignore;
    for (auto _ : state) {
        // An opaque configuration each time, so that no loop is hoisted out of the timing.
        controller_loop::Config opaque = config;
        benchmark::DoNotOptimize(opaque);
        V y = Library ? controller_loop::run<V>(opaque, ignore) : inlineLoop<V>(opaque, ignore);
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations() * controller_loop::kSteps);
    state.SetLabel("step");
}

const int kFull = controller_loop::FULL;
const int kPeers = controller_loop::PEERS;

BENCHMARK_TEMPLATE(controllerStep, double, kFull, true)->Name("controller_step/full/double/norv");
BENCHMARK_TEMPLATE(controllerStep, double, kFull, false)
    ->Name("controller_step/full/double/inline");
BENCHMARK_TEMPLATE(controllerStep, float, kFull, true)->Name("controller_step/full/float/norv");
BENCHMARK_TEMPLATE(controllerStep, float, kFull, false)->Name("controller_step/full/float/inline");
BENCHMARK_TEMPLATE(controllerStep, double, kPeers, true)->Name("controller_step/peers/double/norv");
BENCHMARK_TEMPLATE(controllerStep, double, kPeers, false)
    ->Name("controller_step/peers/double/inline");
BENCHMARK_TEMPLATE(controllerStep, float, kPeers, true)->Name("controller_step/peers/float/norv");
BENCHMARK_TEMPLATE(controllerStep, float, kPeers, false)
    ->Name("controller_step/peers/float/inline");

// The fixed-point controller's step in the loop the board libraries are compared on, all in
// Q16.16 (tests/fixed_loop.h), against Controller<float>'s in the same loop.
template <bool Fixed>
void saturatingStep(benchmark::State& state) {
    closed_loop::Ignore ignore;
    for (auto _ : state) {
        controller_loop::Config opaque = controller_loop::SATURATING;
        benchmark::DoNotOptimize(opaque);
        if (Fixed) {
            fixed_loop::Q y = fixed_loop::run(opaque, ignore);
            benchmark::DoNotOptimize(y);
        } else {
            float y = controller_loop::run<float>(opaque, ignore);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * controller_loop::kSteps);
    state.SetLabel("step");
}

BENCHMARK_TEMPLATE(saturatingStep, true)->Name("fixed_step/saturating/fixed");
BENCHMARK_TEMPLATE(saturatingStep, false)->Name("fixed_step/saturating/float");

}  // namespace

// One controller step in the check's closed loop, against the same nine steps written inline on
// plain locals. Each iteration runs the whole 1000-step loop; the plant feeds every output back,
// so no step can be folded or overlapped with the next.
#include <benchmark/benchmark.h>

#include "closed_loop.h"

namespace {

// The check's loop with the controller's step spelled out on locals, in the same order, so it
// rounds the same: its trace must hash to the library's.
template <typename V, typename OnStep>
V inlineLoop(OnStep& onStep) {
    const V kp = static_cast<V>(1.0);
    const V ki = static_cast<V>(0.5);
    const V kd = static_cast<V>(0.9);
    V target = V(0);
    unsigned long lastTime = 0;
    V integral = V(0);
    V error = V(0);
    V ouput = V(0);
    auto setInput = [&](V feedback, unsigned long t) {
        const unsigned long interval = t - lastTime;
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
        ouput = (p + i) + d;
        lastTime = t;
    };

    unsigned long t = 0;
    setInput(static_cast<V>(0.0), t);
    const V g = static_cast<V>(9.8);
    const V stepSeconds = static_cast<V>(closed_loop::kStepMs / 1000.0);
    V ac = static_cast<V>(0.0);
    V ds = static_cast<V>(0.0);
    target = static_cast<V>(30.0);
    for (int k = 0; k < closed_loop::kSteps; ++k) {
        t += closed_loop::kStepMs;
        setInput(ds, t);
        const V result = ouput;
        ac = ac + result;
        ds = stepSeconds * (ac - g) + ds;
        onStep(k, result, ds);
    }
    return ds;
}

template <typename V>
V libraryLoop() {
    return closed_loop::run<V>();
}

template <typename V>
V referenceLoop() {
    closed_loop::Ignore ignore;
    return inlineLoop<V>(ignore);
}

template <typename V>
bool sameTrace() {
    closed_loop::TraceHash library;
    closed_loop::TraceHash reference;
    closed_loop::run<V>(library);
    inlineLoop<V>(reference);
    return library.value == reference.value;
}

template <typename V, V (*Loop)()>
void pidStep(benchmark::State& state) {
    if (!sameTrace<V>()) {
        state.SkipWithError("the inline step does not round like the controller");
        return;
    }
    for (auto _ : state) {
        V ds = Loop();
        benchmark::DoNotOptimize(ds);
    }
    state.SetItemsProcessed(state.iterations() * closed_loop::kSteps);
    state.SetLabel("step");
}

BENCHMARK_TEMPLATE(pidStep, double, libraryLoop<double>)->Name("pid_step/double/norv");
BENCHMARK_TEMPLATE(pidStep, double, referenceLoop<double>)->Name("pid_step/double/inline");
BENCHMARK_TEMPLATE(pidStep, float, libraryLoop<float>)->Name("pid_step/float/norv");
BENCHMARK_TEMPLATE(pidStep, float, referenceLoop<float>)->Name("pid_step/float/inline");

}  // namespace

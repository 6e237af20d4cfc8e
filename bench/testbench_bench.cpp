// The test bench's costs. A wait in board time against the same wait on the console emulation,
// which spends it in processor time; and the check's closed loop as a 1 kHz sketch through the
// bench, recording, against the same loop with no board calls at all; a serial byte with the line
// rate against one without.
#include <benchmark/benchmark.h>

#include <memory>

#include "Arduino.h"
#include "Bench.h"
#include "PID.h"
#include "board_rate.h"

namespace {

using norv::testbench::Bench;
using norv::testbench::seconds;

// Serial.parseInt() with nothing to read runs out its 1000 ms time-out.
void parseIntTimeOutBench(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Serial.parseInt());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("wait");
}

void parseIntTimeOutConsole(benchmark::State& state) {
    Serial.setTimeout(1000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Serial.parseInt());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("wait");
}

void delayBench(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        delay(1000);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("wait");
}

void delayConsole(benchmark::State& state) {
    for (auto _ : state) {
        delay(1000);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("wait");
}

// The plant of the closed loop: a heater whose temperature follows the duty of pin 9 with a time
// constant of 1 s, up to 600 degrees at full duty, measured on A0 over 0..60 degrees.
struct Heater {
    double temperature = 0.0;
    double at = 0.0;  // board seconds of the latest step
    // Euler steps from the latest reading to t.
    double step(double t, int duty) {
        const double dt = t - at;
        at = t;
        temperature += dt * (duty / 255.0 * 600.0 - temperature);
        return temperature;
    }
    int reading(double t, int duty) {
        const double v = step(t, duty) * (1023.0 / 60.0);
        return v < 0.0 ? 0 : (v > 1023.0 ? 1023 : static_cast<int>(v));
    }
};

byte dutyOf(double output) {
    return static_cast<byte>(output < 0.0 ? 0.0 : (output > 255.0 ? 255.0 : output));
}

// The check's controller as a sketch: every millisecond it measures A0, steps the controller
// and drives pin 9.
norv::PID<double> pid(1.0, 0.5, 0.9);
int64_t passes = 0;

void sketchSetup() {
    pid = norv::PID<double>(1.0, 0.5, 0.9);
    pid.setInput(0.0, millis());
    pid.setTarget(30.0);
}

void sketchLoop() {
    ++passes;
    const double measured = analogRead(A0) * (60.0 / 1023.0);
    pid.setInput(measured, millis());
    analogWrite(9, dutyOf(pid.getOutput()));
    delay(1);
}

const uint64_t kBoardTime = seconds(10);

// After 10 s the loop holds the plant near the set point (at 1 kHz the derivative of the
// reading's quantization keeps it from settling closer that soon).
bool closed(const Heater& heater) {
    return heater.temperature > 25.0 && heater.temperature < 40.0;
}

// Each iteration is a fresh bench running the sketch for 10 board seconds, recording the pins.
void closedLoopBench(benchmark::State& state) {
    passes = 0;
    for (auto _ : state) {
        Bench bench;
        Heater heater;
        const Bench::Pin& actuator = bench.pin(9);
        bench.pin(A0).followAnalog([&heater, &actuator](uint64_t t) {
            return heater.reading(static_cast<double>(t) / 1e6,
                                  actuator.duty() < 0 ? 0 : actuator.duty());
        });
        bench.runSketch(sketchSetup, sketchLoop, kBoardTime);
        if (!closed(heater) || bench.trace().entries().empty()) {
            state.SkipWithError("the loop is not closed, or nothing was recorded");
            return;
        }
    }
    reportBoardRate(state, passes, kBoardTime);
}

// The same passes with no board calls: the controller and the plant on the time a pass takes
// on the bench (1 ms of delay and three idle steps of 10 us).
void closedLoopDirect(benchmark::State& state) {
    const uint64_t period = 1030;
    int64_t count = 0;
    for (auto _ : state) {
        Heater heater;
        norv::PID<double> direct(1.0, 0.5, 0.9);
        direct.setInput(0.0, 0);
        direct.setTarget(30.0);
        int duty = 0;
        for (uint64_t t = 10; t < kBoardTime; t += period) {
            ++count;
            const double measured =
                heater.reading(static_cast<double>(t) / 1e6, duty) * (60.0 / 1023.0);
            direct.setInput(measured, (t + 10) / 1000);
            duty = dutyOf(direct.getOutput());
            benchmark::DoNotOptimize(duty);
        }
        if (!closed(heater)) {
            state.SkipWithError("the loop is not closed");
            return;
        }
    }
    state.SetItemsProcessed(count);
    state.SetLabel("pass");
}

// A byte written to Serial at 115200 baud: with the line rate, through the transmit buffer on
// board time (a full buffer waits for the line), against the line rate off. The bench is fresh
// every 100000 bytes, so that the trace and the text stay within their bounds.
void serialByte(benchmark::State& state, bool lineRate) {
    const int64_t perBench = 100000;
    int64_t bytes = 0;
    while (state.KeepRunningBatch(perBench)) {
        state.PauseTiming();
        {
            auto bench = std::make_unique<Bench>();
            bench->setLineRate(lineRate);
            Serial.begin(115200);
            state.ResumeTiming();
            for (int64_t k = 0; k < perBench; ++k) {
                Serial.write('x');
            }
            bytes += perBench;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(bytes);
    state.SetLabel("byte");
}

void serialByteLineRate(benchmark::State& state) {
    serialByte(state, true);
}

void serialByteNoLineRate(benchmark::State& state) {
    serialByte(state, false);
}

BENCHMARK(parseIntTimeOutBench)->Name("wait_parseInt_1000ms/bench");
// One wait takes a second; one iteration is enough to see it.
BENCHMARK(parseIntTimeOutConsole)->Name("wait_parseInt_1000ms/console")->Iterations(1);
BENCHMARK(delayBench)->Name("wait_delay_1000ms/bench");
BENCHMARK(delayConsole)->Name("wait_delay_1000ms/console")->Iterations(1);
BENCHMARK(closedLoopBench)->Name("sketch_1kHz_closed_loop/bench");
BENCHMARK(closedLoopDirect)->Name("sketch_1kHz_closed_loop/direct");
BENCHMARK(serialByteLineRate)->Name("serial_byte_115200/line_rate");
BENCHMARK(serialByteNoLineRate)->Name("serial_byte_115200/line_rate_off");

}  // namespace

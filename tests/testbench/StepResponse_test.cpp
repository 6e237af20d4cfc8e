// The StepResponse sketch with a plant model behind its pins: a heater on pin 9 whose
// temperature A0 measures, 0..60 degrees over the analog range.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "Arduino.h"
#include "Export.h"
#include "SketchTest.h"
#include "heater.h"

extern bool simulated;

namespace {

using norv::testbench::Entry;
using norv::testbench::seconds;

SKETCH_TEST(StepResponse, SettlesAtTheSetPointThroughThePins) {
    // Full duty heats towards 600 degrees with a time constant of 1 s.
    Heater heater(0.0, 600.0, 1.0);
    const auto& actuator = bench.pin(9);
    bench.pin(A0).followAnalog([&](uint64_t t) {
        const double degrees = heater.temperature(t, actuator.duty() < 0 ? 0 : actuator.duty());
        return static_cast<int>(degrees * (1023.0 / 60.0));
    });
    simulated = false;
    bench.runSketch(setup, loop, seconds(11));
    simulated = true;

    // The reading the sketch took last, in degrees, and those of its last 3 seconds.
    const auto readings = bench.pin(A0).history(Entry::Analog);
    ASSERT_FALSE(readings.empty());
    for (const auto& r : readings) {
        if (r.first >= seconds(7)) {
            EXPECT_NEAR(r.second * (60.0 / 1023.0), 30.0, 1.5) << "at " << r.first << " us";
        }
    }
    EXPECT_FALSE(actuator.history(Entry::Pwm).empty());
    EXPECT_TRUE(norv::testbench::Printed(bench.serial(), "time_ms,setpoint,measurement,output"));
    EXPECT_TRUE(norv::testbench::Printed(bench.serial(), "\n10000,30.000000,"));

    // testbench/plot/plot.sh asks for the recorded run to draw it.
    const char* path = getenv("NORV_BENCH_TRACE");
    if (path != nullptr) {
        EXPECT_TRUE(norv::testbench::writeTrace(bench.trace(), path)) << path;
    }
}

}  // namespace

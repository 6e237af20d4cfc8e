// The Button sketch on the bench, pressed twice by a bouncing contact.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Arduino.h"
#include "SketchTest.h"

namespace {

using norv::testbench::Changed;
using norv::testbench::ms;
using norv::testbench::Printed;

// A press at `at`: the contact bounces for 3 ms before it closes; after `held` it opens,
// bouncing again.
std::vector<std::pair<uint64_t, int>> press(uint64_t at, uint64_t held) {
    return {{at, 0},        {at + 400, 1},  {at + 900, 0},        {at + 1500, 1},
            {at + 3000, 0}, {at + held, 1}, {at + held + 500, 0}, {at + held + 1200, 1}};
}

SKETCH_TEST(Button, CountsEachBouncingPressOnce) {
    auto steps = press(ms(100), ms(300));
    const auto second = press(ms(700), ms(200));
    steps.insert(steps.end(), second.begin(), second.end());
    bench.pin(2).sequence(steps);
    bench.runSketch(setup, loop, ms(1200));

    EXPECT_TRUE(Printed(bench.serial(), "press 1\r\npress 2\r\n"));
    EXPECT_FALSE(Printed(bench.serial(), "press 3"));
    // The LED changes 50 ms after the last bounce of each press, give or take a pass of loop().
    const auto led = bench.pin(LED_BUILTIN).history();
    ASSERT_EQ(led.size(), 2u);
    EXPECT_EQ(led[0].second, 1);
    EXPECT_EQ(led[1].second, 0);
    EXPECT_NEAR(static_cast<double>(led[0].first), static_cast<double>(ms(153)), 1000.0);
    EXPECT_NEAR(static_cast<double>(led[1].first), static_cast<double>(ms(753)), 1000.0);
}

}  // namespace

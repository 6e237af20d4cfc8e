/*
 * Builds small networks of named terminals and checks the voltage, the driven flag and the duty
 * that each net settles on. Terminals are joined by wires, resistors or switches, drivers are
 * attached to them, and build() comes before the first level is read. After build(), drive() and
 * setSwitch() take effect at once, without another build(). Listeners and the contention callback
 * report what such a change does.
 */
#include "circuit/Nets.h"

#include <gtest/gtest.h>

#include <string>

namespace norv::testbench {
namespace {

// A pin, a part's terminal and a rail, wired as the row says; the pin's net is measured.
TEST(Nets, SolvesLevelsThroughWiresResistorsAndSwitches) {
    struct Row {
        const char* name;
        Drive pin;
        bool resistorToRail;  // else a wire through a switch
        bool railHigh;
        bool closed;
        bool driven;
        double volts;
    };
    // The rail is low in these rows, so a closed switch or a resistor pulls towards 0 V. In the
    // divider row the pull-up feeds the pin from 5 V and 10k leads to 0 V, which leaves 5 * 10000
    // / (10000 + kPullUpOhms). A net nobody drives reads 0.0 V too, so only the driven flag tells
    // it from a low one.
    const Row rows[] = {
        {"floating input", Drive::off(), false, false, false, false, 0.0},
        {"pull-up alone", Drive::pull(5.0, kPullUpOhms), false, false, false, true, 5.0},
        {"pull-up, button to ground pressed", Drive::pull(5.0, kPullUpOhms), false, false, true,
         true, 0.0},
        {"pull-up, button open", Drive::pull(5.0, kPullUpOhms), false, false, false, true, 5.0},
        {"external pull-down of 10k", Drive::off(), true, false, false, true, 0.0},
        {"internal pull-up against 10k down: a divider", Drive::pull(5.0, kPullUpOhms), true, false,
         false, true, 5.0 * 10000 / (10000 + kPullUpOhms)},
        {"output against a pull-down wins", Drive::level(true), true, false, false, true, 5.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Nets nets;
        const auto pin = nets.terminal("uno:2");
        const auto rail = nets.terminal("gnd:GND");
        const auto mid = nets.terminal("btn:1");
        nets.join(pin, mid);
        const int railDriver = nets.addDriver(rail, "gnd");
        nets.drive(railDriver, Drive::level(row.railHigh));
        const auto other = nets.terminal("btn:2");
        nets.join(other, rail);
        if (row.resistorToRail) {
            nets.addResistor(mid, other, 10000);
        } else {
            nets.addSwitch(mid, other, row.closed);
        }
        const int pinDriver = nets.addDriver(pin, "uno:2");
        // Driven before build() here, while the next test drives after it; both orders must give a
        // level.
        nets.drive(pinDriver, row.pin);
        nets.build();
        EXPECT_EQ(nets.level(pin).driven, row.driven);
        EXPECT_NEAR(nets.level(pin).volts, row.volts, 1e-9);
    }
}

TEST(Nets, PassesASignalThroughASeriesResistorWithWhatItCarries) {
    Nets nets;
    const auto pin = nets.terminal("uno:9");
    const auto anode = nets.terminal("led:A");
    nets.addResistor(pin, anode, 220);
    const int d = nets.addDriver(pin, "uno:9");
    nets.build();
    // A driver that was added but never given a Drive leaves its net undriven.
    EXPECT_FALSE(nets.level(anode).driven);
    Drive pwm = Drive::volt(2.5);
    pwm.duty = 128;
    nets.drive(d, pwm);
    EXPECT_TRUE(nets.level(anode).driven);
    // Nothing loads the anode, so no current flows through the 220 ohms and the full 2.5 V
    // arrives.
    EXPECT_NEAR(nets.level(anode).volts, 2.5, 1e-9);
    EXPECT_EQ(nets.level(anode).duty, 128);
}

TEST(Nets, TellsListenersOfChangesOnlyAndReportsContention) {
    Nets nets;
    const auto a = nets.terminal("uno:13");
    const auto g = nets.terminal("uno:GND");
    const auto b = nets.terminal("sw:1");
    const auto c = nets.terminal("sw:2");
    nets.join(a, b);
    nets.join(c, g);
    const int s = nets.addSwitch(b, c, false);
    const int pin = nets.addDriver(a, "uno:13");
    nets.drive(nets.addDriver(g, "uno:GND"), Drive::level(false));
    int heard = 0;
    nets.listen(a, [&] { ++heard; });
    std::string fight;
    nets.onContention(
        [&](const std::string& x, const std::string& y, int) { fight = x + "/" + y; });
    nets.build();
    nets.drive(pin, Drive::level(true));
    nets.drive(pin, Drive::level(true));
    // The second drive repeats the level already there and must not reach the listener, so the
    // count stays at one.
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(fight.empty());
    // Closing the switch ties the high pin to the ground driver through b and c; the callback gets
    // both driver names, the pin's first.
    nets.setSwitch(s, true);
    EXPECT_EQ(fight, "uno:13/uno:GND");
}

}  // namespace
}  // namespace norv::testbench

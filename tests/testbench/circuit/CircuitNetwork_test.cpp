// A circuit file with two board parts run as a network: the example's sensor and display nodes
// (examples/SensorDisplay/diagram.json), each its own program.
#include "circuit/CircuitNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "Time.h"
#include "temp_path.h"

namespace norv::testbench {
namespace {

TEST(CircuitNetwork, TheBoardsOfACircuitRunTogether) {
    CircuitNetwork net(PAIR_CIRCUIT, {{"sensor", SENSOR_PROGRAM}, {"display", DISPLAY_PROGRAM}});
    ASSERT_EQ(net.run(ms(1200)), 0) << net.report();
    // The potentiometer on the sensor's A0 reads 48: 23.4 degrees, sent every 500 ms over its
    // TX to the display's RX, one way; the display's LCD part, on its own bus, shows it.
    EXPECT_EQ(net.board("sensor").serial().text(), "T=23.4\r\nT=23.4\r\nT=23.4\r\n");
    EXPECT_EQ(net.board("display").serial().text(), "");
    EXPECT_NE(net.board("display").errors().find("|Temp 23.4 C     |\n|Readings 3      |"),
              std::string::npos)
        << net.board("display").errors();
    EXPECT_EQ(net.split().owner("lcd"), "display");
}

// A Mega and an Uno: the Mega's Serial1 (18, 19) to the Uno's Serial, a pin wire through a
// breadboard strip, their buses joined at SDA and SCL. The boards say the same as when the
// same wires are given one by one.
TEST(CircuitNetwork, ACircuitsWiresAreTheWiresGivenOneByOne) {
    CircuitNetwork fromFile(MEGA_UNO_CIRCUIT,
                            {{"controller", MEGA_CONTROLLER}, {"target", UNO_TARGET}});
    ASSERT_EQ(fromFile.run(ms(40)), 0) << fromFile.report();
    Network byHand;
    byHand.add("controller", MEGA_CONTROLLER).add("target", UNO_TARGET);
    byHand.wire("controller:Serial1", "target:Serial")
        .wire("controller:7", "target:2")
        .wire("controller:I2C", "target:I2C");
    ASSERT_EQ(byHand.run(ms(40)), 0) << byHand.report();
    const std::string text = fromFile.board("controller").serial().text();
    // The first write comes before the target's Wire.begin; then each read answers.
    EXPECT_EQ(text.rfind("2 2 0 1\r\n0 2 1 2\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("C2"), std::string::npos) << text;
    EXPECT_EQ(text, byHand.board("controller").serial().text());
    EXPECT_EQ(fromFile.board("target").serial().text(), byHand.board("target").serial().text());
    EXPECT_EQ(fromFile.board("target").history(2, Entry::Input),
              byHand.board("target").history(2, Entry::Input));
}

TEST(CircuitNetwork, EveryBoardPartNeedsItsProgram) {
    struct Row {
        const char* name;
        std::vector<CircuitNetwork::Program> programs;
        const char* message;
    };
    const Row rows[] = {
        {"a board part without a program",
         {{"sensor", SENSOR_PROGRAM}},
         "the board part display of " PAIR_CIRCUIT " has no program"},
        {"two programs for one board part",
         {{"sensor", SENSOR_PROGRAM}, {"display", DISPLAY_PROGRAM}, {"sensor", DISPLAY_PROGRAM}},
         "two programs for the board part sensor of " PAIR_CIRCUIT},
        {"a program for an id that is no board part",
         {{"sensor", SENSOR_PROGRAM}, {"display", DISPLAY_PROGRAM}, {"lcd", DISPLAY_PROGRAM}},
         "a program for lcd, which is no board part of " PAIR_CIRCUIT
         " (its boards: sensor, display)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            CircuitNetwork net(PAIR_CIRCUIT, row.programs);
            ADD_FAILURE() << "not refused";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
    }
}

// A board that refuses its part of the file (or its program) stops the network before any
// board runs setup(): the other boards run nothing, and say which board refused.
TEST(CircuitNetwork, ABoardThatRefusesItsInputStopsEveryBoardBeforeSetup) {
    std::ifstream in(PAIR_CIRCUIT, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t at = text.find("0x27");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 4, "0xZZ");
    const std::string bad = tempPath("bad_lcd.json");
    std::ofstream(bad, std::ios::binary) << text;
    const auto before = text.begin() + static_cast<std::string::difference_type>(at);
    const size_t line = static_cast<size_t>(std::count(text.begin(), before, '\n')) + 1;
    const size_t column = at - text.rfind('\n', at) - 1;  // the scalar's opening quote
    struct Row {
        const char* name;
        std::string circuit;
        const char* display;
        std::string refusal;
    };
    const Row rows[] = {
        {"the display's LCD has an address it cannot read", bad, DISPLAY_PROGRAM,
         bad + ":" + std::to_string(line) + ":" + std::to_string(column) +
             ": attribute i2cAddress: '0xZZ' is not a number"},
        {"the display's program is built for another profile", PAIR_CIRCUIT, HOST_PROGRAM,
         "the board display (wokwi-arduino-uno) is BOARD atmega328p, but this program is built "
         "for BOARD host"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CircuitNetwork net(row.circuit, {{"sensor", SENSOR_PROGRAM}, {"display", row.display}});
        EXPECT_EQ(net.run(ms(1200)), 1);
        EXPECT_EQ(net.board("display").status(), 2);
        EXPECT_NE(net.board("display").errors().find(row.refusal), std::string::npos)
            << net.board("display").errors();
        EXPECT_NE(net.report().find("board display refused its input before setup()"),
                  std::string::npos)
            << net.report();
        // The sensor, whose part of the file is sound, ran no setup() either.
        EXPECT_EQ(net.board("sensor").status(), 2);
        EXPECT_EQ(net.board("sensor").serial().text(), "");
        EXPECT_NE(net.board("sensor").errors().find("board display ended before setup()"),
                  std::string::npos)
            << net.board("sensor").errors();
    }
}

}  // namespace
}  // namespace norv::testbench

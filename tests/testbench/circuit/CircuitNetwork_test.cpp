// A circuit file with two board parts run as a network: the example's sensor and display nodes
// (examples/SensorDisplay/diagram.json), each its own program.
#include "circuit/CircuitNetwork.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Time.h"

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

// As a board alone refuses a program of another profile, so does a board of the network.
TEST(CircuitNetwork, AProgramOfAnotherProfileIsRefusedByItsBoard) {
    CircuitNetwork net(PAIR_CIRCUIT, {{"sensor", SENSOR_PROGRAM}, {"display", HOST_PROGRAM}});
    EXPECT_EQ(net.run(ms(100)), 1);
    EXPECT_EQ(net.board("display").status(), 2);
    EXPECT_NE(net.report().find("board display refused its input before setup()"),
              std::string::npos)
        << net.report();
    EXPECT_NE(net.board("display").errors().find(
                  "the board display (wokwi-arduino-uno) is BOARD atmega328p, but this program is "
                  "built for BOARD host"),
              std::string::npos)
        << net.board("display").errors();
}

}  // namespace
}  // namespace norv::testbench

// Pin wires between boards: what a pin drives (its output latch, its pull-up, a PWM duty), what
// the other end reads and which of its interrupts fire, two outputs fighting, and pin names each
// board resolves by its own profile. Both boards run Pins.ino, played from Serial.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <utility>
#include <vector>

#include "Network.h"

using norv::testbench::Entry;
using norv::testbench::Network;

namespace {

const uint64_t kMs = 1000;

// The board's commands (Pins.ino), each at a board time in milliseconds, as a --serial script.
using Steps = std::vector<std::pair<const char*, double>>;

std::vector<std::string> played(const Steps& steps) {
    std::string script;
    for (const auto& [command, ms] : steps) {
        script += (script.empty() ? "\"" : ",\"") + std::string(command) + "\\n\"@" +
                  std::to_string(ms) + "ms";
    }
    return {"--serial", script};
}

// Boards a and b, a:7 wired to b:2; bytes arrive at once, so a command runs at its time.
void wired(Network& net, const Steps& a, const Steps& b) {
    net.add("a", PINS_PROGRAM, played(a)).add("b", PINS_PROGRAM, played(b));
    net.wire("a:7", "b:2").common({"--no-line-rate"});
}

}  // namespace

TEST(NetworkPins, TheOtherEndReadsWhatAPinDrives) {
    const struct {
        const char* name;
        Steps a, b;
        const char* aText;
        const char* bText;
    } rows[] = {
        {"pinMode(OUTPUT) drives LOW after reset",
         {{"o 7", 1}},
         {{"u 2", 0}, {"x 2 C", 0}, {"r 2", 2}},
         "",
         "irq@1\r\n2=0\r\n"},
        // The output latch is the pull-up's: HIGH written to an input pulls it up, pinMode(OUTPUT)
        // then drives HIGH, pinMode(INPUT) releases it and clears the latch, so the next
        // pinMode(OUTPUT) drives LOW.
        {"the output latch",
         {{"h 7", 1}, {"o 7", 2}, {"i 7", 3}, {"o 7", 4}},
         {{"x 2 C", 0}, {"r 2", 2.5}, {"r 2", 4.5}},
         "",
         "irq@1\r\n2=1\r\nirq@3\r\n2=0\r\n"},
        {"a pull-up is a weak HIGH that the other end's output overrides",
         {{"u 7", 1}, {"r 7", 3}},
         {{"x 2 C", 0}, {"o 2", 2}},
         "7=0\r\n",
         "irq@1\r\n"},
        {"a released pin reads the reader's own pull-up again",
         {{"o 7", 1}, {"i 7", 2}},
         {{"u 2", 0}, {"x 2 C", 0}},
         "",
         "irq@1\r\nirq@2\r\n"},
        {"RISING",
         {{"o 7", 1}, {"h 7", 2}, {"l 7", 3}, {"h 7", 4}, {"l 7", 5}},
         {{"x 2 R", 0}},
         "",
         "irq@2\r\nirq@4\r\n"},
        {"FALLING",
         {{"o 7", 1}, {"h 7", 2}, {"l 7", 3}, {"h 7", 4}, {"l 7", 5}},
         {{"x 2 F", 0}},
         "",
         "irq@3\r\nirq@5\r\n"},
        {"CHANGE",
         {{"o 7", 1}, {"h 7", 2}, {"l 7", 3}, {"h 7", 4}, {"l 7", 5}},
         {{"x 2 C", 0}},
         "",
         "irq@2\r\nirq@3\r\nirq@4\r\nirq@5\r\n"},
        // As on one board's bench, LOW fires as the level falls.
        {"LOW",
         {{"o 7", 1}, {"h 7", 2}, {"l 7", 3}, {"h 7", 4}, {"l 7", 5}},
         {{"x 2 L", 0}},
         "",
         "irq@3\r\nirq@5\r\n"},
        // A duty reads as the level of its mean; 0 and 255 are LOW and HIGH.
        {"PWM",
         {{"p 7 100", 1}, {"p 7 200", 2}, {"p 7 255", 3}, {"p 7 0", 4}},
         {{"x 2 C", 0}, {"r 2", 1.5}, {"r 2", 2.5}, {"r 2", 3.5}, {"r 2", 4.5}},
         "",
         "2=0\r\nirq@2\r\n2=1\r\n2=1\r\nirq@4\r\n2=0\r\n"},
        {"analogWrite makes the pin an output that digitalWrite then drives",
         {{"p 7 255", 1}, {"l 7", 2}},
         {{"u 2", 0}, {"x 2 C", 0}},
         "",
         "irq@2\r\n"},
    };
    for (const auto& row : rows) {
        Network net;
        wired(net, row.a, row.b);
        ASSERT_EQ(net.run(6 * kMs), 0) << row.name << "\n" << net.report();
        EXPECT_EQ(net.board("a").serial().text(), row.aText) << row.name;
        EXPECT_EQ(net.board("b").serial().text(), row.bText) << row.name;
    }
}

TEST(NetworkPins, AnInputChangesAtTheBoardTimeOfTheDrive) {
    Network net;
    wired(net, {{"o 7", 1}, {"h 7", 2.345}, {"l 7", 3.5}, {"u 7", 4}}, {{"x 2 C", 0}});
    ASSERT_EQ(net.run(5 * kMs), 0) << net.report();
    std::vector<std::pair<uint64_t, int>> driven;
    for (const Entry& e : net.board("a").trace().entries()) {
        if (e.where == 7 && (e.kind == Entry::Digital || e.kind == Entry::Mode)) {
            driven.emplace_back(e.time, e.kind == Entry::Mode ? 1 : e.value);
        }
    }
    // a's pin 7: LOW (pinMode), HIGH, LOW, then its pull-up (pinMode INPUT_PULLUP).
    const std::vector<std::pair<uint64_t, int>> read = net.board("b").history(2, Entry::Input);
    ASSERT_EQ(read.size(), 3u) << net.report();
    ASSERT_GE(driven.size(), 4u);
    EXPECT_EQ(read[0], std::make_pair(driven[1].first, 1));
    EXPECT_EQ(read[1], std::make_pair(driven[2].first, 0));
    EXPECT_EQ(read[2].first, driven.back().first);
}

TEST(NetworkPins, OutputsThatFightAreReportedWithBothEndsAndTheBoardTime) {
    const struct {
        const char* name;
        Steps a, b;
        const char* fighter;  // the board whose change made the fight, or null for none
        const char* message;
    } rows[] = {
        {"the later output",
         {{"o 7", 1}, {"h 7", 1}},
         {{"o 2", 2}},
         "b",
         "b:2 (LOW) and a:7 (HIGH) drive a pin wire against each other at 0.002000 s (b:2, a:7)"},
        {"a write to an output",
         {{"o 7", 2}, {"h 7", 3}},
         {{"o 2", 1}},
         "a",
         "a:7 (HIGH) and b:2 (LOW) drive a pin wire against each other at 0.003000 s (a:7, b:2)"},
        {"at one board time the board listed first goes first",
         {{"o 7", 1}, {"h 7", 1}},
         {{"o 2", 1}},
         "b",
         "at 0.001000 s"},
        {"PWM against an output",
         {{"p 7 100", 1}},
         {{"o 2", 2}, {"h 2", 2}},
         "b",
         "b:2 (LOW) and a:7 (PWM 100) drive a pin wire"},
        // The pull-up is the output latch: pinMode(OUTPUT) after INPUT_PULLUP drives HIGH.
        {"an output after a pull-up",
         {{"o 7", 1}},
         {{"u 2", 2}, {"o 2", 3}},
         "b",
         "b:2 (HIGH) and a:7 (LOW) drive a pin wire against each other at 0.003000 s"},
        {"two LOW outputs", {{"o 7", 1}}, {{"o 2", 2}}, nullptr, ""},
        {"an output and a pull-up", {{"o 7", 1}}, {{"u 2", 2}}, nullptr, ""},
    };
    for (const auto& row : rows) {
        Network net;
        wired(net, row.a, row.b);
        const int status = net.run(6 * kMs);
        if (row.fighter == nullptr) {
            EXPECT_EQ(status, 0) << row.name << "\n" << net.report();
            continue;
        }
        EXPECT_EQ(status, 1) << row.name;
        const std::string other = std::string(row.fighter) == "a" ? "b" : "a";
        EXPECT_EQ(net.board(row.fighter).status(), 4) << row.name << "\n" << net.report();
        EXPECT_EQ(net.board(other).status(), 0) << row.name << "\n" << net.report();
        EXPECT_NE(net.report().find(std::string(row.fighter) + ": "), std::string::npos);
        EXPECT_NE(net.report().find(row.message), std::string::npos) << row.name << "\n"
                                                                     << net.report();
    }
}

// a:7, b:2 and c:2 on one net by two wires: b is wired to a alone, yet reads what c drives.
TEST(NetworkPins, PinsWiredTogetherAreOneNet) {
    const auto three = [](Network& net, const Steps& a, const Steps& c) {
        net.add("a", PINS_PROGRAM, played(a))
            .add("b", PINS_PROGRAM, played({{"x 2 C", 0}}))
            .add("c", PINS_PROGRAM, played(c));
        net.wire("a:7", "b:2").wire("c:2", "a:7").common({"--no-line-rate"});
    };
    Network net;
    three(net, {{"u 7", 1}}, {{"o 2", 2}, {"i 2", 3}});
    ASSERT_EQ(net.run(4 * kMs), 0) << net.report();
    EXPECT_EQ(net.board("b").serial().text(), "irq@1\r\nirq@2\r\nirq@3\r\n");
    Network fight;
    three(fight, {{"o 7", 1}, {"h 7", 1}}, {{"o 2", 2}});
    EXPECT_EQ(fight.run(4 * kMs), 1);
    EXPECT_EQ(fight.board("c").status(), 4) << fight.report();
    EXPECT_NE(fight.report().find("c:2 (LOW) and a:7 (HIGH) drive a pin wire against each other "
                                  "at 0.002000 s (c:2, a:7, b:2)"),
              std::string::npos)
        << fight.report();
}

TEST(NetworkPins, TheRunnerEndsAFightWithStatusFour) {
    const std::string command = std::string(PINS_PROGRAM) + " --board a=" + PINS_PROGRAM +
                                " --serial '\"o 7\\n\"@1ms' --board b=" + PINS_PROGRAM +
                                " --serial '\"o 2\\n\"@2ms,\"h 2\\n\"@3ms' --wire a:7=b:2" +
                                " --millis 5 >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

TEST(NetworkPins, EachBoardResolvesPinNamesByItsOwnProfile) {
    // A0 is pin 14 of the one and pin 54 of the other.
    Network net;
    net.add("uno", PINS_UNO_PROGRAM, played({{"o A0", 1}, {"h A0", 1}, {"p 9 51", 1}}))
        .add("mega", PINS_MEGA_PROGRAM, played({{"r A0", 2}, {"a A0", 2}, {"a A1", 2}}));
    net.wire("uno:A0", "mega:A0").wire("uno:9", "mega:A1").common({"--no-line-rate"});
    ASSERT_EQ(net.run(3 * kMs), 0) << net.report();
    // An analog input reads a HIGH as the supply, a duty as its mean.
    EXPECT_EQ(net.board("mega").serial().text(), "A0=1\r\nA0~1023\r\nA1~205\r\n");
}

TEST(NetworkPins, ABoardRefusesAPinItsProfileLacks) {
    Network net;
    net.add("uno", PINS_UNO_PROGRAM).add("host", PINS_PROGRAM);
    net.wire("uno:A6", "host:A6");
    EXPECT_EQ(net.run(3 * kMs), 1);
    EXPECT_EQ(net.board("uno").status(), 2);
    EXPECT_NE(net.report().find("--wire uno:A6: no analog input A6 (A0 to A5) (BOARD atmega328p)"),
              std::string::npos)
        << net.report();
    // The other board runs no setup() either.
    EXPECT_EQ(net.board("host").status(), 2) << net.report();
    EXPECT_NE(net.report().find("host: " PINS_PROGRAM ": board uno ended before setup()"),
              std::string::npos)
        << net.report();
}

/*
 * Tests how a circuit file with several boards is divided: which connections become wires between
 * boards, which board owns each part, and which circuits are refused. The helper boards() writes a
 * small circuit file, parseDocument() reads it, and Split is built from the result; wires() turns
 * the split into one string to compare. The later tests hand the same kind of text to
 * replayCircuit() and to Circuit, where a board id selects one board's share. Refusals arrive as
 * FormatError, whose text carries file, line and column, so the exact layout that boards() writes
 * is part of what is tested.
 */
#include "circuit/Split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "circuit/Circuit.h"
#include "page/CircuitPictures.h"
#include "parts/Board.h"
#include "parts/Indicators.h"

namespace norv::testbench {
namespace {

// A circuit with two Unos (uno1, uno2), or the boards given, and the parts and connections.
std::string boards(const std::vector<std::string>& parts,
                   const std::vector<std::string>& connections,
                   const std::vector<std::string>& boardParts = {
                       R"({ "type": "wokwi-arduino-uno", "id": "uno1" })",
                       R"({ "type": "wokwi-arduino-uno", "id": "uno2" })"}) {
    std::string text = "{\n \"version\": 1,\n \"parts\": [";
    // Shared by both lists, so that only the very first part goes without a comma, even if
    // boardParts is empty.
    std::string sep = "\n  ";
    for (const auto* list : {&boardParts, &parts}) {
        for (const std::string& p : *list) {
            text += sep + p;
            sep = ",\n  ";
        }
    }
    text += "\n ],\n \"connections\": [";
    for (size_t i = 0; i < connections.size(); ++i) {
        // One connection to a line, so connection i is i lines below connection 0, and a message's
        // line number can be checked against its index.
        text += std::string(i == 0 ? "\n  " : ",\n  ") + connections[i];
    }
    return text + "\n ]\n}\n";
}

// Joins the wires in the order the split gives them, so a missing, extra or reordered wire changes
// the string. The number after @ is the index of the connection the wire is reported at, counted
// from 0.
std::string wires(const Split& split) {
    std::string out;
    for (const Split::Wire& w : split.wires()) {
        // A serial wire has a direction, from TX to RX. The other kinds are written with an equals
        // sign, as neither end is the sender.
        const char* arrow = w.kind == Split::Wire::Serial ? " > " : " = ";
        out += (out.empty() ? "" : ", ") + w.fromName() + arrow + w.toName() + " @" +
               std::to_string(w.connection);
    }
    return out;
}

// Passed as boardParts, these replace uno1 and uno2, so the rows that use them write mega: and
// uno: in their connections.
const char* kMega = R"({ "type": "wokwi-arduino-mega", "id": "mega" })";
const char* kUno = R"({ "type": "wokwi-arduino-uno", "id": "uno" })";

TEST(Split, WiresBetweenBoardsBecomeTheNetworksWires) {
    struct Row {
        const char* name;
        std::string circuit;
        const char* wires;  // "from > to" one way, "a = b" both
    };
    // Analog names come out as pin numbers: A0 is 14 on the Uno but 54 on the Mega. Two
    // connections can make one wire, as SDA and SCL give a single I2C wire at connection 0. One
    // net can also make several: three boards on a net give three pairs, all reported at
    // connection 0 although connection 1 completes the net.
    const Row rows[] = {
        {"a serial link: TX (1) to RX (0), one way",
         boards({}, {R"(["uno1:1", "uno2:0", "green", []])"}), "uno1:Serial > uno2:Serial @0"},
        {"a serial link both ways, and grounds joined (ignored)",
         boards({}, {R"(["uno1:1", "uno2:0", ""])", R"(["uno2:1", "uno1:0", ""])",
                     R"(["uno1:GND.1", "uno2:GND.2", "black"])"}),
         "uno1:Serial > uno2:Serial @0, uno2:Serial > uno1:Serial @1"},
        {"the Mega's TX1 and RX2 give Serial1 and Serial2",
         boards({}, {R"(["mega:18", "uno:0", ""])", R"(["uno:1", "mega:17", ""])"}, {kMega, kUno}),
         "mega:Serial1 > uno:Serial @0, uno:Serial > mega:Serial2 @1"},
        {"SDA and SCL joined: the I2C bus (A4/A5 to the Mega's SDA/SCL names)",
         boards({}, {R"(["uno:A4", "mega:SDA", ""])", R"(["mega:21", "uno:A5", ""])"},
                {kUno, kMega}),
         "uno:I2C = mega:I2C @0"},
        {"a pin wire, analog pins by each profile's numbers",
         boards({}, {R"(["uno:7", "mega:A0", ""])", R"(["uno:A0", "mega:2", ""])"}, {kUno, kMega}),
         "uno:7 = mega:54 @0, uno:14 = mega:2 @1"},
        {"through a breadboard's strip, and its rail for the grounds",
         boards({R"({ "type": "wokwi-breadboard-half", "id": "bb" })"},
                {R"(["uno1:2", "bb:5t.a", ""])", R"(["bb:5t.e", "uno2:3", ""])",
                 R"(["uno1:GND.1", "bb:tn.1", ""])", R"(["bb:tn.9", "uno2:GND.1", ""])"}),
         "uno1:2 = uno2:3 @0"},
        {"a pin tied to another board's ground is no wire",
         boards({}, {R"(["uno1:2", "uno2:GND.3", ""])"}), ""},
        {"three boards on one pin",
         boards({}, {R"(["a:2", "b:3", ""])", R"(["b:3", "c:4", ""])"},
                {R"({ "type": "wokwi-arduino-uno", "id": "a" })",
                 R"({ "type": "wokwi-arduino-nano", "id": "b" })",
                 R"({ "type": "wokwi-arduino-uno", "id": "c" })"}),
         "a:2 = b:3 @0, a:2 = c:4 @0, b:3 = c:4 @0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Split split(parseDocument(row.circuit, "net.json"));
        // EXPECT rather than ASSERT, so a row that differs does not keep the later rows from
        // running.
        EXPECT_EQ(wires(split), row.wires);
    }
}

// Ownership follows the nets through other parts: uno2:13 reaches r, and r reaches led. The button
// gets to uno1:2 by way of a breadboard strip, while its other leg is on a separate ground part.
TEST(Split, EachPartIsOnTheBoardItIsWiredTo) {
    const Split split(parseDocument(
        boards({R"({ "type": "wokwi-led", "id": "led" })",
                R"({ "type": "wokwi-resistor", "id": "r" })",
                R"({ "type": "wokwi-pushbutton", "id": "btn" })",
                R"({ "type": "wokwi-buzzer", "id": "loose" })",
                R"({ "type": "wokwi-breadboard", "id": "bb" })",
                R"({ "type": "wokwi-gnd", "id": "g" })", R"({ "type": "wokwi-text", "id": "t" })"},
               {R"(["uno2:13", "r:1", ""])", R"(["r:2", "led:A", ""])",
                R"(["led:C", "uno1:GND.1", ""])", R"(["btn:1.l", "bb:3t.a", ""])",
                R"(["bb:3t.b", "uno1:2", ""])", R"(["btn:2.l", "g:GND", ""])"}),
        "parts.json"));
    EXPECT_EQ(split.boards(), (std::vector<std::string>{"uno1", "uno2"}));
    // The LED through its resistor is uno2's, though its cathode is at uno1's ground.
    EXPECT_EQ(split.owner("r"), "uno2");
    EXPECT_EQ(split.owner("led"), "uno2");
    EXPECT_EQ(split.owner("btn"), "uno1");
    EXPECT_EQ(split.owner("loose"), "uno1");  // wired to no board: the first's
    EXPECT_EQ(split.owner("uno2"), "uno2");
    EXPECT_EQ(split.owner("bb"), "");  // every board's
    EXPECT_EQ(split.owner("g"), "");
}

TEST(Split, WhatCannotSplitIsRefusedWithTheConnection) {
    struct Row {
        const char* name;
        std::string circuit;
        const char* message;
    };
    const char* kLcd = R"({ "type": "wokwi-lcd1602", "id": "lcd", "attrs": { "pins": "i2c" } })";
    const Row rows[] = {
        {"a part wired to two boards",
         boards({R"({ "type": "wokwi-led", "id": "led" })"},
                {R"(["led:A", "uno1:13", ""])", R"(["led:C", "uno2:2", ""])"}),
         "net.json:10:3: connection 1: led is wired to two boards, uno1 and uno2"},
        {"two boards' pins joined through a resistor",
         boards({R"({ "type": "wokwi-resistor", "id": "r" })"},
                {R"(["uno1:3", "r:1", ""])", R"(["r:2", "uno2:3", ""])"}),
         "net.json:10:3: connection 1: r is wired to two boards, uno1 and uno2"},
        {"a part on a wire between two boards",
         boards({R"({ "type": "wokwi-led", "id": "led" })"},
                {R"(["uno1:3", "uno2:3", ""])", R"(["led:A", "uno2:3", ""])"}),
         "net.json:9:3: connection 0: led is wired to two boards, uno1 and uno2"},
        {"a device on the joined I2C bus",
         boards({kLcd}, {R"(["uno1:A4", "uno2:A4", ""])", R"(["uno1:A5", "uno2:A5", ""])",
                         R"(["lcd:SDA", "uno1:A4", ""])", R"(["lcd:SCL", "uno1:A5", ""])"}),
         "net.json:9:3: connection 0: lcd is on the I2C bus of both uno1 and uno2: a device on a "
         "bus joined between boards is not supported"},
        {"TX to TX", boards({}, {R"(["uno1:1", "uno2:1", ""])"}),
         "net.json:8:3: connection 0: a serial link joins one board's TX to another board's RX, "
         "one pair to a net; here: uno1:1 (TX of Serial), uno2:1 (TX of Serial)"},
        {"TX to a plain pin", boards({}, {R"(["uno1:1", "uno2:10", ""])"}),
         "here: uno1:1 (TX of Serial), uno2:10"},
        {"SDA without SCL",
         boards({}, {R"(["uno1:5", "uno2:5", ""])", R"(["uno1:A4", "uno2:A4", ""])"}),
         "net.json:9:3: connection 1: the SDA pins of uno1 and uno2 are joined, but not their "
         "SCL pins"},
        {"SDA to SCL", boards({}, {R"(["uno1:A4", "uno2:A5", ""])"}),
         "connection 0: an SDA pin joined to an SCL pin: uno1:A4 (SDA), uno2:A5 (SCL)"},
        {"two pins of one board on a wire to another board",
         boards({}, {R"(["uno1:2", "uno2:2", ""])", R"(["uno1:3", "uno2:2", ""])"}),
         "net.json:9:3: connection 1: uno1:2 and uno1:3 are on one net with another board's pin: "
         "a wire between boards joins one pin of each board; here: uno1:2, uno2:2, uno1:3"},
        {"a board pin that is not there", boards({}, {R"(["uno1:2", "uno2:A7", ""])"}),
         "net.json:8:14: connection 0: uno2 (wokwi-arduino-uno) has no pin A7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            const Split split(parseDocument(row.circuit, "net.json"));
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining rows are still tried.
            ADD_FAILURE() << "not refused";
        } catch (const FormatError& e) {
            // A search within the message, not an exact match, because some rows give only the end
            // of the text, without its position.
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
        }
    }
}

// The run's page of one board of several builds that board's part of the circuit again.
TEST(Split, ABoardsPageReplaysItsOwnParts) {
    const std::string text =
        boards({R"({ "type": "wokwi-lcd1602", "id": "lcd", "attrs": { "pins": "i2c" } })"},
               {R"(["lcd:SDA", "uno2:A4", ""])", R"(["lcd:SCL", "uno2:A5", ""])"});
    // Nothing is recorded in this trace, so the picture expected below comes from the circuit
    // alone.
    const Trace trace(16);
    // Without a board id the same text is refused, since it holds two boards.
    EXPECT_THROW(replayCircuit(trace, text, "net.json"), FormatError);
    const CircuitReplay replay = replayCircuit(trace, text, "net.json", 0, {}, "uno2");
    // Must be an ASSERT: front() on an empty list is undefined, so the test has to stop here.
    ASSERT_FALSE(replay.pictures.empty());
    EXPECT_EQ(replay.pictures.front().lane, "lcd");
}

using SplitBench = BenchTest;

// Each board's program loads the same file and binds its own part of it.
TEST_F(SplitBench, ABoardsBenchHasThePartsWiredToItAlone) {
    // Both LEDs are on a pin 13, each of a different board, so the pin number alone cannot tell
    // them apart. The last connection is a serial link between the boards, which must not hinder
    // loading one of them.
    const std::string text = boards(
        {R"({ "type": "wokwi-led", "id": "mine" })", R"({ "type": "wokwi-led", "id": "theirs" })"},
        {R"(["uno2:13", "mine:A", ""])", R"(["mine:C", "uno1:GND.1", ""])",
         R"(["uno1:13", "theirs:A", ""])", R"(["theirs:C", "uno1:GND.2", ""])",
         R"(["uno1:1", "uno2:0", ""])"});
    Circuit circuit(bench, text, "net.json", Circuit::Only{"uno2"});
    EXPECT_EQ(circuit.board()->id(), "uno2");
    // A part of the other board, and the other board itself, are not found at all, rather than
    // found but idle.
    EXPECT_EQ(circuit.find("theirs"), nullptr);
    EXPECT_EQ(circuit.find("uno1"), nullptr);
    // The pin must be an output first; on an input, HIGH would only turn on the pull-up.
    pinMode(13, OUTPUT);
    digitalWrite(13, HIGH);
    // Its cathode is at the other board's ground, which is this board's too.
    EXPECT_TRUE(circuit.part<Led>("mine").lit());
}

TEST_F(SplitBench, ACircuitOfSeveralBoardsNeedsTheBoardItIs) {
    const std::string text = boards({}, {});
    // The inner catch checks the message and the outer macro checks the type, as EXPECT_THROW
    // gives no access to the exception.
    EXPECT_THROW(
        {
            try {
                Circuit circuit(bench, text, "net.json");
            } catch (const FormatError& e) {
                EXPECT_NE(std::string(e.what()).find("a second board (uno2): a circuit of several "
                                                     "boards runs as a network"),
                          std::string::npos)
                    << e.what();
                // Passes the exception on to EXPECT_THROW, which would otherwise report that
                // nothing was thrown.
                throw;
            }
        },
        FormatError);
    try {
        Circuit circuit(bench, text, "net.json", Circuit::Only{"uno3"});
        ADD_FAILURE() << "not refused";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(),
                     "net.json:3:11: no board part has the id uno3 (its boards: uno1, uno2)");
    }
}

}  // namespace
}  // namespace norv::testbench

// The MAX7219 matrix as sketches drive it: 16 bits a unit through shiftOut, most significant
// first, CS low around the words of the whole chain.
#include <gtest/gtest.h>

#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/DotMatrix.h"
#include "pictures/Colours.h"

namespace norv::testbench {
namespace {

using DotMatrixTest = BenchTest;

const uint8_t kDin = 11, kCs = 10, kClk = 13;

// One word to each unit of the chain, the farthest first.
void send(std::initializer_list<uint16_t> words) {
    digitalWrite(kCs, LOW);
    for (uint16_t w : words) {
        shiftOut(kDin, kClk, MSBFIRST, static_cast<uint8_t>(w >> 8));
        shiftOut(kDin, kClk, MSBFIRST, static_cast<uint8_t>(w));
    }
    digitalWrite(kCs, HIGH);
}

std::string matrix(const std::string& attrs) {
    return circuitText(
        {R"({ "type": "wokwi-max7219-matrix", "id": "m", "attrs": { )" + attrs + " } }"},
        {R"([ "m:DIN", "uno:11", "" ])", R"([ "m:CS", "uno:10", "" ])",
         R"([ "m:CLK", "uno:13", "" ])"});
}

void begin() {
    for (uint8_t p : {kDin, kCs, kClk}) {
        pinMode(p, OUTPUT);
    }
    digitalWrite(kCs, HIGH);
}

const std::string kDark = std::string(8, '.') + "\n";

// Rows 1 and 3 written while shut down, then woken with all rows scanned.
std::string woken(DotMatrix& m) {
    begin();
    send({0x0181});
    send({0x030F});
    std::string dark;
    for (int y = 0; y < 8; ++y) {
        dark += kDark;
    }
    EXPECT_TRUE(m.shutdown());
    EXPECT_EQ(m.dots(), dark);
    send({0x0B07});
    send({0x0C01});
    return m.dots();
}

TEST_F(DotMatrixTest, Fc16TakesARegisterAsARowWithBitSevenOnTheLeft) {
    Circuit circuit(bench, matrix(R"("layout": "fc16", "color": "green")"), "m.json");
    auto& m = circuit.part<DotMatrix>("m");
    EXPECT_EQ(woken(m),
              "#......#\n" + kDark + "....####\n" + kDark + kDark + kDark + kDark + kDark);
    EXPECT_EQ(m.color(), "green");
    const Image lit = m.picture();
    EXPECT_EQ(lit.at(3, 3), lightColour("green")) << "the top left dot is lit";
    EXPECT_FALSE(lit.at(8 + 3, 3) == lightColour("green")) << "the one beside it is not";
    send({0x0A05});
    EXPECT_EQ(m.intensity(), 5);
    send({0x0B00});  // only the first row scanned
    EXPECT_FALSE(m.dot(7, 2));
    EXPECT_TRUE(m.dot(7, 0));
    EXPECT_EQ(m.digit(0, 2), 0x0F);
    send({0x0F01});  // display test lights everything
    EXPECT_TRUE(m.dot(3, 6));
    send({
        0x0F00,
    });
    send({0x0C00});
    EXPECT_FALSE(m.dot(7, 0));
}

TEST_F(DotMatrixTest, ParolaTakesARegisterAsAColumnWithBitZeroAtTheTop) {
    Circuit circuit(bench, matrix(""), "m.json");
    auto& m = circuit.part<DotMatrix>("m");
    EXPECT_EQ(woken(m),
              "#.#.....\n..#.....\n..#.....\n..#.....\n" + kDark + kDark + kDark + "#.......\n");
}

TEST_F(DotMatrixTest, AChainTakesTheLastWordNearestTheInputAndShowsItOnTheRight) {
    // Four units in one part, and two parts wired DOUT to DIN: the same dots.
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-max7219-matrix", "id": "m", "attrs": { "chain": "4", "layout": "fc16" } })",
             R"({ "type": "wokwi-max7219-matrix", "id": "a", "attrs": { "layout": "fc16" } })",
             R"({ "type": "wokwi-max7219-matrix", "id": "b", "attrs": { "layout": "fc16" } })"},
            {R"([ "m:DIN", "uno:11", "" ])", R"([ "m:CS", "uno:10", "" ])",
             R"([ "m:CLK", "uno:13", "" ])", R"([ "a:DIN", "uno:11", "" ])",
             R"([ "a:CS", "uno:10", "" ])", R"([ "a:CLK", "uno:13", "" ])",
             R"([ "a:DOUT", "b:DIN", "" ])", R"([ "b:CS", "uno:10", "" ])",
             R"([ "b:CLK", "uno:13", "" ])"}),
        "m.json");
    auto& m = circuit.part<DotMatrix>("m");
    begin();
    send({0x0C01, 0x0C01, 0x0C01, 0x0C01});
    send({0x0B07, 0x0B07, 0x0B07, 0x0B07});
    send({0x0000, 0x0000, 0x0180, 0x0101});  // the farthest first
    EXPECT_EQ(m.width(), 32);
    EXPECT_EQ(m.digit(0, 0), 0x01);
    EXPECT_EQ(m.digit(1, 0), 0x80);
    EXPECT_EQ(m.dots().substr(0, 33), "................#..............#\n");
    // a (nearest) got the last word, b the one before it.
    EXPECT_EQ(circuit.part<DotMatrix>("a").digit(0, 0), 0x01);
    EXPECT_EQ(circuit.part<DotMatrix>("b").digit(0, 0), 0x80);
}

}  // namespace
}  // namespace norv::testbench

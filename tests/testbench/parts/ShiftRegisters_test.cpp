// The shift registers as sketches drive them: shiftOut into a chain of 595s and a latch pulse;
// a load pulse and the bits read out of a chain of 165s.
#include <gtest/gtest.h>

#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/Indicators.h"
#include "parts/ShiftRegisters.h"

namespace norv::testbench {
namespace {

using ShiftRegistersTest = BenchTest;

// Two 595s chained (sr1's Q7S into sr2's DS), data on 8, clock on 12, latch on 11; an LED on
// sr2's Q0. MR and OE on pins 9 and 10 so that the tests can use them.
const std::string kOutChain = circuitText(
    {R"({ "type": "wokwi-74hc595", "id": "sr1" })", R"({ "type": "wokwi-74hc595", "id": "sr2" })",
     R"({ "type": "wokwi-led", "id": "led" })"},
    {R"([ "sr1:DS", "uno:8", "" ])", R"([ "sr1:SHCP", "uno:12", "" ])",
     R"([ "sr1:STCP", "uno:11", "" ])", R"([ "sr1:Q7S", "sr2:DS", "" ])",
     R"([ "sr2:SHCP", "sr1:SHCP", "" ])", R"([ "sr2:STCP", "sr1:STCP", "" ])",
     R"([ "sr1:MR", "uno:9", "" ])", R"([ "sr1:OE", "uno:10", "" ])",
     R"([ "sr2:Q0", "led:A", "" ])", R"([ "led:C", "uno:GND.1", "" ])"});

void writeChain(uint8_t far, uint8_t near, uint8_t order) {
    digitalWrite(11, LOW);
    shiftOut(8, 12, order, far);
    shiftOut(8, 12, order, near);
    digitalWrite(11, HIGH);
}

TEST_F(ShiftRegistersTest, ShiftOutFillsTheChainAndTheLatchShowsIt) {
    Circuit circuit(bench, kOutChain, "595.json");
    for (uint8_t p : {8, 9, 10, 11, 12}) {
        pinMode(p, OUTPUT);
    }
    digitalWrite(9, HIGH);
    digitalWrite(10, LOW);
    auto& near = circuit.part<ShiftRegister595>("sr1");
    auto& far = circuit.part<ShiftRegister595>("sr2");

    writeChain(0xA5, 0x3C, MSBFIRST);
    EXPECT_EQ(near.outputs(), 0x3C);
    EXPECT_EQ(far.outputs(), 0xA5);
    EXPECT_TRUE(circuit.level("sr1:Q2").high());
    EXPECT_FALSE(circuit.level("sr1:Q0").high());
    EXPECT_TRUE(circuit.part<Led>("led").lit());  // 0xA5's bit 0

    // Shifting alone changes no output until the latch rises.
    digitalWrite(11, LOW);
    shiftOut(8, 12, LSBFIRST, 0x01);
    EXPECT_EQ(near.stages(), 0x80);
    EXPECT_EQ(far.stages(), 0x3C);
    EXPECT_EQ(near.outputs(), 0x3C);
    digitalWrite(11, HIGH);
    EXPECT_EQ(near.outputs(), 0x80);
    EXPECT_EQ(far.outputs(), 0x3C);
    EXPECT_FALSE(circuit.part<Led>("led").lit());
}

TEST_F(ShiftRegistersTest, MasterResetClearsAndOutputEnableFloats) {
    Circuit circuit(bench, kOutChain, "595.json");
    for (uint8_t p : {8, 9, 10, 11, 12}) {
        pinMode(p, OUTPUT);
    }
    digitalWrite(9, HIGH);
    writeChain(0xFF, 0xFF, LSBFIRST);
    auto& near = circuit.part<ShiftRegister595>("sr1");
    digitalWrite(10, HIGH);
    EXPECT_FALSE(circuit.level("sr1:Q3").driven);
    EXPECT_EQ(near.outputs(), 0xFF);  // kept, only not shown
    digitalWrite(10, LOW);
    EXPECT_TRUE(circuit.level("sr1:Q3").high());

    digitalWrite(9, LOW);  // clears the register, not the latch
    EXPECT_EQ(near.stages(), 0x00);
    EXPECT_EQ(near.outputs(), 0xFF);
    digitalWrite(11, LOW);
    digitalWrite(11, HIGH);
    EXPECT_EQ(near.outputs(), 0x00);
}

// Two 165s chained (in2's Q7 into in1's DS), in1 nearest the board: load on 7, clock on 6,
// data on 5, CE on ground. in1's inputs 0b10110010, in2's 0b01000001, wired to the rails.
std::string inChain() {
    std::vector<std::string> connections{
        R"([ "in1:PL", "uno:7", "" ])",     R"([ "in1:CP", "uno:6", "" ])",
        R"([ "in1:Q7", "uno:5", "" ])",     R"([ "in2:Q7", "in1:DS", "" ])",
        R"([ "in2:PL", "in1:PL", "" ])",    R"([ "in2:CP", "in1:CP", "" ])",
        R"([ "in1:CE", "uno:GND.1", "" ])", R"([ "in2:CE", "uno:GND.1", "" ])"};
    const auto wire = [&](const std::string& chip, uint8_t bits) {
        for (int i = 0; i < 8; ++i) {
            connections.push_back("[ \"" + chip + ":D" + std::to_string(i) + "\", \"uno:" +
                                  (((bits >> i) & 1) != 0 ? "5V" : "GND.2") + "\", \"\" ]");
        }
    };
    wire("in1", 0b10110010);
    wire("in2", 0b01000001);
    return circuitText({R"({ "type": "wokwi-74hc165", "id": "in1" })",
                        R"({ "type": "wokwi-74hc165", "id": "in2" })"},
                       connections);
}

// As the usual sketch reads: a load pulse, then each bit read before its clock pulse.
uint16_t readChain() {
    digitalWrite(7, LOW);
    delayMicroseconds(5);
    digitalWrite(7, HIGH);
    uint16_t v = 0;
    for (int i = 0; i < 16; ++i) {
        v = static_cast<uint16_t>(v << 1 | digitalRead(5));
        digitalWrite(6, HIGH);
        delayMicroseconds(5);
        digitalWrite(6, LOW);
    }
    return v;
}

TEST_F(ShiftRegistersTest, ALoadPulseAndSixteenClocksReadTheChainMostSignificantFirst) {
    Circuit circuit(bench, inChain(), "165.json");
    pinMode(7, OUTPUT);
    pinMode(6, OUTPUT);
    pinMode(5, INPUT);
    digitalWrite(7, HIGH);
    EXPECT_EQ(readChain(), 0b1011001001000001);
    EXPECT_EQ(readChain(), 0b1011001001000001);  // loaded afresh

    // While PL is low the register follows the inputs and Q7 shows D7; Q7_N its inverse.
    digitalWrite(7, LOW);
    EXPECT_EQ(digitalRead(5), HIGH);
    EXPECT_TRUE(circuit.level("in2:Q7_N").high());
    // The clock is ignored while loading.
    digitalWrite(6, HIGH);
    digitalWrite(6, LOW);
    EXPECT_EQ(circuit.part<ShiftRegister165>("in1").stages(), 0b10110010);
}

TEST_F(ShiftRegistersTest, ShiftInSeesD6FirstAsItReadsAfterTheRisingEdge) {
    // shiftIn raises the clock before it reads: the chip has already moved on past D7.
    Circuit circuit(bench, inChain(), "165.json");
    pinMode(7, OUTPUT);
    pinMode(6, OUTPUT);
    digitalWrite(7, LOW);
    digitalWrite(7, HIGH);
    // D6..D0 of in1, then in2's D7.
    EXPECT_EQ(shiftIn(5, 6, MSBFIRST), 0b01100100);
}

}  // namespace
}  // namespace norv::testbench

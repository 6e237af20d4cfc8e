// The HX711 as its common library reads it: wait for DT low, 24 clock pulses reading DT after
// each rising edge, then the gain's extra pulses; SCK held high to power it down.
#include <gtest/gtest.h>

#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/LoadCell.h"

namespace norv::testbench {
namespace {

using LoadCellTest = BenchTest;

const uint8_t kDt = 3, kSck = 2;

long readCell(int extra = 1) {
    while (digitalRead(kDt) == HIGH) {
    }
    uint32_t v = 0;
    for (int i = 0; i < 24 + extra; ++i) {
        digitalWrite(kSck, HIGH);
        delayMicroseconds(1);
        if (i < 24) {
            v = v << 1 | static_cast<uint32_t>(digitalRead(kDt));
        }
        digitalWrite(kSck, LOW);
        delayMicroseconds(1);
    }
    return (v & 0x800000u) != 0 ? static_cast<long>(v) - 0x1000000L : static_cast<long>(v);
}

std::string cell(const std::string& type) {
    return circuitText(
        {R"({ "type": "wokwi-hx711", "id": "cell", "attrs": { "type": ")" + type + R"(" } })"},
        {R"([ "cell:DT", "uno:3", "" ])", R"([ "cell:SCK", "uno:2", "" ])"});
}

TEST_F(LoadCellTest, ReadingsComeTenASecondAfterSettlingMostSignificantBitFirst) {
    Circuit circuit(bench, cell("5kg"), "cell.json");
    pinMode(kSck, OUTPUT);
    pinMode(kDt, INPUT);
    circuit.part("cell").setControl("load", 1.5);
    EXPECT_EQ(readCell(), 630);
    EXPECT_NEAR(static_cast<double>(micros()), 400000, 500);  // the read's own pulses after it
    EXPECT_EQ(digitalRead(kDt), HIGH);                        // the 25th pulse let it go
    circuit.part("cell").setControl("load", 9);               // beyond the cell: held at its 5 kg
    EXPECT_EQ(readCell(3), 2100);
    EXPECT_NEAR(static_cast<double>(micros()), 500000, 500);
    EXPECT_EQ(readCell(), 2100);
    EXPECT_EQ(circuit.part<LoadCell>("cell").gainPulses(), 27);
}

TEST_F(LoadCellTest, SckHeldHighPowersItDownAndLowPowersItUpAfresh) {
    Circuit circuit(bench, cell("50kg"), "cell.json");
    auto& c = circuit.part<LoadCell>("cell");
    c.setLoad(20);
    pinMode(kSck, OUTPUT);
    EXPECT_EQ(readCell(), 8400);
    digitalWrite(kSck, HIGH);
    delayMicroseconds(100);
    EXPECT_TRUE(c.poweredDown());
    delay(300);
    EXPECT_EQ(digitalRead(kDt), HIGH);
    const unsigned long up = micros();
    digitalWrite(kSck, LOW);
    EXPECT_EQ(readCell(), 8400);
    EXPECT_NEAR(static_cast<double>(micros() - up), 400000, 500);  // the read's own pulses after it
    EXPECT_THROW(Circuit(bench, cell("500kg"), "cell.json"), FormatError);
}

TEST_F(LoadCellTest, ACircuitGoneLeavesNothingRunningOnTheBench) {
    // Its conversions come every 100 ms for as long as it lives, and not after.
    {
        Circuit circuit(bench, cell("5kg"), "cell.json");
        delay(500);
        EXPECT_EQ(circuit.part<LoadCell>("cell").conversions(), 2u);
    }
    delay(1000);
    SUCCEED();
}

}  // namespace
}  // namespace norv::testbench

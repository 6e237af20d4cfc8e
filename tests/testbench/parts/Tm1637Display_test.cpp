// The TM1637 module as its common library drives it: open-drain CLK and DIO (the pin an input
// for high, an output low for low), a few microseconds a bit, the acknowledge read on the ninth
// clock.
#include <gtest/gtest.h>

#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/Tm1637Display.h"
#include "pictures/Colours.h"
#include "pictures/Indicators.h"

namespace norv::testbench {
namespace {

using Tm1637DisplayTest = BenchTest;

const uint8_t kClk = 2, kDio = 3;

struct Driver {
    void line(uint8_t pin, bool high) {
        pinMode(pin, high ? INPUT : OUTPUT);
        delayMicroseconds(5);
    }
    void start() { line(kDio, false); }
    void stop() {
        line(kDio, false);
        line(kClk, true);
        line(kDio, true);
    }
    // The byte, and whether the chip acknowledged it.
    bool write(uint8_t b) {
        for (int i = 0; i < 8; ++i) {
            line(kClk, false);
            line(kDio, ((b >> i) & 1) != 0);
            line(kClk, true);
        }
        line(kClk, false);
        line(kDio, true);
        line(kClk, true);
        const bool ack = digitalRead(kDio) == LOW;
        line(kClk, false);
        return ack;
    }
    bool command(std::initializer_list<uint8_t> bytes) {
        start();
        bool ok = true;
        for (uint8_t b : bytes) {
            ok = write(b) && ok;
        }
        stop();
        return ok;
    }
    Driver() {
        digitalWrite(kClk, LOW);
        digitalWrite(kDio, LOW);
        line(kClk, true);
        line(kDio, true);
    }
};

const std::string kDisplay = circuitText(
    {R"({ "type": "wokwi-tm1637-7segment", "id": "tm", "attrs": { "color": "blue" } })"},
    {R"([ "tm:CLK", "uno:2", "" ])", R"([ "tm:DIO", "uno:3", "" ])"});

TEST_F(Tm1637DisplayTest, DigitsWrittenFromAnAddressShowAndEveryByteIsAcknowledged) {
    Circuit circuit(bench, kDisplay, "tm.json");
    auto& tm = circuit.part<Tm1637Display>("tm");
    EXPECT_TRUE(circuit.level("tm:DIO").high());  // the module's pull-up
    Driver d;
    EXPECT_TRUE(d.command({0x40}));
    EXPECT_TRUE(d.command({0xC0, 0x06, 0x5B | 0x80, 0x4F, 0x66}));
    EXPECT_FALSE(tm.on());
    EXPECT_EQ(tm.lit(0), 0);
    EXPECT_TRUE(d.command({0x88 | 3}));
    EXPECT_TRUE(tm.on());
    EXPECT_EQ(tm.brightness(), 3);
    EXPECT_EQ(tm.segments(1), 0x5B | 0x80);
    EXPECT_TRUE(tm.colon());
    EXPECT_EQ(tm.text(), "12:34");
    EXPECT_EQ(tm.color(), "blue");
    // Its picture: the digits in blue, the second's point drawn as the colon.
    EXPECT_EQ(tm.picture(),
              renderSevenSegment({0x06, 0x5B, 0x4F, 0x66}, lightColour("blue"), true));
    EXPECT_EQ(tm.bytes(), 7u);
    EXPECT_TRUE(circuit.level("tm:DIO").high());  // let go after each acknowledge
}

TEST_F(Tm1637DisplayTest, FixedAddressAndDisplayOff) {
    Circuit circuit(bench, kDisplay, "tm.json");
    auto& tm = circuit.part<Tm1637Display>("tm");
    Driver d;
    d.command({0x40});
    d.command({0xC0, 0x3F, 0x3F, 0x3F, 0x3F});
    d.command({0x8F});
    d.command({0x44});  // fixed address: each byte to the digit its command names
    d.command({0xC2, 0x40});
    d.command({0xC3, 0x79});
    EXPECT_EQ(tm.text(), "00-E");
    d.command({0x80});
    EXPECT_FALSE(tm.on());
    EXPECT_EQ(tm.text(), "    ");
    EXPECT_EQ(tm.segments(3), 0x79);
}

TEST_F(Tm1637DisplayTest, NoAcknowledgeWhenNothingIsWired) {
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "wokwi-tm1637-7segment", "id": "tm" })",
                     R"({ "type": "wokwi-resistor", "id": "r1", "attrs": { "value": "10000" } })",
                     R"({ "type": "wokwi-resistor", "id": "r2", "attrs": { "value": "10000" } })"},
                    {R"([ "tm:CLK", "uno:4", "" ])", R"([ "uno:2", "r1:1", "" ])",
                     R"([ "r1:2", "uno:5V", "" ])", R"([ "uno:3", "r2:1", "" ])",
                     R"([ "r2:2", "uno:5V", "" ])"}),
        "tm.json");
    Driver d;
    EXPECT_FALSE(d.command({0x40}));
    EXPECT_EQ(circuit.part<Tm1637Display>("tm").bytes(), 0u);
}

}  // namespace
}  // namespace norv::testbench

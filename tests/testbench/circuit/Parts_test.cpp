// The parts that answer a protocol, driven by the program as the common libraries drive them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "Wire.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "circuit/four_bit_lcd.h"
#include "parts/CharacterDisplays.h"
#include "parts/Indicators.h"
#include "parts/Sensors.h"
#include "pictures/Colours.h"
#include "pictures/Indicators.h"

namespace norv::testbench {
namespace {

using PartsTest = BenchTest;

// RW is tied to ground, so the program can only write and never polls the display. The pins given
// to FourBit must match the wiring above them: RS, E, then D4 to D7.
TEST_F(PartsTest, ACharacterLcdOnSixPinsShowsWhatTheProgramWrote) {
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "wokwi-lcd1602", "id": "lcd" })"},
                    {R"([ "lcd:RS", "uno:12", "" ])", R"([ "lcd:E", "uno:11", "" ])",
                     R"([ "lcd:D4", "uno:5", "" ])", R"([ "lcd:D5", "uno:4", "" ])",
                     R"([ "lcd:D6", "uno:3", "" ])", R"([ "lcd:D7", "uno:2", "" ])",
                     R"([ "lcd:RW", "uno:GND.1", "" ])", R"([ "lcd:VSS", "uno:GND.1", "" ])"}),
        "lcd.json");
    FourBit lcd{12, 11, {5, 4, 3, 2}};
    lcd.begin();
    lcd.print("hello, world!");
    lcd.send(0xC0, false);  // second line
    lcd.print("12");
    // Each row is padded with spaces to its 16 columns and ends in a newline: 13 characters and 3
    // spaces, then 2 and 14.
    EXPECT_EQ(circuit.part<CharacterDisplay>("lcd").text(), "hello, world!   \n12              \n");
}

TEST_F(PartsTest, ACharacterLcdOnI2cAnswersAtItsAddress) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-lcd2004", "id": "lcd", "attrs": { "pins": "i2c", "i2cAddress": "0x3F" } })"},
            {R"([ "lcd:SDA", "uno:A4", "" ])", R"([ "lcd:SCL", "uno:A5", "" ])"}),
        "lcd.json");
    Wire.begin();
    // The backpack's expander: P2 is E, P4..P7 D4..D7, P3 the backlight.
    const auto nibble = [](uint8_t rs, uint8_t v) {
        // Both bytes carry the same nibble, first with E high and then with E low, because the
        // controller takes its data on the falling edge. For v = 3 and rs = 0 they are 0x3C and
        // 0x38.
        Wire.beginTransmission(0x3F);
        Wire.write(static_cast<uint8_t>((v << 4) | 0x08 | rs | 0x04));
        Wire.write(static_cast<uint8_t>((v << 4) | 0x08 | rs));
        Wire.endTransmission();
        delayMicroseconds(100);
    };
    const auto send = [&](uint8_t rs, uint8_t v) {
        // The high nibble goes first. 'T' is 0x54, so with rs = 1 the bytes on the bus are 0x5D,
        // 0x59, 0x4D and 0x49.
        nibble(rs, v >> 4);
        nibble(rs, v & 0x0F);
    };
    delay(50);
    // Until the 2 has arrived the controller may still be in 8-bit mode, where a nibble counts as
    // a whole command; hence single nibbles here and send() only afterwards.
    nibble(0, 3);
    delay(5);
    nibble(0, 3);
    delay(5);
    nibble(0, 3);
    nibble(0, 2);
    send(0, 0x28);
    send(0, 0x0C);
    send(0, 0x01);
    // Clearing takes the controller far longer than the 100 us nibble() waits, and characters sent
    // too early could be lost.
    delay(2);
    for (char c : std::string("T=21.5")) {
        send(1, static_cast<uint8_t>(c));
    }
    const CharacterDisplay& display = circuit.part<CharacterDisplay>("lcd");
    EXPECT_TRUE(display.i2c());
    EXPECT_EQ(display.line(0), "T=21.5              ");
    EXPECT_EQ(display.picture(), renderLcd(display.lcd())) << "lit by the backpack's P3";
    Wire.beginTransmission(0x27);
    EXPECT_EQ(Wire.endTransmission(), 2);  // nothing at the default address
}

TEST_F(PartsTest, DisplaysAndLightsArePicturesInTheColoursOfTheirAttributes) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-lcd1602", "id": "lcd", "attrs": { "color": "white", "background": "blue" } })",
             R"({ "type": "wokwi-led", "id": "led", "attrs": { "color": "green" } })",
             R"({ "type": "wokwi-resistor", "id": "r1" })"},
            {R"([ "lcd:A", "uno:7", "" ])", R"([ "uno:13", "led:A", "" ])",
             R"([ "led:C", "uno:GND.1", "" ])"}),
        "lights.json");
    const CharacterDisplay& display = circuit.part<CharacterDisplay>("lcd");
    // Starts with the backlight on, which is also how an LCD whose anode is wired to an undriven
    // pin must look. Only an anode actually driven low turns it off.
    LcdLook look;
    ASSERT_TRUE(look.setColours("white", "blue"));
    EXPECT_EQ(display.picture(), renderLcd(display.lcd(), look)) << "an anode nothing drives";
    pinMode(7, OUTPUT);
    digitalWrite(7, LOW);
    look.backlight = false;
    EXPECT_EQ(display.picture(), renderLcd(display.lcd(), look)) << "the anode driven low";

    const Part& led = circuit.part("led");
    pinMode(13, OUTPUT);
    const Image dark = led.picture();
    digitalWrite(13, HIGH);
    Rgb green{};
    ASSERT_TRUE(colourByName("green", green));
    const Image lit = led.picture();
    EXPECT_EQ(lit, renderLeds({{green, 1}}));
    // Guards the comparison above: a picture that ignored the pin would be the same before and
    // after.
    EXPECT_FALSE(lit == dark);

    std::string error;
    // The path cannot be written either, yet the message must name the missing picture, the cause
    // that lies in the part itself.
    EXPECT_FALSE(circuit.part("r1").screenshot("/nonexistent/r1.png", &error));
    EXPECT_EQ(error, "r1 (wokwi-resistor) has no picture: it is no display or light");
    try {
        Circuit bad(
            bench,
            circuitText({R"({ "type": "wokwi-led", "id": "led", "attrs": { "color": "mauve" } })"},
                        {}),
            "bad.json");
        ADD_FAILURE() << "a colour nobody knows was taken";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("attribute color: a colour name"), std::string::npos)
            << e.what();
    }
}

// At 58 us a centimetre, the distance of 100 gives an echo of 5800 us. Two tests share this
// circuit, and the second relies on the echo being that long.
const std::string kRanger =
    circuitText({R"({ "type": "wokwi-hc-sr04", "id": "sonar", "attrs": { "distance": "100" } })"},
                {R"([ "sonar:TRIG", "uno:9", "" ])", R"([ "sonar:ECHO", "uno:10", "" ])"});

// As the usual sketch measures: a 10 us trigger, then pulseIn on ECHO.
long measure() {
    digitalWrite(9, LOW);
    delayMicroseconds(2);
    digitalWrite(9, HIGH);
    delayMicroseconds(10);
    digitalWrite(9, LOW);
    // pulseIn gives up after 30000 us and returns 0, which bounds the range at about 517 cm.
    return static_cast<long>(pulseIn(10, HIGH, 30000));
}

TEST_F(PartsTest, AnUltrasonicRangerEchoesFiftyEightMicrosecondsACentimetre) {
    Circuit circuit(bench, kRanger, "sonar.json");
    pinMode(9, OUTPUT);
    pinMode(10, INPUT);
    EXPECT_EQ(measure(), 5800);
    circuit.part("sonar").setControl("distance", 20);
    delay(60);
    // The new distance holds for the next trigger without rebuilding the circuit. 20 cm give 1160
    // us, and the whole-number division drops anything under a centimetre.
    EXPECT_EQ(measure() / 58, 20);
    // A trigger shorter than 10 us starts nothing.
    digitalWrite(9, HIGH);
    delayMicroseconds(5);
    digitalWrite(9, LOW);
    EXPECT_EQ(pulseIn(10, HIGH, 30000), 0u);
    EXPECT_EQ(circuit.part<Ultrasonic>("sonar").measurements(), 2u);
}

// The read of the common DHT libraries: the start signal, then each bit's high time against
// the 50 us low before it, counted in reads of the pin.
bool readDht(uint8_t pin, uint8_t out[5]) {
    // The line idles high on the pull-up. The program then holds it low for 1100 us as the start
    // signal and lets go, so that the sensor can pull it low in its turn.
    pinMode(pin, INPUT_PULLUP);
    delay(1);
    pinMode(pin, OUTPUT);
    digitalWrite(pin, LOW);
    delayMicroseconds(1100);
    pinMode(pin, INPUT_PULLUP);
    delayMicroseconds(55);
    // Counts how many reads in a row show the given level, and so returns at the first read of the
    // other one. A line stuck at the level ends in UINT32_MAX instead of hanging the test. Counts
    // mean nothing as microseconds; they serve only to be compared with each other.
    const auto expect = [pin](int level) {
        uint32_t count = 0;
        while (digitalRead(pin) == level) {
            if (count++ >= 1000) {
                return UINT32_MAX;
            }
        }
        return count;
    };
    // Passes over the sensor's answer, one low and one high stretch, which precedes the first bit.
    // The order matters: swapped, the counts below would be out of step with the bits.
    if (expect(LOW) == UINT32_MAX || expect(HIGH) == UINT32_MAX) {
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        out[i] = 0;
    }
    for (int bit = 0; bit < 40; ++bit) {
        const uint32_t low = expect(LOW);
        const uint32_t high = expect(HIGH);
        if (low == UINT32_MAX || high == UINT32_MAX) {
            return false;
        }
        // Bits arrive highest first and fill out[0] to out[4], eight each. A high stretch longer
        // than the low one before it is a 1.
        out[bit / 8] = static_cast<uint8_t>(out[bit / 8] << 1 | (high > low ? 1 : 0));
    }
    // The last byte is the sum of the other four, cut to 8 bits. For 40.0 % and -3.2 degrees that
    // is 0x01 + 0x90 + 0x80 + 0x20 = 0x131, so 0x31 is sent.
    return out[4] == static_cast<uint8_t>(out[0] + out[1] + out[2] + out[3]);
}

TEST_F(PartsTest, ADht22AnswersTheStartSignalWithItsFortyBits) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-dht22", "id": "dht", "attrs": { "temperature": "-3.2" } })"},
            {R"([ "dht:SDA", "uno:2", "" ])", R"([ "dht:GND", "uno:GND.1", "" ])"}),
        "dht.json");
    uint8_t frame[5];
    ASSERT_TRUE(readDht(2, frame));
    EXPECT_EQ(frame[0] << 8 | frame[1], 400);          // 40.0 %
    // The top bit is the sign and the rest the size in tenths, not two's complement: -3.2 is
    // 0x8020.
    EXPECT_EQ(frame[2] << 8 | frame[3], 0x8000 | 32);  // -3.2 degrees
    circuit.part("dht").setControl("humidity", 55.5);
    circuit.part("dht").setControl("temperature", 24);
    delay(2000);
    ASSERT_TRUE(readDht(2, frame));
    EXPECT_EQ(frame[0] << 8 | frame[1], 555);
    EXPECT_EQ(frame[2] << 8 | frame[3], 240);
    EXPECT_EQ(circuit.part<Dht22>("dht").readings(), 2u);
    // Without the start signal it stays silent.
    delay(2000);
    pinMode(2, INPUT_PULLUP);
    // The pull-up keeps the line high, so pulseIn finds no low pulse in its 10000 us and returns
    // 0.
    EXPECT_EQ(pulseIn(2, LOW, 10000), 0u);
}

TEST_F(PartsTest, ASensorGoneWithItsCircuitMidAnswerLeavesTheBenchRunningOn) {
    // Each is left with calls pending on the bench: the ranger mid-echo, the DHT22 mid-frame,
    // the motion sensor holding OUT high. The bench runs on past them all, into nothing (under
    // the sanitizers, a call into the part gone would be caught).
    const struct {
        const char* name;
        std::string circuit;
        std::function<void(Circuit&)> start;
    } rows[] = {
        {"ranger", kRanger,
         [](Circuit&) {
             pinMode(9, OUTPUT);
             digitalWrite(9, HIGH);
             delayMicroseconds(10);
             digitalWrite(9, LOW);
             delayMicroseconds(300);
             // ECHO is high 300 us after the trigger, and at 100 cm it stays so for 5800 us, so
             // the circuit is destroyed with the falling edge still to come.
             EXPECT_EQ(digitalRead(10), HIGH);
         }},
        {"dht22",
         circuitText({R"({ "type": "wokwi-dht22", "id": "dht" })"},
                     {R"([ "dht:SDA", "uno:2", "" ])"}),
         [](Circuit& circuit) {
             pinMode(2, OUTPUT);
             digitalWrite(2, LOW);
             delayMicroseconds(1100);
             pinMode(2, INPUT_PULLUP);
             delayMicroseconds(500);
             // The reading already counts although the frame is not over: forty bits with 50 us of
             // low each need at least 2000 us.
             EXPECT_EQ(circuit.part<Dht22>("dht").readings(), 1u);
         }},
        {"motion sensor",
         circuitText({R"({ "type": "wokwi-pir-motion-sensor", "id": "pir" })"},
                     {R"([ "pir:OUT", "uno:3", "" ])"}),
         [](Circuit& circuit) {
             circuit.part("pir").setControl("motion", 1);
             EXPECT_EQ(digitalRead(3), HIGH);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // Lives only to the end of this block, while the bench belongs to the fixture and goes
            // on. The delay after the block then carries board time past whatever the part had
            // scheduled.
            Circuit circuit(bench, row.circuit, "sensor.json");
            row.start(circuit);
        }
        delay(10000);
    }
}

}  // namespace
}  // namespace norv::testbench

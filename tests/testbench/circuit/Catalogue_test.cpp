// The catalogue's parts beyond the first ones, each driven as its datasheet or page has it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "Export.h"
#include "Wire.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "parts/AnalogSensors.h"
#include "parts/Indicators.h"
#include "parts/Lights.h"
#include "parts/Sensors.h"
#include "parts/ShiftRegisters.h"
#include "parts/Switches.h"
#include "pictures/Colours.h"
#include "pictures/Indicators.h"

namespace norv::testbench {
namespace {

using CatalogueTest = BenchTest;

// Two chained registers share the clock (pin 3) and latch (pin 4), while sr2 takes its data from
// sr1's Q7S. Sixteen clocks therefore fill both chips, and one rise of the latch shows both bytes
// at once.
TEST_F(CatalogueTest, ChainedShiftRegistersTakeTwoBytesFromShiftOut) {
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "wokwi-74hc595", "id": "sr1" })",
                     R"({ "type": "wokwi-74hc595", "id": "sr2" })",
                     R"({ "type": "wokwi-led-bar-graph", "id": "bar" })"},
                    {R"([ "sr1:DS", "uno:2", "" ])", R"([ "sr1:SHCP", "uno:3", "" ])",
                     R"([ "sr1:STCP", "uno:4", "" ])", R"([ "sr2:SHCP", "uno:3", "" ])",
                     R"([ "sr2:STCP", "uno:4", "" ])", R"([ "sr1:Q7S", "sr2:DS", "" ])",
                     R"([ "sr1:OE", "uno:GND.1", "" ])", R"([ "sr1:MR", "uno:5V", "" ])",
                     R"([ "sr2:Q0", "bar:A1", "" ])", R"([ "sr2:Q1", "bar:A2", "" ])",
                     R"([ "bar:C1", "uno:GND.2", "" ])", R"([ "bar:C2", "uno:GND.2", "" ])"}),
        "sr.json");
    for (uint8_t p : {2, 3, 4}) {
        pinMode(p, OUTPUT);
    }
    // The latch has to be low before the shifting, so that the later HIGH is a rising edge. That
    // edge is what copies the shifted bits to the outputs.
    digitalWrite(4, LOW);
    // The first byte sent travels furthest: the eight clocks of the next call push it out of sr1
    // into sr2. With MSBFIRST the last bit sent is bit 0, which stays nearest the data input, so
    // bit 1 of 0x02 ends on Q1.
    shiftOut(2, 3, MSBFIRST, 0x02);  // to the second chip
    // 0xA5 is 10100101 in binary, the same read from either end, so LSBFIRST leaves the value in
    // sr1 that MSBFIRST would.
    shiftOut(2, 3, LSBFIRST, 0xA5);  // to the first
    digitalWrite(4, HIGH);
    EXPECT_EQ(circuit.part<ShiftRegister595>("sr1").outputs(), 0xA5);
    EXPECT_EQ(circuit.part<ShiftRegister595>("sr2").outputs(), 0x02);
    // Only sr2's Q0 and Q1 reach the bar. Q1 is high and feeds A2, the second bar, hence bit 1 of
    // the pattern.
    EXPECT_EQ(circuit.part<LedBarGraph>("bar").pattern(), 0x2u);
    EXPECT_TRUE(circuit.level("sr1:Q0").high());
    EXPECT_TRUE(circuit.level("sr1:Q6").low());
}

// D7, D3 and D0 are tied to 5 V and the other inputs to ground, so the byte to read back is 0x80 +
// 0x08 + 0x01 = 0x89. CE is grounded to let the clock through.
TEST_F(CatalogueTest, AParallelInShiftRegisterIsReadWithShiftIn) {
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "wokwi-74hc165", "id": "in" })"},
                    {R"([ "in:PL", "uno:8", "" ])", R"([ "in:CP", "uno:9", "" ])",
                     R"([ "in:Q7", "uno:10", "" ])", R"([ "in:CE", "uno:GND.1", "" ])",
                     R"([ "in:D7", "uno:5V", "" ])", R"([ "in:D0", "uno:5V", "" ])",
                     R"([ "in:D3", "uno:5V", "" ])", R"([ "in:D1", "uno:GND.1", "" ])",
                     R"([ "in:D2", "uno:GND.1", "" ])", R"([ "in:D4", "uno:GND.1", "" ])",
                     R"([ "in:D5", "uno:GND.1", "" ])", R"([ "in:D6", "uno:GND.1", "" ])"}),
        "in.json");
    pinMode(8, OUTPUT);
    pinMode(9, OUTPUT);
    pinMode(10, INPUT);
    digitalWrite(9, LOW);
    // PL low loads the eight inputs into the register. It must go high again before clocking,
    // since the 165 shifts only while PL is high.
    digitalWrite(8, LOW);
    digitalWrite(8, HIGH);
    // shiftIn raises the clock before each read: the first bit is read after one shift, as
    // the libraries that read the 165 do with the clock low first.
    uint8_t v = static_cast<uint8_t>(digitalRead(10) << 7);
    // D7 is on Q7 as soon as the load is done, so it was read without a clock. Seven rising edges
    // bring out D6 down to D0, each read after the edge that shifts it into place.
    for (int bit = 6; bit >= 0; --bit) {
        digitalWrite(9, HIGH);
        v = static_cast<uint8_t>(v | digitalRead(10) << bit);
        digitalWrite(9, LOW);
    }
    EXPECT_EQ(v, 0x89);
}

// Rows R1 to R4 go to pins 9 down to 6 and columns C1 to C4 to pins 5 down to 2, so row r is pin 9
// - r and column c is pin 5 - c, both in the wiring and in the scan.
TEST_F(CatalogueTest, AKeypadAnswersARowAndColumnScan) {
    std::string connections;
    std::vector<std::string> wires;
    for (int r = 0; r < 4; ++r) {
        wires.push_back("[ \"pad:R" + std::to_string(r + 1) + "\", \"uno:" + std::to_string(9 - r) +
                        "\", \"\" ]");
        wires.push_back("[ \"pad:C" + std::to_string(r + 1) + "\", \"uno:" + std::to_string(5 - r) +
                        "\", \"\" ]");
    }
    Circuit circuit(bench,
                    circuitText({R"({ "type": "wokwi-membrane-keypad", "id": "pad" })"}, wires),
                    "pad.json");
    // Drives one row low at a time and looks for a column pulled low through a closed key. It
    // returns the first key found in row order, or a space when no key is down. The columns need
    // their pull-ups to read HIGH while open.
    const auto scan = [] {
        const char keys[4][4] = {
            {'1', '2', '3', 'A'}, {'4', '5', '6', 'B'}, {'7', '8', '9', 'C'}, {'*', '0', '#', 'D'}};
        for (int c = 0; c < 4; ++c) {
            pinMode(static_cast<uint8_t>(5 - c), INPUT_PULLUP);
        }
        for (int r = 0; r < 4; ++r) {
            pinMode(static_cast<uint8_t>(9 - r), OUTPUT);
            digitalWrite(static_cast<uint8_t>(9 - r), LOW);
            for (int c = 0; c < 4; ++c) {
                if (digitalRead(static_cast<uint8_t>(5 - c)) == LOW) {
                    // The row is released before the early return too. Otherwise it would still be
                    // driven low in the next scan, and a key in it would be reported under
                    // whichever row is scanned first.
                    pinMode(static_cast<uint8_t>(9 - r), INPUT);
                    return keys[r][c];
                }
            }
            pinMode(static_cast<uint8_t>(9 - r), INPUT);
        }
        return ' ';
    };
    EXPECT_EQ(scan(), ' ');
    // Key "6" joins R2 and C3, that is pins 8 and 3. The scan finds it at r = 1, c = 2.
    circuit.part<Keypad>("pad").press("6");
    EXPECT_EQ(scan(), '6');
    circuit.part<Keypad>("pad").release("6");
    // A key can also be named by row and column, counted from 0: row 3, column 2 is '#' in the
    // scan's table. The "6" has to be released first, as its row is scanned earlier and would be
    // returned instead.
    circuit.part<Keypad>("pad").press(3, 2);
    EXPECT_EQ(scan(), '#');
}

// The LED hangs on the normally open contact with COM at 5 V, so it can light only while the relay
// is energized. Before pinMode() pin 7 drives nothing, and the relay is expected to rest.
TEST_F(CatalogueTest, ARelayModuleSwitchesItsContactsAsItsInputSays) {
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "wokwi-relay-module", "id": "relay" })",
                     R"({ "type": "wokwi-led", "id": "heater" })"},
                    {R"([ "relay:IN", "uno:7", "" ])", R"([ "relay:COM", "uno:5V", "" ])",
                     R"([ "relay:NO", "heater:A", "" ])", R"([ "heater:C", "uno:GND.1", "" ])"}),
        "relay.json");
    EXPECT_FALSE(circuit.part<RelayModule>("relay").energized());
    pinMode(7, OUTPUT);
    digitalWrite(7, HIGH);
    EXPECT_TRUE(circuit.part<RelayModule>("relay").energized());
    EXPECT_TRUE(circuit.part<Led>("heater").lit());
    digitalWrite(7, LOW);
    EXPECT_FALSE(circuit.part<Led>("heater").lit());
    // One switching for the pull-in and one for the release; the resting state at the start is not
    // counted.
    EXPECT_EQ(circuit.part<RelayModule>("relay").switchings(), 2u);
}

// The documented readings: the photoresistor's table at the defaults, the joystick's ends and
// centre, the thermistor's conversion back to its temperature.
TEST_F(CatalogueTest, AnalogSensorsGiveTheirDocumentedReadings) {
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "wokwi-photoresistor-sensor", "id": "ldr" })",
                     R"({ "type": "wokwi-analog-joystick", "id": "joy" })",
                     R"({ "type": "wokwi-ntc-temperature-sensor", "id": "ntc" })"},
                    {R"([ "ldr:AO", "uno:A0", "" ])", R"([ "ldr:DO", "uno:7", "" ])",
                     R"([ "joy:HORZ", "uno:A1", "" ])", R"([ "joy:VERT", "uno:A2", "" ])",
                     R"([ "joy:SEL", "uno:6", "" ])", R"([ "ntc:OUT", "uno:A3", "" ])"}),
        "analog.json");
    // Each row pairs an illuminance with the expected reading, which falls as the light grows. The
    // readings may be off by one count for rounding.
    const struct {
        double lux;
        int reading;
    } table[] = {{0.1, 1016}, {1, 985},    {10, 853},   {50, 633},  {100, 511},
                 {400, 281},  {1000, 170}, {10000, 39}, {100000, 8}};
    for (const auto& row : table) {
        circuit.part("ldr").setControl("lux", row.lux);
        EXPECT_NEAR(analogRead(A0), row.reading, 1) << row.lux << " lux";
        // DO switches at 100 lux, and that value already belongs to the bright side: 50 lux reads
        // HIGH, 100 lux reads LOW.
        EXPECT_EQ(digitalRead(7), row.lux < 100 ? HIGH : LOW) << row.lux << " lux";
    }
    EXPECT_EQ(analogRead(A1), 512);
    EXPECT_EQ(analogRead(A2), 512);
    // The x axis is positive to the right and y to the top, but the horizontal voltage runs the
    // other way from x: x = -1 gives 1023 and x = 1 gives 0, while y = 1 gives 1023.
    circuit.part("joy").setControl("x", -1);
    circuit.part("joy").setControl("y", 1);
    EXPECT_EQ(analogRead(A1), 1023);  // left
    EXPECT_EQ(analogRead(A2), 1023);  // top
    circuit.part<Joystick>("joy").move(1, -1);
    EXPECT_EQ(analogRead(A1), 0);
    EXPECT_EQ(analogRead(A2), 0);
    pinMode(6, INPUT_PULLUP);
    circuit.part("joy").setControl("pressed", 1);
    // The joystick's button is a bouncing contact, so its level is read only after the bounce is
    // over.
    delay(2);
    EXPECT_EQ(digitalRead(6), LOW);
    for (double celsius : {-10.0, 24.0, 60.0}) {
        circuit.part("ntc").setControl("temperature", celsius);
        const double a = analogRead(A3);
        // The Beta equation with B = 3950 and 298.15 K (25 degrees) as reference, solved for the
        // temperature. The ratio a / (1023 - a) stands for the resistance relative to that at 25
        // degrees. A reading near 523 gives a ratio of about 1.046 and so about 24 degrees. The
        // tolerance of 0.6 covers the rounding of the reading to a whole count.
        const double back = 1 / (log(a / (1023 - a)) / 3950 + 1 / 298.15) - 273.15;
        EXPECT_NEAR(back, celsius, 0.6);
    }
}

// The gas sensor: AO rises with the concentration (10,000 ppm at the default switching point,
// 4.4 V), DO goes low once AO is over the threshold; the start concentration and the threshold
// from the attributes; each change of concentration in the trace.
TEST_F(CatalogueTest, AGasSensorRaisesAoWithTheConcentrationAndDropsDoOverItsThreshold) {
    Circuit circuit(bench,
                    circuitText({R"({ "type": "wokwi-gas-sensor", "id": "gas" })",
                                 R"({ "type": "wokwi-gas-sensor", "id": "low",
                          "attrs": { "ppm": "2000", "threshold": "3" } })"},
                                {R"([ "gas:AO", "uno:A0", "" ])", R"([ "gas:DO", "uno:7", "" ])",
                                 R"([ "low:AO", "uno:A1", "" ])", R"([ "low:DO", "uno:8", "" ])"}),
                    "gas.json");
    // This sensor has no attributes, so it starts at 400 ppm with DO high. The second sensor takes
    // both its values from the file.
    GasSensor& gas = circuit.part<GasSensor>("gas");
    EXPECT_EQ(gas.ppm(), 400);
    EXPECT_EQ(digitalRead(7), HIGH);
    // The readings of the curve the README gives, rising all the way.
    const struct {
        double ppm;
        int reading;
        int digital;
    } table[] = {{0, 0, HIGH},      {100, 468, HIGH},  {400, 632, HIGH}, {1000, 729, HIGH},
                 {9000, 895, HIGH}, {11000, 905, LOW}, {50000, 961, LOW}};
    // The rows at 9000 and 11000 ppm lie on either side of the switching point, so DO must change
    // between them while AO moves by only ten counts.
    for (const auto& row : table) {
        circuit.part("gas").setControl("ppm", row.ppm);
        EXPECT_NEAR(analogRead(A0), row.reading, 1) << row.ppm << " ppm";
        EXPECT_EQ(digitalRead(7), row.digital) << row.ppm << " ppm";
    }
    gas.setPpm(10000);
    EXPECT_NEAR(gas.volts(), 4.4, 1e-9);
    // 2000 ppm is 3.87 V: over a threshold of 3 V from the start.
    EXPECT_NEAR(analogRead(A1), 793, 1);
    EXPECT_EQ(digitalRead(8), LOW);
    EXPECT_TRUE(circuit.part<GasSensor>("low").alarm());
    // A control name that the part does not have is refused with an exception rather than ignored.
    EXPECT_THROW(circuit.part("gas").setControl("lux", 1), std::invalid_argument);
    std::ostringstream vcd;
    writeVcd(bench.trace(), vcd);
    EXPECT_NE(vcd.str().find("part_gas"), std::string::npos);
}

// The two parts are wired with opposite polarity: the RGB LED's common is at ground, so a HIGH pin
// lights it, while the digit's common is at 5 V, so a LOW pin does.
TEST_F(CatalogueTest, LightsShowWhatThePinsDrive) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-rgb-led", "id": "rgb", "attrs": { "common": "cathode" } })",
             R"({ "type": "wokwi-7segment", "id": "seg", "attrs": { "common": "anode" } })"},
            {R"([ "rgb:R", "uno:9", "" ])", R"([ "rgb:G", "uno:10", "" ])",
             R"([ "rgb:B", "uno:11", "" ])", R"([ "rgb:COM", "uno:GND.1", "" ])",
             R"([ "seg:COM", "uno:5V", "" ])", R"([ "seg:A", "uno:2", "" ])",
             R"([ "seg:B", "uno:3", "" ])", R"([ "seg:C", "uno:4", "" ])",
             R"([ "seg:D", "uno:5", "" ])", R"([ "seg:E", "uno:6", "" ])",
             R"([ "seg:F", "uno:7", "" ])", R"([ "seg:G", "uno:8", "" ])"}),
        "lights.json");
    analogWrite(9, 255);
    analogWrite(11, 51);
    RgbLed& rgb = circuit.part<RgbLed>("rgb");
    EXPECT_DOUBLE_EQ(rgb.channel(0), 1.0);
    EXPECT_FALSE(rgb.lit(1));
    // The duty is taken as a fraction of 255: 51 / 255 = 0.2. Green's pin 10 is never driven, so
    // that channel stays dark.
    EXPECT_DOUBLE_EQ(rgb.channel(2), 0.2);
    // Common anode: a segment lights while its pin is LOW. A "3": A, B, C, D and G.
    const uint8_t three = 0x4F;
    for (uint8_t s = 0; s < 7; ++s) {
        pinMode(static_cast<uint8_t>(2 + s), OUTPUT);
        // Bit s of the pattern belongs to segment A + s on pin 2 + s, and a set bit is written as
        // LOW. For 0x4F, bits 4 and 5 are clear, so pins 6 and 7 (E and F) go HIGH and stay dark.
        digitalWrite(static_cast<uint8_t>(2 + s), (three >> s) & 1 ? LOW : HIGH);
    }
    EXPECT_EQ(circuit.part<SevenSegment>("seg").text(), "3");
    // Their pictures: the mix of red at full and blue at a fifth, the digit's lit segments.
    EXPECT_EQ(rgb.picture(), renderLeds({{{255, 0, 51}, 1.0}}));
    // The digit has no colour attribute, and its picture is expected in red.
    EXPECT_EQ(circuit.part("seg").picture(), renderSevenSegment({three}, lightColour("red")));
}

// With a delay of 2 s and an inhibit time of 1 s, the first motion at 0 s would end at 2 s. The
// second at 1 s extends it to 3 s, and motion is then ignored until 4 s.
TEST_F(CatalogueTest, AMotionSensorHoldsItsOutputThenIgnoresMotion) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-pir-motion-sensor", "id": "pir", "attrs": { "delayTime": "2", "inhibitTime": "1" } })"},
            {R"([ "pir:OUT", "uno:2", "" ])"}),
        "pir.json");
    MotionSensor& pir = circuit.part<MotionSensor>("pir");
    EXPECT_EQ(digitalRead(2), LOW);
    pir.motion();
    delay(1000);
    pir.motion();  // retriggers: high until 3 s
    delay(1500);
    // This is about 2.5 s, past the end of the first motion's 2 s, so HIGH here shows that the
    // retrigger counted.
    EXPECT_EQ(digitalRead(2), HIGH);
    delay(600);
    EXPECT_EQ(digitalRead(2), LOW);
    pir.motion();  // within the inhibit time
    EXPECT_EQ(digitalRead(2), LOW);
    delay(1000);
    // About 4.1 s: the inhibit time is over and motion counts again. The motion ignored at 3.1 s
    // was not saved up, nor did it lengthen the inhibit time.
    pir.motion();
    EXPECT_EQ(digitalRead(2), HIGH);
}

// The loop polls CLK as a sketch would while the encoder plays its steps on board time. Three
// steps forward and one back must leave both the sketch's count and the part's position at 2.
TEST_F(CatalogueTest, ARotaryEncoderTellsItsDirectionAtTheFallOfClk) {
    Circuit circuit(bench,
                    circuitText({R"({ "type": "wokwi-ky-040", "id": "enc" })"},
                                {R"([ "enc:CLK", "uno:2", "" ])", R"([ "enc:DT", "uno:3", "" ])"}),
                    "enc.json");
    pinMode(2, INPUT);
    pinMode(3, INPUT);
    long count = 0;
    int last = digitalRead(2);
    RotaryEncoder& enc = circuit.part<RotaryEncoder>("enc");
    enc.turn(3);
    const uint64_t end = bench.now() + ms(40);
    bool turnedBack = false;
    // The loop has no delay() and relies on the board calls inside it to move board time on
    // towards the end.
    while (bench.now() < end) {
        const int clk = digitalRead(2);
        if (clk == LOW && last == HIGH) {
            // DT still HIGH when CLK falls means a forward step, DT already LOW a step back.
            count += digitalRead(3) == HIGH ? 1 : -1;
        }
        last = clk;
        // The turn back is started once only, late enough for the three forward steps to have been
        // played.
        if (!turnedBack && bench.now() > ms(20)) {
            enc.turn(-1);
            turnedBack = true;
        }
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(enc.position(), 2);
}

// Neither part has a connection in the file: both are reached through Wire by address, 0x50 for
// the EEPROM and 0x48 for the temperature sensor.
TEST_F(CatalogueTest, TheBenchsI2cModelsArePartsToo) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "norv-i2c-eeprom", "id": "mem" })",
             R"({ "type": "norv-i2c-temperature", "id": "t", "attrs": { "temperature": "21.5" } })"},
            {}),
        "bus.json");
    Wire.begin();
    Wire.beginTransmission(0x50);
    // The two zero bytes are the memory address, high byte first, and 42 is the data stored there.
    Wire.write(0);
    Wire.write(0);
    Wire.write(42);
    EXPECT_EQ(Wire.endTransmission(), 0);
    // An EEPROM is busy for some milliseconds while it stores a write, so the next access waits.
    delay(10);
    Wire.beginTransmission(0x50);
    Wire.write(0);
    Wire.write(0);
    // Passing false sends no stop condition: the transmission only sets the address to read from,
    // and the request follows as a repeated start.
    Wire.endTransmission(false);
    Wire.requestFrom(0x50, 1);
    EXPECT_EQ(Wire.read(), 42);
    delay(200);
    Wire.beginTransmission(0x48);
    Wire.write(0);
    Wire.endTransmission(false);
    Wire.requestFrom(0x48, 2);
    // The temperature comes as two bytes, whole degrees first and then the fraction in 256ths:
    // 21.5 degrees is 21 and 0x80, since 128 / 256 = 0.5.
    EXPECT_EQ(Wire.read(), 21);
    EXPECT_EQ(Wire.read(), 0x80);
}

}  // namespace
}  // namespace norv::testbench

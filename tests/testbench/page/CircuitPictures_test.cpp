// A circuit's displays over a run, replayed from the trace into a circuit built again: each
// display's lane shows what the live part showed, at the times it showed it, whatever drives it.
#include "page/CircuitPictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Arduino.h"
#include "Bench.h"
#include "SPI.h"
#include "Wire.h"
#include "circuit/Circuit.h"
#include "circuit/circuits.h"
#include "circuit/four_bit_lcd.h"

namespace norv::testbench {
namespace {

// A run on a bench of its own, which goes before the replay makes another.
struct Live {
    explicit Live(const std::string& text)
        : bench(std::make_unique<Bench>()),
          circuit(std::make_unique<Circuit>(*bench, text, "live.json")) {}
    // Each look the test takes of a part: its picture, and the board time it was complete.
    void take(const std::string& id) {
        shots.push_back({bench->now(), id, circuit->part(id).picture()});
    }
    // Ends the run: the trace, with the run's end.
    Trace end() {
        Trace t = bench->trace();
        finished = bench->now();
        circuit.reset();
        bench.reset();
        return t;
    }
    std::unique_ptr<Bench> bench;
    std::unique_ptr<Circuit> circuit;
    std::vector<PagePicture> shots;
    uint64_t finished = 0;
};

std::vector<PagePicture> lane(const CircuitReplay& replay, const std::string& id) {
    std::vector<PagePicture> out;
    for (const PagePicture& p : replay.pictures) {
        if (p.lane == id) {
            out.push_back(p);
        }
    }
    return out;
}

// Each look the test took is a picture of its own, in order, no later than when the test took
// it and no more than a step before; nothing else shows after the first.
void expectShots(const std::vector<PagePicture>& pictures, const std::vector<PagePicture>& shots,
                 uint64_t within) {
    ASSERT_GE(pictures.size(), shots.size());
    const size_t offset = pictures.size() - shots.size();
    for (size_t i = 0; i < shots.size(); ++i) {
        const PagePicture& p = pictures[offset + i];
        EXPECT_TRUE(p.picture == shots[i].picture) << shots[i].lane << " look " << i;
        EXPECT_LE(p.time, shots[i].time) << i;
        EXPECT_GE(p.time + within, shots[i].time) << i;
    }
}

const std::string kPinLcd = circuitText(
    {R"({ "type": "wokwi-lcd1602", "id": "lcd", "attrs": { "color": "white", "background": "blue" } })"},
    {R"([ "lcd:RS", "uno:12", "" ])", R"([ "lcd:E", "uno:11", "" ])",
     R"([ "lcd:D4", "uno:5", "" ])", R"([ "lcd:D5", "uno:4", "" ])", R"([ "lcd:D6", "uno:3", "" ])",
     R"([ "lcd:D7", "uno:2", "" ])", R"([ "lcd:RW", "uno:GND.1", "" ])",
     R"([ "lcd:A", "uno:7", "" ])"});

TEST(CircuitPictures, AnLcdOnPinsShowsEachTextAtTheTimeItWasWritten) {
    std::vector<PagePicture> shots;
    Trace trace(0);
    uint64_t end = 0;
    {
        Live live(kPinLcd);
        FourBit lcd{12, 11, {5, 4, 3, 2}};
        pinMode(7, OUTPUT);
        digitalWrite(7, HIGH);
        lcd.begin();
        lcd.print("one");
        live.take("lcd");
        delay(500);
        lcd.send(0x01, false);
        delay(2);
        lcd.print("flash");  // for a millisecond: less than a person sees
        delay(1);
        lcd.send(0x01, false);
        delay(2);
        lcd.print("two");
        lcd.send(0xC0, false);
        lcd.print("2nd line");
        live.take("lcd");
        // A pin toggled elsewhere does not touch the display's nets.
        for (int i = 0; i < 100; ++i) {
            digitalWrite(13, i & 1);
            delay(5);
        }
        digitalWrite(7, LOW);  // the backlight goes out
        live.take("lcd");
        delay(300);
        shots = live.shots;
        trace = live.end();
        end = live.finished;
    }
    const CircuitReplay replay = replayCircuit(trace, kPinLcd, "lcd.json", end);
    EXPECT_EQ(replay.stopped, "");
    const std::vector<PagePicture> pictures = lane(replay, "lcd");
    // The blank glass at the start, then each look, the last one as the run left it.
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures.front().time, trace.entries().front().time);
    expectShots(pictures, shots, ReplayLimits().step);

    // Past the limit, the last picture is the last look, at its time.
    ReplayLimits two;
    two.pictures = 2;
    const std::vector<PagePicture> limited =
        lane(replayCircuit(trace, kPinLcd, "lcd.json", end, two), "lcd");
    ASSERT_EQ(limited.size(), 2u);
    EXPECT_TRUE(limited.back().picture == shots.back().picture);
    EXPECT_EQ(limited.back().time, pictures.back().time);
}

// The TM1637 module (open-drain, driven by pinMode) and a seven-segment digit behind a 74HC595
// (shiftOut), each with a lane of its own; the LED between them has none.
const std::string kDigits = circuitText(
    {R"({ "type": "wokwi-tm1637-7segment", "id": "tm" })",
     R"({ "type": "wokwi-74hc595", "id": "sr" })",
     R"({ "type": "wokwi-7segment", "id": "digit", "attrs": { "common": "cathode" } })",
     R"({ "type": "wokwi-led", "id": "led" })"},
    {R"([ "tm:CLK", "uno:2", "" ])", R"([ "tm:DIO", "uno:3", "" ])", R"([ "sr:DS", "uno:8", "" ])",
     R"([ "sr:SHCP", "uno:9", "" ])", R"([ "sr:STCP", "uno:10", "" ])",
     R"([ "sr:Q0", "digit:A", "" ])", R"([ "sr:Q1", "digit:B", "" ])",
     R"([ "sr:Q2", "digit:C", "" ])", R"([ "sr:Q3", "digit:D", "" ])",
     R"([ "sr:Q4", "digit:E", "" ])", R"([ "sr:Q5", "digit:F", "" ])",
     R"([ "sr:Q6", "digit:G", "" ])", R"([ "digit:COM", "uno:GND.1", "" ])",
     R"([ "led:A", "uno:13", "" ])", R"([ "led:C", "uno:GND.1", "" ])"});

// The TM1637's two wires as its common library drives them: high by letting go (an input),
// low by driving.
void line(uint8_t pin, bool high) {
    pinMode(pin, high ? INPUT : OUTPUT);
    delayMicroseconds(5);
}
void tm1637(std::initializer_list<uint8_t> bytes) {
    line(3, false);
    for (uint8_t b : bytes) {
        for (int i = 0; i < 8; ++i) {
            line(2, false);
            line(3, ((b >> i) & 1) != 0);
            line(2, true);
        }
        line(2, false);
        line(3, true);
        line(2, true);  // the acknowledge's clock
        line(2, false);
    }
    line(3, false);
    line(2, true);
    line(3, true);
}
void digit(uint8_t segments) {
    digitalWrite(10, LOW);
    shiftOut(8, 9, MSBFIRST, segments);
    digitalWrite(10, HIGH);
}

TEST(CircuitPictures, DigitsOnAChipOrBehindAShiftRegisterShowAtTheirTimes) {
    std::vector<PagePicture> shots;
    Trace trace(0);
    uint64_t end = 0;
    {
        Live live(kDigits);
        digitalWrite(2, LOW);
        digitalWrite(3, LOW);
        line(2, true);
        line(3, true);
        for (uint8_t p : {8, 9, 10, 13}) {
            pinMode(p, OUTPUT);
        }
        delay(100);
        tm1637({0x40});
        tm1637({0xC0, 0x06, 0x5B | 0x80, 0x4F, 0x66});  // 12:34
        tm1637({0x88 | 7});
        live.take("tm");
        digit(0x06);  // 1
        live.take("digit");
        for (int i = 0; i < 4; ++i) {
            digitalWrite(13, i & 1);
            delay(100);
        }
        tm1637({0xC0, 0x6D, 0x7D | 0x80, 0x07, 0x7F});  // 56:78
        live.take("tm");
        delay(50);
        digit(0x5B);  // 2
        live.take("digit");
        delay(100);
        shots = live.shots;
        trace = live.end();
        end = live.finished;
    }
    const CircuitReplay replay = replayCircuit(trace, kDigits, "digits.json", end);
    EXPECT_EQ(replay.stopped, "");
    for (const char* id : {"tm", "digit"}) {
        std::vector<PagePicture> taken;
        for (const PagePicture& s : shots) {
            if (s.lane == id) {
                taken.push_back(s);
            }
        }
        const std::vector<PagePicture> pictures = lane(replay, id);
        EXPECT_EQ(pictures.size(), 3u) << id << ": dark, then each look";
        expectShots(pictures, taken, ReplayLimits().step);
    }
    EXPECT_TRUE(lane(replay, "led").empty());
}

TEST(CircuitPictures, AnLcdOnI2cShowsItsTextsAndTheReplayStopsWherePartsFought) {
    const std::string text =
        circuitText({R"({ "type": "wokwi-lcd1602", "id": "lcd", "attrs": { "pins": "i2c" } })"},
                    {R"([ "uno:5", "uno:6", "" ])"});
    std::vector<PagePicture> shots;
    Trace trace(0);
    uint64_t end = 0;
    {
        Live live(text);
        Wire.begin();
        // The backpack's expander: P2 is E, P4..P7 D4..D7, P3 the backlight.
        const auto nibble = [](uint8_t rs, uint8_t v) {
            Wire.beginTransmission(0x27);
            Wire.write(static_cast<uint8_t>((v << 4) | 0x08 | rs | 0x04));
            Wire.write(static_cast<uint8_t>((v << 4) | 0x08 | rs));
            Wire.endTransmission();
        };
        const auto send = [&](uint8_t rs, uint8_t v) {
            nibble(rs, v >> 4);
            nibble(rs, v & 0x0F);
        };
        delay(50);
        for (uint8_t v : {3, 3, 3, 2}) {
            nibble(0, v);
            delay(5);
        }
        for (uint8_t c : {0x28, 0x0C, 0x01}) {
            send(0, c);
        }
        delay(2);
        for (char c : std::string("T=21.5")) {
            send(1, static_cast<uint8_t>(c));
        }
        live.take("lcd");
        delay(100);
        send(0, 0x80 + 2);
        for (char c : std::string("22.0")) {
            send(1, static_cast<uint8_t>(c));
        }
        live.take("lcd");
        delay(100);
        // Two outputs wired together, driven apart: the run ends there, as a board would be
        // damaged, and so does the replay.
        pinMode(5, OUTPUT);
        pinMode(6, OUTPUT);
        EXPECT_THROW(digitalWrite(5, HIGH), ContentionError);
        shots = live.shots;
        trace = live.end();
        end = live.finished + 500000;
    }
    const CircuitReplay replay = replayCircuit(trace, text, "i2c.json", end);
    EXPECT_NE(replay.stopped.find("uno:5"), std::string::npos) << replay.stopped;
    const std::vector<PagePicture> pictures = lane(replay, "lcd");
    expectShots(pictures, shots, ReplayLimits().step);
}

// A display on the hardware SPI bus, behind its chip select, with a D/C pin: the colour TFT.
void tftCommand(uint8_t op, const std::vector<uint8_t>& data = {}) {
    digitalWrite(10, LOW);
    digitalWrite(9, LOW);
    SPI.transfer(op);
    digitalWrite(9, HIGH);
    std::vector<uint8_t> sent = data;
    SPI.transfer(sent.data(), sent.size());
    digitalWrite(10, HIGH);
}
void tftSquare(int at, uint8_t high, uint8_t low) {
    const auto b = static_cast<uint8_t>(at);
    const auto e = static_cast<uint8_t>(at + 39);
    tftCommand(0x2A, {0, b, 0, e});
    tftCommand(0x2B, {0, b, 0, e});
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 40 * 40; ++i) {
        pixels.push_back(high);
        pixels.push_back(low);
    }
    tftCommand(0x2C, pixels);
}

TEST(CircuitPictures, ADisplayOnTheSpiBusShowsWhatItWasSent) {
    const std::string text =
        circuitText({R"({ "type": "wokwi-ili9341", "id": "tft" })"},
                    {R"([ "tft:CS", "uno:10", "" ])", R"([ "tft:D/C", "uno:9", "" ])",
                     R"([ "tft:MOSI", "uno:11", "" ])", R"([ "tft:SCK", "uno:13", "" ])",
                     R"([ "tft:MISO", "uno:12", "" ])", R"([ "tft:RST", "uno:5V", "" ])"});
    std::vector<PagePicture> shots;
    Trace trace(0);
    uint64_t end = 0;
    {
        Live live(text);
        pinMode(10, OUTPUT);
        pinMode(9, OUTPUT);
        digitalWrite(10, HIGH);
        SPI.begin();
        SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE0));
        tftCommand(0x36, {0x48});
        tftCommand(0x3A, {0x55});
        tftCommand(0x11);
        delay(120);
        tftCommand(0x29);
        live.take("tft");
        delay(100);
        tftSquare(0, 0xF8, 0x00);  // red
        live.take("tft");
        delay(100);
        tftSquare(100, 0x00, 0x1F);  // blue
        live.take("tft");
        delay(100);
        SPI.endTransaction();
        shots = live.shots;
        trace = live.end();
        end = live.finished;
    }
    const CircuitReplay replay = replayCircuit(trace, text, "tft.json", end);
    EXPECT_EQ(replay.stopped, "");
    const std::vector<PagePicture> pictures = lane(replay, "tft");
    EXPECT_EQ(pictures.size(), 4u) << "asleep, on, and each square";
    expectShots(pictures, shots, ReplayLimits().step);
}

}  // namespace
}  // namespace norv::testbench

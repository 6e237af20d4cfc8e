// The pins as a test sees them: outputs and their history, scripted inputs, pull-ups, analog
// values, servos, tones, pulses, interrupts and the console's stub lines.
#include "Pin.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Arduino.h"
#include "Bench.h"
#include "BenchTest.h"
#include "capture.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::Changed;
using norv::testbench::Entry;
using norv::testbench::ms;

using Pins = BenchTest;

TEST_F(Pins, AnOutputReadsBackTheLevelLastWritten) {
    pinMode(13, OUTPUT);
    for (int k = 0; k < 3; ++k) {
        bench.advance(ms(100));
        digitalWrite(13, !digitalRead(13));
    }
    EXPECT_EQ(bench.pin(13).level(), 1);
    EXPECT_TRUE(Changed(bench.pin(13), {{ms(100) + 10, 1}, {ms(200) + 20, 0}, {ms(300) + 30, 1}}));
    EXPECT_EQ(bench.pin(13).mode(), OUTPUT);
}

TEST_F(Pins, InputsAreConstantScriptedOrFunctions) {
    pinMode(2, INPUT);
    pinMode(3, INPUT_PULLUP);
    EXPECT_EQ(digitalRead(2), 0) << "undriven, no pull-up";
    EXPECT_EQ(digitalRead(3), 1) << "undriven, pulled up";
    bench.pin(3).set(0);
    EXPECT_EQ(digitalRead(3), 0);

    bench.pin(2).sequence({{ms(10), 1}, {ms(20), 0}, {ms(30), 1}});
    std::vector<int> seen;
    for (uint64_t t : {ms(5), ms(15), ms(25), ms(35)}) {
        bench.runTo(t);
        seen.push_back(digitalRead(2));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_TRUE(Changed(bench.pin(2), {{ms(10), 1}, {ms(20), 0}, {ms(30), 1}}, Entry::Input));

    bench.pin(4).follow([](uint64_t t) { return (t / ms(1)) % 2; });
    bench.setIdleStep(0);
    bench.runTo(ms(41) + 500);
    EXPECT_EQ(digitalRead(4), 1);
}

// What the program does to pin 2, in order, before it reads the pin with nothing driving it.
struct PullUpRow {
    const char* name;
    std::vector<std::pair<char, int>> calls;  // 'm': pinMode, 'w': digitalWrite
    int reads;
};

void PrintTo(const PullUpRow& row, std::ostream* os) {
    *os << row.name;
}

class PullUps : public BenchTest, public testing::WithParamInterface<PullUpRow> {};

TEST_P(PullUps, HoldAnUndrivenInputAtTheirLevel) {
    for (const auto& call : GetParam().calls) {
        if (call.first == 'm') {
            pinMode(2, static_cast<byte>(call.second));
        } else {
            digitalWrite(2, static_cast<byte>(call.second));
        }
    }
    EXPECT_EQ(digitalRead(2), GetParam().reads);
    EXPECT_EQ(bench.pin(2).pullUp(), GetParam().reads == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pins, PullUps,
    testing::Values(PullUpRow{"None", {}, 0}, PullUpRow{"InputPullup", {{'m', INPUT_PULLUP}}, 1},
                    PullUpRow{"HighOnAnInput", {{'m', INPUT}, {'w', HIGH}}, 1},
                    PullUpRow{"HighBeforeAnyMode", {{'w', HIGH}}, 1},
                    PullUpRow{"LowTurnsItOff", {{'m', INPUT_PULLUP}, {'w', LOW}}, 0},
                    PullUpRow{"InputTurnsItOff", {{'w', HIGH}, {'m', INPUT}}, 0},
                    PullUpRow{
                        "AnOutputsHighIsNoPullUp", {{'m', OUTPUT}, {'w', HIGH}, {'m', INPUT}}, 0},
                    PullUpRow{"PullupSurvivesAnOutput",
                              {{'m', INPUT_PULLUP}, {'m', OUTPUT}, {'w', LOW}, {'m', INPUT_PULLUP}},
                              1}),
    [](const testing::TestParamInfo<PullUpRow>& info) { return std::string(info.param.name); });

TEST_F(Pins, AnOutputAfterAPullUpDrivesHigh) {
    pinMode(7, INPUT_PULLUP);
    pinMode(7, OUTPUT);
    EXPECT_EQ(digitalRead(7), 1);
    EXPECT_TRUE(Changed(bench.pin(7), {{0, 1}}));
    pinMode(8, OUTPUT);
    EXPECT_EQ(digitalRead(8), 0);
}

// The output's level and the pull-up are one latch: pinMode(OUTPUT) drives what it holds.
TEST_F(Pins, AnOutputDrivesTheLatch) {
    const struct {
        const char* name;
        std::vector<std::pair<char, int>> calls;  // 'm': pinMode, 'w': digitalWrite
        int drives;
    } rows[] = {
        {"pinMode(INPUT) cleared a HIGH",
         {{'m', OUTPUT}, {'w', HIGH}, {'m', INPUT}, {'m', OUTPUT}},
         0},
        {"an output's second pinMode keeps its level",
         {{'m', OUTPUT}, {'w', HIGH}, {'m', OUTPUT}},
         1},
        {"a LOW written over the pull-up stays",
         {{'m', INPUT_PULLUP}, {'m', OUTPUT}, {'w', LOW}, {'m', OUTPUT}},
         0},
        {"HIGH written to an input", {{'w', HIGH}, {'m', OUTPUT}}, 1},
    };
    uint8_t pin = 2;
    for (const auto& row : rows) {
        for (const auto& call : row.calls) {
            if (call.first == 'm') {
                pinMode(pin, static_cast<byte>(call.second));
            } else {
                digitalWrite(pin, static_cast<byte>(call.second));
            }
        }
        EXPECT_EQ(digitalRead(pin), row.drives) << row.name;
        EXPECT_EQ(bench.pin(pin).level(), row.drives) << row.name;
        ++pin;
    }
}

TEST_F(Pins, AnalogInputsAreClampedToTenBits) {
    EXPECT_EQ(analogRead(A0), 0);
    bench.pin(A0).setAnalog(512);
    EXPECT_EQ(analogRead(A0), 512);
    EXPECT_EQ(analogRead(0), 512) << "channel 0 is A0";
    bench.pin(A0).setAnalog(5000);
    EXPECT_EQ(analogRead(A0), 1023);
    bench.pin(A1).followAnalog([](uint64_t t) { return static_cast<int>(t / 1000) - 3; });
    EXPECT_EQ(analogRead(A1), 0);
    bench.pin(A1).setAnalogAt(ms(50), 77);
    bench.advance(ms(60));
    EXPECT_EQ(analogRead(A1), 77);
}

// A plant closes the loop: analogWrite drives it, analogRead measures it.
TEST_F(Pins, APlantModelClosesTheLoop) {
    double position = 0.0;
    bench.pin(A0).followAnalog([&](uint64_t) { return static_cast<int>(position); });
    for (int step = 0; step < 200; ++step) {
        const int error = 600 - analogRead(A0);
        analogWrite(9, static_cast<byte>(error > 0 ? (error > 255 ? 255 : error) : 0));
        position += bench.pin(9).duty() * 0.05;
        bench.advance(ms(1));
    }
    EXPECT_NEAR(position, 600.0, 15.0);
    EXPECT_EQ(bench.pin(9).history(Entry::Pwm).front(), std::make_pair(uint64_t{10}, 255));
}

TEST_F(Pins, WritesAreRecordedAsChanges) {
    analogWrite(5, 10);
    analogWrite(5, 10);
    analogWrite(5, 20);
    Servo s;
    s.attach(6);
    s.write(90);
    s.write(90);
    s.write(45);
    Servo loose;
    loose.write(1);
    EXPECT_TRUE(Changed(bench.pin(5), {{0, 10}, {0, 20}}, Entry::Pwm));
    EXPECT_TRUE(Changed(bench.pin(6), {{0, 90}, {0, 45}}, Entry::Servo));
    EXPECT_EQ(bench.trace().entries().back(), (Entry{0, Entry::Servo, 255, 1}))
        << "a servo never attached writes to pin 255";
    s.detach();
    s.write(3);
    EXPECT_EQ(bench.pin(6).servo(), 45);
}

TEST_F(Pins, PulseInMeasuresAScriptedPulse) {
    pinMode(7, INPUT);
    // High from 1 ms: a pulse under way when pulseIn starts, which it must not measure; then a
    // low gap and a high pulse of 2345 us.
    bench.pin(7).sequence({{0, 1}, {ms(1), 0}, {ms(3), 1}, {ms(3) + 2345, 0}});
    EXPECT_EQ(pulseIn(7, HIGH, 100000), 2345u);
    EXPECT_EQ(pulseIn(7, HIGH, 5000), 0u) << "no further pulse: a time-out";
    EXPECT_LT(bench.now(), ms(11));
}

TEST_F(Pins, TonesAreRecordedWithTheirEnd) {
    tone(8, 440, 100);
    bench.advance(ms(50));
    tone(8, 880);
    bench.advance(ms(100));
    noTone(8);
    EXPECT_TRUE(Changed(bench.pin(8), {{0, 440}, {ms(50), 880}, {ms(150), 0}}, Entry::Tone))
        << "the first tone's end at 100 ms is overtaken by the second";
}

// One tone at a time: pin 9's first tone comes while pin 8's plays and is not made; the second
// comes once pin 8's 100 ms have ended, and plays.
TEST_F(Pins, ASecondPinPlaysOnlyOnceTheFirstHasEnded) {
    tone(8, 440, 100);
    bench.advance(ms(50));
    tone(9, 880);
    bench.advance(ms(60));
    tone(9, 660);
    bench.advance(ms(10));
    tone(8, 220);
    noTone(9);
    tone(8, 220);
    EXPECT_TRUE(Changed(bench.pin(8), {{0, 440}, {ms(100), 0}, {ms(120), 220}}, Entry::Tone));
    EXPECT_TRUE(Changed(bench.pin(9), {{ms(110), 660}, {ms(120), 0}}, Entry::Tone));
}

// Interrupt handlers are plain functions, so what they see is kept here.
std::vector<uint64_t> handled;
norv::testbench::Bench* benchInUse = nullptr;
void onEdge() {
    handled.push_back(benchInUse->now());
}
// A handler that waits inside itself and moves the clock.
void slowHandler() {
    handled.push_back(benchInUse->now());
    delay(5);
}

class Interrupts : public BenchTest {
  protected:
    void SetUp() override {
        handled.clear();
        benchInUse = &bench;
        pinMode(2, INPUT);
        // Rises at 10 and 30 ms, falls at 20 and 40 ms.
        bench.pin(2).sequence({{ms(10), 1}, {ms(20), 0}, {ms(30), 1}, {ms(40), 0}});
    }
};

struct ModeRow {
    const char* name;
    int mode;
    std::vector<uint64_t> times;
};

// By name: printed as bytes, the row's padding would be read uninitialised.
void PrintTo(const ModeRow& row, std::ostream* os) {
    *os << row.name;
}

class InterruptModes : public Interrupts, public testing::WithParamInterface<ModeRow> {};

TEST_P(InterruptModes, FireOnTheirEdges) {
    attachInterrupt(digitalPinToInterrupt(2), onEdge, GetParam().mode);
    bench.advance(ms(50));
    EXPECT_EQ(handled, GetParam().times);
}

INSTANTIATE_TEST_SUITE_P(
    Pins, InterruptModes,
    testing::Values(ModeRow{"Rising", RISING, {ms(10), ms(30)}},
                    ModeRow{"Falling", FALLING, {ms(20), ms(40)}},
                    ModeRow{"Change", CHANGE, {ms(10), ms(20), ms(30), ms(40)}},
                    ModeRow{"High", HIGH, {ms(10), ms(30)}}, ModeRow{"Low", LOW, {ms(20), ms(40)}}),
    [](const testing::TestParamInfo<ModeRow>& info) { return std::string(info.param.name); });

TEST_F(Interrupts, WaitWhileInterruptsAreOffAndFireOnceWhenOn) {
    attachInterrupt(digitalPinToInterrupt(2), onEdge, CHANGE);
    noInterrupts();
    bench.advance(ms(35));
    EXPECT_TRUE(handled.empty());
    interrupts();
    EXPECT_EQ(handled, (std::vector<uint64_t>{ms(35)})) << "three edges, one flag";
    detachInterrupt(digitalPinToInterrupt(2));
    bench.advance(ms(10));
    EXPECT_EQ(handled.size(), 1u);
}

// A handler that re-enters the bench with a delay: the clock moves, but nothing fires inside
// the handler; the edge that fell due meanwhile runs after it returns, late.
TEST_F(Interrupts, AHandlerThatWaitsDelaysWhatFallsDueMeanwhile) {
    bench.pin(3).sequence({{ms(10) + 2000, 1}});
    attachInterrupt(digitalPinToInterrupt(2), slowHandler, RISING);
    attachInterrupt(digitalPinToInterrupt(3), onEdge, RISING);
    bench.advance(ms(12));
    EXPECT_EQ(handled, (std::vector<uint64_t>{ms(10), ms(15)}));
    EXPECT_EQ(bench.now(), ms(15));
}

TEST_F(Interrupts, AFreshBenchHasNoneAttached) {
    EXPECT_EQ(norv::attachedInterrupt(2).isr, nullptr);
    EXPECT_TRUE(norv::interruptsEnabled());
    attachInterrupt(2, onEdge, RISING);
    EXPECT_EQ(norv::attachedInterrupt(2).isr, &onEdge);
}

using Recording = BenchTest;

TEST_F(Recording, StubLinesAreDroppedKeptOrRecorded) {
    {
        StdoutCapture capture;
        pinMode(1, OUTPUT);
        EXPECT_EQ(capture.text(), "");
    }
    bench.setStubLines(norv::testbench::StubLines::Keep);
    {
        StdoutCapture capture;
        digitalWrite(1, 1);
        Servo().write(-5);
        EXPECT_EQ(capture.text(), "Set pin[1] value to 1\nServo -> -5\n");
    }
    bench.setStubLines(norv::testbench::StubLines::Record);
    {
        StdoutCapture capture;
        pinMode(2, INPUT_PULLUP);
        analogWrite(3, 200);
        EXPECT_EQ(capture.text(), "");
    }
    EXPECT_EQ(bench.stubText(), "Set pin[2] mode to Z\nSet pin[3] value to 200\n");
}

struct StubRow {
    const char* name;
    void (*call)();
    std::string line;
};

// Names the row: the test framework would otherwise print the row's bytes, a string's unused
// buffer among them.
void PrintTo(const StubRow& row, std::ostream* out) {
    *out << row.name;
}

class StubLineOfEachCall : public BenchTest, public testing::WithParamInterface<StubRow> {};

// The lines of the tones, of a digitalWrite of neither 0 nor 1, of a mode of 0 (the console
// prints that byte and the rest of the line), and the longest line there is.
TEST_P(StubLineOfEachCall, IsTheConsoleLine) {
    bench.setStubLines(norv::testbench::StubLines::Record);
    GetParam().call();
    EXPECT_EQ(bench.stubText(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Recording, StubLineOfEachCall,
    testing::Values(StubRow{"DigitalWriteShowsTheValueAsGiven", [] { digitalWrite(4, 7); },
                            "Set pin[4] value to 7\n"},
                    StubRow{"PinModeOfZeroKeepsTheRestOfTheLine", [] { pinMode(3, 0); },
                            std::string("Set pin[3] mode to \0\n", 21)},
                    StubRow{"Tone", [] { tone(8, 440); }, "Set pin[8] tone to 440 Hz\n"},
                    StubRow{"ToneForAWhile", [] { tone(8, 440, 20); },
                            "Set pin[8] tone to 440 Hz for 20 ms\n"},
                    // The longest line of all: nothing may cut it short.
                    StubRow{"TheWidestTone", [] { tone(255, UINT_MAX, ULONG_MAX); },
                            "Set pin[255] tone to 4294967295 Hz for 18446744073709551615 ms\n"},
                    StubRow{"NoTone", [] { noTone(8); }, "Set pin[8] tone off\n"}),
    [](const testing::TestParamInfo<StubRow>& info) { return std::string(info.param.name); });

}  // namespace

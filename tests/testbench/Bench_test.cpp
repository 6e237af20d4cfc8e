// The bench as a test sees it: board time, serial ports, pins, the trace and its bounds.
#include "Bench.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "Export.h"
#include "capture.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::Changed;
using norv::testbench::Entry;
using norv::testbench::kMicrosWrap;
using norv::testbench::kMillisWrap;
using norv::testbench::ms;
using norv::testbench::Printed;
using norv::testbench::seconds;

using Clock = BenchTest;

TEST_F(Clock, ReadsMoveBoardTimeByTheIdleStep) {
    EXPECT_EQ(millis(), 0u);
    EXPECT_EQ(bench.now(), 10u);
    bench.setIdleStep(250);
    bench.advance(ms(3));
    EXPECT_EQ(millis(), 3u);
    EXPECT_EQ(bench.micros(), 3260u);
    bench.setIdleStep(0);
    EXPECT_EQ(millis(), millis());
}

TEST_F(Clock, ABusyWaitEndsOnTime) {
    const unsigned long start = millis();
    while (millis() - start < 250) {
    }
    EXPECT_GE(bench.now(), ms(250));
    EXPECT_LT(bench.now(), ms(250) + 2 * bench.idleStep());
}

TEST_F(Clock, NeverGoesBack) {
    bench.setTime(seconds(5));
    EXPECT_THROW(bench.setTime(seconds(4)), std::invalid_argument);
    EXPECT_EQ(bench.now(), seconds(5));
    bench.runTo(seconds(1));  // already past: nothing happens
    EXPECT_EQ(bench.now(), seconds(5));
}

struct WrapRow {
    const char* name;
    uint64_t start;
    unsigned long millisBefore, millisAfter;
};

class Wrap : public BenchTest, public testing::WithParamInterface<WrapRow> {};

// From 2 ms before the point, two reads 3 ms apart; the idle step is 0 so the reads are exact.
TEST_P(Wrap, MillisAndMicrosWrapLikeTheBoards) {
    bench.setIdleStep(0);
    bench.setTime(GetParam().start);
    EXPECT_EQ(millis(), GetParam().millisBefore);
    bench.advance(ms(3));
    EXPECT_EQ(millis(), GetParam().millisAfter);
    EXPECT_EQ(bench.micros(), bench.now() % kMicrosWrap);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, Wrap,
    testing::Values(WrapRow{"Millis", kMillisWrap - ms(2), 4294967294u, 1u},
                    WrapRow{"Micros", kMicrosWrap - ms(2), 4294965u, 4294968u},
                    WrapRow{"SecondMillisWrap", 2 * kMillisWrap - ms(2), 4294967294u, 1u}),
    [](const testing::TestParamInfo<WrapRow>& info) { return std::string(info.param.name); });

TEST_F(Clock, EventsFireInTimeOrderInsideAJump) {
    std::vector<std::pair<int, uint64_t>> fired;
    bench.at(ms(30), [&] { fired.emplace_back(3, bench.now()); });
    bench.at(ms(10), [&] { fired.emplace_back(1, bench.now()); });
    bench.at(ms(30), [&] { fired.emplace_back(4, bench.now()); });
    bench.at(ms(20), [&] {
        fired.emplace_back(2, bench.now());
        bench.at(ms(25), [&] { fired.emplace_back(5, bench.now()); });
    });
    bench.advance(ms(40));
    const std::vector<std::pair<int, uint64_t>> expected = {
        {1, ms(10)}, {2, ms(20)}, {5, ms(25)}, {3, ms(30)}, {4, ms(30)}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(bench.now(), ms(40));
}

TEST_F(Clock, APastEventFiresOnTheNextMove) {
    bench.advance(ms(5));
    uint64_t when = 0;
    bench.at(ms(1), [&] { when = bench.now(); });
    millis();
    EXPECT_EQ(when, ms(5));
}

TEST_F(Clock, CanFollowTheWallClock) {
    bench.followRealTime();
    const unsigned long start = millis();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(millis() - start, 20u);
    EXPECT_LT(millis() - start, 20000u);
}

TEST_F(Clock, DelaysJumpAndFireWhatIsDueOnTheWay) {
    std::vector<uint64_t> fired;
    bench.at(ms(400), [&] { fired.push_back(bench.now()); });
    bench.at(ms(700), [&] { fired.push_back(bench.now()); });
    delay(1000);
    EXPECT_EQ(bench.now(), ms(1000));
    EXPECT_EQ(fired, (std::vector<uint64_t>{ms(400), ms(700)}));
    delayMicroseconds(7);
    EXPECT_EQ(bench.now(), ms(1000) + 7);
}

using SerialPorts = BenchTest;
using SketchRuns = BenchTest;

TEST_F(SerialPorts, EchoCopiesOutputToStandardOutput) {
    bench.serial().echo(true);
    StdoutCapture capture;
    Serial.print("seen");
    EXPECT_EQ(capture.text(), "seen");
    EXPECT_EQ(bench.serial().text(), "seen");
}

TEST_F(SerialPorts, ParseIntWithInputWithoutAndLate) {
    bench.serial().feed("x42 ");
    EXPECT_EQ(Serial.parseInt(), 42);
    EXPECT_LT(bench.now(), ms(1));

    const uint64_t t0 = bench.now();
    EXPECT_EQ(Serial.parseInt(), 0);
    EXPECT_GE(bench.now() - t0, ms(1000));
    EXPECT_LT(bench.now() - t0, ms(1001));

    const uint64_t t1 = bench.now();
    bench.serial().feedLineAt(t1 + ms(600), "-7");
    EXPECT_EQ(Serial.parseInt(), -7);
    EXPECT_GE(bench.now(), t1 + ms(600));
    EXPECT_LT(bench.now(), t1 + ms(601));
}

TEST_F(SerialPorts, OutputIsTextWithBoardTimes) {
    Serial.print("ab");
    bench.advance(ms(2));
    Serial.println(7);
    EXPECT_EQ(bench.serial().text(), "ab7\r\n");
    EXPECT_TRUE(Printed(bench.serial(), "7\r\n"));
    EXPECT_FALSE(Printed(bench.serial(), "nope"));
    const auto w = bench.serial().written();
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0], std::make_pair(uint64_t{0}, uint8_t{'a'}));
    EXPECT_EQ(w[2], std::make_pair(ms(2), uint8_t{'7'}));
}

TEST_F(SerialPorts, EachPortIsItsOwn) {
    bench.serial(2).feed("b");
    Serial1.print("one");
    Serial3.print("three");
    EXPECT_EQ(Serial.available(), 0);
    EXPECT_EQ(Serial2.read(), 'b');
    EXPECT_EQ(bench.serial(0).text(), "");
    EXPECT_EQ(bench.serial(1).text(), "one");
    EXPECT_EQ(bench.serial(3).text(), "three");
    EXPECT_THROW(bench.serial(4), std::out_of_range);
}

TEST_F(SerialPorts, AResponderAnswersEachLineAfterItsDelay) {
    bench.serial(1).respond(
        [](const std::string& line) { return line == "PING" ? std::string("PONG\n") : ""; }, ms(5));
    Serial1.println("PING");
    const uint64_t asked = bench.now();
    char reply[8] = {};
    Serial1.setTimeout(100);
    EXPECT_EQ(Serial1.readBytesUntil('\n', reply, sizeof reply), 4u);
    EXPECT_STREQ(reply, "PONG");
    EXPECT_GE(bench.now(), asked + ms(5));
    Serial1.println("other");
    EXPECT_EQ(Serial1.readBytes(reply, 1), 0u) << "an empty answer sends nothing";
}

// At 9600 baud a byte takes 10 / 9600 s, 1041 2/3 us: the first ends at 1042 us, the 65th at
// 67709 us.
TEST_F(SerialPorts, OutputTakesTenBitTimesAByteThroughA64ByteBuffer) {
    Serial.begin(9600);
    EXPECT_EQ(Serial.availableForWrite(), 64);
    EXPECT_EQ(Serial.print(std::string(64, 'x').c_str()), 64u);
    EXPECT_EQ(bench.now(), 0u) << "the buffer takes 64 bytes at once";
    EXPECT_EQ(Serial.availableForWrite(), 0) << "and costs an idle step to ask";
    Serial.write('y');
    EXPECT_EQ(bench.now(), 1042u) << "a full buffer waits for its first byte to go";
    EXPECT_EQ(bench.serial().written().back(), std::make_pair(uint64_t{1042}, uint8_t{'y'}));
    bench.advance(ms(10));
    EXPECT_EQ(Serial.availableForWrite(), 9) << "nine bytes sent in the 10 ms since";
    Serial.flush();
    EXPECT_EQ(bench.now(), 67709u) << "flush waits for the last byte's stop bit";
    EXPECT_EQ(Serial.availableForWrite(), 64);
}

TEST_F(SerialPorts, InputArrivesAtTheLineRateUnlessFedAsWaiting) {
    bench.serial(1).feed("ab");  // before begin(): no line rate yet, so waiting at once
    EXPECT_EQ(bench.serial(1).unread(), 2u);
    Serial1.begin(115200);  // 86 4/5 us a byte
    Serial1.readString();
    const uint64_t t = bench.now();
    bench.serial(1).feed("xyz");
    bench.serial(1).feedWaiting("!");
    EXPECT_EQ(Serial1.read(), '!');
    bench.runTo(t + 86);
    EXPECT_EQ(bench.serial(1).unread(), 0u);
    bench.runTo(t + 87);
    EXPECT_EQ(bench.serial(1).unread(), 1u);
    bench.runTo(t + 261);
    EXPECT_EQ(bench.serial(1).unread(), 3u);
    EXPECT_EQ(Serial1.readString(), "xyz");
    std::vector<std::pair<uint64_t, int>> arrivals;  // the trace has each byte as it arrived
    for (const Entry& e : bench.trace().entries()) {
        if (e.kind == Entry::Rx && e.where == 1 && e.time >= t) {
            arrivals.emplace_back(e.time - t, e.value);
        }
    }
    EXPECT_EQ(arrivals,
              (std::vector<std::pair<uint64_t, int>>{{0, '!'}, {87, 'x'}, {174, 'y'}, {261, 'z'}}));
}

TEST_F(SerialPorts, TheLineRateCanBeTurnedOff) {
    bench.setLineRate(false);
    Serial.begin(300);
    Serial.print(std::string(1000, 'x').c_str());
    Serial.flush();
    EXPECT_EQ(bench.now(), 0u);
    EXPECT_EQ(bench.serial().baud(), 0u);
    bench.serial().feed("now");
    EXPECT_EQ(bench.serial().unread(), 3u);
    Serial.readString();
}

// A sketch that prints a reading every pass is held to what the line carries: at 9600 baud,
// 960 bytes a second, the 64 that the buffer holds at the end, and the line ("0\r\n") of the
// last pass, which started before the end.
TEST_F(SketchRuns, PrintingEveryPassIsHeldToTheLineRate) {
    bench.runSketch([] { Serial.begin(9600); }, [] { Serial.println(analogRead(A0)); }, seconds(5));
    EXPECT_LE(bench.serial().text().size(), 5u * 960 + 64 + 3);
    EXPECT_GE(bench.serial().text().size(), 5u * 960);
}

// A read that finds nothing has looked before its idle step: what arrives during the step is for
// the next read.
TEST_F(SerialPorts, AnEmptyReadMissesWhatArrivesDuringItsStep) {
    bench.serial().feedAt(5, "a");
    EXPECT_EQ(Serial.peek(), -1);
    EXPECT_EQ(Serial.read(), 'a');
    bench.serial().feedAt(bench.now() + 5, "b");
    EXPECT_EQ(Serial.read(), -1);
    EXPECT_EQ(Serial.peek(), 'b');
}

// Input to a port that is never read waits there, up to the receive capacity; the rest is
// dropped, counted and reported.
TEST_F(SerialPorts, InputNobodyReadsIsBoundedAndReported) {
    bench.serial(3).setReceiveCapacity(4);
    bench.serial(3).feed("abcdef");
    EXPECT_EQ(bench.serial(3).unread(), 4u);
    EXPECT_EQ(bench.serial(3).receiveDropped(), 2u);
    EXPECT_NE(bench.report().find("Serial3: receive buffer full at 4 bytes: 2 bytes dropped"),
              std::string::npos);
    EXPECT_NE(bench.report().find("Serial3: 4 bytes arrived and never read"), std::string::npos);
    char buf[4];
    EXPECT_EQ(Serial3.readBytes(buf, 4), 4u);
    EXPECT_EQ(bench.report().find("never read"), std::string::npos);
}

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
    EXPECT_EQ(bench.pin(255).servo(), 1) << "a servo never attached writes to pin 255";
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

TEST_F(Recording, AFullTraceKeepsItsStartAndReportsTheRest) {
    bench.setTraceCapacity(3);
    for (int k = 0; k < 5; ++k) {
        bench.advance(ms(1));
        digitalWrite(7, k % 2);
    }
    EXPECT_EQ(bench.trace().entries().size(), 3u);
    EXPECT_EQ(bench.trace().dropped(), 2u);
    EXPECT_EQ(bench.report(),
              "trace full at 3 entries: 2 later entries dropped, the first at 0.004000 s\n");
    EXPECT_EQ(bench.pin(7).level(), 0) << "the pin's state is kept whatever the trace holds";
}

// The example of the README.
using Greeter = BenchTest;

TEST_F(Greeter, DoublesANumberThatArrivesLate) {
    bench.serial().feedLineAt(ms(300), "42");
    const long n = Serial.parseInt();
    Serial.println(n * 2);
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(Printed(bench.serial(), "84\r\n"));
    EXPECT_GE(bench.now(), ms(300));
    pinMode(13, OUTPUT);
    digitalWrite(13, !digitalRead(13));
    EXPECT_EQ(bench.pin(13).level(), 1);
    EXPECT_TRUE(norv::testbench::writeTrace(bench.trace(), testing::TempDir() + "run.vcd"));
}

std::string hooked;

}  // namespace

// Serial1's hook; this program defines no other.
void serialEvent1() {
    hooked += '[';
    while (Serial1.available() > 0) {
        hooked += static_cast<char>(Serial1.read());
    }
    hooked += ']';
}

namespace {

TEST_F(SketchRuns, TheSerialHookFollowsALoopThatLeavesInputWaiting) {
    hooked.clear();
    bench.serial(1).feedAt(ms(5) + 500, "ab");
    bench.serial(0).feedAt(ms(5) + 500, "unread");
    bench.runSketch([] {}, [] { delay(1); }, ms(10));
    EXPECT_EQ(hooked, "[ab]") << "once, after the pass in which the input arrived";
    EXPECT_EQ(bench.serial(0).unread(), 6u) << "Serial has no hook";
    while (Serial.read() >= 0) {  // so that the report stays quiet
    }
}

TEST(BenchLifetime, OneAtATimeAndTheConsoleComesBack) {
    {
        norv::testbench::Bench bench;
        EXPECT_THROW(norv::testbench::Bench second, std::logic_error);
        Serial.print("to the bench");
        EXPECT_EQ(bench.serial().text(), "to the bench");
    }
    StdoutCapture capture;
    Serial.print("console");
    EXPECT_EQ(capture.text(), "console");
}

TEST(BenchLifetime, AFreshBenchForgetsTheLastTestsTimeOut) {
    {
        norv::testbench::Bench earlier;
        Serial.setTimeout(3);
    }
    norv::testbench::Bench bench;
    EXPECT_EQ(Serial.parseInt(), 0);
    EXPECT_GE(bench.now(), ms(1000));
}

}  // namespace

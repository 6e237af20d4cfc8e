// The bench as a test sees it whole: sketches run on it, the trace and its report, one bench at a
// time, and the README's example.
#include "Bench.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "Bus.h"
#include "Export.h"
#include "Guard.h"
#include "Halted.h"
#include "Wire.h"
#include "capture.h"
#include "temp_path.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::ms;
using norv::testbench::Printed;
using norv::testbench::seconds;

using SketchRuns = BenchTest;

// A sketch that prints a reading every pass is held to what the line carries: at 9600 baud,
// 960 bytes a second, the 64 that the buffer holds at the end, and the line ("0\r\n") of the
// last pass, which started before the end.
TEST_F(SketchRuns, PrintingEveryPassIsHeldToTheLineRate) {
    bench.runSketch([] { Serial.begin(9600); }, [] { Serial.println(analogRead(A0)); }, seconds(5));
    EXPECT_LE(bench.serial().text().size(), 5u * 960 + 64 + 3);
    EXPECT_GE(bench.serial().text().size(), 5u * 960);
}

using Recording = BenchTest;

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
    EXPECT_TRUE(norv::testbench::writeTrace(bench.trace(), tempPath("run.vcd")));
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

int setups = 0;
int passes = 0;

// A run in two stretches, with the test acting in between: the sketch's state carries over, and
// setup() runs once; a second runSketch starts it anew.
TEST_F(SketchRuns, ContinueSketchGoesOnWithoutSetup) {
    setups = 0;
    passes = 0;
    auto setup = [] {
        ++setups;
        Serial.begin(115200);
    };
    auto loop = [] {
        ++passes;
        if (Serial.available() > 0) {
            Serial.write(static_cast<uint8_t>(Serial.read()));
        }
        delay(1);
    };
    bench.runSketch(setup, loop, ms(10));
    EXPECT_EQ(passes, 10);
    bench.serial().feed("x");
    bench.continueSketch(loop, ms(20));
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(passes, 20);
    EXPECT_EQ(bench.serial().text(), "x");
    bench.runSketch(setup, loop, ms(25));
    EXPECT_EQ(setups, 2);
}

// A failure says what was printed with its line ends shown, as the CSV shows serial bytes.
TEST_F(SketchRuns, PrintedShowsLineEndsEscaped) {
    Serial.print("a,b\r\n\"c\"\t\x01\n");
    EXPECT_TRUE(Printed(bench.serial(), "b\r\n"));
    const testing::AssertionResult missing = Printed(bench.serial(), "b\n");
    ASSERT_FALSE(missing);
    EXPECT_STREQ(
        missing.message(),
        "the port's text does not contain \"b\\n\"; it is \"a,b\\r\\n\\\"c\\\"\\t\\x01\\n\"");
}

TEST(BenchLifetime, OneAtATimeAndTheConsoleComesBack) {
    {
        norv::testbench::Bench bench;
        EXPECT_THROW(norv::testbench::Bench another, std::logic_error);
        Serial.print("to the bench");
        EXPECT_EQ(bench.serial().text(), "to the bench");
    }
    StdoutCapture capture;
    Serial.print("console");
    EXPECT_EQ(capture.text(), "console");
}

// The board halted over a bench stays halted when the bench goes: a sketch's destructors after
// the run show nothing.
TEST(BenchLifetime, AHaltOutlivesTheBench) {
    {
        norv::testbench::Bench bench;
        norv::halt();
    }
    EXPECT_TRUE(norv::halted());
    StdoutCapture capture;
    digitalWrite(13, LOW);
    Serial.print("after");
    EXPECT_EQ(capture.text(), "");
    norv::setBackend(nullptr);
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

// What the bench refuses, before anything runs, with a reason that names the fault.
struct Refusal {
    const char* name;
    std::function<void(norv::testbench::Bench&)> act;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class Refuses : public testing::TestWithParam<Refusal> {};

TEST_P(Refuses, WithItsReason) {
    norv::testbench::Bench bench;
    try {
        GetParam().act(bench);
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

norv::testbench::RegisterMap first;
norv::testbench::RegisterMap second;

const Refusal kRefusals[] = {
    {"APinTheBoardHasNot", [](auto& b) { b.pin(22); },
     "no pin 22 on this board: it has 22 pins, 0..21"},
    {"TwoDevicesAtOneAddress",
     [](auto& b) {
         b.attachI2c(0x27, first);
         b.attachI2c(0x27, second);
     },
     "the I2C address 0x27 has a device already"},
    {"AnAddressAbove0x7F", [](auto& b) { b.attachI2c(0xA7, first); },
     "no I2C address 0xA7: addresses have 7 bits"},
    {"ATimePastTheEndOfBoardTime", [](auto& b) { b.setTime(UINT64_MAX - 3); },
     "board time cannot pass"},
    {"AnAdvancePastTheEndOfBoardTime",
     [](auto& b) {
         b.setTime(norv::testbench::kEndOfTime - 5);
         b.advance(10);
     },
     "board time cannot pass"},
};

INSTANTIATE_TEST_SUITE_P(Bench, Refuses, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             return info.param.name;
                         });

// A device destroyed while attached leaves the address unanswered, not a dangling pointer.
TEST(Devices, OneDestroyedWhileAttachedDetachesItself) {
    norv::testbench::Bench bench;
    {
        norv::testbench::RegisterMap device;
        bench.attachI2c(0x20, device);
        Wire.begin();
        Wire.beginTransmission(0x20);
        EXPECT_EQ(Wire.endTransmission(), 0);
    }
    Wire.beginTransmission(0x20);
    EXPECT_EQ(Wire.endTransmission(), 2) << "nothing answers now";
    norv::testbench::RegisterMap again;
    bench.attachI2c(0x20, again);  // the address is free
}

// A pass that ends in a long wait is judged as it returns, not only at a later board call.
TEST(HangLimit, IsJudgedAtTheEndOfAPassToo) {
    norv::testbench::Bench bench;
    bench.setHangLimit(seconds(1));
    try {
        bench.run([] { delay(5000); });
        ADD_FAILURE() << "the pass of 5 s passed";
    } catch (const norv::testbench::HangError& e) {
        EXPECT_EQ(e.boardTime, seconds(5));
        EXPECT_STREQ(e.lastCall, "delay()");
    }
}

}  // namespace

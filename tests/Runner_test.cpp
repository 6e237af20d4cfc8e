// The sketch runner: setup() once, loop() to the first bound, and its program's exit status.
// Every reading of the scripted processor clock (scripted_clock.h) advances it by one
// millisecond, so a millis() bound gives an exact count of loops.
#include <Arduino.h>
#include <gtest/gtest.h>
#include <time.h>

#include <optional>
#include <string>
#include <vector>

#include "Runner.h"
#include "capture.h"
#include "scripted_clock.h"

namespace {

int setups = 0;
unsigned long loops = 0;

void countSetup() {
    EXPECT_EQ(loops, 0u) << "setup() after loop()";
    ++setups;
}

// Also echoes what has arrived on Serial, so that a run shows the input it was given.
void countLoop() {
    ++loops;
    while (Serial.available() > 0) {
        Serial.write(static_cast<uint8_t>(Serial.read()));
    }
}

class Runner : public testing::Test {
  protected:
    void SetUp() override {
        setups = 0;
        loops = 0;
        scripted_clock::now = 0;
        scripted_clock::step = CLOCKS_PER_SEC / 1000;
    }
};

struct BoundCase {
    const char* name;
    std::optional<unsigned long> loops;
    std::optional<unsigned long> millis;
    unsigned long expected;  // calls of loop()
};

void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.name;
}

const BoundCase kBoundCases[] = {
    {"NoLoops", 0, {}, 0},
    {"OneLoop", 1, {}, 1},
    {"ManyLoops", 100000, {}, 100000},
    {"Millis", {}, 5, 5},
    {"MillisAlreadyPast", {}, 0, 0},
    {"LoopsFirst", 5, 1000000000, 5},
    {"MillisFirst", 1000000000, 5, 5},
};

class Bound : public Runner, public testing::WithParamInterface<BoundCase> {};

TEST_P(Bound, CallsSetupOnceAndLoopUpToTheFirstBound) {
    norv::sketch::Options options;
    options.loops = GetParam().loops;
    options.millis = GetParam().millis;
    norv::sketch::run(options, countSetup, countLoop);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(loops, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Runner, Bound, testing::ValuesIn(kBoundCases),
                         [](const testing::TestParamInfo<BoundCase>& info) {
                             return info.param.name;
                         });

// Without a bound the runner never returns by itself: the test's loop() ends it.
TEST_F(Runner, RunsForeverWithoutABound) {
    struct Enough {};
    const auto stopLater = [] {
        if (++loops == 200000) {
            throw Enough{};
        }
    };
    EXPECT_THROW(norv::sketch::run(norv::sketch::Options{}, countSetup, stopLater), Enough);
    EXPECT_EQ(loops, 200000u);
}

struct ProgramCase {
    const char* name;
    std::vector<const char*> args;
    int status;
    int setups;
    unsigned long loops;
    const char* out;  // found in standard output
    const char* err;  // found in standard error; "" for none at all
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

const ProgramCase kProgramCases[] = {
    {"Bounded", {"--loops", "3"}, 0, 1, 3, "", ""},
    {"Help", {"--help"}, 0, 0, 0, "usage: blink [--loops N]", ""},
    {"BadNumber", {"--loops", "x"}, 2, 0, 0, "", "blink: invalid value 'x' for --loops\nusage:"},
    {"UnknownOption", {"--fast"}, 2, 0, 0, "", "blink: unknown option '--fast'\n"},
    // Input options run the sketch on the bench on the wall clock, without --virtual too.
    {"SerialInputWithoutVirtual", {"--serial-input", "hi", "--loops", "1"}, 0, 1, 1, "hi", ""},
    {"SerialFileWithoutVirtual",
     {"--serial-file", "/nonexistent/input", "--loops", "1"},
     2,
     0,
     0,
     "",
     "blink: cannot read /nonexistent/input\n"},
};

class Program : public Runner, public testing::WithParamInterface<ProgramCase> {};

TEST_P(Program, ExitsWithItsStatus) {
    const ProgramCase& c = GetParam();
    std::vector<const char*> argv = {"blink"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    StdoutCapture out;
    testing::internal::CaptureStderr();
    const int status =
        norv::sketch::run(static_cast<int>(argv.size()), argv.data(), countSetup, countLoop);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string printed = out.text();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(setups, c.setups);
    EXPECT_EQ(loops, c.loops);
    EXPECT_NE(printed.find(c.out), std::string::npos) << printed;
    if (*c.err == '\0') {
        EXPECT_EQ(err, "");
    } else {
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Runner, Program, testing::ValuesIn(kProgramCases),
                         [](const testing::TestParamInfo<ProgramCase>& info) {
                             return info.param.name;
                         });

}  // namespace

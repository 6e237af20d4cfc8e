// The sketch runner: setup() once, loop() to the first bound, and its program's exit status.
// Every reading of the scripted processor clock (scripted_clock.h) advances it by one
// millisecond, so a millis() bound gives an exact count of loops.
#include <Arduino.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Guard.h"
#include "Runner.h"
#include "SPI.h"
#include "Wire.h"
#include "capture.h"
#include "pictures/LcdPicture.h"
#include "scripted_clock.h"
#include "temp_path.h"
#include "testbench/devices/lcd_driver.h"

namespace {

// The counters stand at namespace scope because the callbacks handed to run() take no arguments
// and capture nothing. They outlive a test, so the fixture has to zero them before the next one.
int setups = 0;
unsigned long loops = 0;

// The order check relies on loops being zero when run() starts, so a test that runs a sketch twice
// with these callbacks has to reset the counter in between, or expect no second setup().
void countSetup() {
    EXPECT_EQ(loops, 0u) << "setup() after loop()";
    ++setups;
}

// Also echoes what has arrived on Serial, so that a run shows the input it was given.
void countLoop() {
    ++loops;
    while (Serial.available() > 0) {
        // read() returns an int that is -1 when nothing waits; the check of available() keeps that
        // value out, and the cast sends the byte itself.
        Serial.write(static_cast<uint8_t>(Serial.read()));
    }
}

// Gives each test a fresh pair of counters and a processor clock that starts at zero. Fixtures
// that derive from it and override SetUp() must call this one first.
class Runner : public testing::Test {
  protected:
    void SetUp() override {
        setups = 0;
        loops = 0;
        scripted_clock::now = 0;
        // The step is in ticks of clock(). POSIX sets CLOCKS_PER_SEC to 1,000,000, which makes it
        // 1000 ticks, so a bound of 5000 us is met after five steps.
        scripted_clock::step = CLOCKS_PER_SEC / 1000;
    }
};

// An empty optional means no bound of that kind, which differs from 0: a bound of 0 is met before
// the first loop().
struct BoundCase {
    const char* name;
    std::optional<unsigned long> loops;
    std::optional<uint64_t> until;  // microseconds
    unsigned long expected;         // calls of loop()
};

// googletest finds this overload by argument-dependent lookup and prints the case's name with a
// failure, in place of the bytes of the struct.
void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.name;
}

// Time moves in whole milliseconds here: 4 ms is still short of 4500 us and 5 ms is past it, so
// that case makes as many calls as the one for 5000 us. The last two cases set both bounds, with
// one of them far out of reach, to show that the nearer one ends the run in either order.
const BoundCase kBoundCases[] = {
    {"NoLoops", 0, {}, 0},
    {"OneLoop", 1, {}, 1},
    {"ManyLoops", 100000, {}, 100000},
    {"Millis", {}, 5000, 5},
    {"PartOfAMillisecondIsTheNextOne", {}, 4500, 5},
    {"MillisAlreadyPast", {}, 0, 0},
    {"LoopsFirst", 5, 1000000000, 5},
    {"MillisFirst", 1000000000, 5000, 5},
};

class Bound : public Runner, public testing::WithParamInterface<BoundCase> {};

TEST_P(Bound, CallsSetupOnceAndLoopUpToTheFirstBound) {
    norv::sketch::Options options;
    options.loops = GetParam().loops;
    options.until = GetParam().until;
    norv::sketch::run(options, countSetup, countLoop);
    // Holds for the cases with no loop() calls too: a bound that is already met stops loop() but
    // not setup().
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(loops, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Runner, Bound, testing::ValuesIn(kBoundCases),
                         [](const testing::TestParamInfo<BoundCase>& info) {
                             // googletest takes letters, digits and underscores in a parameter's
                             // name and needs each name to be unique in its suite, so a new case
                             // in the table has to keep to that.
                             return info.param.name;
                         });

// Without a bound the runner never returns by itself: the test's loop() ends it.
TEST_F(Runner, RunsForeverWithoutABound) {
    // A type local to this test, so that no other exception can satisfy EXPECT_THROW. It has to
    // pass through run() uncaught to get here.
    struct Enough {};
    const auto stopLater = [] {
        // The count goes up before the comparison, so it stands at 200000 when the exception
        // leaves. That is twice the largest count in the table of bounds, and the final check also
        // shows that loop() was not called again after the throw.
        if (++loops == 200000) {
            throw Enough{};
        }
    };
    EXPECT_THROW(norv::sketch::run(norv::sketch::Options{}, countSetup, stopLater), Enough);
    EXPECT_EQ(loops, 200000u);
}

// The arguments leave out the program's name, which the test puts in front. A status of 2 goes
// with zero calls of setup() and loop(): a bad command line ends the program before the sketch
// starts, and --help does so with status 0.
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
    {"BadNumber",
     {"--loops", "x"},
     2,
     0,
     0,
     "",
     "blink: invalid value 'x' for --loops\nusage: blink [options]; --help lists them"},
    {"UnknownOption", {"--fast"}, 2, 0, 0, "", "blink: unknown option '--fast'\n"},
    // Input options run the sketch on the bench on the wall clock, without --virtual too.
    {"SerialInputWithoutVirtual", {"--serial-input", "hi", "--loops", "1"}, 0, 1, 1, "hi", ""},
    {"SerialFileWithoutVirtual",
     {"--serial-file", "/nonexistent/input", "--loops", "1"},
     2,
     0,
     0,
     "",
     "blink: --serial-file: cannot read /nonexistent/input: No such file or directory\n"},
    {"SerialFileIsAFolder",
     {"--serial-file", "/", "--loops", "1"},
     2,
     0,
     0,
     "",
     "blink: --serial-file: cannot read /: it is a folder, not a file\n"},
};

class Program : public Runner, public testing::WithParamInterface<ProgramCase> {};

TEST_P(Program, ExitsWithItsStatus) {
    const ProgramCase& c = GetParam();
    // The name in argv[0] is the one that the expected usage and error lines begin with. Unlike
    // the argv of main(), this array has no null pointer at its end, so run() must go by the
    // count.
    std::vector<const char*> argv = {"blink"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    StdoutCapture out;
    // googletest allows one capture of standard error at a time, so each CaptureStderr() needs its
    // GetCapturedStderr() before the next one begins.
    testing::internal::CaptureStderr();
    const int status =
        norv::sketch::run(static_cast<int>(argv.size()), argv.data(), countSetup, countLoop);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string printed = out.text();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(setups, c.setups);
    EXPECT_EQ(loops, c.loops);
    // The text is looked for as a part, so other output around it, such as pin lines, does not
    // fail the case.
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

// A sketch on the test bench: what it saw of the scripted inputs.
struct Seen {
    // No pin reads as -1, so this value marks a run in which setup() never happened; the test
    // derives the expected number of setups from it.
    int levelAtSetup = -1;
    int edges = 0;
    // Stays -1 until the first loop(). Later passes overwrite it, so it holds the last reading,
    // whereas received grows from pass to pass.
    int analog = -1;
    std::string received;
    int lcd = 2;  // Wire's status for a write to 0x27 in setup(): 2 with nobody there
} seen;

void onEdge() {
    ++seen.edges;
}

// The order of the steps counts. The pull-up makes an undriven pin 2 read HIGH, and the interrupt
// is attached before the first read, so a LOW scripted for time 0 is seen both as level 0 and as
// one edge, as InputsOnTheWallClock expects.
void probeSetup() {
    ++setups;
    pinMode(13, OUTPUT);
    pinMode(2, INPUT_PULLUP);
    attachInterrupt(digitalPinToInterrupt(2), onEdge, CHANGE);
    seen.levelAtSetup = digitalRead(2);
    Serial.print("up");
    Wire.begin();
    Wire.beginTransmission(0x27);
    // This is where the address goes out on the bus; the status is 0 when a device acknowledges
    // it.
    seen.lcd = Wire.endTransmission();
}

void probeLoop() {
    ++loops;
    digitalWrite(13, HIGH);
    seen.analog = analogRead(A0);
    while (Serial.available() > 0) {
        seen.received += static_cast<char>(Serial.read());
    }
    // Moves board time on by a millisecond a pass, which takes a run bounded by --millis past the
    // times of its inputs: bytes due at 3ms are picked up by a later pass than the first.
    delay(1);
}

struct BenchCase {
    const char* name;
    std::vector<const char*> args;
    int status;
    const char* out;  // all of standard output, or with a leading '~' a part of it
    const char* err;  // a part of standard error; "" for none at all
    // Listed in the order of Seen's fields. A shorter list leaves the rest at their defaults, so
    // {} describes a run that never reached setup(), and a case names the last field when a
    // display answers at 0x27.
    Seen seen;
};

void PrintTo(const BenchCase& c, std::ostream* os) {
    *os << c.name;
}

// The pin log's line for probeSetup()'s pinMode(13, OUTPUT). Finding it on standard error shows
// that --pin-log moved the log there.
const char* const kModeLine = "Set pin[13] mode to o\n";
// What the end of the run says of setup()'s write to 0x27 when nothing answers there.
const char* const kNobodyAt0x27 = "I2C: the sketch addressed 0x27 once; nothing answers there\n";

// BouncingPress changes pin 2 at 5, 5.3, 5.5 and 10 ms, since each '+' counts from the step before
// it; that makes four edges. Inputs set for 3600s lie beyond the bound of their runs, and the
// expected values show that they neither arrive nor hold up the end.
const BenchCase kBenchCases[] = {
    // Under --virtual standard output carries Serial alone; the pin lines go where they are sent.
    {"VirtualPrintsSerialAlone",
     {"--virtual", "--loops", "3"},
     0,
     "up",
     kNobodyAt0x27,
     {1, 0, 0, ""}},
    {"PinLogStdout",
     {"--virtual", "--loops", "1", "--pin-log", "stdout"},
     0,
     "~Set pin[2] mode to Z\nup",
     kNobodyAt0x27,
     {1, 0, 0, ""}},
    {"PinLogStderr",
     {"--virtual", "--loops", "1", "--pin-log=stderr"},
     0,
     "up",
     kModeLine,
     {1, 0, 0, ""}},
    {"PinLogNone",
     {"--virtual", "--loops", "1", "--pin-log", "none"},
     0,
     "up",
     kNobodyAt0x27,
     {1, 0, 0, ""}},
    // A press with a bouncing contact: every edge fires the attached interrupt.
    {"BouncingPress",
     {"--virtual", "--millis", "20", "--pin", "2=LOW@5ms,HIGH@+0.3ms,LOW@+0.2ms", "--pin",
      "2=1@10ms"},
     0,
     "up",
     kNobodyAt0x27,
     {1, 4, 0, ""}},
    {"Analog",
     {"--virtual", "--loops", "1", "--analog", "A0=512@0"},
     0,
     "up",
     kNobodyAt0x27,
     {1, 0, 512, ""}},
    {"SerialAtABoardTime",
     {"--virtual", "--millis", "10", "--serial", "42\\n@3ms", "--serial", "\"!\"@3600s"},
     0,
     "up",
     kNobodyAt0x27,
     {1, 0, 0, "42\n"}},
    // Scripted inputs without --virtual run on the bench at the wall clock's pace, and the pin
    // lines stay on standard output as without the bench.
    {"InputsOnTheWallClock",
     {"--loops", "1", "--pin", "2=LOW@0,HIGH@3600s"},
     0,
     "~Set pin[13] mode to o\n",
     kNobodyAt0x27,
     {0, 1, 0, ""}},
    // A device alone runs the sketch on the bench too, with the device on its bus.
    {"I2cDeviceAlone",
     {"--loops", "1", "--i2c", "0x27=lcd"},
     0,
     "~up",
     "LCD at 0x27:\n|",
     {1, 0, 0, "", 0}},
    // Faults end the program before setup().
    {"BadFlag",
     {"--virtual", "--pin", "2=LOW@1"},
     2,
     "",
     "argument 3, column 8: a time needs a unit",
     {}},
    {"BadTracePath",
     {"--virtual", "--loops", "1", "--trace", "/no/such/dir/t.csv"},
     2,
     "",
     "cannot write /no/such/dir/t.csv",
     {}},
    // Several boards take their bound as --millis does.
    {"BoardsNegativeBound",
     {"--board", "a=no-such-program", "--millis", "-5"},
     2,
     "",
     "--millis \"-5\": expected a time",
     {}},
    {"BoardsBoundOutOfRange",
     {"--board", "a=no-such-program", "--millis", "18446744073709552"},
     2,
     "",
     "--millis \"18446744073709552\": time out of range",
     {}},
    {"ShortHelp", {"-h"}, 0, "~usage: blink", "", {}},
    // Standard output is what a serial monitor shows: an LCD's display goes to standard error.
    {"DisplayOnStandardError",
     {"--virtual", "--loops", "1", "--i2c", "0x27=lcd"},
     0,
     "up",
     "LCD at 0x27:\n|                |\n|                |\n",
     {1, 0, 0, "", 0}},
    {"BadDisplayPath",
     {"--virtual", "--loops", "1", "--display", "/no/such/dir/lcd.txt"},
     2,
     "",
     "cannot write /no/such/dir/lcd.txt",
     {}},
};

class OnTheBench : public Runner, public testing::WithParamInterface<BenchCase> {
  protected:
    void SetUp() override {
        // The override replaces the fixture's SetUp(), so the counters and the clock are reset by
        // this explicit call. The record of the probes is global as well and would otherwise carry
        // edges and text over from the case before.
        Runner::SetUp();
        seen = Seen{};
    }
};

TEST_P(OnTheBench, ScriptsTheInputsAndSeparatesTheOutput) {
    const BenchCase& c = GetParam();
    std::vector<const char*> argv = {"blink"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    StdoutCapture out;
    testing::internal::CaptureStderr();
    const int status =
        norv::sketch::run(static_cast<int>(argv.size()), argv.data(), probeSetup, probeLoop);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string printed = out.text();
    EXPECT_EQ(status, c.status) << err;
    // The marker is skipped by c.out + 1 and the rest may stand anywhere in the output. Without it
    // the comparison is of the whole, so one stray pin line on standard output fails a case that
    // expects just "up".
    if (*c.out == '~') {
        EXPECT_NE(printed.find(c.out + 1), std::string::npos) << printed;
    } else {
        EXPECT_EQ(printed, c.out);
    }
    if (*c.err == '\0') {
        EXPECT_EQ(err, "");
    } else {
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
    EXPECT_EQ(setups, c.seen.levelAtSetup == -1 ? 0 : 1) << "a fault runs nothing";
    EXPECT_EQ(seen.levelAtSetup, c.seen.levelAtSetup);
    EXPECT_EQ(seen.edges, c.seen.edges);
    // Without setup() there is no loop() either, so the reading must still be at its initial -1.
    EXPECT_EQ(seen.analog, setups == 0 ? -1 : c.seen.analog);
    EXPECT_EQ(seen.received, c.seen.received);
    EXPECT_EQ(seen.lcd, c.seen.lcd);
}

INSTANTIATE_TEST_SUITE_P(Runner, OnTheBench, testing::ValuesIn(kBenchCases),
                         [](const testing::TestParamInfo<BenchCase>& info) {
                             return info.param.name;
                         });

// Each read of the clock moves board time by the idle step, which --idle-step sets.
unsigned long readGap = 0;

// The first reading is stored before the second is taken. In a single expression micros() -
// micros() the order of the two calls would be unspecified, and the difference could come out
// negative and wrap.
void twoClockReads() {
    const unsigned long first = micros();
    readGap = micros() - first;
}

TEST_F(Runner, EachClockReadMovesBoardTimeByTheIdleStep) {
    // The gaps are in microseconds, the unit of micros(), so 0.25ms is 250. The options come in
    // both spellings, with the value as the next argument and after '='.
    const struct {
        std::vector<const char*> args;
        unsigned long gap;
    } cases[] = {
        {{}, 10},
        {{"--idle-step", "1us"}, 1},
        {{"--idle-step=0.25ms"}, 250},
        {{"--idle-step", "0"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"blink", "--virtual", "--loops", "1"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // A value that no case expects, so that a run which skips twoClockReads() fails and does
        // not pass on the gap left by the case before.
        readGap = 12345;
        EXPECT_EQ(
            norv::sketch::run(static_cast<int>(argv.size()), argv.data(), twoClockReads, [] {}), 0);
        EXPECT_EQ(readGap, c.gap) << (c.args.empty() ? "default" : c.args.back());
    }
}

// Devices set from the command line and a script: what the sketch reads of them, a second apart.
std::vector<int> readings;

void readSensor() {
    // The wait comes first, so three passes read at about 1, 2 and 3 s. Changes scripted for 1.5s
    // and 2.5s fall well between them, and the few microseconds that the calls themselves take do
    // not matter.
    delay(1000);
    Wire.beginTransmission(0x48);
    // Selects register 0, from which the two bytes are then read, high byte first.
    Wire.write(0);
    Wire.endTransmission();
    Wire.requestFrom(0x48, 2);
    const int high = Wire.read();
    // The high byte was read in a statement of its own, which fixes the order of the two reads.
    // The word is signed with 256 steps to a degree: 30 degrees are 7680, which gives 60, and -5
    // degrees are -1280, which gives -10. The cast to 16 bits has to come before the division, or
    // the negative value would count as a large positive one.
    readings.push_back(static_cast<int16_t>(high << 8 | Wire.read()) / 128);  // half degrees
}

void readThermocouple() {
    delay(1000);
    // The select line stays low across both transfers, so that the two bytes belong to one
    // reading. They are taken in separate statements to keep the high byte first.
    digitalWrite(10, LOW);
    const int high = SPI.transfer(0);
    const int low = SPI.transfer(0);
    digitalWrite(10, HIGH);
    // The shift drops the three low bits, which are not part of the temperature. What is left
    // counts quarters: 100 degrees give 400 and 200.25 give 801.
    readings.push_back((high << 8 | low) >> 3);  // quarter degrees
}

TEST_F(Runner, DevicesTakeTheirReadingsFromTheCommandLineAndAScript) {
    // The process id in the name keeps test processes that run side by side from writing to the
    // same file.
    const std::string script =
        testing::TempDir() + "runner_devices_" + std::to_string(getpid()) + ".txt";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before a run reads it.
    std::ofstream(script) << "i2c 0x48 = 40@1.5s  # warmer\n";
    // The "from a script" case starts at the sensor's default of 25 degrees and goes to 40 at
    // 1.5s, hence 50, 80, 80. Its arguments point into the string script, which must stay alive
    // and unchanged while the cases are in use.
    const struct {
        const char* name;
        std::vector<const char*> args;
        norv::sketch::Function loop;
        std::vector<int> readings;
    } cases[] = {
        {"the default", {"--i2c", "0x48=sensor"}, readSensor, {50, 50, 50}},
        {"given", {"--i2c", "0x48=sensor:30"}, readSensor, {60, 60, 60}},
        {"at times",
         {"--i2c", "0x48=sensor:30", "--i2c", "0x48=35@1.5s,-5@2.5s"},
         readSensor,
         {60, 70, -10}},
        {"from a script",
         {"--script", script.c_str(), "--i2c", "0x48=sensor"},
         readSensor,
         {50, 80, 80}},
        {"on SPI",
         {"--spi", "10=thermocouple:100", "--spi", "10=200.25@1.1s"},
         readThermocouple,
         {400, 801, 801}},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"blink", "--virtual", "--loops", "3"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The loop functions append, so values left from the case before would lengthen this one's
        // list.
        readings.clear();
        testing::internal::CaptureStderr();
        const auto setup = [] {
            Wire.begin();
            SPI.begin();
            pinMode(10, OUTPUT);
            // Leaves the SPI device unselected until the first reading pulls the line low. The
            // cases on I2C share this setup and are not affected by the pin.
            digitalWrite(10, HIGH);
        };
        EXPECT_EQ(norv::sketch::run(static_cast<int>(argv.size()), argv.data(), setup, c.loop), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(readings, c.readings) << c.name;
    }
    remove(script.c_str());
}

// A model attached away from its part's usual addresses is named, so that a slip shows.
TEST_F(Runner, AModelAwayFromItsUsualAddressIsNamed) {
    const char* argv[] = {"blink", "--virtual",   "--loops", "1",
                          "--i2c", "0x23=sensor", "--i2c",   "0x3F=lcd"};
    testing::internal::CaptureStderr();
    StdoutCapture out;
    // countSetup() and countLoop() make no calls to Wire, so the message comes from attaching the
    // model and not from traffic on the bus. The number given has to match the entries of argv.
    EXPECT_EQ(norv::sketch::run(8, argv, countSetup, countLoop), 0);
    EXPECT_EQ(out.text(), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("blink: I2C 0x23: sensor is a 75-type temperature sensor, which answers "
                       "at 0x48 to 0x4F; it is attached at 0x23 as asked\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("I2C 0x3F"), std::string::npos) << "0x3F is a backpack's address";
}

// Every line of the end's report names the program.
TEST_F(Runner, EachLineOfTheReportNamesTheProgram) {
    const char* argv[] = {"blink", "--virtual", "--loops", "1"};
    testing::internal::CaptureStderr();
    // Two addresses without a device give a report of two lines. The text is compared whole, so a
    // name missing from the second line, or any further line, fails the test.
    const auto setup = [] {
        Wire.begin();
        for (const uint8_t address : {0x30, 0x31}) {
            Wire.beginTransmission(address);
            Wire.endTransmission();
        }
    };
    EXPECT_EQ(norv::sketch::run(4, argv, setup, [] {}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "blink: I2C: the sketch addressed 0x30 once; nothing answers there\n"
              "blink: I2C: the sketch addressed 0x31 once; nothing answers there\n");
}

// Hangs, either way: the program ends with the hang status, with Serial's output flushed, the
// trace written up to the hang and a message with the board time and the last board call.
void printThenPoll() {
    Serial.print("hi");
    // 2^33 ms are about 99 days, far beyond the hang limit, and each call of millis() moves board
    // time towards that limit. The shift needs an unsigned long of 64 bits.
    while (millis() < (1UL << 33)) {
    }
}

void printThenSpin() {
    Serial.print("hi");
    // Being volatile, the flag must be read again on each turn, so the compiler cannot drop the
    // loop. No board call is made in it, so board time stands still and it takes a limit on wall
    // time to end it.
    volatile bool forever = true;
    while (forever) {
    }
}

// Reads in binary, so zero bytes and line ends arrive as written. A file that cannot be opened
// gives an empty string, which shows up as a failed comparison in the caller.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(Runner, DisplaysGoToTheDisplayFile) {
    const std::string path =
        testing::TempDir() + "runner_display_" + std::to_string(getpid()) + ".txt";
    const char* argv[] = {"blink",    "--virtual", "--loops",      "1",         "--i2c",
                          "0x27=lcd", "--i2c",     "0x3F=lcd20x4", "--display", path.c_str()};
    StdoutCapture out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(norv::sketch::run(10, argv, countSetup, countLoop), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(out.text(), "");
    const std::string blank16 = "|" + std::string(16, ' ') + "|\n";
    const std::string blank20 = "|" + std::string(20, ' ') + "|\n";
    // Two displays share the file, each under its own heading: the plain lcd has two rows of 16
    // cells, the lcd20x4 four rows of 20. Nothing was written to them, yet the blank cells are
    // kept and framed.
    EXPECT_EQ(contents(path), "LCD at 0x27:\n" + blank16 + blank16 + "LCD at 0x3F:\n" + blank20 +
                                  blank20 + blank20 + blank20);
    remove(path.c_str());
}

// A custom character 0 is a cell like any other: its row keeps the cells after it.
TEST_F(Runner, ADisplaysRowIsFramedWholeWithACustomCharacterZeroInIt) {
    const std::string path = tempPath("display.txt");
    const char* argv[] = {"blink", "--virtual", "--loops",   "1",
                          "--i2c", "0x27=lcd",  "--display", path.c_str()};
    StdoutCapture out;
    const auto setup = [] {
        Wire.begin();
        lcd_driver::start();
        lcd_driver::print("a");
        // Sends code 0 with kRs set, which marks it as a character to show and not as a command.
        lcd_driver::send(0, lcd_driver::kRs);
        lcd_driver::print("b");
    };
    EXPECT_EQ(norv::sketch::run(8, argv, setup, [] {}), 0);
    EXPECT_EQ(out.text(), "");
    // The zero byte is built with a count, since a literal would end at it. With 'a', the zero and
    // 'b' the row has three cells in use, and 13 spaces fill it up to 16.
    EXPECT_EQ(contents(path), "LCD at 0x27:\n|a" + std::string(1, '\0') + "b" +
                                  std::string(13, ' ') + "|\n|" + std::string(16, ' ') + "|\n");
}

TEST_F(Runner, ThePageAndTheDisplaysPicturesAtTheEnd) {
    const std::string page = tempPath("run.html");
    const std::string folder = tempPath("shots");
    const char* argv[] = {"blink",         "--virtual",   "--millis", "50",
                          "--i2c",         "0x27=lcd",    "--html",   page.c_str(),
                          "--screenshots", folder.c_str()};
    StdoutCapture out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(norv::sketch::run(10, argv, countSetup, countLoop), 0);
    // Ends the capture so that the second one below can begin; this run's text is not examined.
    testing::internal::GetCapturedStderr();
    const std::string html = contents(page);
    EXPECT_NE(html.find("<title>blink</title>"), std::string::npos);
    // The bound of 50 ms appears in the page as 50000 microseconds.
    EXPECT_NE(html.find("\"end\":50000,"), std::string::npos) << "the axis reaches the bound";
    norv::testbench::Image picture;
    EXPECT_TRUE(norv::testbench::readPng(folder + "/lcd-0x27.png", picture));
    EXPECT_EQ(picture, norv::testbench::renderLcd(norv::testbench::CharacterLcd()))
        << "a blank display, lit";
    // /dev/null is no directory, so a folder under it cannot be made whatever rights the test runs
    // with.
    const char* bad[] = {"blink", "--virtual", "--loops", "1", "--screenshots", "/dev/null/x"};
    testing::internal::CaptureStderr();
    // The counters still hold the first run's loops, so countSetup() would report a failure if
    // this run got as far as setup().
    EXPECT_EQ(norv::sketch::run(6, bad, countSetup, countLoop), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--screenshots: cannot make the folder"),
              std::string::npos);
    std::filesystem::remove_all(folder);
    remove(page.c_str());
}

TEST_F(Runner, AHangOnBoardTimeEndsTheRunWithTheHangStatus) {
    const std::string trace = tempPath("hang.csv");
    const char* argv[] = {"blink", "--virtual", "--hang-limit", "1s", "--trace", trace.c_str()};
    StdoutCapture out;
    testing::internal::CaptureStderr();
    const int status = norv::sketch::run(6, argv, printThenPoll, countLoop);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, norv::testbench::kHangStatus);
    EXPECT_EQ(out.text(), "hi");
    // The text stops at four decimals, so times from 1.000000 to 1.000099 s match: the hang is
    // noticed at a clock read, which may land a little past the limit.
    EXPECT_NE(err.find("blink: board code hung: a guarded section ran past its board-time limit "
                       "of 1.000000 s, at board time 1.0000"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("; last board call: millis()\n"), std::string::npos) << err;
    // The leading line break ties the match to the start of a line. Both characters stand at time
    // 0, before the polling moved the clock.
    EXPECT_NE(contents(trace).find("\n0,tx,0,h\n0,tx,0,i\n"), std::string::npos);
}

// The array has to be built outside EXPECT_EXIT: the preprocessor does not treat braces as
// grouping, so the commas in them would split the macro's arguments. The result of run() is
// dropped because the process is expected to end inside the call; a return from here fails the
// death test.
void runSpinning(const std::string& trace) {
    const char* argv[] = {"blink", "--virtual", "--watchdog", "50ms", "--trace", trace.c_str()};
    norv::sketch::run(6, argv, printThenSpin, countLoop);
}

TEST(RunnerDeathTest, ASpinWithoutBoardCallsEndsTheProgramWithTheHangStatus) {
    // In this style the child runs the test binary anew and reaches the statement through the
    // lines before it. tempPath() must therefore give the child the same names as the parent,
    // which reads the files afterwards.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string trace = tempPath("spin.csv");
    const std::string out = tempPath("spin.txt");
    EXPECT_EXIT(
        {
            if (freopen(out.c_str(), "w", stdout) == nullptr) {
                // Ends the child without the message that EXPECT_EXIT looks for, so a failed
                // redirection is not taken for a hang.
                _Exit(1);
            }
            runSpinning(trace);
        },
        testing::ExitedWithCode(norv::testbench::kHangStatus),
        "went 50 ms of wall time without a board call, at board time 0.000000 s; last board "
        "call: Serial.write\\(\\)");
    // EXPECT_EXIT matches just standard error, so the child's standard output went to a file.
    // Finding the text there shows that it was flushed before the process ended.
    EXPECT_EQ(contents(out), "hi");
    EXPECT_NE(contents(trace).find("\n0,tx,0,h\n0,tx,0,i\n"), std::string::npos);
}

// On the wall clock a wait sleeps: the run takes its time and next to no processor time.
TEST_F(Runner, ARealtimeRunSleepsThroughItsWaits) {
    const char* argv[] = {"blink", "--realtime", "--loops", "2"};
    // Adds up user and system time of the whole process, in seconds, so work on other threads of
    // the run counts as well.
    const auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double cpuBefore = cpu();
    const auto wallBefore = std::chrono::steady_clock::now();
    StdoutCapture out;
    EXPECT_EQ(norv::sketch::run(4, argv, countSetup,
                                [] {
                                    ++loops;
                                    delay(150);
                                }),
              0);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    // Two passes of delay(150) make at least 0.3 s. A wait that polled the clock would use about
    // as much processor time, so the limit of half that below tells sleeping from spinning.
    EXPECT_GE(wall, 0.3);
    EXPECT_LT(cpu() - cpuBefore, 0.15) << "the waits burnt processor time";
    EXPECT_EQ(loops, 2u);
}

}  // namespace

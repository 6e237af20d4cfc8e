// The sketch runner's command line: bounds, help, and every way an option can be wrong.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Options.h"
#include "temp_path.h"

namespace {

// One row of the table below: a command line and what parse() must make of it. Rows are filled by
// position, so a member added anywhere but at the end shifts every row. The loops, until and help
// of a row are compared only when its error is empty.
struct ParseCase {
    // Also becomes the last part of the test's name, so it has to be unique in the table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::vector<const char*> args;  // after the program name
    // Empty when the line sets no bound, which is not the same as a bound of 0: LoopsZero expects
    // 0, NoOptionsNoBound expects no value.
    std::optional<unsigned long> loops;
    // A bare number for --millis counts milliseconds and is scaled by 1000, so "250" gives 250000;
    // a value with its own unit is converted from that, so "1.5ms" gives 1500.
    std::optional<uint64_t> until;  // microseconds
    bool help;
    const char* error;  // "" when the line is understood
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// The large numbers sit right at the edges. 18446744073709551615 is the largest 64-bit count, and
// one more must be refused rather than wrap to 0. 18446744073709552 ms is the first whole number
// of milliseconds that no longer fits in 64 bits of microseconds: times 1000 it exceeds the
// maximum by 385. The literal for LargestCount needs an unsigned long of 64 bits.
const ParseCase kParseCases[] = {
    {"NoOptionsNoBound", {}, {}, {}, false, ""},
    {"Loops", {"--loops", "5"}, 5, {}, false, ""},
    {"LoopsAfterEquals", {"--loops=5"}, 5, {}, false, ""},
    {"LoopsZero", {"--loops", "0"}, 0, {}, false, ""},
    {"MillisCountsMilliseconds", {"--millis", "250"}, {}, 250000, false, ""},
    {"MillisTakesATime", {"--millis", "5s"}, {}, 5000000, false, ""},
    {"MillisTakesAFinerTime", {"--millis=1.5ms"}, {}, 1500, false, ""},
    {"BothBounds", {"--millis=7", "--loops", "3"}, 3, 7000, false, ""},
    {"TheLastRepeatWins", {"--loops", "1", "--loops", "2"}, 2, {}, false, ""},
    {"LargestCount", {"--loops", "18446744073709551615"}, 18446744073709551615UL, {}, false, ""},
    {"Help", {"--help"}, {}, {}, true, ""},
    {"CountOverflows",
     {"--loops", "18446744073709551616"},
     {},
     {},
     false,
     "invalid value '18446744073709551616' for --loops"},
    {"NegativeTime",
     {"--millis", "-5"},
     {},
     {},
     false,
     "invalid value '-5' for --millis: argument 2, expected a time; a time is a number with us, "
     "ms or s (250us, 1.5ms, 5s), or 0; or a number of milliseconds"},
    {"MillisOutOfRange",
     {"--millis", "18446744073709552"},
     {},
     {},
     false,
     "invalid value '18446744073709552' for --millis: argument 2, time out of range"},
    {"SignedCount", {"--loops=+5"}, {}, {}, false, "invalid value '+5' for --loops"},
    {"TrailingLetters", {"--loops", "5x"}, {}, {}, false, "invalid value '5x' for --loops"},
    {"EmptyValue", {"--loops="}, {}, {}, false, "invalid value '' for --loops"},
    {"MissingValue", {"--loops"}, {}, {}, false, "--loops needs a value N"},
    {"FlagWithValue", {"--help=yes"}, {}, {}, false, "--help takes no value"},
    {"UnknownOption", {"--loop", "5"}, {}, {}, false, "unknown option '--loop'"},
    {"Argument", {"5"}, {}, {}, false, "unknown option '5'"},
};

// Used by TEST_P only. Its instances run under the suite name Options/Parse, so they stay apart
// from the plain TEST(Parse, ...) cases below, which do not use this class.
class Parse : public testing::TestWithParam<ParseCase> {};

// Every row has its error compared in full. The options are looked at only for an understood line,
// so nothing is laid down here about what parse() leaves in them after a refusal.
TEST_P(Parse, ReadsTheCommandLine) {
    const ParseCase& c = GetParam();
    // The program name takes index 0, so the first real argument is number 1. The messages count
    // the same way: in "--millis -5" the value is argument 2.
    std::vector<const char*> argv = {"sketch"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The vector has no null pointer after its last entry, unlike the argv of main(), so the count
    // is the only thing that tells parse() where to stop.
    const norv::sketch::Parsed parsed =
        norv::sketch::parse(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(parsed.error, c.error);
    if (*c.error == '\0') {
        EXPECT_EQ(parsed.options.loops, c.loops);
        EXPECT_EQ(parsed.options.until, c.until);
        EXPECT_EQ(parsed.options.help, c.help);
    }
}

// The lambda replaces GoogleTest's default index with the row's name, giving for instance
// Options/Parse.ReadsTheCommandLine/LoopsZero, so that a filter on one row still finds it when
// rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Options, Parse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                             return info.param.name;
                         });

// The options that run the sketch on the test bench.
TEST(Parse, BenchOptions) {
    // Mixes the two ways of giving a value, "--trace=run.vcd" in one argument and "--serial-file"
    // followed by "in.txt", with flags that take none.
    const char* argv[] = {"s", "--virtual",  "--trace=run.vcd", "--serial-input",
                          "",  "--terminal", "--serial-file",   "in.txt"};
    // The count is written by hand and must match the array: a smaller one drops the last options
    // unnoticed, a larger one reads past its end. The same goes for the other literal counts
    // below.
    const norv::sketch::Parsed p = norv::sketch::parse(8, argv);
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.virtualTime);
    EXPECT_EQ(p.options.trace, "run.vcd");
    EXPECT_EQ(p.options.serialInput, std::string()) << "empty input is input";
    EXPECT_EQ(p.options.serialFile, "in.txt");
    // --serial-input reads --serial's escapes; its quotes and '@' are text.
    const char* escaped[] = {"s", "--serial-input", "set \"42\"@1s\\r\\n"};
    // The argument ends in four characters, backslash, r, backslash, n, which parse() turns into
    // two, carriage return and line feed. The "@1s" stays in the text instead of setting a time.
    EXPECT_EQ(norv::sketch::parse(3, escaped).options.serialInput, "set \"42\"@1s\r\n");
    EXPECT_TRUE(p.options.terminal);
    const char* noName[] = {"s", "--trace="};
    EXPECT_EQ(norv::sketch::parse(2, noName).error, "invalid value '' for --trace");
}

// The scripted inputs keep the order of the command line; a script file's come where it is.
TEST(Parse, ScriptedInputsAndThePinLog) {
    const std::string path = tempPath("script.txt");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before parse() opens it. Its comment line yields no input, leaving one from the
    // script.
    std::ofstream(path) << "# two\nserial \"b\"@1s\n";
    // The script stands between --pin and --serial, and -h comes before several other options, so
    // that the checks below can tell where the script's input lands and whether reading goes on
    // after the help flag.
    const char* argv[] = {"s",
                          "--pin",
                          "2=LOW@1ms",
                          "--script",
                          path.c_str(),
                          "-h",
                          "--serial=a\\n@0",
                          "--pin-log",
                          "stderr",
                          "--realtime",
                          "--hang-limit=2.5s",
                          "--watchdog",
                          "0",
                          "--idle-step",
                          "1us"};
    const norv::sketch::Parsed p = norv::sketch::parse(15, argv);
    ASSERT_EQ(p.error, "");
    // The order is that of the command line, not of time: the script's "b" is due at 1 s and still
    // comes before "a\n", which is due at 0.
    ASSERT_EQ(p.options.inputs.size(), 3u);
    EXPECT_EQ(p.options.inputs[0].kind, norv::sketch::Input::Level);
    EXPECT_EQ(p.options.inputs[1].bytes, "b");
    EXPECT_EQ(p.options.inputs[2].bytes, "a\n");
    // Asking for help does not end the parse: the options after -h are still read, as the checks
    // that follow show.
    EXPECT_TRUE(p.options.help);
    // Holds with no option for it on this line; --no-line-rate is the one listed in the usage
    // text.
    EXPECT_TRUE(p.options.lineRate);
    EXPECT_TRUE(p.options.realTime);
    EXPECT_EQ(p.options.pinLog, norv::sketch::Options::PinLog::Stderr);
    // Times are kept in microseconds, so 2.5 s is 2500000. A 0 needs no unit, as --watchdog shows,
    // while a bare 5 is refused in the table of faulty inputs below.
    EXPECT_EQ(p.options.hangLimit, 2500000u);
    EXPECT_EQ(p.options.watchdog, 0u);
    EXPECT_EQ(p.options.idleStep, 1u);
}

// Devices and their readings are inputs, from the flags and a script alike.
TEST(Parse, DevicesInHexOrDecimalWithTheirReadingsInOrder) {
    using norv::sketch::Input;
    // The process id keeps test processes running side by side from writing each other's script.
    const std::string path =
        testing::TempDir() + "options_devices_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << "i2c 0x48 = sensor\nspi 9 = thermocouple:300 # a kiln\n";
    // Only the first '=' parts an option from its value, so "--i2c=80=eeprom" carries "80=eeprom".
    // Addresses come as hex with either case of the x or as decimal, 80 being 0x50.
    const char* argv[] = {"s",        "--i2c",
                          "0x27=lcd", "--i2c=80=eeprom",
                          "--i2c",    "0X4f=sensor:30.5",
                          "--spi",    "10=thermocouple",
                          "--i2c",    "0x4f=35@2s,-5.25@+1s",
                          "--script", path.c_str()};
    const norv::sketch::Parsed p = norv::sketch::parse(12, argv);
    // Removed before the first assertion, since a failing ASSERT returns from the test at once and
    // would leave the file behind.
    remove(path.c_str());
    ASSERT_EQ(p.error, "");
    // One entry per device or reading, in command-line order with the script's last.
    // "35@2s,-5.25@+1s" becomes two entries: the '+' counts from the time before it, so the second
    // falls at 2 s + 1 s = 3000000. A sensor or thermocouple given no reading starts at 25.
    const struct {
        Input::Kind kind;
        // The I2C address or the SPI chip select pin; Input keeps either of them in its pin
        // member.
        uint8_t where;
        const char* model;
        // Compared exactly, which works because 30.5, -5.25 and the whole numbers here have exact
        // binary forms.
        double reading;
        uint64_t time;
    } expected[] = {
        {Input::I2cDevice, 0x27, "lcd", 0, 0},       {Input::I2cDevice, 80, "eeprom", 0, 0},
        {Input::I2cDevice, 0x4F, "sensor", 30.5, 0}, {Input::SpiDevice, 10, "thermocouple", 25, 0},
        {Input::I2cReading, 0x4F, "", 35, 2000000},  {Input::I2cReading, 0x4F, "", -5.25, 3000000},
        {Input::I2cDevice, 0x48, "sensor", 25, 0},   {Input::SpiDevice, 9, "thermocouple", 300, 0},
    };
    // An ASSERT, because the loop below indexes inputs by the length of expected and would run
    // past the end of a shorter list.
    ASSERT_EQ(p.options.inputs.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        const Input& in = p.options.inputs[k];
        EXPECT_EQ(in.kind, expected[k].kind) << k;
        EXPECT_EQ(in.pin, expected[k].where) << k;
        EXPECT_EQ(in.model, expected[k].model) << k;
        EXPECT_EQ(in.reading, expected[k].reading) << k;
        EXPECT_EQ(in.time, expected[k].time) << k;
    }
}

TEST(Parse, AFaultyInputNamesItsArgumentOrLineAndItsColumn) {
    const std::string path = tempPath("bad_script.txt");
    std::ofstream(path) << "pin 2 = LOW@0\n  analog A0 = 2000@1s\n";
    const std::string missing = testing::TempDir() + "no/such/script.txt";
    const std::string dir = testing::TempDir();
    // Columns count from 1 within the value, not the whole argument: in "2=LOW@12x" the x is
    // column 9. Something absent is reported one past the end, so "39" without its '=' gives
    // column 3. Conflicts between devices and readings are judged after the whole line is read:
    // "--spi 10=-1@2s" stands before its thermocouple and is still refused for its range, not for
    // a missing device.
    const struct {
        // Some entries point into path, missing and dir above, so those strings must outlive the
        // table and stay unchanged.
        std::vector<const char*> args;
        std::string error;
    } cases[] = {
        {{"--pin", "2=LOW@12x"},
         "invalid value '2=LOW@12x' for --pin: argument 2, column 9: a time needs a unit: us, ms "
         "or s"},
        {{"--loops", "1", "--serial=\"a@0"},
         "invalid value '\"a@0' for --serial: argument 3, column 5: the text has no closing '\"'"},
        {{"--script", path.c_str()},
         path + ":2:15: an analog value 0..1023 out of range (at most 1023)"},
        {{"--script", missing.c_str()},
         "the script: cannot read " + missing + ": No such file or directory"},
        {{"--script", dir.c_str()},
         "the script: cannot read " + dir + ": it is a folder, not a file"},
        {{"--i2c", "0x27=lcd", "--i2c", "39=eeprom"},
         "I2C 0x27 has two devices, lcd and eeprom; a place takes one"},
        {{"--trace-limit", "0"},
         "invalid value '0' for --trace-limit: argument 2, a count of entries, 1..268435456"},
        {{"--virtual", "--realtime"}, "--virtual and --realtime exclude each other"},
        {{"--pin-log", "trace"}, "--pin-log trace needs --trace FILE"},
        {{"--pin-log", "file"}, "invalid value 'file' for --pin-log"},
        // Every time option takes the grammar's times, and a refusal says what one looks like.
        {{"--hang-limit", "5"},
         "invalid value '5' for --hang-limit: argument 2, a time needs a unit: us, ms or s; a "
         "time is a number with us, ms or s (250us, 1.5ms, 5s), or 0"},
        {{"--watchdog", "+1s"},
         "invalid value '+1s' for --watchdog: argument 2, expected a time; a time is a number "
         "with us, ms or s (250us, 1.5ms, 5s), or 0"},
        {{"--idle-step=1s 2"},
         "invalid value '1s 2' for --idle-step: argument 1, text after the time; a time is a "
         "number with us, ms or s (250us, 1.5ms, 5s), or 0"},
        {{"--serial-input", "1\\q"},
         "invalid value '1\\q' for --serial-input: argument 2, column 2: unknown escape (\\n "
         "\\r \\t \\0 \\\\ \\\" \\xHH)"},
        {{"--i2c", "0x80=lcd"},
         "invalid value '0x80=lcd' for --i2c: argument 2, column 1: an I2C address is "
         "0x00..0x7F (0..127 in decimal)"},
        {{"--i2c", "0x2g=lcd"},
         "invalid value '0x2g=lcd' for --i2c: argument 2, column 4: expected '=' after the "
         "address"},
        {{"--i2c=39"},
         "invalid value '39' for --i2c: argument 1, column 3: expected '=' after the address"},
        {{"--i2c", "0x27=oled"},
         "invalid value '0x27=oled' for --i2c: argument 2, column 6: no I2C model 'oled'; the "
         "models are lcd, lcd20x4, eeprom and sensor"},
        {{"--spi", "10=sensor"},
         "invalid value '10=sensor' for --spi: argument 2, column 4: no SPI model 'sensor'; the "
         "models are thermocouple"},
        {{"--i2c", "0x27=lcd:5"},
         "invalid value '0x27=lcd:5' for --i2c: argument 2, column 6: lcd takes no reading"},
        {{"--i2c", "0x48=sensor:warm"},
         "invalid value '0x48=sensor:warm' for --i2c: argument 2, column 13: expected a "
         "reading: a number such as 30 or -5.5"},
        // What the whole command line says of its devices.
        {{"--i2c", "0x48=30@1s"}, "a reading for I2C 0x48, where no device is attached"},
        {{"--i2c", "0x50=eeprom", "--i2c", "0x50=20@0"},
         "a reading for I2C 0x50, where eeprom takes none"},
        {{"--i2c", "0x48=sensor", "--i2c", "72=eeprom"},
         "I2C 0x48 has two devices, sensor and eeprom; a place takes one"},
        {{"--i2c", "0x48=sensor:130"}, "I2C 0x48: sensor reads -55 to 125, not 130"},
        {{"--spi", "10=-1@2s", "--spi", "10=thermocouple"},
         "SPI chip select 10: thermocouple reads 0 to 1023.75, not -1"},
        {{"--scenario", "a.test.yaml"},
         "--scenario, --timeout, --expect-text and --fail-text need --circuit FILE"},
        {{"--circuit-board", "uno1"}, "--circuit-board needs --circuit FILE"},
        {{"--circuit", "d.json", "--circuit-board", "uno1", "--scenario", "a.test.yaml"},
         "--scenario, --expect-text and --fail-text run on a circuit of one board, not on one "
         "board of several"},
        {{"--circuit", "d.json", "--timeout", "10x"},
         "invalid value '10x' for --timeout: argument 4, a time needs a unit: us, ms or s; a time "
         "is a number with us, ms or s (250us, 1.5ms, 5s), or 0; or a number of milliseconds"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"s"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The whole message is compared, so any change of wording in the parser has to be made
        // here too.
        EXPECT_EQ(norv::sketch::parse(static_cast<int>(argv.size()), argv.data()).error, c.error);
    }
}

TEST(Usage, NamesTheProgramAndEveryOption) {
    const std::string text = norv::sketch::usage("blink");
    // rfind() with position 0 can match only at the very start, so a result of 0 means that the
    // text begins with this synopsis. An option added to the usage line must be added here in the
    // same place.
    EXPECT_EQ(
        text.rfind(
            "usage: blink [--loops N] [--millis TIME] [--virtual] [--trace FILE] [--trace-limit N] "
            "[--display FILE] [--html FILE] [--screenshots DIR] [--serial-input TEXT] "
            "[--serial-file FILE] [--terminal] [--realtime] "
            "[--no-line-rate] [--pin PIN=LEVEL@TIME,...] [--analog PIN=VALUE@TIME,...] "
            "[--serial TEXT@TIME,...] [--script FILE] [--pin-log WHERE] "
            "[--hang-limit TIME] [--watchdog TIME] [--idle-step TIME] [--i2c ADDRESS=MODEL] "
            "[--spi PIN=MODEL] [--circuit FILE] [--circuit-board ID] [--scenario FILE] [--timeout "
            "TIME] "
            "[--expect-text TEXT] [--fail-text TEXT] [--help]\n",
            0),
        0u)
        << text;
    // Each piece starts with a newline, so it has to begin a line of its own in the help. Some are
    // cut short on purpose of matching only how the line begins, which leaves the rest of its
    // wording free.
    for (const char* line :
         {"\n  --loops N             stop after N calls of loop()\n",
          "\n  --millis TIME         stop before",
          "\n  --serial-input TEXT   TEXT arrives on Serial at the start; it reads the escapes",
          "\n  --pin PIN=LEVEL@TIME,...\n                        the input's level",
          "\n  --help                print this text and exit (also -h)\n", "\nScripted inputs",
          "\n  TIME   board time: "}) {
        // Searches the whole text each time, so the order of the descriptions is not checked.
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

}  // namespace

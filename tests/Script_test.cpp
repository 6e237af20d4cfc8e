// The scripted inputs' grammar: what each statement schedules, and where a fault is reported.
#include "Script.h"

#include <Arduino.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// How a failed comparison shows an input.
namespace norv::sketch {
// Has to stand in the namespace of Input, where googletest's argument-dependent lookup finds it.
// The pin is widened to int in the output because a uint8_t would print as a character.
void PrintTo(const Input& in, std::ostream* os);
void PrintTo(const Input& in, std::ostream* os) {
    *os << "{kind " << in.kind << ", pin " << int{in.pin} << ", value " << in.value << ", \""
        << in.bytes << "\" at " << in.time << " us}";
}
}  // namespace norv::sketch

namespace {

using norv::sketch::Input;

// Times are in microseconds, as the parser delivers them, so a step at 1200ms is expected as
// 1200000.
Input level(uint8_t pin, int value, uint64_t time) {
    Input in;
    in.kind = Input::Level;
    in.pin = pin;
    in.value = value;
    in.time = time;
    return in;
}

// Takes the number of the pin, not of the channel: analog input 7 is written A0 + 7 in the
// expected values.
Input analog(uint8_t pin, int value, uint64_t time) {
    Input in = level(pin, value, time);
    in.kind = Input::Analog;
    return in;
}

// Takes a std::string so that the text can hold zero bytes; a caller with one inside has to give
// the length, since a plain literal would end there.
Input serial(const std::string& bytes, uint64_t time) {
    Input in;
    in.kind = Input::Serial;
    in.bytes = bytes;
    in.time = time;
    return in;
}

struct StatementCase {
    const char* name;
    const char* what;
    std::string text;
    std::vector<Input> expected;  // when there is no fault
    // Columns count from 1, which leaves 0 free to mean a statement without a fault; the test
    // chooses its checks by this field.
    size_t column = 0;            // of the fault; 0 for none
    const char* message = "";     // a part of the fault's message
};

void PrintTo(const StatementCase& c, std::ostream* os) {
    *os << c.name;
}

const StatementCase kStatementCases[] = {
    {"Press", "pin", "2=LOW@1200ms,HIGH@1300ms", {level(2, 0, 1200000), level(2, 1, 1300000)}},
    {"Bounce",
     "pin",
     "2 = LOW@1s, HIGH@+0.3ms, LOW @ +250us, 1@1.5s",
     {level(2, 0, 1000000), level(2, 1, 1000300), level(2, 0, 1000550), level(2, 1, 1500000)}},
    {"AnalogByName", "analog", "A0=512@0", {analog(A0, 512, 0)}},
    {"AnalogByChannel",
     "analog",
     "7=1023@2s,0@+1s",
     {analog(A0 + 7, 1023, 2000000), analog(A0 + 7, 0, 3000000)}},
    {"DigitalNumberIsThePin", "pin", "7=1@0", {level(7, 1, 0)}},
    {"HighestPin", "pin", "21=0@0", {level(21, 0, 0)}},
    {"SerialUnquoted", "serial", "42\\n@300ms", {serial("42\n", 300000)}},
    {"SerialUnquotedUpToTheLastAt", "serial", "a@b@1s", {serial("a@b", 1000000)}},
    {"SerialQuotedList",
     "serial",
     "\"x,y\\\"\" @ 1ms, \"\\x00\\xfF\\\\\\r\\t\"@+1ms",
     {serial("x,y\"", 1000), serial(std::string("\0\xff\\\r\t", 5), 2000)}},
    {"LargestTime", "serial", "\"\"@18446744073709551615us", {serial("", UINT64_MAX)}},
    {"NoUnit", "pin", "2=LOW@1200", {}, 11, "a time needs a unit"},
    {"UnknownUnit", "pin", "2=LOW@5min", {}, 8, "a time needs a unit"},
    {"FinerThanAMicrosecond", "pin", "2=LOW@1.0005ms", {}, 7, "finer than a microsecond"},
    {"NoDigitsAfterThePoint", "pin", "2=LOW@1.ms", {}, 9, "digits after '.'"},
    {"TimeOverflows", "pin", "2=LOW@18446744073709551s", {}, 7, "time out of range"},
    {"RelativeOverflows", "serial", "\"\"@18446744073709551615us,\"\"@+1us", {}, 30, "range"},
    {"BackInTime", "pin", "2=LOW@2s,HIGH@1s", {}, 15, "before the one before it"},
    {"BadLevel", "pin", "2=high@0", {}, 3, "expected a level"},
    {"NoPin", "pin", "=LOW@0", {}, 1, "expected a pin"},
    {"PinTooHigh", "pin", "256=LOW@0", {}, 1, "out of range"},
    {"PinNotOnTheBoard",
     "pin",
     "22=LOW@0",
     {},
     1,
     "no pin 22 on this board: it has 22 pins, 0..21"},
    {"AnalogPinNotOnTheBoard", "analog", "200=5@0", {}, 1, "no pin 200 on this board"},
    {"NoSuchAnalogInput", "analog", "A8=5@0", {}, 1, "no analog input A8"},
    {"AnalogTooHigh", "analog", "A0=1024@0", {}, 4, "out of range"},
    {"NoEquals", "pin", "2 LOW@0", {}, 3, "'=' after the pin"},
    {"NoAt", "pin", "2=LOW", {}, 6, "'@' and a time"},
    {"TrailingText", "pin", "2=LOW@0 HIGH@1s", {}, 9, "',' and another step"},
    {"EmptyStep", "pin", "2=LOW@0,", {}, 9, "expected a level"},
    {"UnclosedText", "serial", "\"abc@0", {}, 7, "no closing"},
    {"UnknownEscape", "serial", "a\\qb@0", {}, 2, "unknown escape"},
    {"ShortHexEscape", "serial", "\\x4@0", {}, 1, "two hex digits"},
    {"SerialWithoutTime", "serial", "hello", {}, 6, "expected '@'"},
    // What a shell leaves of "set 42\n"@300ms,"set x\n"@600ms: one text at 600 ms, unless refused.
    {"SerialStepsWithoutQuotes",
     "serial",
     "set 42\\n@300ms,set x\\n@600ms",
     {},
     9,
     "holds '@300ms,', so it would arrive whole at the last time: quote each text"},
    {"SerialRelativeStepWithoutQuotes", "serial", "a @ +1ms , b@2ms", {}, 3, "holds '@ +1ms ,'"},
    {"SerialAtAndCommaThatAreNoStep", "serial", "a@b,c@1s", {serial("a@b,c", 1000000)}},
};

class Statement : public testing::TestWithParam<StatementCase> {};

TEST_P(Statement, SchedulesItsInputsOrNamesTheColumnOfItsFault) {
    const StatementCase& c = GetParam();
    // The entry already in the list shows that parseStatement() appends to what it is given and,
    // on a fault, leaves that as it was, even when earlier steps of the same statement were good.
    std::vector<Input> out = {serial("before", 0)};
    const norv::sketch::ScriptError e = norv::sketch::parseStatement(c.what, c.text, out);
    if (c.column == 0) {
        EXPECT_EQ(e.message, "");
        std::vector<Input> expected = {serial("before", 0)};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected);
    } else {
        EXPECT_EQ(e.column, c.column) << e.message;
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        EXPECT_EQ(out.size(), 1u) << "a faulty statement schedules nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Script, Statement, testing::ValuesIn(kStatementCases),
                         [](const testing::TestParamInfo<StatementCase>& info) {
                             return info.param.name;
                         });

TEST(Script, ReadsAStatementALineWithComments) {
    // Puts the tolerated forms into one text: a byte-order mark, both kinds of line end, an empty
    // line, indentation, a comment after a statement, a '#' inside quotes that belongs to the
    // text, and a last line without a line end.
    const std::string text =
        "\xEF\xBB\xBF# a press with a bounce, then a reading (after a byte-order mark)\r\n"
        "\n"
        "  pin 2 = LOW@1s, HIGH@+0.2ms   # the contact bounces\n"
        "analog A1=100@0\r\n"
        "serial \"# not a comment\\n\"@2s\n"
        "serial go\\n@3s";
    std::vector<Input> out;
    const norv::sketch::ScriptResult r = norv::sketch::parseScript(text, out);
    EXPECT_EQ(r.error.message, "");
    // The inputs come in the order of the script, not of their times: the analog step at 0 stays
    // behind the two pin steps at 1 s.
    const std::vector<Input> expected = {
        level(2, 0, 1000000), level(2, 1, 1000200), analog(A0 + 1, 100, 0),
        serial("# not a comment\n", 2000000), serial("go\n", 3000000)};
    EXPECT_EQ(out, expected);
}

TEST(Script, NamesTheLineAndColumnOfTheFirstFaultAndSchedulesNothing) {
    struct Case {
        // A std::string with an explicit length carries the case with a zero byte: 13 characters
        // for the first line, 6 up to the '=', the zero and 6 more make 26.
        std::string text;
        size_t line;
        size_t column;
        const char* message;
    };
    // Lines and columns count from 1, empty lines are counted, and columns include the indentation
    // and the statement's word: in "  pin 3 = HIGH@5 # no unit" the 5 is column 16, so the missing
    // unit is at 17. The fourth line of that text is faulty too, but the first fault is the one
    // reported.
    const Case cases[] = {
        {"pin 2=LOW@0\n\n  pin 3 = HIGH@5 # no unit\npin x", 3, 17, "unit"},
        {"pin 2=LOW@0\n  delay 5ms\n", 2, 3,
         "expected a statement: pin, analog, serial, i2c or spi"},
        {"serial \"a\\qb\"@0", 1, 10, "unknown escape"},
        {"Pin 2=LOW@0", 1, 1, "expected a statement"},
        {std::string("pin 2=LOW@0\r\npin 3=\0HIGH@0", 26), 2, 7, "expected a level"},
        {"\xFF\xFEpin 2=LOW@0", 1, 1, "expected a statement"},
    };
    for (const Case& c : cases) {
        std::vector<Input> out;
        const norv::sketch::ScriptResult r = norv::sketch::parseScript(c.text, out);
        EXPECT_EQ(r.line, c.line) << c.text;
        EXPECT_EQ(r.error.column, c.column) << c.text;
        EXPECT_NE(r.error.message.find(c.message), std::string::npos) << r.error.message;
        // Several of the texts begin with a good statement, whose input must not be left behind
        // when a later line fails.
        EXPECT_TRUE(out.empty()) << c.text;
    }
}

TEST(Script, ReadsATextAloneWithEveryCharacterItsOwn) {
    std::string out = "kept";
    // Quotes, '@' and ',' have no meaning to parseText(), which resolves just the escapes: \x41
    // becomes 'A' and \n a line break. The result replaces the old content of out and is not
    // appended to it.
    EXPECT_EQ(norv::sketch::parseText("\"a\"@1s,\\x41\\n", out).message, "");
    EXPECT_EQ(out, "\"a\"@1s,A\n");
    const norv::sketch::ScriptError e = norv::sketch::parseText("ab\\q", out);
    // The column is that of the backslash that opens the unknown escape, after 'a' and 'b'.
    EXPECT_EQ(e.column, 3u);
    EXPECT_NE(e.message.find("unknown escape"), std::string::npos) << e.message;
    EXPECT_EQ(out, "\"a\"@1s,A\n") << "a fault sets nothing";
}

TEST(Script, ReadsATimeAlone) {
    uint64_t t = 0;
    EXPECT_TRUE(norv::sketch::parseTime("2.5s", t));
    EXPECT_EQ(t, 2500000u);
    EXPECT_TRUE(norv::sketch::parseTime("0", t));
    EXPECT_EQ(t, 0u);
    // Zero is the one number accepted without a unit. A '+' is refused because a time by itself
    // has no earlier step to count from, and text after the time is a fault, not ignored.
    for (const char* bad : {"", "5", "+5s", "5s 1", "s"}) {
        EXPECT_FALSE(norv::sketch::parseTime(bad, t)) << bad;
    }
}

}  // namespace

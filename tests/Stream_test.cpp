// Stream's timed reads, parsing, buffer reads and search, over a device that serves a fixed
// byte string.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "devices.h"

namespace {

using namespace std::string_literals;

// One call of a parser on a fixed input. The parser is wrapped to return double so that integer
// and float rows share a table; rest is the input it must leave unread.
struct ParseRow {
    const char* name;
    std::string input;
    std::function<double(ScriptedStream&)> parse;
    double value;
    std::string rest;
};

void PrintTo(const ParseRow& row, std::ostream* os) {
    *os << row.name;
}

class Parsing : public testing::TestWithParam<ParseRow> {};

// Checks the value and then what is still unread, since a parser that takes one byte too many can
// still give the right number.
TEST_P(Parsing, GivesTheNumberAndLeavesTheRest) {
    const ParseRow& row = GetParam();
    ScriptedStream in(row.input);
    const double got = row.parse(in);
    // Whole values are compared exactly; trunc, unlike a cast to long, is defined for the
    // saturated rows, whose values lie just past the range of long.
    if (row.value == trunc(row.value)) {
        EXPECT_EQ(got, row.value);
    } else {
        // A fraction such as 1.23 has no exact binary form, so the two are compared to within a
        // few units in the last place of a float.
        EXPECT_FLOAT_EQ(static_cast<float>(got), static_cast<float>(row.value));
    }
    EXPECT_EQ(in.rest(), row.rest);
}

double parseInt(ScriptedStream& s) {
    return static_cast<double>(s.parseInt());
}
double parseFloat(ScriptedStream& s) {
    return s.parseFloat();
}
// The skip character is captured by value because the returned function is called long after this
// one has returned.
std::function<double(ScriptedStream&)> parseIntSkipping(char skip) {
    return [skip](ScriptedStream& s) { return static_cast<double>(s.parseInt(skip)); };
}
std::function<double(ScriptedStream&)> parseFloatSkipping(char skip) {
    return [skip](ScriptedStream& s) { return static_cast<double>(s.parseFloat(skip)); };
}

// With a 64-bit long, LONG_MAX is 2^63 - 1, which a double cannot hold; the conversion rounds it
// to 2^63. The saturated float row expects exactly this rounded value.
const double kLongMax = static_cast<double>(LONG_MAX);

// Text before the number is dropped, a lone point included, so "x.5" gives 5 and not 0.5. Once a
// fraction has begun, a second point is passed over and the scaling goes on: "1.2.3" gives 1.23.
// In "--5" the first minus is taken and the second ends the number before it has a digit, so the
// result is 0 and "-5" is left. Where char is signed, '\xFF' equals -1, the result of a read that
// timed out, so those rows also check that skipping it still ends. Literals are split after \xE9
// because a hex escape would take the following digit too.
INSTANTIATE_TEST_SUITE_P(
    Stream, Parsing,
    testing::Values(
        ParseRow{"SkipCharInsideANumber", "ab-12,345x", parseIntSkipping(','), -12345, "x"},
        ParseRow{"StopsAtTheFirstNonDigit", "12 34", parseInt, 12, " 34"},
        ParseRow{"SecondMinusEndsTheNumber", "--5", parseInt, 0, "-5"},
        ParseRow{"MinusAfterDigitsEndsTheNumber", "5-3", parseInt, 5, "-3"},
        ParseRow{"MinusIgnoredWhenItIsTheSkipChar", "-5", parseIntSkipping('-'), 5, ""},
        ParseRow{"NoDigitsConsumesEverything", "abc", parseInt, 0, ""},
        ParseRow{"NoInputAtAll", "", parseInt, 0, ""},
        ParseRow{"PointBeforeDigitsIsDiscarded", "x.5", parseFloat, 5, ""},
        ParseRow{"NegativeFraction", "-3.25;", parseFloat, -3.25, ";"},
        ParseRow{"SecondPointKeepsScaling", "1.2.3", parseFloat, 1.23, ""},
        ParseRow{"FloatWithoutFraction", "42 ", parseFloat, 42, " "},
        ParseRow{"FloatNoInput", "", parseFloat, 0, ""},
        ParseRow{"HighSkipCharNeverMatchesInParseInt",
                 "1\xE9"
                 "2",
                 parseIntSkipping('\xE9'), 1,
                 "\xE9"
                 "2"},
        ParseRow{"HighSkipCharMatchesBytesInParseFloat",
                 "1\xE9"
                 "2",
                 parseFloatSkipping('\xE9'), 12, ""},
        ParseRow{"SkipFFEndsAtTimeOutInParseInt", "12", parseIntSkipping('\xFF'), 12, ""},
        ParseRow{"SkipFFEndsAtTimeOutInParseFloat",
                 "1\xFF"
                 "2",
                 parseFloatSkipping('\xFF'), 12, ""},
        // A zero byte is a byte like any other: it ends a number unless it is the skip character,
        // and the public forms skip the byte NO_SKIP_CHAR stands for, not it. ("\000" and "\001"
        // are the bytes 0 and 1.)
        ParseRow{"ZeroByteBeforeTheNumberIsDiscarded", "\0-12"s, parseInt, -12, ""},
        ParseRow{"ZeroByteBeforeAFloatIsDiscarded", "\0-1.5"s, parseFloat, -1.5, ""},
        ParseRow{"ZeroByteEndsAnInteger", "1\0002"s, parseInt, 1, "\0002"s},
        ParseRow{"ZeroByteEndsAFloat", "1.5\0002"s, parseFloat, 1.5, "\0002"s},
        ParseRow{"ZeroSkipCharInParseInt", "1\0002"s, parseIntSkipping('\0'), 12, ""},
        ParseRow{"ZeroSkipCharInParseFloat", "1.\0005"s, parseFloatSkipping('\0'), 1.5, ""},
        ParseRow{"PublicParseIntSkipsByteOne", "1\0012", parseInt, 12, ""},
        ParseRow{"PublicParseFloatSkipsByteOne", "1.\0015", parseFloat, 1.5, ""},
        ParseRow{"LongFractionKeepsItsValue", "3.14159265358979323846;", parseFloat,
                 3.14159265358979323846, ";"},
        ParseRow{"LongFractionOfZeros", "-2.500000000000000000000000", parseFloat, -2.5, ""},
        ParseRow{"FloatDigitsPastLongSaturate", "99999999999999999999999", parseFloat, kLongMax,
                 ""}),
    [](const testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

// parseInt's results near the ends of long, compared as longs: a double cannot tell LONG_MAX
// from its neighbours.
struct SaturationRow {
    // The expected value is a long, and the rows' digits are the limits of a 64-bit long.
    const char* name;
    std::string input;
    long value;
    std::string rest;
};

void PrintTo(const SaturationRow& row, std::ostream* os) {
    *os << row.name;
}

class Saturation : public testing::TestWithParam<SaturationRow> {};

// Digits past the limit no longer change the value but are still consumed: after
// 99999999999999999999999x just the "x" is left, so the tail of a long number is not read as
// another number.
TEST_P(Saturation, ParseIntStopsAtTheEndsOfLong) {
    const SaturationRow& row = GetParam();
    ScriptedStream in(row.input);
    EXPECT_EQ(in.parseInt(), row.value);
    EXPECT_EQ(in.rest(), row.rest);
}

// The rows step across each limit by one. The negative side reaches one further than the positive:
// -9223372036854775808 is LONG_MIN itself, though the same digits without the sign are already
// past LONG_MAX and saturate.
INSTANTIATE_TEST_SUITE_P(
    Stream, Saturation,
    testing::Values(SaturationRow{"BelowLargest", "9223372036854775806", LONG_MAX - 1, ""},
                    SaturationRow{"Largest", "9223372036854775807", LONG_MAX, ""},
                    SaturationRow{"PastLargest", "9223372036854775808", LONG_MAX, ""},
                    SaturationRow{"DigitPastLargest", "92233720368547758070", LONG_MAX, ""},
                    SaturationRow{"FarPastLargest", "99999999999999999999999x", LONG_MAX, "x"},
                    SaturationRow{"AboveSmallest", "-9223372036854775807", LONG_MIN + 1, ""},
                    SaturationRow{"Smallest", "-9223372036854775808", LONG_MIN, ""},
                    SaturationRow{"PastSmallest", "-9223372036854775809", LONG_MIN, ""},
                    SaturationRow{"DigitPastSmallest", "-92233720368547758080", LONG_MIN, ""},
                    SaturationRow{"FarPastSmallest", "-99999999999999999999999", LONG_MIN, ""}),
    [](const testing::TestParamInfo<SaturationRow>& info) { return std::string(info.param.name); });

// The space that ended the first number is still unread, and the second call drops it as text
// before a number. The third call finds no input left, which gives 0, the same as a parsed zero.
TEST(Stream, ParseIntAgainReadsTheNextNumber) {
    ScriptedStream in(std::string("12 34"));
    EXPECT_EQ(in.parseInt(), 12);
    EXPECT_EQ(in.parseInt(), 34);
    EXPECT_EQ(in.parseInt(), 0);
}

// One search: whether it succeeds and what it leaves unread. The search is a function so that a
// row can use any overload of find or findUntil.
struct FindRow {
    const char* name;
    std::string input;
    std::function<bool(ScriptedStream&)> find;
    bool found;
    std::string rest;
};

void PrintTo(const FindRow& row, std::ostream* os) {
    *os << row.name;
}

class Finding : public testing::TestWithParam<FindRow> {};

// A search stops right after the byte that decides it, whether that byte completes the target or
// the terminator; a search that finds neither takes the whole input.
TEST_P(Finding, ConsumesThroughTheCompletingByte) {
    const FindRow& row = GetParam();
    ScriptedStream in(row.input);
    EXPECT_EQ(row.find(in), row.found);
    EXPECT_EQ(in.rest(), row.rest);
}

// The pointer is captured, not the text, so a target has to outlive the row; string literals do. A
// null pointer is passed on as it is, for the rows that test it.
std::function<bool(ScriptedStream&)> find(const char* target) {
    return [target](ScriptedStream& s) { return s.find(target); };
}
std::function<bool(ScriptedStream&)> findUntil(const char* target, const char* terminator) {
    return [=](ScriptedStream& s) { return s.findUntil(target, terminator); };
}
// Gives a literal the type that selects the byte overloads of find and findUntil.
const uint8_t* bytes(const char* s) {
    return reinterpret_cast<const uint8_t*>(s);
}

// In OverlapAfterARepeat the third 'a' of "aaab" does not fit "aab", but the last two letters are
// still its first two, so the match goes on with 'b'; starting afresh there would miss it.
// Whichever string completes first decides: in "abc" the terminator "b" is complete at the second
// byte, before the target "abc". If both complete on the same byte, as "ab" and "b" do, the target
// wins. An empty target is found, and an empty terminator ends the search, without a read. A given
// length cuts the string, so "abc" with 2 searches for "ab".
INSTANTIATE_TEST_SUITE_P(
    Stream, Finding,
    testing::Values(
        FindRow{"Plain", "say OK now", find("OK"), true, " now"},
        FindRow{"Absent", "nothing", find("OK"), false, ""},
        FindRow{"OverlapAfterARepeat", "aaabX", find("aab"), true, "X"},
        FindRow{"OverlapInsideTheTarget", "ababacZ", find("abac"), true, "Z"},
        FindRow{"LongOverlap", "abaabaabaabbY", find("abaabb"), true, "Y"},
        FindRow{"TerminatorFirst", "xERRxOK", findUntil("OK", "ERR"), false, "xOK"},
        FindRow{"TargetFirst", "xOKxERR", findUntil("OK", "ERR"), true, "xERR"},
        FindRow{"TargetWinsATie", "ab", findUntil("ab", "b"), true, ""},
        FindRow{"TerminatorCompletesEarlier", "abc", findUntil("abc", "b"), false, "c"},
        FindRow{"EmptyTargetWithoutReading", "abc", find(""), true, "abc"},
        FindRow{"EmptyTerminatorWithoutReading", "abc", findUntil("a", ""), false, "abc"},
        FindRow{"NullTargetWithoutReading", "abc", find(nullptr), false, "abc"},
        FindRow{"NullTargetUntil", "abc", findUntil(nullptr, "b"), false, "abc"},
        FindRow{"NullTerminatorIsNone", "abc", findUntil("b", nullptr), true, "c"},
        FindRow{"HighCharactersNeverMatch", "\xE9x", find("\xE9"), false, ""},
        FindRow{"LengthLimitsTheTarget", "xabz", [](ScriptedStream& s) { return s.find("abc", 2); },
                true, "z"},
        FindRow{"LengthsOfTheFourArgumentForm", "xERRyOK",
                [](ScriptedStream& s) { return s.findUntil("OKAY", 2, "ERRX", 3); }, false, "yOK"},
        FindRow{"Bytes", "zzab!", [](ScriptedStream& s) { return s.find(bytes("ab")); }, true, "!"},
        FindRow{"BytesWithLength", "zzab!",
                [](ScriptedStream& s) { return s.find(bytes("abc"), 2); }, true, "!"},
        FindRow{"BytesUntil", "xERRxOK",
                [](ScriptedStream& s) { return s.findUntil(bytes("OK"), "ERR"); }, false, "xOK"},
        FindRow{"BytesUntilWithLengths", "xOKxERR",
                [](ScriptedStream& s) { return s.findUntil(bytes("OK"), 2, "ERR", 3); }, true,
                "xERR"},
        FindRow{"NullBytes", "ab",
                [](ScriptedStream& s) { return s.find(static_cast<const uint8_t*>(nullptr)); },
                false, "ab"},
        // A null target is never found, whatever length comes with it, and nothing is read.
        FindRow{"NullTargetWithLength", "ab",
                [](ScriptedStream& s) { return s.find(static_cast<const char*>(nullptr), 2); },
                false, "ab"},
        FindRow{"NullTargetWithLengthZero", "ab",
                [](ScriptedStream& s) { return s.find(static_cast<const char*>(nullptr), 0); },
                false, "ab"},
        FindRow{"NullBytesWithLength", "ab",
                [](ScriptedStream& s) { return s.find(static_cast<const uint8_t*>(nullptr), 2); },
                false, "ab"},
        FindRow{"NullTargetUntilWithLengths", "ab",
                [](ScriptedStream& s) {
                    // The typed null selects the char overload; a bare nullptr would fit the byte
                    // overload as well.
                    return s.findUntil(static_cast<const char*>(nullptr), 2, "b", 1);
                },
                false, "ab"},
        FindRow{"NullBytesUntil", "ab",
                [](ScriptedStream& s) {
                    return s.findUntil(static_cast<const uint8_t*>(nullptr), "b");
                },
                false, "ab"},
        FindRow{"NullBytesUntilWithLengths", "ab",
                [](ScriptedStream& s) {
                    // Length 0 does not turn a null target into an empty one: an empty target is
                    // found at once, a null one is not found.
                    return s.findUntil(static_cast<const uint8_t*>(nullptr), 0, "b", 1);
                },
                false, "ab"},
        // Zero bytes are input like any other, in the input and in a target given its length.
        FindRow{"PastAZeroByte", "x\0OK!"s, find("OK"), true, "!"},
        FindRow{"TargetWithAZeroByte", "a\0a\0b!"s,
                [](ScriptedStream& s) { return s.find("a\0b", 3); }, true, "!"}),
    [](const testing::TestParamInfo<FindRow>& info) { return std::string(info.param.name); });

// The empty target wins although it is second in the list and the first one matches the very first
// byte: it is complete before anything has been read, which the count of reads confirms.
TEST(Stream, FindMultiEmptyTargetWinsAtOnce) {
    ScriptedStream in(std::string("x"));
    ScriptedStream::MultiTarget targets[] = {{"x", 1, 0}, {"", 0, 0}};
    EXPECT_EQ(in.findMulti(targets, 2), 1);
    EXPECT_EQ(in.reads, 0);
}

// With nothing to match, the search ends when the input runs out, so the result is -1 with all
// bytes consumed. The null array goes with a count of 0.
TEST(Stream, FindMultiWithNoTargetsDrainsTheInput) {
    ScriptedStream in(std::string("abc"));
    EXPECT_EQ(in.findMulti(nullptr, 0), -1);
    EXPECT_EQ(in.rest(), "");
}

// The first position at which some target has wholly arrived, the earlier target on a tie, by
// trying every position: the result findMulti must give, with how much input it took.
struct Found {
    // Position in the list of targets, or -1 if none arrived.
    int index;
    // Bytes taken up to and including the one that completed the match; the whole input if there
    // was none.
    size_t consumed;
};

// Slow but plain: it keeps no partial matches, so it cannot share a fall-back mistake with the
// search under test. Empty targets are handled first because they are complete before any byte,
// and the first of them in the list wins with nothing consumed.
Found bruteForce(const std::string& input, const std::vector<std::string>& targets) {
    for (size_t k = 0; k < targets.size(); ++k) {
        if (targets[k].empty()) {
            return {static_cast<int>(k), 0};
        }
    }
    // Here end is the number of bytes that have arrived. Looping over it on the outside makes the
    // earliest completion win, and the list order inside settles ties. For "abc" with targets
    // "abc" and "b", nothing fits at end 1, and at end 2 the second target matches, giving index 1
    // and 2 bytes consumed.
    for (size_t end = 1; end <= input.size(); ++end) {
        for (size_t k = 0; k < targets.size(); ++k) {
            const std::string& t = targets[k];
            // The size test comes first because end - t.size() is unsigned and would wrap for a
            // target longer than what has arrived.
            if (t.size() <= end && input.compare(end - t.size(), t.size(), t) == 0) {
                return {static_cast<int>(k), end};
            }
        }
    }
    return {-1, input.size()};
}

// Runs findMulti on the input and compares index and consumption with the brute-force result.
testing::AssertionResult agreesWithBruteForce(const std::string& input,
                                              const std::vector<std::string>& targets) {
    std::vector<ScriptedStream::MultiTarget> multi;
    multi.reserve(targets.size());
    for (const std::string& t : targets) {
        // The entry points into the string in targets, which has to stay alive and unchanged until
        // findMulti returns. The last member starts at 0 for a new search.
        multi.push_back({t.c_str(), t.size(), 0});
    }
    ScriptedStream in(input);
    const int index = in.findMulti(multi.data(), static_cast<int>(multi.size()));
    const Found want = bruteForce(input, targets);
    // Consumption is compared as well as the index, since a search that reads too far could still
    // name the right target.
    if (index != want.index || in.consumed() != want.consumed) {
        return testing::AssertionFailure()
               << "input '" << input << "': index " << index << " consumed " << in.consumed()
               << ", want " << want.index << " and " << want.consumed;
    }
    return testing::AssertionSuccess();
}

// Random text of up to maxLen letters drawn from the alphabet (repeat a letter to weight it).
// cppcheck-suppress constParameter ; drawing from the generator advances it
std::string randomText(std::mt19937& rng, size_t maxLen, const char* alphabet, size_t letters) {
    // The length runs from 0 to maxLen inclusive, so an empty string is a possible result.
    std::string s(rng() % (maxLen + 1), ' ');
    for (char& c : s) {
        // Draws from the first letters characters of the alphabet, which may be fewer than it has;
        // letters must not exceed its length.
        c = alphabet[rng() % letters];
    }
    return s;
}

// The seed is fixed, so a failing trial number can be run again. Two or three different letters
// and targets of at most six make full and partial matches frequent, and up to three targets per
// trial bring in ties and overlaps between them.
TEST(Stream, FindMultiAgreesWithABruteForceSearch) {
    std::mt19937 rng(42);
    for (int trial = 0; trial < 20000; ++trial) {
        const size_t letters = 2 + rng() % 2;
        const std::string input = randomText(rng, 40, "abc", letters);
        std::vector<std::string> targets(1 + rng() % 3);
        for (std::string& t : targets) {
            t = randomText(rng, 6, "abc", letters);
            // Three out of four empty targets are replaced, because an empty one ends the search
            // before it reads anything; the rest are kept so that this case stays covered among
            // others.
            if (t.empty() && rng() % 4 != 0) {
                t = "a";
            }
        }
        ASSERT_TRUE(agreesWithBruteForce(input, targets)) << "trial " << trial;
    }
}

// Long targets that are mostly one letter overlap themselves deeply, so the fall-back compares
// long prefixes.
TEST(Stream, FindMultiAgreesOnLongSelfOverlappingTargets) {
    std::mt19937 rng(43);
    for (int trial = 0; trial < 5000; ++trial) {
        const std::string input = randomText(rng, 200, "aaaaaaab", 8);
        std::vector<std::string> targets(1 + rng() % 2);
        for (std::string& t : targets) {
            // The fixed "b" keeps a target from being empty or all one letter. With up to twelve
            // letters on either side its length is 1 to 25, and seven out of eight random letters
            // are 'a'.
            t = randomText(rng, 12, "aaaaaaab", 8) + "b" + randomText(rng, 12, "aaaaaaab", 8);
        }
        ASSERT_TRUE(agreesWithBruteForce(input, targets)) << "trial " << trial;
    }
}

// One read into a buffer. The function returns the count of bytes stored; stored is what they must
// be, and rest is what the device must still hold.
struct ReadRow {
    const char* name;
    std::string input;
    std::function<size_t(ScriptedStream&, char*)> read;
    std::string stored;
    std::string rest;
};

void PrintTo(const ReadRow& row, std::ostream* os) {
    *os << row.name;
}

class Reading : public testing::TestWithParam<ReadRow> {};

// The buffer is filled with a marker first, so the byte after the stored ones shows whether the
// call wrote further, for instance a closing zero. This needs a row to store at most 15 bytes,
// since buffer[n] is read as well.
TEST_P(Reading, StoresWhatItReadAndNoMore) {
    const ReadRow& row = GetParam();
    ScriptedStream in(row.input);
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    const size_t n = row.read(in, buffer);
    // Built from the count rather than up to a zero byte, because some rows store zero bytes.
    EXPECT_EQ(std::string(buffer, n), row.stored);
    EXPECT_EQ(buffer[n], '#') << "wrote past what it stored";
    EXPECT_EQ(in.rest(), row.rest);
}

// A terminator is taken from the input but neither stored nor counted: "abc\ndef" stores three
// bytes and leaves "def". When the length is reached first, the next byte stays unread, so
// "abcdef" with length 2 leaves "cdef". If the input ends early, the bytes read so far are kept
// and counted. The high terminator does not match where char is signed: '\xE9' is then negative,
// while bytes read from a device are 0 to 255.
INSTANTIATE_TEST_SUITE_P(
    Stream, Reading,
    testing::Values(
        ReadRow{"UntilConsumesTheTerminator", "abc\ndef",
                [](ScriptedStream& s, char* b) { return s.readBytesUntil('\n', b, 10); }, "abc",
                "def"},
        ReadRow{"UntilStopsAtLength", "abcdef",
                [](ScriptedStream& s, char* b) { return s.readBytesUntil(',', b, 2); }, "ab",
                "cdef"},
        ReadRow{"UntilZeroLengthReadsNothing", "abc",
                [](ScriptedStream& s, char* b) { return s.readBytesUntil('\n', b, 0); }, "", "abc"},
        ReadRow{"UntilTimesOut", "ab",
                [](ScriptedStream& s, char* b) { return s.readBytesUntil('\n', b, 8); }, "ab", ""},
        ReadRow{"UntilHighTerminatorNeverMatches", "a\xE9z",
                [](ScriptedStream& s, char* b) { return s.readBytesUntil('\xE9', b, 8); }, "a\xE9z",
                ""},
        ReadRow{"ZeroLengthReadsNothing", "abc",
                [](ScriptedStream& s, char* b) { return s.readBytes(b, 0); }, "", "abc"},
        ReadRow{"StopsAtLength", "abcdef",
                [](ScriptedStream& s, char* b) { return s.readBytes(b, 4); }, "abcd", "ef"},
        ReadRow{"TimesOut", "ab", [](ScriptedStream& s, char* b) { return s.readBytes(b, 4); },
                "ab", ""},
        ReadRow{"Bytes", "abc",
                [](ScriptedStream& s, char* b) {
                    // The cast selects the uint8_t overload, which has to behave like the char
                    // one.
                    return s.readBytes(reinterpret_cast<uint8_t*>(b), 2);
                },
                "ab", "c"},
        ReadRow{"ZeroBytesAreStored", "a\0b"s,
                [](ScriptedStream& s, char* b) { return s.readBytes(b, 4); }, "a\0b"s, ""},
        ReadRow{"UntilZeroBytesAreStored", "a\0b\n"s,
                [](ScriptedStream& s, char* b) { return s.readBytesUntil('\n', b, 8); }, "a\0b"s,
                ""},
        ReadRow{"UntilAZeroTerminator", "ab\0cd"s,
                [](ScriptedStream& s, char* b) { return s.readBytesUntil('\0', b, 8); }, "ab",
                "cd"},
        ReadRow{"BytesUntil", "ab;c",
                [](ScriptedStream& s, char* b) {
                    return s.readBytesUntil(';', reinterpret_cast<uint8_t*>(b), 8);
                },
                "ab", "c"}),
    [](const testing::TestParamInfo<ReadRow>& info) { return std::string(info.param.name); });

// The device is asked before the time is checked, so a byte that is already waiting is not missed
// even with no time to wait. The counts show exactly one attempt for a read and one for a peek.
TEST(Stream, AZeroTimeOutStillAsksTheDeviceOnce) {
    ScriptedStream in(std::string(""));
    EXPECT_EQ(in.timedRead(), -1);
    EXPECT_EQ(in.reads, 1);
    EXPECT_EQ(in.timedPeek(), -1);
    EXPECT_EQ(in.peeks, 1);
}

// With an empty device the call must keep asking until the 20 ms have passed: more than one read
// shows that it polls. The last check shows that the wait is measured from a time taken during
// this call, not from an older one.
TEST(Stream, TimedReadsPollUntilTheTimeOut) {
    ScriptedStream in(std::string(""));
    in.setTimeout(20);
    const unsigned long start = millis();
    EXPECT_EQ(in.timedRead(), -1);
    EXPECT_GE(millis() - start, 20u);
    EXPECT_GT(in.reads, 1);
    EXPECT_GE(in._startMillis, start);
}

// Letters and the point are consumed while looking for a number, but the minus that may begin one
// is just peeked at, so a parser can still read it.
TEST(Stream, PeekNextDigitLeavesTheDigitUnread) {
    ScriptedStream in(std::string("ab.-7"));
    EXPECT_EQ(in.peekNextDigit(), '-');
    EXPECT_EQ(in.rest(), "-7");
}

// A bare device, to see what Stream's own constructor leaves.
class Bare : public Stream {
  public:
    size_t write(uint8_t) override { return 1; }
    int available() override { return 0; }
    int read() override { return -1; }
    int peek() override { return -1; }
    void flush() override {}
    // These two accessors open up members that Stream keeps for its derived classes.
    unsigned long timeout() const { return _timeout; }
    unsigned long startMillis() const { return _startMillis; }
};

// Reading the values through a copy checks the constructor and the copying together: a member lost
// in either step would show here.
TEST(Stream, StartsWithTheDefaultTimeOutAndAZeroStart) {
    const Bare fresh;
    const Bare copy = fresh;  // NOLINT(performance-unnecessary-copy-initialization): under test
    EXPECT_EQ(copy.timeout(), static_cast<unsigned long>(PARSE_TIMEOUT));
    EXPECT_EQ(copy.startMillis(), 0u);
}

}  // namespace

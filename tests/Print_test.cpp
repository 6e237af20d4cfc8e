// Print's formatting, counted through a recording device.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <charconv>
#include <functional>
#include <random>
#include <string>

#include "devices.h"

namespace {

struct Row {
    const char* name;
    std::function<size_t(Print&)> call;
    std::string bytes;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class Formats : public testing::TestWithParam<Row> {};

TEST_P(Formats, WriteTheBytesAndCountThem) {
    Recorder out;
    const size_t count = GetParam().call(out);
    EXPECT_EQ(out.text(), GetParam().bytes);
    EXPECT_EQ(count, GetParam().bytes.size());
}

// Each row runs against a device that refuses every byte: the same bytes are attempted, the
// count is 0, and nothing stops early.
TEST_P(Formats, KeepGoingWhenEveryWriteFails) {
    Refuser out;
    EXPECT_EQ(GetParam().call(out), 0u);
    EXPECT_EQ(static_cast<size_t>(out.attempts), GetParam().bytes.size());
}

const std::string k16F(16, 'F');

INSTANTIATE_TEST_SUITE_P(
    Print, Formats,
    testing::Values(
        Row{"NegativeDecimal", [](Print& p) { return p.print(-42, DEC); }, "-42"},
        Row{"Hex", [](Print& p) { return p.print(255, HEX); }, "FF"},
        Row{"Binary", [](Print& p) { return p.print(255, BIN); }, "11111111"},
        Row{"NegativeIntHexIsWidenedTo64Bits", [](Print& p) { return p.print(-1, HEX); }, k16F},
        Row{"NegativeOctal", [](Print& p) { return p.print(-255, OCT); }, "1777777777777777777401"},
        Row{"BaseZeroIsARawByte", [](Print& p) { return p.print(65, 0); }, "A"},
        Row{"BaseZeroLongIsItsLowByte", [](Print& p) { return p.print(0x1234L, 0); }, "\x34"},
        Row{"BaseZeroUnsignedLong", [](Print& p) { return p.print(0x141UL, 0); }, "A"},
        Row{"BaseOneBecomesTen", [](Print& p) { return p.print(12, 1); }, "12"},
        Row{"NegativeBaseNarrowsToEightBits", [](Print& p) { return p.print(255, -240); },
            "FF"},  // -240 narrows to 16
        Row{"Base36", [](Print& p) { return p.print(35, 36); }, "Z"},
        Row{"Base256NarrowsToTen", [](Print& p) { return p.print(100, 256); }, "100"},
        Row{"Base256IsNotTenSoNoSign", [](Print& p) { return p.print(-1, 256); },
            "18446744073709551615"},
        // Only a base of exactly 10 prints a sign, however the others narrow.
        Row{"BaseOneGivesNoSign", [](Print& p) { return p.print(-5, 1); }, "18446744073709551611"},
        Row{"Base257NarrowsBelowTwoSoNoSign", [](Print& p) { return p.print(-1, 257); },
            "18446744073709551615"},
        Row{"Base266NarrowsToTenButNoSign", [](Print& p) { return p.print(-1L, 266); },
            "18446744073709551615"},
        Row{"NegativeBaseNarrowsToTenButNoSign", [](Print& p) { return p.print(-1, -246); },
            "18446744073709551615"},
        Row{"MostNegativeLong", [](Print& p) { return p.print(LONG_MIN, DEC); },
            "-9223372036854775808"},
        Row{"LargestUnsignedLongInBinary", [](Print& p) { return p.print(ULONG_MAX, BIN); },
            std::string(64, '1')},
        Row{"Zero", [](Print& p) { return p.print(0, DEC); }, "0"},
        Row{"ZeroInBinary", [](Print& p) { return p.print(0U, BIN); }, "0"},
        Row{"UnsignedCharInHex",
            [](Print& p) { return p.print(static_cast<unsigned char>(200), HEX); }, "C8"},
        Row{"DigitsAbove127AreZeroPlusDigit",
            [](Print& p) { return p.print(200UL * 255 + 1, 255); },
            "\xF8"
            "1"},
        Row{"Digit127IsALetterAnd128IsZeroPlusDigit",
            [](Print& p) { return p.print(127UL * 200 + 128, 200); },
            "\xB6\xB0"},  // 'A' + 117, '0' + 128
        Row{"DigitThatBecomesAZeroByteIsWritten",
            [](Print& p) { return p.print(208UL * 255 + 7, 255); },
            std::string("\0"
                        "7",
                        2)},
        Row{"Pi", [](Print& p) { return p.print(3.14159, 2); }, "3.14"},
        Row{"NoPointWithoutDecimals", [](Print& p) { return p.print(-2.5, 0); }, "-3"},
        Row{"SmallNegativeKeepsItsSign", [](Print& p) { return p.print(-0.001, 2); }, "-0.00"},
        Row{"NegativeZeroHasNoSign", [](Print& p) { return p.print(-0.0, 2); }, "0.00"},
        Row{"RoundsUpIntoTheNextInteger", [](Print& p) { return p.print(9.995, 2); }, "10.00"},
        Row{"TheDoubleBelow2675", [](Print& p) { return p.print(2.675, 2); }, "2.67"},
        Row{"LargestThatPrints", [](Print& p) { return p.print(4294967040.0, 0); }, "4294967040"},
        Row{"MostNegativeThatPrints", [](Print& p) { return p.print(-4294967040.0, 0); },
            "-4294967040"},
        Row{"JustBeyondIsOverflow", [](Print& p) { return p.print(4294967040.0000005, 0); }, "ovf"},
        Row{"JustBeyondNegativeIsOverflow",
            [](Print& p) { return p.print(-4294967040.0000005, 0); }, "ovf"},
        Row{"DigitsNarrowToEightBits", [](Print& p) { return p.print(1.5, 256); }, "2"},
        Row{"Overflow", [](Print& p) { return p.print(1e10, 2); }, "ovf"},
        Row{"NegativeOverflow", [](Print& p) { return p.print(-1e10, 2); }, "ovf"},
        Row{"NegativeInfinity", [](Print& p) { return p.print(-INFINITY, 2); }, "inf"},
        Row{"NaN", [](Print& p) { return p.print(NAN, 2); }, "nan"},
        Row{"ManyDigitsComeFromTheDigitLoop", [](Print& p) { return p.print(0.1, 20); },
            "0.10000000000000000000"},
        Row{"DefaultTwoDecimals", [](Print& p) { return p.print(3.5); }, "3.50"},
        Row{"DefaultDecimal", [](Print& p) { return p.print(42); }, "42"},
        Row{"String", [](Print& p) { return p.print("hello"); }, "hello"},
        Row{"Char", [](Print& p) { return p.print('x'); }, "x"},
        Row{"PrintlnEndsWithCrLf", [](Print& p) { return p.println("hi"); }, "hi\r\n"},
        Row{"EmptyPrintln", [](Print& p) { return p.println(); }, "\r\n"},
        Row{"PrintlnNumber", [](Print& p) { return p.println(-7L, DEC); }, "-7\r\n"},
        Row{"PrintlnDouble", [](Print& p) { return p.println(0.125, 3); }, "0.125\r\n"},
        Row{"PrintlnChar", [](Print& p) { return p.println('c'); }, "c\r\n"},
        Row{"PrintlnUnsigned", [](Print& p) { return p.println(10U, HEX); }, "A\r\n"},
        Row{"PrintlnUnsignedLong", [](Print& p) { return p.println(8UL, OCT); }, "10\r\n"},
        Row{"PrintlnInt", [](Print& p) { return p.println(5, BIN); }, "101\r\n"},
        Row{"PrintlnByte", [](Print& p) { return p.println(static_cast<uint8_t>(9)); }, "9\r\n"},
        // Each println keeps its argument's full type and print's defaults.
        Row{"PrintlnLongKeepsItsWidth", [](Print& p) { return p.println(LONG_MIN, DEC); },
            "-9223372036854775808\r\n"},
        Row{"PrintlnUnsignedLongKeepsItsWidth", [](Print& p) { return p.println(ULONG_MAX, DEC); },
            "18446744073709551615\r\n"},
        Row{"PrintlnIntKeepsItsWidth", [](Print& p) { return p.println(INT_MIN, DEC); },
            "-2147483648\r\n"},
        Row{"PrintlnUnsignedIntKeepsItsWidth", [](Print& p) { return p.println(UINT_MAX, DEC); },
            "4294967295\r\n"},
        Row{"PrintlnByteIsNotSignExtended",
            [](Print& p) { return p.println(static_cast<unsigned char>(200), HEX); }, "C8\r\n"},
        Row{"PrintlnDoubleKeepsItsPrecision", [](Print& p) { return p.println(0.1, 10); },
            "0.1000000000\r\n"},
        Row{"PrintlnDefaultTwoDecimals", [](Print& p) { return p.println(3.14159); }, "3.14\r\n"},
        Row{"PrintlnDefaultDecimal", [](Print& p) { return p.println(-42); }, "-42\r\n"},
        Row{"NullStringWritesNothing",
            [](Print& p) { return p.write(static_cast<const char*>(nullptr)); }, ""},
        Row{"BufferOfChars", [](Print& p) { return p.write("a\0b", 3); }, std::string("a\0b", 3)},
        // Board code passes all sorts of argument types; each must pick the expected form.
        Row{"FloatPrintsAsDouble", [](Print& p) { return p.print(2.25f); }, "2.25"},
        Row{"ShortPrintsAsInt", [](Print& p) { return p.print(static_cast<short>(-5)); }, "-5"},
        Row{"BoolPrintsAsInt", [](Print& p) { return p.print(true); }, "1"},
        Row{"SizeTPrintsAsNumber", [](Print& p) { return p.print(sizeof(uint32_t)); }, "4"},
        Row{"Uint8PrintsAsNumber", [](Print& p) { return p.print(static_cast<uint8_t>(65)); },
            "65"},
        Row{"CharLiteralPrintsAsCharacter", [](Print& p) { return p.print('A'); }, "A"},
        Row{"UnsignedShortInHex",
            [](Print& p) { return p.print(static_cast<unsigned short>(0xBEEF), HEX); }, "BEEF"}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A device that writes buffers itself sees numbers and strings arrive in one call each.
class BufferDevice : public Recorder {
  public:
    using Print::write;
    size_t write(const uint8_t* buffer, size_t size) override {
        ++bufferWrites;
        for (size_t k = 0; k < size; ++k) {
            Recorder::write(buffer[k]);
        }
        return size;
    }
    int bufferWrites = 0;
};

TEST(Print, NumbersAndStringsGoThroughTheBufferWrite) {
    BufferDevice out;
    EXPECT_EQ(out.print(-1234567, DEC), 8u);
    EXPECT_EQ(out.bufferWrites, 1);  // the sign is a byte write, the digits one buffer
    EXPECT_EQ(out.print("abc"), 3u);
    EXPECT_EQ(out.bufferWrites, 2);
    EXPECT_EQ(out.text(), "-1234567abc");
}

class Point : public Printable {
  public:
    size_t writeTo(Print& p) const override {
        size_t n = p.print('(');
        n += p.print(x);
        n += p.print(',');
        n += p.print(y);
        return n + p.print(')');
    }
    int x = 3;
    int y = -4;
};

TEST(Print, PrintableWritesItself) {
    Recorder out;
    const Point point;
    EXPECT_EQ(out.print(point), 6u);
    EXPECT_EQ(out.println(point), 8u);
    EXPECT_EQ(out.text(), "(3,-4)(3,-4)\r\n");
}

TEST(Print, PrintToIsWriteTo) {
    Recorder out;
    const Point point;
    const Printable& printable = point;
    EXPECT_EQ(printable.printTo(out), 6u);
    EXPECT_EQ(out.text(), "(3,-4)");
}

TEST(Print, WriteErrorIsAPlainFlag) {
    Recorder out;
    EXPECT_EQ(out.getWriteError(), 0);
    out.setError(5);
    EXPECT_EQ(out.getWriteError(), 5);
    out.print("x");  // formatting never touches the flag
    EXPECT_EQ(out.getWriteError(), 5);
    out.clearWriteError();
    EXPECT_EQ(out.getWriteError(), 0);
}

// What the library prints for a value of type T in a base from 2 to 36, by the standard
// library's conversion: signed values go through long, and outside base 10 through their
// 64-bit two's complement.
template <typename T>
std::string expected(T value, int base) {
    char buf[80];
    std::to_chars_result r{};
    if (std::is_signed<T>::value && base != 10) {
        r = std::to_chars(buf, buf + sizeof buf,
                          static_cast<unsigned long>(static_cast<long>(value)), base);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, value, base);
    }
    std::string s(buf, r.ptr);
    for (char& c : s) {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

template <typename T>
void crossCheck(std::mt19937_64& rng) {
    const T extremes[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1),
                          static_cast<T>(-1)};
    for (int base = 2; base <= 36; ++base) {
        for (int k = 0; k < 300; ++k) {
            const T value = k < 5 ? extremes[k] : static_cast<T>(rng());
            Recorder out;
            const size_t count = out.print(value, base);
            const std::string want = expected(value, base);
            ASSERT_EQ(out.text(), want) << "value " << +value << " base " << base;
            ASSERT_EQ(count, want.size());
        }
    }
}

TEST(Print, IntegersMatchTheStandardConversionInEveryBase) {
    std::mt19937_64 rng(20261222);
    crossCheck<int>(rng);
    crossCheck<unsigned int>(rng);
    crossCheck<long>(rng);
    crossCheck<unsigned long>(rng);
    crossCheck<unsigned char>(rng);
}

}  // namespace

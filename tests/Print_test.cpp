// Print's formatting, counted through a recording device.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>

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

// Float printing worked out apart from Print and from the machine's floating point, in exact
// integer arithmetic: a double is m * 2^e, and each operation of the board's algorithm that
// rounds (the rounding term divided by ten once per decimal, its addition to the number, each
// remainder multiplied by ten) is rounded here to 53 bits, to nearest, ties to even.
class BoardFloat {
  public:
    // For finite numbers within the range that prints.
    static std::string text(double number, int digits) {
        std::string out;
        if (number < 0) {
            out += '-';
            number = -number;
        }
        Exact rounding = of(0.5);
        for (int k = 0; k < digits; ++k) {
            rounding = tenth(rounding);
        }
        Exact n = sum(of(number), rounding);
        out += std::to_string(static_cast<unsigned long long>(whole(n)));
        n = fraction(n);
        if (digits > 0) {
            out += '.';
        }
        for (int k = 0; k < digits; ++k) {
            n = rounded(n.m * 10, n.e, false);
            out += std::to_string(static_cast<unsigned long long>(whole(n)));
            n = fraction(n);
        }
        return out;
    }

  private:
    __extension__ typedef unsigned __int128 Wide;
    struct Exact {
        Wide m;  // the value is m * 2^e
        int e;
    };

    static Exact of(double x) {
        uint64_t bits = 0;
        memcpy(&bits, &x, sizeof bits);
        const int biased = static_cast<int>(bits >> 52);
        const uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
        if (biased == 0) {
            return {mantissa, -1074};
        }
        return {mantissa | uint64_t{1} << 52, biased - 1075};
    }

    static int width(Wide m) {
        int w = 0;
        for (; m != 0; m >>= 1) {
            ++w;
        }
        return w;
    }

    // m * 2^e, plus something below the last bit of m when `below`, to 53 bits.
    static Exact rounded(Wide m, int e, bool below) {
        const int excess = width(m) - 53;
        if (excess <= 0) {
            return {m, e};
        }
        const Wide keep = m >> excess;
        const Wide rest = m & ((Wide{1} << excess) - 1);
        const Wide half = Wide{1} << (excess - 1);
        const bool up = rest > half || (rest == half && (below || (keep & 1) != 0));
        return {keep + (up ? 1 : 0), e + excess};
    }

    static Exact tenth(Exact a) {
        const Wide scaled = a.m << 64;
        return rounded(scaled / 10, a.e - 64, scaled % 10 != 0);
    }

    // Both of 53 bits or zero.
    static Exact sum(Exact a, Exact b) {
        if (a.m == 0 || b.m == 0) {
            return a.m == 0 ? b : a;
        }
        if (a.e < b.e) {
            std::swap(a, b);
        }
        if (a.e - b.e > 70) {
            return a;  // b lies far below half of a's last bit
        }
        return rounded((a.m << (a.e - b.e)) + b.m, b.e, false);
    }

    static Wide whole(Exact a) { return a.e >= 0 ? a.m << a.e : a.e <= -128 ? 0 : a.m >> -a.e; }

    static Exact fraction(Exact a) {
        if (a.e >= 0) {
            return {0, 0};
        }
        return {a.e <= -128 ? a.m : a.m & ((Wide{1} << -a.e) - 1), a.e};
    }
};

// Every number next to a rounding boundary, (n + 1/2) 10^-d and the doubles up to two steps
// either side of it, for 0 to 9 decimals and for small and large n, prints as the board's
// algorithm prints it: the boundaries are where a slip in the order or kind of the roundings
// shows, and where a text worked out from the code itself would share the slip.
TEST(Print, FloatsNearARoundingBoundaryPrintAsTheBoardPrintsThem) {
    std::mt19937_64 rng(20261225);
    int checked = 0;
    int wrong = 0;
    for (int digits = 0; digits <= 9; ++digits) {
        for (int k = 0; k < 300; ++k) {
            // n up to 4 10^(9 + d), so that every number prints: the first 200 small, the rest
            // drawn evenly on a log scale.
            const double most = 4e9 * std::pow(10.0, digits);
            const unsigned long long n =
                k < 200 ? static_cast<unsigned long long>(k)
                        : static_cast<unsigned long long>(std::exp(
                              std::uniform_real_distribution<double>(0, std::log(most))(rng)));
            const std::string decimal = std::to_string(n) + "5e-" + std::to_string(digits + 1);
            const double boundary = std::strtod(decimal.c_str(), nullptr);
            double x = std::nextafter(std::nextafter(boundary, 0.0), 0.0);
            for (int step = 0; step < 5; ++step, x = std::nextafter(x, INFINITY)) {
                for (const double signed_x : {x, -x}) {
                    Recorder out;
                    out.print(signed_x, digits);
                    const std::string want = BoardFloat::text(signed_x, digits);
                    ++checked;
                    if (out.text() != want && ++wrong <= 5) {
                        ADD_FAILURE() << std::hexfloat << signed_x << std::defaultfloat << " ("
                                      << decimal << ") with " << digits << " decimals: printed "
                                      << out.text() << ", the board prints " << want;
                    }
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
}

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

// The line end is two byte writes, where a board's core hands "\r\n" over as one buffer: a
// device that takes each write as a unit sees three for println("abc").
TEST(Print, PrintlnEndsWithTwoByteWrites) {
    BufferDevice out;
    EXPECT_EQ(out.println("abc"), 5u);
    EXPECT_EQ(out.bufferWrites, 1);
    EXPECT_EQ(out.byteWrites, 5);  // three through the buffer write, then '\r' and '\n' alone
    EXPECT_EQ(out.text(), "abc\r\n");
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

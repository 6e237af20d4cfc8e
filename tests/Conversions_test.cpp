// The board C library's number-to-text conversions.
#include "Conversions.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <functional>
#include <string>

namespace {

// The call member hides the different argument orders (itoa takes the buffer second, dtostrf
// last), so one test body can drive every conversion and still see the pointer it returned.
struct Row {
    const char* name;
    std::function<char*(char*)> call;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row;
// failures then show the row's name.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class Conversions : public testing::TestWithParam<Row> {};

TEST_P(Conversions, WriteTheTextAndReturnTheBuffer) {
    // Room for the longest row, 64 binary digits and the terminator.
    char buf[80];
    // The fill makes a missing or misplaced terminator show up as stray x characters in the
    // comparison.
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetParam().call(buf), buf);
    EXPECT_STREQ(buf, GetParam().text);
}

// A minus sign is expected in radix 10 only: -1 in radix 16 gives the bits of an unsigned int. A
// radix outside 2 to 36 gives an empty string. The long rows assume a 64-bit long. 2.5 is an exact
// tie, which goes to the even digit, 2.
INSTANTIATE_TEST_SUITE_P(
    Board, Conversions,
    testing::Values(
        Row{"ItoaDecimal", [](char* s) { return itoa(1234, s, 10); }, "1234"},
        Row{"ItoaZero", [](char* s) { return itoa(0, s, 10); }, "0"},
        Row{"ItoaNegativeDecimal", [](char* s) { return itoa(-42, s, 10); }, "-42"},
        Row{"ItoaMostNegative", [](char* s) { return itoa(INT_MIN, s, 10); }, "-2147483648"},
        Row{"ItoaHexIsLowerCase", [](char* s) { return itoa(0xBEEF, s, 16); }, "beef"},
        Row{"ItoaNegativeHexIsItsUnsignedInt", [](char* s) { return itoa(-1, s, 16); }, "ffffffff"},
        Row{"ItoaBinary", [](char* s) { return itoa(5, s, 2); }, "101"},
        Row{"ItoaBase36", [](char* s) { return itoa(35, s, 36); }, "z"},
        Row{"ItoaRadixBelowTwo", [](char* s) { return itoa(5, s, 1); }, ""},
        Row{"ItoaRadixAbove36", [](char* s) { return itoa(5, s, 37); }, ""},
        Row{"LtoaMostNegative", [](char* s) { return ltoa(LONG_MIN, s, 10); },
            "-9223372036854775808"},
        Row{"LtoaNegativeBinaryIs64Bits", [](char* s) { return ltoa(-1L, s, 2); },
            "1111111111111111111111111111111111111111111111111111111111111111"},
        Row{"UtoaLargest", [](char* s) { return utoa(UINT_MAX, s, 10); }, "4294967295"},
        Row{"UltoaOctal", [](char* s) { return ultoa(8UL, s, 8); }, "10"},
        Row{"UltoaLargestBase36", [](char* s) { return ultoa(ULONG_MAX, s, 36); }, "3w5e11264sgsf"},
        Row{"DtostrfRounds", [](char* s) { return dtostrf(3.14159, 0, 2, s); }, "3.14"},
        Row{"DtostrfPadsToWidth", [](char* s) { return dtostrf(-2.5, 7, 1, s); }, "   -2.5"},
        Row{"DtostrfNegativeWidthLeftAligns", [](char* s) { return dtostrf(1.0, -6, 2, s); },
            "1.00  "},
        Row{"DtostrfNoDecimals", [](char* s) { return dtostrf(2.5, 1, 0, s); }, "2"},
        Row{"DtostrfWiderThanWidth", [](char* s) { return dtostrf(12345.678, 3, 1, s); },
            "12345.7"}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace

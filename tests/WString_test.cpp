// String: what each operation makes of its text, its searches, comparisons and conversions,
// printing and Stream's String reads, and what a failed allocation leaves behind.
//
// This binary is linked with malloc and realloc wrapped (-Wl,--wrap=...), String's ways to take
// memory, so a test can make allocations above a size fail.
#include "WString.h"  // first: it stands alone, as libraries include it

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>

#include <functional>
#include <string>

#include "devices.h"

namespace {

// Allocations of more than this many bytes fail while a test says so.
size_t largestAllowed = SIZE_MAX;

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier): the linker's names for the wrapped functions
extern "C" {
// With --wrap, the linker sends calls of malloc and realloc to the __wrap_ functions and resolves
// the __real_ names to the library's own. It matches symbols by plain name, so these declarations
// need C linkage.
void* __real_malloc(size_t size);
void* __real_realloc(void* p, size_t size);
void* __wrap_malloc(size_t size);
void* __wrap_realloc(void* p, size_t size);

// The comparison is strict: a request of exactly largestAllowed bytes still succeeds, and with the
// default of SIZE_MAX none is refused.
void* __wrap_malloc(size_t size) {
    return size > largestAllowed ? nullptr : __real_malloc(size);
}
// A refusal returns null without touching p, so the old block stays valid and still belongs to the
// caller, just as when the real realloc fails.
void* __wrap_realloc(void* p, size_t size) {
    return size > largestAllowed ? nullptr : __real_realloc(p, size);
}
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// Allocations above `largest` bytes fail for the lifetime of the object.
class FailingAllocations {
  public:
    // The limit is one global, so these objects do not nest: the end of an inner one would lift
    // the limit of the outer one too. Keep one alive at a time, and build whatever needs more
    // memory before it.
    explicit FailingAllocations(size_t largest) { largestAllowed = largest; }
    // Restoring the limit here covers every way out of the scope, so a test that ends early does
    // not starve the next one.
    ~FailingAllocations() { largestAllowed = SIZE_MAX; }
    // Destroying a copy would lift the limit while the first object is still in scope.
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// The length is passed on, not left to the terminator, so zero bytes inside the text take part in
// comparisons.
std::string text(const String& s) {
    return std::string(s.c_str(), s.length());
}

// `make` builds the String when the test runs, not when the table is registered. `name` becomes
// part of the test's name, so it must be unique in its suite and hold only letters, digits and
// underscores. `text` is a std::string so that it can hold zero bytes.
struct Row {
    const char* name;
    std::function<String()> make;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace. Without
// it, a failure message would show the raw bytes of the row.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class Makes : public testing::TestWithParam<Row> {};

// The three checks differ in what they catch. The conversion to bool tells a valid empty String
// from one whose allocation failed, as both have the text "". The last one looks at the terminator
// behind the text, which text() does not read.
TEST_P(Makes, TheText) {
    const String s = GetParam().make();
    EXPECT_TRUE(s);
    EXPECT_EQ(text(s), GetParam().text);
    EXPECT_EQ(s.c_str()[s.length()], '\0');
}

// Applies an edit to a String made from `start` and gives the result.
template <typename Edit>
std::function<String()> edited(const char* start, Edit edit) {
    // The closure runs after edited() has returned, so it captures by value. For `start` that
    // copies only the pointer: the characters must outlive the table, as string literals do.
    // `edit` is const inside the closure, so it must be callable as const.
    return [start, edit] {
        String s(start);
        edit(s);
        return s;
    };
}

// Rows such as NegativeIntInHexIs64Bits, with its sixteen F digits, and MostNegativeLong expect a
// long of 64 bits, so the table suits a host with that size. ManyDecimals asks for 255 decimals:
// the 5 and 254 zeros.
INSTANTIATE_TEST_SUITE_P(
    String, Makes,
    testing::Values(
        // Construction.
        Row{"Empty", [] { return String(); }, ""},
        Row{"FromText", [] { return String("abc"); }, "abc"},
        Row{"FromNull", [] { return String(static_cast<const char*>(nullptr)); }, ""},
        Row{"FromFlash", [] { return String(F("flash")); }, "flash"},
        Row{"FromChar", [] { return String('x'); }, "x"},
        Row{"FromZeroCharKeepsTheByte", [] { return String('\0'); }, std::string(1, '\0')},
        Row{"Int", [] { return String(-42); }, "-42"},
        Row{"IntInHexAsPrintHasIt", [] { return String(255, HEX); }, "FF"},
        Row{"NegativeIntInHexIs64Bits", [] { return String(-1, HEX); }, std::string(16, 'F')},
        Row{"UnsignedInBinary", [] { return String(5u, BIN); }, "101"},
        Row{"ByteIsANumber", [] { return String(static_cast<unsigned char>(65)); }, "65"},
        Row{"MostNegativeLong", [] { return String(LONG_MIN); }, "-9223372036854775808"},
        Row{"LargestUnsignedLong", [] { return String(ULONG_MAX); }, "18446744073709551615"},
        Row{"FloatTwoDecimals", [] { return String(1.5f); }, "1.50"},
        Row{"DoubleFourDecimals", [] { return String(-3.14159, 4); }, "-3.1416"},
        Row{"DoubleNoDecimals", [] { return String(2.5, 0); }, "3"},
        Row{"DoubleOverflowAsPrintHasIt", [] { return String(1e10); }, "ovf"},
        Row{"NaN", [] { return String(static_cast<double>(NAN)); }, "nan"},
        Row{"ManyDecimals", [] { return String(0.5, 255); }, "0.5" + std::string(254, '0')},
        // Copies and moves.
        Row{"Copy",
            [] {
                // `a` is gone by the time the caller looks at the result, so the copy has to own
                // its text and not share the buffer of `a`.
                const String a("abc");
                String b(a);
                return b;
            },
            "abc"},
        Row{"MovedFromIsEmptyAndUsable",
            [] {
                // `b` takes the text and is then ignored. The result shows that nothing of "abc"
                // is left in `a` and that it can grow again from empty.
                String a("abc");
                const String b(std::move(a));
                // A moved-from String is a valid, empty one.
                a += "x";  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
                return a;
            },
            "x"},
        Row{"AssignText", edited("old", [](String& s) { s = "new text"; }), "new text"},
        Row{"AssignFlash", edited("old", [](String& s) { s = F("flash"); }), "flash"},
        Row{"AssignOwnTail", edited("abcdef", [](String& s) { s = s.c_str() + 2; }), "cdef"},
        Row{"AssignItself",
            edited("abc",
                   [](String& s) {
                       // The reference makes both sides of the assignment the same object. An
                       // assignment that released the old text before copying would lose "abc"
                       // here.
                       String& same = s;
                       s = same;
                   }),
            "abc"},
        // Joining.
        Row{"ChainedPlus", [] { return "a" + String(1) + "b" + 2.5 + 'c' + 7u + 8L; },
            "a1b2.50c78"},
        Row{"CharPlusString", [] { return 'x' + String("y"); }, "xy"},
        Row{"StringPlusFlash", [] { return String("a") + F("flash"); }, "aflash"},
        Row{"PlusLeavesItsOperandsAlone",
            [] {
                // The result holds the operand and the sum side by side: "a", a bar, then "ab".
                // Had the sum been built in the buffer of `a`, the first part would read "ab" as
                // well.
                const String a("a");
                const String b = a + "b";
                return a + "|" + b;
            },
            "a|ab"},
        Row{"PlusEqualsEachType",
            edited("",
                   [](String& s) {
                       // Each line picks the overload for its own type, and the pieces appear in
                       // this order in the expected text. The unsigned char 5 adds the digit "5",
                       // not a byte of value 5, and the two reals get two decimals: "0.25" and
                       // "0.50".
                       s += "t";
                       s += 'c';
                       s += -1;
                       s += 2u;
                       s += 3L;
                       s += 4UL;
                       s += static_cast<unsigned char>(5);
                       s += 0.25f;
                       s += 0.5;
                       s += String("S");
                       s += F("flash");
                   }),
            "tc-12345"
            "0.250.50Sflash"},
        Row{"ConcatWithLength", edited("a", [](String& s) { s.concat("bcd", 2); }), "abc"},
        Row{"AppendItself", edited("ab", [](String& s) { s += s; }), "abab"},
        Row{"AppendOwnTailWhileGrowing",
            edited("abcdefgh",
                   [](String& s) {
                       // The source points into the buffer that is being extended, and growing may
                       // move that buffer, so the append must not read through the old address.
                       // Each round adds the last four characters, "efgh", so five rounds take the
                       // text from 8 to 28 characters.
                       for (int k = 0; k < 5; ++k) {
                           s += s.c_str() + s.length() - 4;
                       }
                   }),
            "abcdefghefghefghefghefghefgh"},
        Row{"BuiltACharacterAtATime",
            edited("",
                   [](String& s) {
                       // A thousand appends of one character pass through many lengths, so a
                       // growth step that drops or shifts a character shows in the tail.
                       for (int k = 0; k < 1000; ++k) {
                           s += static_cast<char>('a' + k % 26);
                       }
                       // This keeps the last ten characters. Character 990 is 'a' + 990 % 26, and
                       // 990 % 26 is 2, so they run from 'c' to 'l'.
                       s = s.substring(990);
                   }),
            "cdefghijkl"},
        // Cutting.
        Row{"Substring", [] { return String("hello").substring(1, 3); }, "el"},
        Row{"SubstringToTheEnd", [] { return String("hello").substring(2); }, "llo"},
        Row{"SubstringSwapsItsEnds", [] { return String("hello").substring(3, 1); }, "el"},
        Row{"SubstringClipsTheEnd", [] { return String("hello").substring(3, 99); }, "lo"},
        Row{"SubstringPastTheEnd", [] { return String("hello").substring(9); }, ""},
        Row{"Remove", edited("hello", [](String& s) { s.remove(1, 2); }), "hlo"},
        Row{"RemoveToTheEnd", edited("hello", [](String& s) { s.remove(2); }), "he"},
        Row{"RemoveClipsTheCount", edited("hello", [](String& s) { s.remove(3, 99); }), "hel"},
        Row{"RemovePastTheEnd", edited("hello", [](String& s) { s.remove(5, 1); }), "hello"},
        Row{"Trim", edited(" \t\r\n hi there \n", [](String& s) { s.trim(); }), "hi there"},
        Row{"TrimAllSpace", edited(" \t ", [](String& s) { s.trim(); }), ""},
        // Changing.
        Row{"ReplaceChar", edited("a-b-c", [](String& s) { s.replace('-', '+'); }), "a+b+c"},
        Row{"ReplaceShorter", edited("a--b--c", [](String& s) { s.replace("--", "+"); }), "a+b+c"},
        Row{"ReplaceLonger", edited("a-b-c", [](String& s) { s.replace("-", "<=>"); }),
            "a<=>b<=>c"},
        Row{"ReplaceLeftToRight", edited("aaaaa", [](String& s) { s.replace("aa", "b"); }), "bba"},
        Row{"ReplaceLongerLeftToRight", edited("aaaaa", [](String& s) { s.replace("aa", "xyz"); }),
            "xyzxyza"},
        Row{"ReplaceShorterAtTheEnd", edited("a-b--", [](String& s) { s.replace("--", "+"); }),
            "a-b+"},
        Row{"ReplaceLongerAtTheEnd", edited("ab-", [](String& s) { s.replace("-", "<=>"); }),
            "ab<=>"},
        Row{"ReplaceWithNothing", edited("a-b-c", [](String& s) { s.replace("-", ""); }), "abc"},
        Row{"ReplaceEmptyChangesNothing", edited("abc", [](String& s) { s.replace("", "x"); }),
            "abc"},
        Row{"ReplaceItselfByMore",
            edited("ab",
                   [](String& s) {
                       // The text searched for is the String being edited, so it changes under the
                       // search unless replace() allows for that. "ab" matches once and becomes
                       // "abab"; the inserted text is not searched again.
                       const String twice = s + s;
                       s.replace(s, twice);
                   }),
            "abab"},
        Row{"UpperCase", edited("MiXed 1\xE9", [](String& s) { s.toUpperCase(); }), "MIXED 1\xE9"},
        Row{"LowerCase", edited("MiXed 1", [](String& s) { s.toLowerCase(); }), "mixed 1"},
        Row{"SetCharAt", edited("abc", [](String& s) { s.setCharAt(1, 'X'); }), "aXc"},
        Row{"SetCharAtPastTheEnd", edited("abc", [](String& s) { s.setCharAt(3, 'X'); }), "abc"},
        Row{"WriteThroughIndex", edited("abc", [](String& s) { s[2] = 'Z'; }), "abZ"},
        Row{"WriteThroughIndexPastTheEnd", edited("abc", [](String& s) { s[3] = 'Z'; }), "abc"},
        Row{"ReserveKeepsTheText", edited("abc", [](String& s) { EXPECT_TRUE(s.reserve(100)); }),
            "abc"}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// What Print writes is the reference here, not a table of texts, so String and Print must agree
// even for odd input such as base 1, whatever they make of it.
TEST(String, NumbersReadAsPrintPrintsThem) {
    const long values[] = {0, 1, -1, 9, 10, 255, -255, 65535, LONG_MAX, LONG_MIN};
    const int bases[] = {DEC, HEX, OCT, BIN, 36, 1};
    for (const long v : values) {
        for (const int base : bases) {
            // A new Recorder for each pair keeps the output of earlier numbers out of the
            // comparison.
            Recorder out;
            out.print(v, base);
            EXPECT_EQ(text(String(v, static_cast<unsigned char>(base))), out.text())
                << v << " in base " << base;
        }
    }
    // The values sit at edges: a negative zero, numbers close to a rounding step at two decimals
    // (9.995 may carry into a new leading digit), and sizes up to infinity that Print does not
    // write as plain digits.
    const double reals[] = {0.0, -0.0, 0.125, -2.675, 9.995, 4294967040.0, 1e300, INFINITY};
    for (const double x : reals) {
        for (const unsigned char digits : {0, 2, 7}) {
            Recorder out;
            out.print(x, digits);
            // The unary plus turns the unsigned char into an int, so the message shows 2 and not
            // the character with code 2.
            EXPECT_EQ(text(String(x, digits)), out.text()) << x << " with " << +digits;
        }
    }
}

// `at` is the index of the match counted from 0, or -1 when there is none.
struct SearchRow {
    const char* name;
    std::function<int(const String&)> search;
    int at;
};

void PrintTo(const SearchRow& row, std::ostream* os) {
    *os << row.name;
}

class Searches : public testing::TestWithParam<SearchRow> {};

// "abcabc" in every row.
TEST_P(Searches, FindThePosition) {
    EXPECT_EQ(GetParam().search(String("abcabc")), GetParam().at);
}

// The text has 6 characters, so 6 is the position of its end: an empty text is found there, a
// character is not, and from 7 on even the empty text is missing. For lastIndexOf the limit
// applies to where a match starts, not where it ends: "bca" with limit 1 is found at 1 though it
// reaches to 3.
INSTANTIATE_TEST_SUITE_P(
    String, Searches,
    testing::Values(
        SearchRow{"Char", [](const String& s) { return s.indexOf('b'); }, 1},
        SearchRow{"CharFrom", [](const String& s) { return s.indexOf('b', 2); }, 4},
        SearchRow{"CharFromItsPlace", [](const String& s) { return s.indexOf('b', 4); }, 4},
        SearchRow{"CharMissing", [](const String& s) { return s.indexOf('z'); }, -1},
        SearchRow{"CharFromPastTheEnd", [](const String& s) { return s.indexOf('a', 6); }, -1},
        SearchRow{"Text", [](const String& s) { return s.indexOf("ca"); }, 2},
        SearchRow{"TextFrom", [](const String& s) { return s.indexOf("bc", 2); }, 4},
        SearchRow{"TextAtTheEnd", [](const String& s) { return s.indexOf("abc", 3); }, 3},
        SearchRow{"TextLongerThanTheRest", [](const String& s) { return s.indexOf("abc", 4); }, -1},
        SearchRow{"EmptyTextIsAtFrom", [](const String& s) { return s.indexOf("", 3); }, 3},
        SearchRow{"EmptyTextAtTheEnd", [](const String& s) { return s.indexOf("", 6); }, 6},
        SearchRow{"EmptyTextPastTheEnd", [](const String& s) { return s.indexOf("", 7); }, -1},
        SearchRow{"LastChar", [](const String& s) { return s.lastIndexOf('a'); }, 3},
        SearchRow{"LastCharFrom", [](const String& s) { return s.lastIndexOf('a', 2); }, 0},
        SearchRow{"LastCharFromItsPlace", [](const String& s) { return s.lastIndexOf('a', 3); }, 3},
        SearchRow{"LastCharFromFarPastTheEnd",
                  [](const String& s) { return s.lastIndexOf('c', 100); }, 5},
        SearchRow{"LastCharMissing", [](const String& s) { return s.lastIndexOf('z'); }, -1},
        SearchRow{"LastText", [](const String& s) { return s.lastIndexOf("ab"); }, 3},
        SearchRow{"LastTextFrom", [](const String& s) { return s.lastIndexOf("ab", 2); }, 0},
        SearchRow{"LastTextStartingAtFrom", [](const String& s) { return s.lastIndexOf("bca", 1); },
                  1},
        SearchRow{"LastTextTooLong", [](const String& s) { return s.lastIndexOf("abcabca"); }, -1},
        SearchRow{"LastEmptyTextClipsFrom", [](const String& s) { return s.lastIndexOf(""); }, 6},
        SearchRow{"ZeroByteIsAChar",
                  [](const String& s) {
                      // The row gets a const String, so it edits a copy. The zero byte lands at
                      // index 6 and 'x' at 7; a search that stopped at the first zero would return
                      // -1.
                      String t = s;
                      t += '\0';
                      t += "x";
                      return t.indexOf('x');
                  },
                  7}),
    [](const testing::TestParamInfo<SearchRow>& info) { return std::string(info.param.name); });

struct OrderRow {
    const char* name;
    const char* a;
    const char* b;
    int order;  // the sign of compareTo
};

void PrintTo(const OrderRow& row, std::ostream* os) {
    *os << row.name;
}

class Compares : public testing::TestWithParam<OrderRow> {};

// One expected sign decides the outcome of every comparison below, so operators that contradict
// each other or compareTo() fail here.
TEST_P(Compares, EveryOperatorAgrees) {
    const String lhs(GetParam().a);
    const String rhs(GetParam().b);
    const int order = GetParam().order;
    const int got = lhs.compareTo(rhs);
    // Only the sign of compareTo() is compared, since its size is not part of the expectation: a
    // result of -5 becomes 0 - 1 = -1.
    EXPECT_EQ((got > 0) - (got < 0), order);
    EXPECT_EQ(lhs == rhs, order == 0);
    EXPECT_EQ(lhs.equals(rhs), order == 0);
    // The comparisons with a bare C string, on the right here and on the left in the next line,
    // are checked apart from those between two Strings.
    EXPECT_EQ(lhs == GetParam().b, order == 0);
    EXPECT_EQ(GetParam().a == rhs, order == 0);
    EXPECT_EQ(lhs != rhs, order != 0);
    EXPECT_EQ(lhs != GetParam().b, order != 0);
    EXPECT_EQ(lhs < rhs, order < 0);
    EXPECT_EQ(lhs > rhs, order > 0);
    EXPECT_EQ(lhs <= rhs, order <= 0);
    EXPECT_EQ(lhs >= rhs, order >= 0);
}

// HighBytesAreUnsigned compares 0xE9, which is 233, with 'z', which is 122. Read as a signed char,
// 0xE9 would be -23 and sort first.
INSTANTIATE_TEST_SUITE_P(
    String, Compares,
    testing::Values(OrderRow{"Equal", "abc", "abc", 0}, OrderRow{"BothEmpty", "", "", 0},
                    OrderRow{"Less", "abc", "abd", -1}, OrderRow{"Greater", "b", "abc", 1},
                    OrderRow{"PrefixIsLess", "ab", "abc", -1},
                    OrderRow{"EmptyIsLeast", "", "a", -1},
                    OrderRow{"UpperBeforeLower", "B", "a", -1},
                    OrderRow{"HighBytesAreUnsigned", "\xE9", "z", 1}),
    [](const testing::TestParamInfo<OrderRow>& info) { return std::string(info.param.name); });

// `a` has length 2, an 'a' and a zero byte. A comparison that ended at the first zero would call
// it equal to "a"; by length, the longer text is the greater one.
TEST(String, ComparesWithZeroBytesInside) {
    String a("a");
    a += '\0';
    EXPECT_NE(a, String("a"));
    EXPECT_GT(a, String("a"));
    EXPECT_NE(a, "a");
}

TEST(String, CaseAndEnds) {
    const String s("Hello World");
    EXPECT_TRUE(s.equalsIgnoreCase("hELLO wORLD"));
    EXPECT_FALSE(s.equalsIgnoreCase("hello worl"));
    EXPECT_FALSE(s.equalsIgnoreCase("hello_world"));
    EXPECT_TRUE(s.startsWith("Hello"));
    EXPECT_TRUE(s.startsWith(""));
    EXPECT_FALSE(s.startsWith("World"));
    // "World" starts at index 6 of the 11 characters. From 7 only four are left, too few to match,
    // and 12 lies past the end, where even the empty text does not match.
    EXPECT_TRUE(s.startsWith("World", 6));
    EXPECT_FALSE(s.startsWith("World", 7));
    EXPECT_FALSE(s.startsWith("", 12));
    EXPECT_TRUE(s.endsWith("World"));
    EXPECT_TRUE(s.endsWith(""));
    EXPECT_FALSE(s.endsWith("Hello"));
    // The suffix is longer than the text, so length minus suffix length would wrap below zero if
    // it were used as a start without a check.
    EXPECT_FALSE(String("ld").endsWith("World"));
}

TEST(String, CharactersAndCopiesOut) {
    const String s("abc");
    EXPECT_EQ(s.length(), 3u);
    EXPECT_FALSE(s.isEmpty());
    EXPECT_EQ(s.charAt(0), 'a');
    EXPECT_EQ(s[2], 'c');
    EXPECT_EQ(s.charAt(3), '\0');
    // Reading past the end gives a zero byte, however far past it is.
    EXPECT_EQ(s[100], '\0');

    char buf[8];
    // The filler makes a missing terminator visible: with '#' after the copied text, EXPECT_STREQ
    // would not see "abc".
    memset(buf, '#', sizeof buf);
    s.toCharArray(buf, sizeof buf);
    EXPECT_STREQ(buf, "abc");
    s.toCharArray(buf, 3);  // room for two and the zero
    EXPECT_STREQ(buf, "ab");
    // The third argument is the index to start from. A start equal to the length, as in the next
    // call, still writes the terminator and so gives an empty text.
    s.toCharArray(buf, sizeof buf, 1);
    EXPECT_STREQ(buf, "bc");
    s.toCharArray(buf, sizeof buf, 3);
    EXPECT_STREQ(buf, "");
    buf[0] = '#';
    s.toCharArray(buf, 0);  // no room: nothing written
    EXPECT_EQ(buf[0], '#');
    // Four bytes are just enough for the three characters and the zero that getBytes() adds.
    unsigned char bytes[4];
    s.getBytes(bytes, sizeof bytes);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[3], 0);

    std::string seen;
    // The loop must end before the terminator: a fourth step would add a zero byte to `seen`, and
    // std::string counts that as a difference.
    for (const char c : s) {
        seen += c;
    }
    EXPECT_EQ(seen, "abc");
}

struct NumberRow {
    const char* name;
    const char* text;
    long integer;
    double real;
};

void PrintTo(const NumberRow& row, std::ostream* os) {
    *os << row.name;
}

class Converts : public testing::TestWithParam<NumberRow> {};

TEST_P(Converts, ToNumbers) {
    const String s(GetParam().text);
    EXPECT_EQ(s.toInt(), GetParam().integer);
    EXPECT_EQ(s.toDouble(), GetParam().real);
    EXPECT_EQ(s.toFloat(), static_cast<float>(GetParam().real));
}

INSTANTIATE_TEST_SUITE_P(
    String, Converts,
    testing::Values(NumberRow{"Integer", "42", 42, 42.0}, NumberRow{"Negative", "-17", -17, -17.0},
                    NumberRow{"LeadingSpaceAndSign", "  +8", 8, 8.0},
                    NumberRow{"StopsAtTheFirstNonDigit", "12ab", 12, 12.0},
                    NumberRow{"Fraction", "3.25xyz", 3, 3.25},
                    NumberRow{"Exponent", "1e3", 1, 1000.0}, NumberRow{"NoNumber", "abc", 0, 0.0},
                    NumberRow{"Empty", "", 0, 0.0},
                    NumberRow{"IntegerSaturates", "99999999999999999999", LONG_MAX, 1e20},
                    NumberRow{"NegativeSaturates", "-99999999999999999999", LONG_MIN, -1e20}),
    [](const testing::TestParamInfo<NumberRow>& info) { return std::string(info.param.name); });

// 1e300 fits a double but lies far above the largest float, about 3.4e38, so it is the narrowing
// to float that has to give infinity with the right sign.
TEST(String, FloatBeyondItsRangeIsInfinite) {
    EXPECT_EQ(String("1e300").toFloat(), INFINITY);
    EXPECT_EQ(String("-1e300").toFloat(), -INFINITY);
}

TEST(String, PrintsEveryByte) {
    Recorder out;
    String s("a");
    s += '\0';
    s += "b";
    // The count includes the zero byte, so printing must go by length and not stop at the first
    // zero.
    EXPECT_EQ(out.print(s), 3u);
    EXPECT_EQ(out.println(String("hi")), 4u);
    EXPECT_EQ(out.print(String()), 0u);
    // The length 7 is needed because the literal has a zero inside: a, zero, b, h, i, carriage
    // return, line feed. Without it std::string would end after the "a".
    EXPECT_EQ(out.text(), std::string("a\0bhi\r\n", 7));
    EXPECT_EQ(out.print("a" + String(2)), 2u);  // a temporary binds to the String form
}

// `text` is what the read returns and `rest` what the stream still holds afterwards. The
// terminator belongs to neither: "abc\ndef" read until '\n' gives "abc" and leaves "def".
struct ReadRow {
    const char* name;
    std::string input;
    std::function<String(Stream&)> read;
    std::string text;
    std::string rest;
};

void PrintTo(const ReadRow& row, std::ostream* os) {
    *os << row.name;
}

class Reads : public testing::TestWithParam<ReadRow> {};

TEST_P(Reads, TheTextAndLeaveTheRest) {
    ScriptedStream in(GetParam().input);
    // The read has to come before rest() is asked, since the stream is consumed as it is read.
    const String s = GetParam().read(in);
    EXPECT_TRUE(s);
    EXPECT_EQ(text(s), GetParam().text);
    EXPECT_EQ(in.rest(), GetParam().rest);
}

String readAll(Stream& s) {
    return s.readString();
}
std::function<String(Stream&)> readUntil(char terminator) {
    // The terminator is captured by value, because the closure is called long after readUntil()
    // has returned.
    return [terminator](Stream& s) { return s.readStringUntil(terminator); };
}

INSTANTIATE_TEST_SUITE_P(
    Stream, Reads,
    testing::Values(
        ReadRow{"Everything", "abc\ndef", readAll, "abc\ndef", ""},
        ReadRow{"Nothing", "", readAll, "", ""},
        ReadRow{"ZeroBytesToo", std::string("a\0b", 3), readAll, std::string("a\0b", 3), ""},
        ReadRow{"Long", std::string(1000, 'x'), readAll, std::string(1000, 'x'), ""},
        ReadRow{"UntilTheTerminator", "abc\ndef", readUntil('\n'), "abc", "def"},
        ReadRow{"TerminatorFirst", "\nabc", readUntil('\n'), "", "abc"},
        ReadRow{"NoTerminator", "abc", readUntil('\n'), "abc", ""},
        // As everywhere in Stream, a terminator of 0x80 or more never matches a read byte.
        ReadRow{"HighTerminatorNeverMatches", "a\xE9z", readUntil('\xE9'), "a\xE9z", ""}),
    [](const testing::TestParamInfo<ReadRow>& info) { return std::string(info.param.name); });

// An invalid String is empty and false, and nothing done with it fails.
void expectInvalid(const String& s) {
    // The bool conversion is what sets an invalid String apart; the checks after it would hold for
    // a valid empty one too. c_str() must still give a readable "", not null.
    EXPECT_FALSE(s);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.toInt(), 0);
    EXPECT_EQ(s.indexOf('a'), -1);
    EXPECT_EQ(s, "");
    Recorder out;
    EXPECT_EQ(out.print(s), 0u);
}

TEST(StringWithoutMemory, ConstructionGivesAnInvalidString) {
    // A limit of 0 refuses every request of one byte or more.
    const FailingAllocations none(0);
    expectInvalid(String("abc"));
    expectInvalid(String(12345));
    expectInvalid(String(2.5));
    const String empty;  // an empty String needs no memory
    EXPECT_TRUE(empty);
}

TEST(StringWithoutMemory, AFailedEditInvalidatesUntilAssigned) {
    // The String is made before the limit is set, so it starts out valid and the failure comes
    // from the edit alone.
    String s("abc");
    {
        const FailingAllocations small(8);
        // The joined text has 3 + 11 characters and needs 15 bytes with its terminator, above the
        // limit of 8.
        EXPECT_FALSE(s.concat("defghijklmn"));
        expectInvalid(s);
        EXPECT_FALSE(s.concat("x"));  // the text is lost: later edits do not make it valid
        s += 'y';
        expectInvalid(s);
        // One character would fit under the limit, so this false comes from the invalid state and
        // not from a lack of memory.
        EXPECT_FALSE(s.reserve(1));
        s.trim();
        s.toUpperCase();
        s.remove(0);
        s.replace("a", "bb");
        // There is no text to write to, so the character must go nowhere: the check that follows
        // expects c_str() to be "" still.
        s[3] = 'x';
        expectInvalid(s);
        // Invalidity passes on to what is made from the String: a substring, a copy and, below,
        // the target of an assignment, even though that target held a valid "x".
        expectInvalid(s.substring(0));
        expectInvalid(String(s));
        String copy("x");
        copy = s;
        expectInvalid(copy);
        // "fits" takes 5 bytes with its terminator, within the limit of 8, so the assignment can
        // succeed while the limit still holds.
        copy = "fits";  // assignment starts over
        EXPECT_TRUE(copy);
        EXPECT_EQ(copy, "fits");
    }
    s = "again";
    EXPECT_TRUE(s);
    EXPECT_EQ(s, "again");
}

TEST(StringWithoutMemory, AChainWithAFailedStepIsInvalid) {
    // This needs 101 bytes, so it has to exist before the limit of 50 is set.
    const String big(std::string(100, 'x').c_str());
    const FailingAllocations small(50);
    // The first step fails at 102 bytes. Adding "b" afterwards must not bring back a String
    // holding just "b", which would look like a valid result.
    expectInvalid("a" + big + "b");
    expectInvalid(String("a") + big);
    const String fits = String("a") + "b" + 1;
    EXPECT_EQ(fits, "ab1");
    String s("abc");
    s += big;
    expectInvalid(s);
    String t("abc");
    // The replacement would give 102 characters, so the edit fails as a whole and does not leave
    // the old "abc" behind.
    t.replace("b", big);
    expectInvalid(t);
    EXPECT_FALSE(String("x").reserve(60));
}

TEST(StringWithoutMemory, GrowthFallsBackToTheExactSize) {
    String s(std::string(40, 'x').c_str());
    // Doubling would ask for 81 bytes; the 46 needed are there.
    const FailingAllocations small(46);
    // The limit equals the exact need of 40 + 5 characters and a terminator, and the wrappers
    // refuse only sizes above it. One byte less would make the second attempt fail too.
    EXPECT_TRUE(s.concat("yyyyy"));
    EXPECT_EQ(s.length(), 45u);
}

TEST(StringWithoutMemory, ReadStringConsumesTheInputAndIsInvalid) {
    // The stream is built before the limit is set, so only the reading String runs short of
    // memory.
    ScriptedStream in(std::string(100, 'x') + "\nrest");
    const FailingAllocations small(16);
    // The 100 characters do not fit in 16 bytes, yet reading goes on to the newline. If it stopped
    // at the failure, the leftover x characters would be taken for the start of the next line.
    expectInvalid(in.readStringUntil('\n'));
    EXPECT_EQ(in.rest(), "rest");
}

}  // namespace

// Fuzzes String against std::string: a program of edits, searches and comparisons runs on both,
// and after every step the String holds the same bytes, followed by a zero. Numbers are checked
// against std::to_chars.
//
// Input: a sequence of steps, each an operation byte, two 16-bit parameters and a text (a length
// byte, then that many bytes).
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <string>

#include "Arduino.h"
#include "input.h"

namespace {

// The texts print through c_str(), so output stops at a zero byte inside them; two strings that
// differ only after one look alike in the message.
[[noreturn]] void mismatch(const char* what, const std::string& got, const std::string& want) {
    fprintf(stderr, "mismatch in %s:\n  got  '%s'\n  want '%s'\n", what, got.c_str(), want.c_str());
    abort();
}

// std::string::npos becomes -1, the answer String's searches give when nothing is found.
void expectPosition(const char* what, int got, size_t want) {
    const long w = want == std::string::npos ? -1L : static_cast<long>(want);
    if (got != w) {
        mismatch(what, std::to_string(got), std::to_string(w));
    }
}

// Bytes are taken by length(), not up to the first zero, so zeros inside the text are compared
// too. A String that converts to false fails even when its bytes match.
void expectSame(const char* what, const String& s, const std::string& model) {
    const std::string got(s.c_str(), s.length());
    if (!s || got != model || s.c_str()[s.length()] != '\0') {
        mismatch(what, got, model);
    }
}

// Appends by pointer and length because text may hold zero bytes, at which a C string would end.
String toString(const std::string& text) {
    String s;
    s.concat(text.data(), static_cast<unsigned int>(text.size()));
    return s;
}

// What replace(find, replacement) gives: every occurrence, left to right.
std::string replaced(const std::string& m, const std::string& find, const std::string& with) {
    // An empty find matches at i without moving it, so the loop below would never end.
    if (find.empty()) {
        return m;
    }
    std::string out;
    size_t i = 0;
    // Each search resumes after the last match, so matches don't overlap and inserted text is not
    // searched again: "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t at = m.find(find); at != std::string::npos; at = m.find(find, i)) {
        out.append(m, i, at - i);
        out += with;
        i = at + find.size();
    }
    return out + m.substr(i);
}

// Text that is all white space moves b up to e, which stops the second loop at once and leaves an
// empty result.
std::string trimmed(const std::string& m) {
    size_t b = 0;
    size_t e = m.size();
    while (b < e && isspace(static_cast<unsigned char>(m[b])) != 0) {
        ++b;
    }
    while (e > b && isspace(static_cast<unsigned char>(m[e - 1])) != 0) {
        --e;
    }
    return m.substr(b, e - b);
}

int sign(int n) {
    return (n > 0) - (n < 0);
}

// Base 10 is read as signed, every other base as the unsigned two's complement: with a 64-bit
// long, -1 in base 16 is sixteen 'F's. The buffer has room for the 64 digits of base 2.
void checkNumber(long n, unsigned base) {
    char buf[80];
    std::to_chars_result r{};
    if (base == 10) {
        r = std::to_chars(buf, buf + sizeof buf, n, 10);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long>(n),
                          static_cast<int>(base));
    }
    // to_chars writes no terminating zero, so r.ptr marks the end of the digits.
    std::string want(buf, r.ptr);
    for (char& c : want) {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    expectSame("number", String(n, static_cast<unsigned char>(base)), want);
}

// Limits the steps that can lengthen the text; repeated doubling would otherwise grow it
// exponentially. Such a step is skipped on both sides, so they stay equal.
const size_t kLongest = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    String s;
    std::string m;
    while (input.size() > 0) {
        const uint8_t op = input.take<uint8_t>();
        const unsigned a = input.take<uint16_t>();
        const unsigned b = input.take<uint16_t>();
        size_t n = 0;
        const uint8_t* bytes = input.takeBytes(input.take<uint8_t>(), &n);
        const std::string t(reinterpret_cast<const char*>(bytes), n);
        const String ts = toString(t);
        // An empty text still needs a character for the single-character steps.
        const char c = t.empty() ? 'a' : t[0];
        switch (op % 18) {
            case 0:
                if (m.size() + t.size() <= kLongest) {
                    s += ts;
                    m += t;
                }
                break;
            case 1:
                s = ts;
                m = t;
                break;
            case 2:
                if (m.size() * 2 <= kLongest) {
                    // The String is both source and destination here, so the append has to cope
                    // with its own buffer growing.
                    s += s;
                    m += m;
                }
                break;
            case 3:
                // Its own tail, from the String's own buffer, while it may grow.
                if (a <= m.size() && m.size() * 2 <= kLongest) {
                    s.concat(s.c_str() + a, static_cast<unsigned int>(m.size() - a));
                    m += m.substr(a);
                }
                break;
            case 4:
                expectPosition("indexOf(char)", s.indexOf(c, a), m.find(c, a));
                break;
            case 5:
                expectPosition("indexOf(text)", s.indexOf(ts, a), m.find(t, a));
                break;
            case 6:
                // Unlike find, rfind accepts a start past the end and searches from the last
                // possible place, so a large a can still find a match.
                expectPosition("lastIndexOf(char)", s.lastIndexOf(c, a), m.rfind(c, a));
                break;
            case 7:
                expectPosition("lastIndexOf(text)", s.lastIndexOf(ts, a), m.rfind(t, a));
                break;
            case 8: {
                // The bounds may come in either order and the upper one is cut to the length: a=5,
                // b=2 on "abcd" gives from=2, to=4 and "cd". A lower bound past the end gives an
                // empty string, where substr would throw.
                const size_t from = a < b ? a : b;
                const size_t to = (a < b ? b : a) < m.size() ? (a < b ? b : a) : m.size();
                s = s.substring(a, b);
                m = from < to ? m.substr(from, to - from) : std::string();
                break;
            }
            case 9: {
                // The text's first half is searched for and the rest replaces it. A one-byte text
                // therefore gives an empty find, which must change nothing.
                const std::string with = t.substr(t.size() / 2);
                const std::string find = t.substr(0, t.size() / 2);
                if (replaced(m, find, with).size() <= kLongest) {
                    s.replace(toString(find), toString(with));
                    m = replaced(m, find, with);
                }
                break;
            }
            case 10:
                s.remove(a, b);
                // erase throws when its position is past the end, while remove must leave the text
                // as it is. A count b beyond the end is cut short by erase.
                if (a < m.size()) {
                    m.erase(a, b);
                }
                break;
            case 11:
                s.trim();
                m = trimmed(m);
                break;
            case 12:
                s.toUpperCase();
                for (char& x : m) {
                    x = static_cast<char>(toupper(static_cast<unsigned char>(x)));
                }
                break;
            case 13:
                s.toLowerCase();
                for (char& x : m) {
                    x = static_cast<char>(tolower(static_cast<unsigned char>(x)));
                }
                break;
            case 14: {
                // Only the sign of a comparison is compared, since its size is not fixed; == and <
                // must agree with it.
                const int want = sign(m.compare(t));
                if (sign(s.compareTo(ts)) != want || (s == ts) != (want == 0) ||
                    (s < ts) != (want < 0)) {
                    mismatch("compare", m, t);
                }
                break;
            }
            case 15: {
                // The length tests come first because m.size() - a would wrap around for an a past
                // the end.
                const bool starts =
                    a <= m.size() && t.size() <= m.size() - a && m.compare(a, t.size(), t) == 0;
                const bool ends =
                    t.size() <= m.size() && m.compare(m.size() - t.size(), t.size(), t) == 0;
                if (s.startsWith(ts, a) != starts || s.endsWith(ts) != ends) {
                    mismatch("startsWith/endsWith", m, t);
                }
                break;
            }
            case 16:
                s.setCharAt(a, c);
                // A position at or past the end must change nothing, so the model is left alone.
                if (a < m.size()) {
                    m[a] = c;
                }
                break;
            default: {
                // a fills the top 16 bits, so 0x8000 or more makes the number negative; b fills
                // bits 16 to 31, and n and op mix into the low byte.
                const unsigned long bits = (static_cast<unsigned long>(a) << 48) ^
                                           (static_cast<unsigned long>(b) << 16) ^ n ^ op;
                // The base runs from 2 to 36, the range to_chars accepts; b=8 gives base 10, the
                // signed case.
                checkNumber(static_cast<long>(bits), 2 + b % 35);
                break;
            }
        }
        // Runs after searches and skipped edits as well, so a read-only call that alters the
        // String is caught at its own step.
        expectSame("text", s, m);
    }
    return 0;
}

// Fuzzes Print's formatting: integers of every type in bases 0 to 300 against std::to_chars
// (above base 36, against the digits the header documents), doubles of any bit pattern with 0
// to 300 digits against the shape and value the header promises, and the string, character and
// Printable forms against their bytes.
//
// Input: an operation byte, a 16-bit base or digit count (taken modulo 301), an 8-byte value,
// then bytes for the string forms.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <charconv>
#include <string>

#include "devices.h"
#include "input.h"

namespace {

[[noreturn]] void mismatch(const char* what, const std::string& got, const std::string& want) {
    fprintf(stderr, "mismatch in %s:\n  got  '%s'\n  want '%s'\n", what, got.c_str(), want.c_str());
    abort();
}

void expect(const char* what, const std::string& got, const std::string& want) {
    if (got != want) {
        mismatch(what, got, want);
    }
}

void expectCount(const Recorder& out, size_t count) {
    if (count != out.size) {
        mismatch("count", std::to_string(count), std::to_string(out.size));
    }
}

// Bases above 36 have no library oracle; their digits are as the header gives them: '0' plus
// digits below 10, 'A' onwards for 10 to 127, and '0' plus the digit, modulo 256, above that.
std::string wideBase(unsigned long n, unsigned base) {
    std::string text;
    do {
        const unsigned digit = static_cast<unsigned>(n % base);
        n /= base;
        const unsigned c = digit < 10 || digit >= 128 ? '0' + digit : 'A' + digit - 10;
        text.insert(text.begin(), static_cast<char>(static_cast<uint8_t>(c)));
    } while (n != 0);
    return text;
}

// The text print(n, base) promises for an unsigned value: bases narrow to 8 bits, below 2 means
// 10, letters are upper case.
void checkUnsigned(const Recorder& out, size_t from, unsigned long n, int base) {
    const std::string got = out.text().substr(from);
    if (base == 0) {
        expect("base 0", got, std::string(1, static_cast<char>(static_cast<uint8_t>(n))));
        return;
    }
    unsigned b = static_cast<uint8_t>(base);
    if (b < 2) {
        b = 10;
    }
    if (b > 36) {
        expect("integer, wide base", got, wideBase(n, b));
        return;
    }
    char buf[65];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, n, static_cast<int>(b));
    std::string want(buf, r.ptr);
    for (char& c : want) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    expect("integer", got, want);
}

// Signed values print a sign in base 10 only; elsewhere their 64-bit two's complement.
void checkSigned(const Recorder& out, long n, int base) {
    if (base == 10 && n < 0) {
        expect("sign", out.text().substr(0, 1), "-");
        checkUnsigned(out, 1, 0UL - static_cast<unsigned long>(n), 10);
        return;
    }
    checkUnsigned(out, 0, static_cast<unsigned long>(n), base);
}

// print(x, digits): "nan", "inf", "ovf" past +-4294967040, else an optional '-', decimal
// digits and, with digits > 0, a point and exactly that many decimals, within half a unit of
// the last place of x (plus the rounding error of the double arithmetic).
void checkDouble(const Recorder& out, double x, int digits) {
    const std::string got = out.text();
    const unsigned d = static_cast<uint8_t>(digits);
    if (isnan(x)) {
        expect("nan", got, "nan");
        return;
    }
    if (isinf(x)) {
        expect("inf", got, "inf");
        return;
    }
    if (x > 4294967040.0 || x < -4294967040.0) {
        expect("ovf", got, "ovf");
        return;
    }
    size_t i = 0;
    if (x < 0) {
        expect("sign", got.substr(0, 1), "-");
        i = 1;
    }
    const size_t point = got.find('.');
    const size_t intEnd = point == std::string::npos ? got.size() : point;
    const size_t decimals = point == std::string::npos ? 0 : got.size() - point - 1;
    bool digitsOnly = intEnd > i;
    for (size_t k = i; k < got.size(); ++k) {
        digitsOnly = digitsOnly && (k == point || (got[k] >= '0' && got[k] <= '9'));
    }
    if (!digitsOnly || decimals != d || (d == 0) != (point == std::string::npos)) {
        mismatch("shape", got, std::to_string(d) + " decimals");
    }
    const double printed = strtod(got.c_str(), nullptr);
    const double tolerance = 0.5 * pow(10.0, -static_cast<double>(d)) + 1e-15 * (fabs(x) + 1);
    if (!(fabs(printed - x) <= tolerance)) {
        char want[64];
        snprintf(want, sizeof want, "%.17g", x);
        mismatch("value", got, want);
    }
}

class Bytes : public Printable {
  public:
    Bytes(const char* text, size_t size) : text_(text), size_(size) {}
    size_t writeTo(Print& p) const override { return p.write(text_, size_); }

  private:
    const char* text_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const uint8_t op = input.take<uint8_t>();
    const int param = input.take<uint16_t>() % 301;
    const uint64_t bits = input.take<uint64_t>();
    // Kept well inside what the recorder holds.
    const std::string text(reinterpret_cast<const char*>(input.rest()),
                           input.size() < 1024 ? input.size() : 1024);
    const bool line = (op & 0x80) != 0;
    Recorder out;
    size_t count = 0;
    switch (op % 10) {
        case 0: {
            const auto n = static_cast<unsigned char>(bits);
            count = line ? out.println(n, param) : out.print(n, param);
            break;
        }
        case 1: {
            const auto n = static_cast<int>(bits);
            count = line ? out.println(n, param) : out.print(n, param);
            break;
        }
        case 2: {
            const auto n = static_cast<unsigned int>(bits);
            count = line ? out.println(n, param) : out.print(n, param);
            break;
        }
        case 3: {
            const auto n = static_cast<long>(bits);
            count = line ? out.println(n, param) : out.print(n, param);
            break;
        }
        case 4: {
            const auto n = static_cast<unsigned long>(bits);
            count = line ? out.println(n, param) : out.print(n, param);
            break;
        }
        case 5: {
            double x;
            memcpy(&x, &bits, sizeof x);
            count = line ? out.println(x, param) : out.print(x, param);
            break;
        }
        case 6:
            count = line ? out.println(text.c_str()) : out.print(text.c_str());
            break;
        case 7:
            count =
                line ? out.println(static_cast<char>(bits)) : out.print(static_cast<char>(bits));
            break;
        case 8:
            count = line ? out.println(Bytes(text.data(), text.size()))
                         : out.print(Bytes(text.data(), text.size()));
            break;
        default:
            count = line ? out.write(reinterpret_cast<const uint8_t*>(text.data()), text.size())
                         : out.write(text.data(), text.size());
            break;
    }
    expectCount(out, count);
    if (line && op % 10 != 9) {
        expect("line end", out.text().substr(out.size - 2), "\r\n");
        out.size -= 2;
    }
    switch (op % 10) {
        case 0:
            checkUnsigned(out, 0, static_cast<unsigned char>(bits), param);
            break;
        case 1:
            checkSigned(out, static_cast<int>(bits), param);
            break;
        case 2:
            checkUnsigned(out, 0, static_cast<unsigned int>(bits), param);
            break;
        case 3:
            checkSigned(out, static_cast<long>(bits), param);
            break;
        case 4:
            checkUnsigned(out, 0, static_cast<unsigned long>(bits), param);
            break;
        case 5: {
            double x;
            memcpy(&x, &bits, sizeof x);
            checkDouble(out, x, param);
            break;
        }
        case 6:
            expect("string", out.text(), text.substr(0, text.find('\0')));
            break;
        case 7:
            expect("char", out.text(), std::string(1, static_cast<char>(bits)));
            break;
        default:
            expect("bytes", out.text(), text);
            break;
    }
    return 0;
}

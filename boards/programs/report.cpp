/*
 * Formats numbers by hand into stack buffers, sends all output through board::write, and keeps one
 * failure flag that finish() turns into the verdict and exit status.
 */
#include "report.h"

#include "board.h"

namespace report {

namespace {
bool failed = false;
}

void text(const char* s) {
    board::write(s);
}

void dec(unsigned long n) {
    char digits[12];
    char* p = digits + sizeof digits;
    *--p = '\0';
    // Digits come out lowest first, so they fill the buffer backwards; testing after the division
    // lets 0 print as "0".
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    board::write(p);
}

void hex(unsigned long long n) {
    char digits[17];
    // Always 16 digits, leading zeros kept.
    for (int k = 15; k >= 0; --k) {
        digits[k] = "0123456789abcdef"[n & 0xf];
        n >>= 4;
    }
    digits[16] = '\0';
    board::write(digits);
}

void ratio(unsigned long n, unsigned long d) {
    // Adding d / 2 rounds to the nearest tenth: 7 / 4 gives 72 / 4 = 18, printed 1.8. d must not
    // be 0.
    const unsigned long tenths = (n * 10 + d / 2) / d;
    dec(tenths / 10);
    text(".");
    dec(tenths % 10);
}

bool check(bool ok, const char* subject, const char* what) {
    text(ok ? "ok   " : "FAIL ");
    text(subject);
    text(" ");
    text(what);
    text("\n");
    // A later pass never clears an earlier failure.
    failed = failed || !ok;
    return ok;
}

bool trace(const char* subject, unsigned long long hash, unsigned long long host) {
    text("     ");
    text(subject);
    text(" trace ");
    hex(hash);
    text(", host ");
    hex(host);
    text("\n");
    return check(hash == host, subject, "gives the host's trace");
}

void finish() {
    text(failed ? "FAILED\n" : "PASSED\n");
    board::exit(failed ? 1 : 0);
}

}  // namespace report

// Line-oriented output for the board programs, with no C library formatting behind it, and the
// verdict that becomes the exit status.
#ifndef NORV_BOARDS_REPORT_H
#define NORV_BOARDS_REPORT_H

namespace report {

void text(const char* s);
void dec(unsigned long n);
void hex(unsigned long long n);
// n / d with one decimal, rounded.
void ratio(unsigned long n, unsigned long d);

// Prints "ok   subject what" or "FAIL subject what" and remembers a failure.
bool check(bool ok, const char* subject, const char* what);

// Prints a trace's hash beside the host's and checks that they are the same.
bool trace(const char* subject, unsigned long long hash, unsigned long long host);

// Prints the verdict and ends the program: status 0 when every check passed.
[[noreturn]] void finish();

}  // namespace report

#endif  // NORV_BOARDS_REPORT_H

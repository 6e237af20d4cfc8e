// The value of one hexadecimal digit, for the readers of escapes and colours.
#ifndef NORV_TESTBENCH_HEXDIGIT_H
#define NORV_TESTBENCH_HEXDIGIT_H

namespace norv::testbench {

// 0..15, or -1 for a character that is no hexadecimal digit.
inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_HEXDIGIT_H

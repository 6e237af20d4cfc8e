// The number-to-text conversions that a board's C library offers beside the standard ones:
// itoa, ltoa, utoa, ultoa and dtostrf. Each writes a terminated string into the caller's buffer,
// which must be large enough, and returns it.
#ifndef NORV_LINUX_CONVERSIONS_H
#define NORV_LINUX_CONVERSIONS_H

// value in `radix` (2..36), digits above 9 as lower-case letters. In radix 10 a negative value
// gets a minus sign; in any other radix it is written as the unsigned value of its type, here
// 32 bits for int and 64 for long. A radix outside 2..36 gives the empty string.
char* itoa(int value, char* s, int radix);
char* ltoa(long value, char* s, int radix);
char* utoa(unsigned int value, char* s, int radix);
char* ultoa(unsigned long value, char* s, int radix);

// value as "[-]d.ddd" with `prec` decimals, right-aligned in at least `width` characters (left-
// aligned for a negative width).
char* dtostrf(double value, signed char width, unsigned char prec, char* s);

#endif  // NORV_LINUX_CONVERSIONS_H

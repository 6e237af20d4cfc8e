// String, the board interface's text on the heap: built from text, characters and numbers, joined
// with + and +=, compared, searched, cut and converted back to numbers.
//
// It allocates, as on a board, and it is the one part of the emulation that does. When an
// allocation fails the String becomes invalid: empty, testing false, and staying invalid through
// later edits (whose result would lack the text that was lost) until it is assigned anew.
// Nothing crashes on an invalid String; c_str() gives "".
#ifndef NORV_LINUX_WSTRING_H
#define NORV_LINUX_WSTRING_H

#include <stddef.h>

// The type of F("text"); on the host such a string is plain memory (see pgmspace.h).
class __FlashStringHelper;  // NOLINT(bugprone-reserved-identifier): the board interface's name

class String {
  public:
    // A null pointer gives an empty String. Empty Strings take no heap memory.
    // cppcheck-suppress noExplicitConstructor
    String(const char* text = "");  // NOLINT(google-explicit-constructor): as on a board
    // cppcheck-suppress noExplicitConstructor
    String(const __FlashStringHelper* text);  // NOLINT(google-explicit-constructor)
    String(const String& other);
    String(String&& other) noexcept;
    explicit String(char c);
    // Numbers read as Print prints them: the same digits for a base, the same decimals.
    explicit String(unsigned char value, unsigned char base = 10);
    explicit String(int value, unsigned char base = 10);
    explicit String(unsigned int value, unsigned char base = 10);
    explicit String(long value, unsigned char base = 10);
    explicit String(unsigned long value, unsigned char base = 10);
    explicit String(float value, unsigned char decimalPlaces = 2);
    explicit String(double value, unsigned char decimalPlaces = 2);
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);
    String& operator=(const __FlashStringHelper* text);

    // False after a failed allocation.
    explicit operator bool() const { return buffer_ != nullptr; }

    // Makes room for `size` characters without changing the text; false if that fails.
    bool reserve(unsigned int size);
    unsigned int length() const { return len_; }
    bool isEmpty() const { return len_ == 0; }

    // Appends; false when the String is or becomes invalid. Numbers append as String(n) reads.
    bool concat(const String& s);
    bool concat(const char* text);
    bool concat(const char* text, unsigned int length);
    bool concat(const __FlashStringHelper* text);
    bool concat(char c);
    bool concat(unsigned char n);
    bool concat(int n);
    bool concat(unsigned int n);
    bool concat(long n);
    bool concat(unsigned long n);
    bool concat(float n);
    bool concat(double n);

    template <typename T>
    String& operator+=(const T& rhs) {
        concat(rhs);
        return *this;
    }

    // Byte-wise comparisons; an invalid String compares as empty. compareTo is negative, zero or
    // positive as this String sorts before, with or after the other.
    int compareTo(const String& s) const;
    bool equals(const String& s) const;
    bool equals(const char* text) const;
    bool equalsIgnoreCase(const String& s) const;
    bool startsWith(const String& prefix) const;
    bool startsWith(const String& prefix, unsigned int offset) const;
    bool endsWith(const String& suffix) const;
    bool operator==(const String& s) const { return equals(s); }
    bool operator==(const char* text) const { return equals(text); }
    bool operator!=(const String& s) const { return !equals(s); }
    bool operator!=(const char* text) const { return !equals(text); }
    bool operator<(const String& s) const { return compareTo(s) < 0; }
    bool operator>(const String& s) const { return compareTo(s) > 0; }
    bool operator<=(const String& s) const { return compareTo(s) <= 0; }
    bool operator>=(const String& s) const { return compareTo(s) >= 0; }

    // Out of range, charAt and [] give 0, setCharAt does nothing, and a write through [] goes to
    // a scratch byte.
    char charAt(unsigned int index) const;
    void setCharAt(unsigned int index, char c);
    char operator[](unsigned int index) const { return charAt(index); }
    char& operator[](unsigned int index);

    // Copies up to size - 1 characters from `index` on and a terminating zero.
    void getBytes(unsigned char* buffer, unsigned int size, unsigned int index = 0) const;
    void toCharArray(char* buffer, unsigned int size, unsigned int index = 0) const;
    const char* c_str() const;
    char* begin() { return buffer_ != nullptr ? buffer_ : emptyText(); }
    char* end() { return begin() + len_; }
    const char* begin() const { return c_str(); }
    const char* end() const { return c_str() + len_; }

    // The first position at or after `from` (the last at or before it) where the character or
    // text starts, or -1. An empty text is found at `from`, clipped to the length.
    int indexOf(char c) const { return indexOf(c, 0); }
    int indexOf(char c, unsigned int from) const;
    int indexOf(const String& s) const { return indexOf(s, 0); }
    int indexOf(const String& s, unsigned int from) const;
    int lastIndexOf(char c) const;
    int lastIndexOf(char c, unsigned int from) const;
    int lastIndexOf(const String& s) const;
    int lastIndexOf(const String& s, unsigned int from) const;

    // The characters from `from` up to, not including, `to`; the two are swapped when `from` is
    // the larger, and clipped to the length.
    String substring(unsigned int from) const { return substring(from, len_); }
    String substring(unsigned int from, unsigned int to) const;

    // Edits in place. replace changes every occurrence, left to right; an empty text to find
    // changes nothing. remove cuts `count` characters (all of them to the end) from `index`.
    void replace(char find, char replacement);
    void replace(const String& find, const String& replacement);
    void remove(unsigned int index);
    void remove(unsigned int index, unsigned int count);
    void toLowerCase();
    void toUpperCase();
    // Removes white space (as isspace sees it) from both ends.
    void trim();

    // The number the text starts with, as strtol and strtod read it (leading white space, a
    // sign, saturating at the type's range); 0 when there is none.
    long toInt() const;
    float toFloat() const;
    double toDouble() const;

  private:
    // Grows the buffer to hold `size` characters and the terminating zero; invalidates on failure.
    bool grow(unsigned int size);
    void invalidate();
    // Replaces the text; the String is valid afterwards unless the allocation fails.
    String& assign(const char* text, unsigned int length);
    // The text of empty Strings that own no memory; never written.
    static char* emptyText();

    // The text and its terminating zero, or null when invalid. An empty String that owns no
    // memory points at a shared, never written, empty text and has capacity 0.
    char* buffer_;
    unsigned int capacity_;
    unsigned int len_;
};

// Each + gives a new String; a String on the left that is a temporary is extended in place, so a
// chain such as "a" + String(x) + "b" copies its text once per step at most.
template <typename T>
String operator+(String lhs, const T& rhs) {
    lhs.concat(rhs);
    return lhs;
}
inline String operator+(const char* lhs, const String& rhs) {
    String s(lhs);
    s.concat(rhs);
    return s;
}
inline String operator+(char lhs, const String& rhs) {
    String s(lhs);
    s.concat(rhs);
    return s;
}
inline bool operator==(const char* lhs, const String& rhs) {
    return rhs.equals(lhs);
}
inline bool operator!=(const char* lhs, const String& rhs) {
    return !rhs.equals(lhs);
}

#endif  // NORV_LINUX_WSTRING_H

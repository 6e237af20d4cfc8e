/*
 * Builds, edits, searches and converts heap text, keeping a buffer pointer, a capacity and a
 * length in step. assign, which replaces the text, and concat, which appends to it, both ask grow
 * for room; grow obtains the memory and invalidate gives it back. The pointer tells three states
 * apart: null after a failure, the shared one-byte text when nothing is owned, otherwise a block
 * this object must free. Numbers are formatted by Print into a TextSink on the stack and then
 * appended. The closing functions give Print and Stream their String forms.
 */
#include "WString.h"

#include <ctype.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

#include "Arduino.h"

namespace {

char empty[1] = "";

// Collects what Print writes, so a String's numbers read exactly as Print prints them. The
// longest text is a double with 255 decimals: a sign, ten digits, a point and the decimals.
class TextSink : public Print {
  public:
    template <typename N>
    TextSink(N n, int baseOrDigits) {
        // The virtual write below is reached from here because the object already is a TextSink
        // once the constructor body runs, with text and size initialised.
        print(n, baseOrDigits);
    }

    using Print::write;
    size_t write(uint8_t c) override {
        if (size == sizeof text) {
            return 0;
        }
        text[size++] = static_cast<char>(c);
        return 1;
    }

    char text[272] = {};
    unsigned int size = 0;
};

// tolower takes EOF or unsigned char values, so a char that may be negative is cast first.
unsigned char lower(char c) {
    return static_cast<unsigned char>(tolower(static_cast<unsigned char>(c)));
}

// The length of a C string, or UINT_MAX (more than a String can hold) when it does not fit.
unsigned int lengthOf(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const size_t n = strlen(text);
    return n < UINT_MAX ? static_cast<unsigned int>(n) : UINT_MAX;
}

// Appends n as Print prints it with this base or number of decimals.
template <typename N>
bool appendPrinted(String& s, N n, int param) {
    const TextSink t(n, param);
    return s.concat(t.text, t.size);
}

// Room for `size` characters and a terminating zero, keeping what `old` holds when it is not
// null; null when the memory is not there.
void* allocate(char* old, unsigned int size) {
    return old != nullptr ? realloc(old, size_t{size} + 1) : malloc(size_t{size} + 1);
}

const char* flash(const __FlashStringHelper* text) {
    return reinterpret_cast<const char*>(text);
}

}  // namespace

char* String::emptyText() {
    return empty;
}

String::String(const char* text) : buffer_(emptyText()), capacity_(0), len_(0) {
    assign(text, lengthOf(text));
}

String::String(const __FlashStringHelper* text) : String(flash(text)) {}

// The members are made a valid empty String first, because the assignment reads buffer_.
String::String(const String& other) : buffer_(emptyText()), capacity_(0), len_(0) {
    *this = other;
}

String::String(String&& other) noexcept
    : buffer_(other.buffer_), capacity_(other.capacity_), len_(other.len_) {
    // The source is left valid and empty, owning nothing; an invalid source passes its null
    // pointer on.
    other.buffer_ = emptyText();
    other.capacity_ = 0;
    other.len_ = 0;
}

String::String(char c) : buffer_(emptyText()), capacity_(0), len_(0) {
    assign(&c, 1);
}

String::String(unsigned char value, unsigned char base) : String() {
    appendPrinted(*this, value, base);
}

String::String(int value, unsigned char base) : String() {
    appendPrinted(*this, value, base);
}

String::String(unsigned int value, unsigned char base) : String() {
    appendPrinted(*this, value, base);
}

String::String(long value, unsigned char base) : String() {
    appendPrinted(*this, value, base);
}

String::String(unsigned long value, unsigned char base) : String() {
    appendPrinted(*this, value, base);
}

String::String(float value, unsigned char decimalPlaces) : String() {
    appendPrinted(*this, static_cast<double>(value), decimalPlaces);
}

String::String(double value, unsigned char decimalPlaces) : String() {
    appendPrinted(*this, value, decimalPlaces);
}

String::~String() {
    invalidate();
}

String& String::operator=(const String& other) {
    if (this == &other) {
        return *this;
    }
    // Invalidity is copied too. assign would not do that: it turns a null text of length 0 into a
    // valid empty String.
    if (!other) {
        invalidate();
        return *this;
    }
    return assign(other.buffer_, other.len_);
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        // The old block must be freed before its pointer is overwritten; the test above keeps a
        // self-move from freeing its own text.
        invalidate();
        buffer_ = other.buffer_;
        capacity_ = other.capacity_;
        len_ = other.len_;
        other.buffer_ = emptyText();
        other.capacity_ = 0;
        other.len_ = 0;
    }
    return *this;
}

String& String::operator=(const char* text) {
    return assign(text, lengthOf(text));
}

String& String::operator=(const __FlashStringHelper* text) {
    return *this = flash(text);
}

String& String::assign(const char* text, unsigned int length) {
    // An invalid String becomes a valid empty one first, since grow refuses a null buffer.
    if (buffer_ == nullptr) {
        buffer_ = emptyText();
    }
    if (length == 0 || text == nullptr) {
        len_ = 0;
        if (buffer_ != empty) {
            buffer_[0] = '\0';
        }
        return *this;
    }
    // A text taken from this String's own buffer is never longer than its capacity, so it is
    // still in place below; memmove allows the overlap.
    if (length == UINT_MAX || !grow(length)) {
        invalidate();
        return *this;
    }
    memmove(buffer_, text, length);
    len_ = length;
    buffer_[len_] = '\0';
    return *this;
}

bool String::grow(unsigned int size) {
    if (buffer_ == nullptr) {
        return false;
    }
    if (size <= capacity_) {
        return true;
    }
    // At least doubling keeps a String built a character at a time from copying itself each
    // time; if that much is not there, the exact size is tried.
    unsigned int want = capacity_ > UINT_MAX / 2 - 1 ? UINT_MAX - 1 : capacity_ * 2;
    // Capacity 10 asked for 11 gets 20, asked for 25 gets 25; from capacity 0 the size is taken as
    // it is.
    if (want < size) {
        want = size;
    }
    // The shared text did not come from malloc, so it must not reach realloc; null makes allocate
    // start a new block.
    char* old = buffer_ != empty ? buffer_ : nullptr;
    void* p = allocate(old, want);
    // A failed realloc leaves the old block untouched, so the smaller request can still start from
    // it.
    if (p == nullptr && want > size) {
        want = size;
        p = allocate(old, want);
    }
    if (p == nullptr) {
        invalidate();
        return false;
    }
    buffer_ = static_cast<char*>(p);
    // A block from malloc has undefined contents and needs its terminator; realloc has carried the
    // old one over.
    if (old == nullptr) {
        buffer_[0] = '\0';
    }
    capacity_ = want;
    return true;
}

// Harmless on a String that is already invalid, since free does nothing with null.
void String::invalidate() {
    if (buffer_ != empty) {
        free(buffer_);
    }
    buffer_ = nullptr;
    capacity_ = 0;
    len_ = 0;
}

// UINT_MAX is refused with the text kept, but a failed allocation in grow loses the text. A
// smaller size does not reduce the capacity.
bool String::reserve(unsigned int size) {
    return size < UINT_MAX && grow(size);
}

bool String::concat(const char* text, unsigned int length) {
    if (buffer_ == nullptr) {
        return false;
    }
    if (length == 0 || text == nullptr) {
        return true;
    }
    // Keeps len_ + length at UINT_MAX - 1 or less without computing a sum that could wrap. The
    // UINT_MAX that lengthOf gives for too long a text is caught here as well.
    if (length >= UINT_MAX - len_) {
        invalidate();
        return false;
    }
    // Appending a part of itself: the text moves with the buffer when that grows.
    const uintptr_t at = reinterpret_cast<uintptr_t>(text);
    const uintptr_t base = reinterpret_cast<uintptr_t>(buffer_);
    // The offset has to be known before grow may free the block. For s += s with "abc" in capacity
    // 3, at equals base, grow(6) may move the text, text becomes the new buffer + 0, and the copy
    // to position 3 gives "abcabc". The capacity test leaves out the shared empty text.
    const bool inside = capacity_ > 0 && at >= base && at <= base + capacity_;
    if (!grow(len_ + length)) {
        return false;
    }
    if (inside) {
        text = buffer_ + (at - base);
    }
    memmove(buffer_ + len_, text, length);
    len_ += length;
    buffer_[len_] = '\0';
    return true;
}

bool String::concat(const String& s) {
    if (!s) {
        invalidate();
        return false;
    }
    return concat(s.buffer_, s.len_);
}

bool String::concat(const char* text) {
    return concat(text, lengthOf(text));
}

bool String::concat(const __FlashStringHelper* text) {
    return concat(flash(text));
}

bool String::concat(char c) {
    return concat(&c, 1);
}

bool String::concat(unsigned char n) {
    return appendPrinted(*this, n, DEC);
}

bool String::concat(int n) {
    return appendPrinted(*this, n, DEC);
}

bool String::concat(unsigned int n) {
    return appendPrinted(*this, n, DEC);
}

bool String::concat(long n) {
    return appendPrinted(*this, n, DEC);
}

bool String::concat(unsigned long n) {
    return appendPrinted(*this, n, DEC);
}

bool String::concat(float n) {
    return appendPrinted(*this, static_cast<double>(n), 2);
}

bool String::concat(double n) {
    return appendPrinted(*this, n, 2);
}

int String::compareTo(const String& s) const {
    const unsigned int n = len_ < s.len_ ? len_ : s.len_;
    const int c = memcmp(c_str(), s.c_str(), n);
    if (c != 0) {
        return c;
    }
    return len_ < s.len_ ? -1 : (len_ > s.len_ ? 1 : 0);
}

bool String::equals(const String& s) const {
    return len_ == s.len_ && memcmp(c_str(), s.c_str(), len_) == 0;
}

// A null text has length 0 and so equals an empty or invalid String. lengthOf stops at the first
// zero, so a String holding a zero character equals no C string.
bool String::equals(const char* text) const {
    return lengthOf(text) == len_ && (len_ == 0 || memcmp(buffer_, text, len_) == 0);
}

bool String::equalsIgnoreCase(const String& s) const {
    if (len_ != s.len_) {
        return false;
    }
    for (unsigned int i = 0; i < len_; ++i) {
        if (lower(buffer_[i]) != lower(s.buffer_[i])) {
            return false;
        }
    }
    return true;
}

bool String::startsWith(const String& prefix) const {
    return startsWith(prefix, 0);
}

bool String::startsWith(const String& prefix, unsigned int offset) const {
    // The offset is checked before it is subtracted, as len_ - offset would otherwise wrap. An
    // empty prefix matches at each offset up to the length.
    return offset <= len_ && prefix.len_ <= len_ - offset &&
           memcmp(c_str() + offset, prefix.c_str(), prefix.len_) == 0;
}

bool String::endsWith(const String& suffix) const {
    return suffix.len_ <= len_ &&
           memcmp(c_str() + len_ - suffix.len_, suffix.c_str(), suffix.len_) == 0;
}

char String::charAt(unsigned int index) const {
    return index < len_ ? buffer_[index] : '\0';
}

void String::setCharAt(unsigned int index, char c) {
    if (index < len_) {
        buffer_[index] = c;
    }
}

char& String::operator[](unsigned int index) {
    if (index < len_) {
        return buffer_[index];
    }
    static char scratch;
    scratch = '\0';
    return scratch;
}

void String::getBytes(unsigned char* buffer, unsigned int size, unsigned int index) const {
    if (buffer == nullptr || size == 0) {
        return;
    }
    unsigned int n = 0;
    if (index < len_) {
        // For "hello", size 4 and index 1, 4 characters remain but size - 1 is 3, so "ell" is
        // copied.
        n = len_ - index < size - 1 ? len_ - index : size - 1;
        memcpy(buffer, buffer_ + index, n);
    }
    buffer[n] = 0;
}

void String::toCharArray(char* buffer, unsigned int size, unsigned int index) const {
    getBytes(reinterpret_cast<unsigned char*>(buffer), size, index);
}

const char* String::c_str() const {
    return buffer_ != nullptr ? buffer_ : empty;
}

int String::indexOf(char c, unsigned int from) const {
    for (unsigned int i = from; i < len_; ++i) {
        if (buffer_[i] == c) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int String::indexOf(const String& s, unsigned int from) const {
    if (from > len_ || s.len_ > len_ - from) {
        return -1;
    }
    for (unsigned int i = from; i <= len_ - s.len_; ++i) {
        if (memcmp(buffer_ + i, s.c_str(), s.len_) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int String::lastIndexOf(char c) const {
    return lastIndexOf(c, UINT_MAX);
}

int String::lastIndexOf(char c, unsigned int from) const {
    // i is one more than the position tested, so the unsigned countdown can end at 0. A from of
    // UINT_MAX is not below len_, so the + 1 does not wrap.
    for (unsigned int i = from < len_ ? from + 1 : len_; i > 0; --i) {
        if (buffer_[i - 1] == c) {
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

int String::lastIndexOf(const String& s) const {
    return lastIndexOf(s, UINT_MAX);
}

int String::lastIndexOf(const String& s, unsigned int from) const {
    if (s.len_ > len_) {
        return -1;
    }
    const unsigned int last = len_ - s.len_;
    // Again one ahead: for "bc" in "abcabc", last is 4, i starts at 5 and the match is found at 4.
    for (unsigned int i = (from < last ? from : last) + 1; i > 0; --i) {
        if (memcmp(c_str() + i - 1, s.c_str(), s.len_) == 0) {
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

String String::substring(unsigned int from, unsigned int to) const {
    // Swapping comes before clipping: on "hello", (9, 2) becomes (2, 9) and then (2, 5), giving
    // "llo". Clipping first would leave the 9 as an unclipped end.
    if (from > to) {
        std::swap(from, to);
    }
    if (to > len_) {
        to = len_;
    }
    String s;
    if (buffer_ == nullptr) {
        s.invalidate();
    } else if (from < to) {
        s.assign(buffer_ + from, to - from);
    }
    return s;
}

void String::replace(char find, char replacement) {
    for (unsigned int i = 0; i < len_; ++i) {
        if (buffer_[i] == find) {
            buffer_[i] = replacement;
        }
    }
}

void String::replace(const String& find, const String& replacement) {
    // An empty find would match without moving on, so the loops would not end. With no match the
    // text stays, even when the replacement is invalid.
    if (find.len_ == 0 || indexOf(find) < 0) {
        return;
    }
    if (!replacement) {
        invalidate();
        return;
    }
    const unsigned int fl = find.len_;
    const unsigned int rl = replacement.len_;
    if (rl <= fl) {
        // Shrinks or keeps the length: written left to right, never ahead of what is read. When
        // find or replacement is this String itself, the one match is the whole text.
        unsigned int w = 0;
        unsigned int i = 0;
        // With "aXXbXX", "XX" and "Y", w goes 1, 2, 3, 4 as i goes 1, 3, 4, 6, leaving "aYbY".
        while (i < len_) {
            if (len_ - i >= fl && memcmp(buffer_ + i, find.c_str(), fl) == 0) {
                memmove(buffer_ + w, replacement.c_str(), rl);
                w += rl;
                i += fl;
            } else {
                buffer_[w++] = buffer_[i++];
            }
        }
        len_ = w;
        buffer_[len_] = '\0';
        return;
    }
    // Counting first lets out be allocated once: "a-b-c" with "-" made "::" needs 5 + 2 * 1 = 7.
    // Each search resumes fl past the last match, so matches do not overlap.
    size_t count = 0;
    for (int at = indexOf(find); at >= 0; at = indexOf(find, static_cast<unsigned int>(at) + fl)) {
        ++count;
    }
    const size_t grown = len_ + count * (rl - fl);
    // Built apart from this text, which must stay readable to the end, as replacement may be this
    // very String.
    String out;
    if (grown >= UINT_MAX || !out.reserve(static_cast<unsigned int>(grown))) {
        invalidate();
        return;
    }
    unsigned int i = 0;
    for (int at = indexOf(find); at >= 0; at = indexOf(find, static_cast<unsigned int>(at) + fl)) {
        out.concat(buffer_ + i, static_cast<unsigned int>(at) - i);
        out.concat(replacement);
        i = static_cast<unsigned int>(at) + fl;
    }
    out.concat(buffer_ + i, len_ - i);
    *this = std::move(out);
}

void String::remove(unsigned int index) {
    remove(index, UINT_MAX);
}

void String::remove(unsigned int index, unsigned int count) {
    if (index >= len_) {
        return;
    }
    if (count > len_ - index) {
        count = len_ - index;
    }
    // Moves the tail down: "hello" without 2 characters from 1 moves 5 - 1 - 2 = 2 characters and
    // leaves "hlo".
    memmove(buffer_ + index, buffer_ + index + count, len_ - index - count);
    len_ -= count;
    buffer_[len_] = '\0';
}

void String::toLowerCase() {
    for (unsigned int i = 0; i < len_; ++i) {
        buffer_[i] = static_cast<char>(lower(buffer_[i]));
    }
}

void String::toUpperCase() {
    for (unsigned int i = 0; i < len_; ++i) {
        buffer_[i] = static_cast<char>(toupper(static_cast<unsigned char>(buffer_[i])));
    }
}

void String::trim() {
    unsigned int first = 0;
    while (first < len_ && isspace(static_cast<unsigned char>(buffer_[first])) != 0) {
        ++first;
    }
    unsigned int last = len_;
    while (last > first && isspace(static_cast<unsigned char>(buffer_[last - 1])) != 0) {
        --last;
    }
    // Also the way out for an empty or invalid String, whose buffer must not be written below.
    if (first == 0 && last == len_) {
        return;
    }
    memmove(buffer_, buffer_ + first, last - first);
    len_ = last - first;
    buffer_[len_] = '\0';
}

long String::toInt() const {
    return strtol(c_str(), nullptr, 10);
}

float String::toFloat() const {
    return strtof(c_str(), nullptr);
}

double String::toDouble() const {
    return strtod(c_str(), nullptr);
}

size_t Print::print(const String& s) {
    // The length is passed, so zero characters inside the text are not taken for its end.
    return write(s.c_str(), s.length());
}

size_t Print::println(const String& s) {
    const size_t n = print(s);
    return n + println();
}

String Stream::readString() {
    String s;
    for (int c = timedRead(); c >= 0; c = timedRead()) {
        // The result is not tested: after a failed allocation the input is still read to its end,
        // and the String returned is invalid.
        s.concat(static_cast<char>(c));
    }
    return s;
}

String Stream::readStringUntil(char terminator) {
    // Compared as Stream compares its terminators: the character's signed value.
    const int end = static_cast<signed char>(terminator);  // NOLINT(bugprone-signed-char-misuse)
    String s;
    // The terminator is taken from the stream but not put in the text.
    for (int c = timedRead(); c >= 0 && c != end; c = timedRead()) {
        s.concat(static_cast<char>(c));
    }
    return s;
}

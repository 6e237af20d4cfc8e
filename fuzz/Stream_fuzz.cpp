// Fuzzes every reading operation of Stream, public and protected, over a device that serves the
// fuzzer's bytes. The searches are checked against a brute-force search and parseInt against the
// C library's strtol; every operation is checked for how much input it consumed.
//
// Input: a count byte (low 4 bits: how many operations), that many records of three bytes
// (operation, character, number), three target lengths (low 4 bits each), the three targets'
// bytes, and then the bytes the device serves.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "devices.h"
#include "input.h"

namespace {

const int kTargets = 3;
const size_t kMaxTarget = 15;

struct Found {
    int index;
    size_t consumed;
};

[[noreturn]] void mismatch(const char* what, long long got, long long want) {
    fprintf(stderr, "mismatch in %s: got %lld, want %lld\n", what, got, want);
    abort();
}

void expect(const char* what, long long got, long long want) {
    if (got != want) {
        mismatch(what, got, want);
    }
}

// Characters given to Stream are compared as signed values, so one of 0x80..0xFF never equals
// a byte that was read.
bool matches(uint8_t byte, char c) {
    return static_cast<signed char>(c) >= 0 && byte == static_cast<uint8_t>(c);
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// The first position at which one of the targets has arrived whole, the earlier one on a tie.
Found bruteForce(const uint8_t* in, size_t size, const ScriptedStream::MultiTarget* targets,
                 int count) {
    for (int k = 0; k < count; ++k) {
        if (targets[k].len == 0) {
            return {k, 0};
        }
    }
    for (size_t end = 1; end <= size; ++end) {
        for (int k = 0; k < count; ++k) {
            const size_t len = targets[k].len;
            if (len > end) {
                continue;
            }
            size_t i = 0;
            while (i < len && matches(in[end - len + i], targets[k].str[i])) {
                ++i;
            }
            if (i == len) {
                return {k, end};
            }
        }
    }
    return {-1, size};
}

// Where the number that parseInt/parseFloat would read starts: the first minus sign or digit.
size_t numberStart(const uint8_t* in, size_t size) {
    size_t i = 0;
    while (i < size && in[i] != '-' && !isDigit(in[i])) {
        ++i;
    }
    return i;
}

// parseInt(skip): the digits from the first minus sign or digit on, through digits and skip
// characters, read with strtol, which saturates as the header promises.
Found parseIntModel(const uint8_t* in, size_t size, char skip, long* value) {
    const size_t start = numberStart(in, size);
    *value = 0;
    if (start == size) {
        return {0, size};
    }
    std::string text;
    size_t end = start;
    do {
        if (matches(in[end], skip)) {
            // skipped
        } else if (in[end] == '-') {
            text = "-";
        } else {
            text += static_cast<char>(in[end]);
        }
        ++end;
    } while (end < size && (isDigit(in[end]) || matches(in[end], skip)));
    errno = 0;
    *value = text == "-" ? 0 : strtol(text.c_str(), nullptr, 10);
    return {0, end};
}

// How much parseFloat(skip) consumes: as parseInt, and also '.', with the skip character
// compared as a byte.
size_t parseFloatEnd(const uint8_t* in, size_t size, char skip) {
    const size_t start = numberStart(in, size);
    if (start == size) {
        return size;
    }
    size_t end = start + 1;
    while (end < size &&
           (isDigit(in[end]) || in[end] == '.' || static_cast<char>(in[end]) == skip)) {
        ++end;
    }
    return end;
}

class Target {
  public:
    void fill(const uint8_t* bytes, size_t size) {
        memcpy(text, bytes, size);
        text[size] = '\0';
        len = size;
    }
    const char* str() const { return text; }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(text); }
    // As the forms that measure the target with strlen see it.
    size_t cLen() const { return strlen(text); }

    size_t len = 0;

  private:
    char text[kMaxTarget + 1] = {};
};

// `in` is what was left to read when the search started, after `before` bytes.
void checkFind(ScriptedStream& s, size_t before, const uint8_t* in, size_t size,
               ScriptedStream::MultiTarget* targets, int count, bool got) {
    const Found want = bruteForce(in, size, targets, count);
    expect("find: result", got, want.index == 0);
    expect("find: consumed", static_cast<long long>(s.consumed() - before),
           static_cast<long long>(want.consumed));
}

void run(ScriptedStream& s, const uint8_t* in, size_t size, uint8_t op, char ch, uint8_t num,
         const Target* t) {
    const size_t before = s.consumed();
    const uint8_t* rest = in + before;
    const size_t left = size - before;
    auto consumed = [&s, before]() { return static_cast<long long>(s.consumed() - before); };
    ScriptedStream::MultiTarget one[] = {{t[0].str(), t[0].len, 0}};
    ScriptedStream::MultiTarget two[] = {{t[0].str(), t[0].len, 0}, {t[1].str(), t[1].len, 0}};
    ScriptedStream::MultiTarget oneC[] = {{t[0].str(), t[0].cLen(), 0}};
    ScriptedStream::MultiTarget twoC[] = {{t[0].str(), t[0].cLen(), 0},
                                          {t[1].str(), t[1].cLen(), 0}};
    switch (op % 23) {
        case 0: {
            const int c = s.timedRead();
            expect("timedRead", c, left > 0 ? rest[0] : -1);
            expect("timedRead: consumed", consumed(), left > 0 ? 1 : 0);
            break;
        }
        case 1:
            expect("timedPeek", s.timedPeek(), left > 0 ? rest[0] : -1);
            expect("timedPeek: consumed", consumed(), 0);
            break;
        case 2: {
            const size_t start = numberStart(rest, left);
            expect("peekNextDigit", s.peekNextDigit(), start < left ? rest[start] : -1);
            expect("peekNextDigit: consumed", consumed(), static_cast<long long>(start));
            break;
        }
        case 3:
        case 4: {
            const char skip = op % 23 == 3 ? static_cast<char>(NO_SKIP_CHAR) : ch;
            long want = 0;
            const Found end = parseIntModel(rest, left, skip, &want);
            const long got = op % 23 == 3 ? s.parseInt() : s.parseInt(skip);
            expect("parseInt", got, want);
            expect("parseInt: consumed", consumed(), static_cast<long long>(end.consumed));
            break;
        }
        case 5:
        case 6: {
            const char skip = op % 23 == 5 ? static_cast<char>(NO_SKIP_CHAR) : ch;
            const float got = op % 23 == 5 ? s.parseFloat() : s.parseFloat(skip);
            expect("parseFloat: finite", isfinite(got), 1);
            expect("parseFloat: consumed", consumed(),
                   static_cast<long long>(parseFloatEnd(rest, left, skip)));
            break;
        }
        case 7:
        case 8:
        case 9:
        case 10: {
            // Exactly `num` bytes, so a write past the end is a heap overflow the sanitizer sees.
            std::unique_ptr<char[]> buffer(new char[num == 0 ? 1 : num]);
            char* chars = num == 0 ? nullptr : buffer.get();
            uint8_t* bytes = reinterpret_cast<uint8_t*>(chars);
            size_t got = 0;
            size_t want = left < num ? left : num;
            if (op % 23 == 7) {
                got = s.readBytes(chars, num);
            } else if (op % 23 == 8) {
                got = s.readBytes(bytes, num);
            } else {
                got = op % 23 == 9 ? s.readBytesUntil(ch, chars, num)
                                   : s.readBytesUntil(ch, bytes, num);
                for (size_t i = 0; i < want; ++i) {
                    if (matches(rest[i], ch)) {
                        want = i;
                        break;
                    }
                }
            }
            expect("readBytes: count", static_cast<long long>(got), static_cast<long long>(want));
            expect("readBytes: stored", got == 0 || memcmp(chars, rest, got) == 0, 1);
            const bool terminated = op % 23 >= 9 && got < num && got < left;
            expect("readBytes: consumed", consumed(),
                   static_cast<long long>(got) + (terminated ? 1 : 0));
            break;
        }
        case 11:
            checkFind(s, before, rest, left, oneC, 1, s.find(t[0].str()));
            break;
        case 12:
            checkFind(s, before, rest, left, one, 1, s.find(t[0].str(), t[0].len));
            break;
        case 13:
            checkFind(s, before, rest, left, oneC, 1, s.find(t[0].bytes()));
            break;
        case 14:
            checkFind(s, before, rest, left, one, 1, s.find(t[0].bytes(), t[0].len));
            break;
        case 15:
            checkFind(s, before, rest, left, twoC, 2, s.findUntil(t[0].str(), t[1].str()));
            break;
        case 16:
            checkFind(s, before, rest, left, two, 2,
                      s.findUntil(t[0].str(), t[0].len, t[1].str(), t[1].len));
            break;
        case 17:
            checkFind(s, before, rest, left, twoC, 2, s.findUntil(t[0].bytes(), t[1].str()));
            break;
        case 18:
            checkFind(s, before, rest, left, two, 2,
                      s.findUntil(t[0].bytes(), t[0].len, t[1].str(), t[1].len));
            break;
        case 19: {
            ScriptedStream::MultiTarget all[kTargets];
            const int count = num % (kTargets + 1);
            for (int k = 0; k < count; ++k) {
                all[k] = {t[k].str(), t[k].len, 0};
            }
            const int got = s.findMulti(all, count);
            for (int k = 0; k < count; ++k) {
                all[k].index = 0;
            }
            const Found want = bruteForce(rest, left, all, count);
            expect("findMulti: index", got, want.index);
            expect("findMulti: consumed", consumed(), static_cast<long long>(want.consumed));
            break;
        }
        case 20:
            expect("find(null)", s.find(static_cast<const char*>(nullptr)), 0);
            expect("find(null): consumed", consumed(), 0);
            break;
        case 21:
            checkFind(s, before, rest, left, oneC, 1, s.findUntil(t[0].str(), nullptr));
            break;
        default:
            checkFind(s, before, rest, left, one, 1,
                      s.findUntil(t[0].str(), t[0].len, nullptr, num));
            break;
    }
}

struct Record {
    uint8_t op;
    char ch;
    uint8_t num;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    Record records[16];
    const int count = input.take<uint8_t>() & 15;
    for (int r = 0; r < count; ++r) {
        records[r].op = input.take<uint8_t>();
        records[r].ch = input.take<char>();
        records[r].num = input.take<uint8_t>();
    }
    size_t lengths[kTargets];
    for (size_t& len : lengths) {
        len = input.take<uint8_t>() & kMaxTarget;
    }
    Target targets[kTargets];
    for (int k = 0; k < kTargets; ++k) {
        size_t got = 0;
        const uint8_t* bytes = input.takeBytes(lengths[k], &got);
        targets[k].fill(bytes, got);
    }
    const uint8_t* in = input.rest();
    ScriptedStream s(reinterpret_cast<const char*>(in), input.size());
    for (int r = 0; r < count; ++r) {
        run(s, in, input.size(), records[r].op, records[r].ch, records[r].num, targets);
    }
    return 0;
}

/*
 * Turns a recorded trace into CSV or VCD text, and CSV text back into a trace. The CSV writer and
 * reader are a matched pair: kind names, escapes and the set of kinds written as characters must
 * agree on both sides, or a file no longer reads back. The VCD writer goes over the entries twice,
 * first to learn which variables to declare, then to write the changes. The reader gathers the
 * rows in a list of its own and touches the caller's trace once the whole input has passed.
 */
#include "Export.h"

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <map>
#include <string_view>
#include <vector>

#include "HexDigit.h"

namespace norv::testbench {

// These names serve the CSV column, the reader's lookup table and the VCD variable names. They
// must differ from one another, and the I2C ones must start with "i2c", since variableName cuts
// three characters off them.
const char* kindName(Entry::Kind kind) {
    switch (kind) {
        case Entry::Mode:
            return "mode";
        case Entry::Digital:
            return "digital";
        case Entry::Pwm:
            return "pwm";
        case Entry::Servo:
            return "servo";
        case Entry::Input:
            return "input";
        case Entry::Analog:
            return "analog";
        case Entry::Tx:
            return "tx";
        case Entry::Rx:
            return "rx";
        case Entry::Tone:
            return "tone";
        case Entry::I2cStart:
            return "i2c_start";
        case Entry::I2cTx:
            return "i2c_tx";
        case Entry::I2cRx:
            return "i2c_rx";
        case Entry::I2cEnd:
            return "i2c_end";
        case Entry::Spi:
            return "spi";
        case Entry::PinTx:
            return "pin_tx";
        case Entry::PinRx:
            return "pin_rx";
        case Entry::Part:
            return "part";
    }
    // Reached for a value that is no enumerator. kindByName asks for 0 to 255 and makes a
    // string_view of each answer, so a null pointer here would break it.
    return "?";
}

void appendEscaped(std::string& out, uint8_t c, bool comma) {
    static const char kHex[] = "0123456789abcdef";
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '"':
            out += "\\\"";
            return;
        default:
            break;
    }
    // With comma set, ',' (0x2C) takes the other branch and becomes \x2c, so a field is not split
    // by its own content. The parameter is unsigned, which keeps both indexes into kHex within 0
    // to 15.
    if (c >= 0x20 && c < 0x7F && (c != ',' || !comma)) {
        out += static_cast<char>(c);
    } else {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
}

std::string escaped(const std::string& text, bool comma) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        appendEscaped(out, static_cast<uint8_t>(c), comma);
    }
    return out;
}

void writeCsv(const Trace& trace, std::ostream& out) {
    out << "time_us,kind,where,value\n";
    for (const Entry& e : trace.entries()) {
        out << e.time << ',' << kindName(e.kind) << ',' << static_cast<int>(e.where) << ',';
        // Serial bytes read as text and modes as their letters; the rest are numbers.
        if (e.kind == Entry::Tx || e.kind == Entry::Rx || e.kind == Entry::PinTx ||
            e.kind == Entry::PinRx || e.kind == Entry::Mode) {
            std::string field;
            appendEscaped(field, static_cast<uint8_t>(e.value));
            out << field;
        } else {
            out << e.value;
        }
        out << '\n';
    }
    // This closing row has four comma-separated parts too, so readCsv splits it like the others
    // and tells it by its first and third.
    if (trace.dropped() > 0) {
        out << "# dropped," << trace.dropped() << ",first at," << trace.firstDrop() << '\n';
    }
}

namespace {

// VCD identifiers: printable characters '!' to '~', in as many places as needed.
std::string identifier(size_t n) {
    std::string id;
    // The digits come out lowest first in base 94: 0 gives "!", 93 gives "~", and 94 gives "!"
    // followed by a double quote. Testing at the end gives 0 its one character.
    do {
        id.push_back(static_cast<char>('!' + n % 94));
        n /= 94;
    } while (n != 0);
    return id;
}

struct Variable {
    std::string id;
    int width;  // 1 for a level, otherwise a vector of bits
};

std::string variableName(const Trace& trace, Entry::Kind kind, int where) {
    const std::string n = std::to_string(where);
    switch (kind) {
        case Entry::Tx:
            return where == 0 ? "Serial_tx" : "Serial" + n + "_tx";
        case Entry::Rx:
            return where == 0 ? "Serial_rx" : "Serial" + n + "_rx";
        case Entry::Input:
            return "pin" + n + "_in";
        case Entry::PinTx:
            return "pin" + n + "_tx";
        case Entry::PinRx:
            return "pin" + n + "_rx";
        case Entry::Digital:
            return "pin" + n;
        case Entry::I2cStart:
        case Entry::I2cTx:
        case Entry::I2cRx:
        case Entry::I2cEnd: {
            char address[8];
            snprintf(address, sizeof address, "0x%02X", where);
            // Skipping the three characters of "i2c" leaves the suffix: an I2cTx at address 0x27
            // becomes "i2c_0x27_tx".
            return std::string("i2c_") + address + (kindName(kind) + 3);
        }
        case Entry::Spi:
            return where == 255 ? "spi_none" : "spi_cs" + n;
        case Entry::Part:
            return "part_" + trace.partName(static_cast<uint8_t>(where));
        default:
            return std::string(kindName(kind)) + n;
    }
}

int widthOf(Entry::Kind kind) {
    switch (kind) {
        case Entry::Digital:
        case Entry::Input:
            return 1;
        case Entry::Tx:
        case Entry::Rx:
        case Entry::PinTx:
        case Entry::PinRx:
        case Entry::Mode:
        case Entry::I2cRx:
            return 8;
        case Entry::I2cStart:
            return 2;
        case Entry::I2cTx:
        case Entry::I2cEnd:
            return 9;
        case Entry::Spi:
            return 16;
        default:
            return 32;
    }
}

void writeValue(std::ostream& out, const Variable& v, int32_t value) {
    if (v.width == 1) {
        out << (value != 0 ? '1' : '0') << v.id << '\n';
        return;
    }
    std::string bits;
    // Unsigned, so the shift brings in zeros and the loop ends for a negative value too: 5 is
    // written as b101, -1 as b and 32 ones. Leading zeros are left out, as VCD allows.
    auto u = static_cast<uint32_t>(value);
    do {
        bits.insert(bits.begin(), static_cast<char>('0' + (u & 1u)));
        u >>= 1;
    } while (u != 0);
    out << 'b' << bits << ' ' << v.id << '\n';
}

}  // namespace

void writeVcd(const Trace& trace, std::ostream& out) {
    // Variables in a fixed order (by kind, then pin or port), so the header does not depend on
    // which change came first.
    std::map<std::pair<int, int>, Variable> vars;
    // emplace leaves an existing key alone, so a pin that changes often still gets one variable.
    // Identifiers wait until the map is complete, as a later entry may sort before an earlier one.
    for (const Entry& e : trace.entries()) {
        vars.emplace(std::make_pair(static_cast<int>(e.kind), static_cast<int>(e.where)),
                     Variable{"", widthOf(e.kind)});
    }
    size_t next = 0;
    for (auto& v : vars) {
        v.second.id = identifier(next++);
    }
    out << "$version norv test bench $end\n";
    if (trace.dropped() > 0) {
        out << "$comment trace full: " << trace.dropped() << " later entries dropped, the first at "
            << trace.firstDrop() << " us $end\n";
    }
    out << "$timescale 1 ns $end\n$scope module board $end\n";
    for (const auto& v : vars) {
        const auto kind = static_cast<Entry::Kind>(v.first.first);
        out << "$var " << (v.second.width == 1 ? "wire" : "reg") << ' ' << v.second.width << ' '
            << v.second.id << ' ' << variableName(trace, kind, v.first.second) << " $end\n";
    }
    out << "$upscope $end\n$enddefinitions $end\n";
    out << "#0\n$dumpvars\n";
    for (const auto& v : vars) {
        out << (v.second.width == 1 ? "x" : "bx ") << v.second.id << '\n';
    }
    out << "$end\n";
    // The dump above stands at time 0; time stamps never go back.
    uint64_t written = 0;
    // Lets a first byte at time 0 stay there: compared with lastSerial alone, which starts at 0,
    // it would move to 1 ns.
    bool anySerial = false;
    uint64_t lastSerial = 0;
    for (const Entry& e : trace.entries()) {
        // Three serial bytes at 5 us are stamped 5000, 5001 and 5002 ns. The test against I2cStart
        // goes by the order of the enumerators, so the place where a new kind is declared decides
        // whether it is spread out like this.
        uint64_t t = e.time * 1000u;
        if (e.kind == Entry::Tx || e.kind == Entry::Rx ||
            (e.kind >= Entry::I2cStart && e.kind != Entry::Part)) {
            if (anySerial && t <= lastSerial) {
                t = lastSerial + 1;
            }
            anySerial = true;
            lastSerial = t;
        }
        // A level change at 5 us that follows those three bytes would be stamped 5000, behind the
        // 5002 already written, so it moves up to 5002.
        if (t < written) {
            t = written;
        }
        if (t != written) {
            out << '#' << t << '\n';
            written = t;
        }
        writeValue(out, vars.at({static_cast<int>(e.kind), static_cast<int>(e.where)}), e.value);
    }
}

bool isVcdName(const std::string& path) {
    // The size test keeps the start position from wrapping below zero for a short name. Case
    // counts: "run.VCD" does not match.
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".vcd") == 0;
}

void writeTrace(const Trace& trace, bool vcd, std::ostream& out) {
    if (vcd) {
        writeVcd(trace, out);
    } else {
        writeCsv(trace, out);
    }
}

bool writeTrace(const Trace& trace, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        return false;
    }
    writeTrace(trace, isVcdName(path), out);
    // A write error may show only when the buffered bytes go out, so they are flushed before the
    // stream's state becomes the result.
    out.flush();
    return static_cast<bool>(out);
}

namespace {

bool kindByName(std::string_view name, Entry::Kind& kind) {
    // The names measured once: a trace reads one for every row.
    static const std::vector<std::pair<std::string_view, Entry::Kind>> kNames = [] {
        // Built from kindName itself, so a new kind needs no second list. The views point at
        // string literals and stay valid; a kind above 255 would not be found.
        std::vector<std::pair<std::string_view, Entry::Kind>> names;
        names.reserve(256);
        for (int k = 0; k < 256; ++k) {
            names.emplace_back(kindName(static_cast<Entry::Kind>(k)), static_cast<Entry::Kind>(k));
        }
        return names;
    }();
    for (const auto& [known, each] : kNames) {
        if (name == known) {
            kind = each;
            return true;
        }
    }
    return false;
}

bool parseUnsigned(std::string_view s, uint64_t max, uint64_t& out) {
    if (s.empty() || s.size() > 20) {
        return false;
    }
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
        const auto d = static_cast<uint64_t>(c - '0');
        // Tests for v * 10 + d > max without computing it, since that could overflow. With max
        // 255, "256" fails at its last digit, because 25 > (255 - 6) / 10 = 24. max must be at
        // least 9, or max - d could wrap.
        if (v > (max - d) / 10) {
            return false;
        }
        v = v * 10 + d;
    }
    out = v;
    return true;
}

bool parseValue(std::string_view s, int32_t& out) {
    const bool negative = !s.empty() && s[0] == '-';
    uint64_t v = 0;
    if (!parseUnsigned(negative ? s.substr(1) : s, negative ? 2147483648u : 2147483647u, v)) {
        return false;
    }
    // Negated in 64 bits: for -2147483648 the magnitude does not fit an int32_t until the sign is
    // applied.
    out = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
    return true;
}

// One character as appendEscaped wrote it.
bool parseChar(std::string_view s, int32_t& out) {
    if (s.size() == 1 && s[0] != '\\') {
        out = static_cast<uint8_t>(s[0]);
        return true;
    }
    if (s.size() == 2 && s[0] == '\\') {
        const char* const kFrom = "nrt\\\"";
        const char* const kTo = "\n\r\t\\\"";
        const char* at = strchr(kFrom, s[1]);
        // strchr also finds the terminating zero, so a backslash followed by a zero byte needs
        // this second test.
        if (at != nullptr && *at != '\0') {
            out = static_cast<uint8_t>(kTo[at - kFrom]);
            return true;
        }
    }
    if (s.size() == 4 && s[0] == '\\' && s[1] == 'x' && hexDigit(s[2]) >= 0 &&
        hexDigit(s[3]) >= 0) {
        out = hexDigit(s[2]) * 16 + hexDigit(s[3]);
        return true;
    }
    return false;
}

// A row's fields, as views of the line: a trace has many rows, and none of them is copied.
struct Fields {
    // The views point into the line given to fields(), so they hold until that string is changed
    // or read into again.
    std::string_view f[4];
    size_t count = 0;  // more than 4 when the row has more
    const std::string_view& operator[](size_t k) const { return f[k]; }
    size_t size() const { return count; }
};

Fields fields(const std::string& line) {
    Fields out;
    size_t from = 0;
    for (;;) {
        const size_t comma = line.find(',', from);
        const size_t end = comma == std::string::npos ? line.size() : comma;
        if (out.count < 4) {
            out.f[out.count] = std::string_view(line).substr(from, end - from);
        }
        // Fields after the fourth are counted but not kept, so the caller can refuse a long row. A
        // blank line counts as one empty field.
        ++out.count;
        if (comma == std::string::npos) {
            return out;
        }
        from = comma + 1;
    }
}

}  // namespace

bool readCsv(std::istream& in, Trace& trace, std::string* error) {
    auto fail = [error](size_t line, const std::string& why) {
        if (error != nullptr) {
            *error = "line " + std::to_string(line) + ": " + why;
        }
        return false;
    };
    std::string line;
    size_t number = 1;
    if (!std::getline(in, line) || line != "time_us,kind,where,value") {
        return fail(number, "not a trace: the first line is not time_us,kind,where,value");
    }
    uint64_t previous = 0;
    size_t dropped = 0;
    uint64_t firstDrop = 0;
    std::vector<Entry> entries;
    while (std::getline(in, line)) {
        ++number;
        const Fields f = fields(line);
        // Looked for before the row checks, since "# dropped" would fail as a time.
        if (f.size() == 4 && f[0] == "# dropped" && f[2] == "first at") {
            uint64_t count = 0;
            if (!parseUnsigned(f[1], UINT64_MAX, count) ||
                !parseUnsigned(f[3], UINT64_MAX, firstDrop)) {
                return fail(number, "a dropped row needs two numbers");
            }
            dropped = static_cast<size_t>(count);
            continue;
        }
        if (f.size() != 4) {
            return fail(number, "a row has four fields, time_us,kind,where,value");
        }
        Entry e{};
        uint64_t where = 0;
        if (!parseUnsigned(f[0], UINT64_MAX, e.time)) {
            return fail(number, "the time is not a number of microseconds: " + std::string(f[0]));
        }
        if (e.time < previous) {
            return fail(number, "the time goes back");
        }
        previous = e.time;
        if (!kindByName(f[1], e.kind)) {
            return fail(number, "no such kind: " + std::string(f[1]));
        }
        if (!parseUnsigned(f[2], 255, where)) {
            return fail(number, "the where field is not 0 to 255: " + std::string(f[2]));
        }
        e.where = static_cast<uint8_t>(where);
        // The same five kinds as in writeCsv. The choice changes the meaning: a value field of 7
        // is the character code 55 for tx, but the number 7 for pwm.
        const bool character = e.kind == Entry::Tx || e.kind == Entry::Rx ||
                               e.kind == Entry::PinTx || e.kind == Entry::PinRx ||
                               e.kind == Entry::Mode;
        if (!(character ? parseChar(f[3], e.value) : parseValue(f[3], e.value))) {
            return fail(number, "the value does not read as a " +
                                    std::string(character ? "character" : "number") + ": " +
                                    std::string(f[3]));
        }
        entries.push_back(e);
    }
    // No row is refused from here on, so a failed read leaves the caller's trace as it was. The
    // capacity comes from the row count and is set before the first add.
    trace.clear();
    trace.setCapacity(entries.size());
    for (const Entry& e : entries) {
        trace.add(e);
    }
    if (dropped > 0) {
        trace.noteDropped(dropped, firstDrop);
    }
    return true;
}

}  // namespace norv::testbench

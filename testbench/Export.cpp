#include "Export.h"

#include <stdio.h>

#include <fstream>
#include <map>

namespace norv::testbench {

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
    }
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
        if (e.kind == Entry::Tx || e.kind == Entry::Rx || e.kind == Entry::Mode) {
            std::string field;
            appendEscaped(field, static_cast<uint8_t>(e.value));
            out << field;
        } else {
            out << e.value;
        }
        out << '\n';
    }
    if (trace.dropped() > 0) {
        out << "# dropped," << trace.dropped() << ",first at," << trace.firstDrop() << '\n';
    }
}

namespace {

// VCD identifiers: printable characters '!' to '~', in as many places as needed.
std::string identifier(size_t n) {
    std::string id;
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

std::string variableName(Entry::Kind kind, int where) {
    const std::string n = std::to_string(where);
    switch (kind) {
        case Entry::Tx:
            return where == 0 ? "Serial_tx" : "Serial" + n + "_tx";
        case Entry::Rx:
            return where == 0 ? "Serial_rx" : "Serial" + n + "_rx";
        case Entry::Input:
            return "pin" + n + "_in";
        case Entry::Digital:
            return "pin" + n;
        case Entry::I2cStart:
        case Entry::I2cTx:
        case Entry::I2cRx:
        case Entry::I2cEnd: {
            char address[8];
            snprintf(address, sizeof address, "0x%02X", where);
            return std::string("i2c_") + address + (kindName(kind) + 3);
        }
        case Entry::Spi:
            return where == 255 ? "spi_none" : "spi_cs" + n;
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
            << v.second.id << ' ' << variableName(kind, v.first.second) << " $end\n";
    }
    out << "$upscope $end\n$enddefinitions $end\n";
    out << "#0\n$dumpvars\n";
    for (const auto& v : vars) {
        out << (v.second.width == 1 ? "x" : "bx ") << v.second.id << '\n';
    }
    out << "$end\n";
    // The dump above stands at time 0; time stamps never go back.
    uint64_t written = 0;
    bool anySerial = false;
    uint64_t lastSerial = 0;
    for (const Entry& e : trace.entries()) {
        uint64_t t = e.time * 1000u;
        if (e.kind == Entry::Tx || e.kind == Entry::Rx || e.kind >= Entry::I2cStart) {
            if (anySerial && t <= lastSerial) {
                t = lastSerial + 1;
            }
            anySerial = true;
            lastSerial = t;
        }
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
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace norv::testbench

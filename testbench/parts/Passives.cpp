/*
 * Puts resistors and fixed voltages on the circuit's nets when the parts are made, and joins
 * breadboard holes into shared terminals as they are asked for. Resistor and Rail do their work in
 * their constructors and react to nothing afterwards. A breadboard starts with no pins: pin()
 * turns a hole name into its strip through strip(), and strips_ remembers the terminal already
 * made for that strip.
 */
#include "parts/Passives.h"

#include <ctype.h>
#include <stdlib.h>

#include "circuit/Circuit.h"

namespace norv::testbench {

Resistor::Resistor(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def), ohms_(def.attrs.number("value", 1000.0, 0.0, 1e12)) {
    const Terminal a = addPin("1");
    const Terminal b = addPin("2");
    nets().addResistor(a, b, ohms_);
}

Rail::Rail(Circuit& circuit, const PartSpec& def) : Part(circuit, def) {
    const bool ground = def.type == "wokwi-gnd";
    const Terminal t = addPin(ground ? "GND" : "VCC");
    // The attribute is read for a supply alone, so a `voltage` on a ground symbol has no effect.
    const double volts = ground ? 0.0 : def.attrs.number("voltage", kSupplyVolts, 0.0, 60.0);
    nets().drive(addDriver(t), Drive::volt(volts));
}

Breadboard::Breadboard(Circuit& circuit, const PartSpec& def) : Part(circuit, def), self_(this) {}

namespace {

// The columns of a breadboard type, and whether it has rails.
int columns(const std::string& type) {
    return type == "wokwi-breadboard-mini" ? 17 : type == "wokwi-breadboard-half" ? 30 : 63;
}
bool hasRails(const std::string& type) {
    return type != "wokwi-breadboard-mini";
}

}  // namespace

bool Breadboard::isBreadboardType(const std::string& type) {
    return type == "wokwi-breadboard" || type == "wokwi-breadboard-half" ||
           type == "wokwi-breadboard-mini";
}

std::string Breadboard::strip(const std::string& type, const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot + 1 >= name.size()) {
        return "";
    }
    const int high = columns(type);
    const std::string head = name.substr(0, dot);
    const std::string tail = name.substr(dot + 1);
    const auto number = [high](const std::string& s) {
        // At most three digits keeps atoi far from overflow; the range test below then refuses 0
        // and columns beyond the board, such as 31 on the half board.
        if (s.empty() || s.size() > 3) {
            return -1;
        }
        for (char c : s) {
            if (!isdigit(static_cast<unsigned char>(c))) {
                return -1;
            }
        }
        const int n = atoi(s.c_str());
        return n >= 1 && n <= high ? n : -1;
    };
    if (hasRails(type) && (head == "tp" || head == "tn" || head == "bp" || head == "bn")) {
        return number(tail) < 0 ? "" : head;
    }
    // "12t.c" splits into column 12, half t and row c; "12t.g" is refused because row g belongs to
    // the bottom half.
    if (head.size() >= 2 && (head.back() == 't' || head.back() == 'b') && tail.size() == 1) {
        const int column = number(head.substr(0, head.size() - 1));
        const char row = tail[0];
        const bool top = head.back() == 't';
        if (column < 0 || (top && (row < 'a' || row > 'e')) || (!top && (row < 'f' || row > 'j'))) {
            return "";
        }
        // Rebuilding the name from the number drops leading zeros, so "05t.a" and "5t.b" share
        // strip "5t".
        return std::to_string(column) + head.back();
    }
    return "";
}

// Holes are made as the connections name them: every hole of a strip is the strip's one
// terminal.
Part::Terminal Breadboard::pin(const std::string& name) const {
    const std::string s = strip(type(), name);
    if (s.empty()) {
        return -1;
    }
    auto it = strips_.find(s);
    if (it != strips_.end()) {
        return it->second;
    }
    // This method is const, yet a strip's first use must declare a pin; self_ gives the non-const
    // access addPin() needs.
    const Terminal t = self_->addPin(s);
    strips_.emplace(s, t);
    return t;
}

std::string Breadboard::pinList() const {
    const std::string n = std::to_string(columns(type()));
    return "1t.a to " + n + "t.e, 1b.f to " + n + "b.j" +
           (hasRails(type()) ? ", tp.N, tn.N, bp.N, bn.N" : "");
}

}  // namespace norv::testbench

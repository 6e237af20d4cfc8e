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
    const double volts = ground ? 0.0 : def.attrs.number("voltage", kSupplyVolts, 0.0, 60.0);
    nets().drive(addDriver(t), Drive::volt(volts));
}

Breadboard::Breadboard(Circuit& circuit, const PartSpec& def) : Part(circuit, def), self_(this) {
    columns_ = def.type == "wokwi-breadboard-mini"   ? 17
               : def.type == "wokwi-breadboard-half" ? 30
                                                     : 63;
    rails_ = def.type != "wokwi-breadboard-mini";
}

// Holes are made as the connections name them: every hole of a strip is the strip's one
// terminal.
Part::Terminal Breadboard::pin(const std::string& name) const {
    std::string strip;
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot + 1 >= name.size()) {
        return -1;
    }
    const std::string head = name.substr(0, dot);
    const std::string tail = name.substr(dot + 1);
    const auto number = [](const std::string& s, int high) {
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
    if (rails_ && (head == "tp" || head == "tn" || head == "bp" || head == "bn")) {
        if (number(tail, columns_) < 0) {
            return -1;
        }
        strip = head;
    } else if (head.size() >= 2 && (head.back() == 't' || head.back() == 'b') && tail.size() == 1) {
        const int column = number(head.substr(0, head.size() - 1), columns_);
        const char row = tail[0];
        const bool top = head.back() == 't';
        if (column < 0 || (top && (row < 'a' || row > 'e')) || (!top && (row < 'f' || row > 'j'))) {
            return -1;
        }
        strip = std::to_string(column) + head.back();
    } else {
        return -1;
    }
    auto it = strips_.find(strip);
    if (it != strips_.end()) {
        return it->second;
    }
    const Terminal t = self_->addPin(strip);
    strips_.emplace(strip, t);
    return t;
}

std::string Breadboard::pinList() const {
    return "1t.a to " + std::to_string(columns_) + "t.e, 1b.f to " + std::to_string(columns_) +
           "b.j" + (rails_ ? ", tp.N, tn.N, bp.N, bn.N" : "");
}

}  // namespace norv::testbench

/*
 * Turns edges on CLK and CS into registers, and registers into dots. changed() compares both pins
 * with the levels kept from its last call to find an edge, shifts the chain on CLK, and has load()
 * decode each unit's word when CS rises. Drawing runs the other way: picture() and dots() ask
 * dot(), which picks a unit and a register bit, and lit() lets test, shutdown and scan limit
 * override that bit.
 */
#include "parts/DotMatrix.h"

#include "circuit/Circuit.h"
#include "pictures/Colours.h"
#include "pictures/Indicators.h"

namespace norv::testbench {

DotMatrix::DotMatrix(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      din_(addPin("DIN")),
      cs_(addPin("CS")),
      clk_(addPin("CLK")),
      dout_(addDriver(addPin("DOUT"))),
      units_(static_cast<size_t>(def.attrs.number("chain", 1, 1, 64))),
      color_(def.attrs.text("color", "red")),
      fc16_(def.attrs.choice("layout", {"parola", "fc16"}) == "fc16") {
    addPin("VCC");
    addPin("GND");
    // DIN has no listener: its level matters only when CLK rises, and changed() samples it then.
    nets().listen(clk_, [this] { changed(); });
    nets().listen(cs_, [this] { changed(); });
    nets().drive(dout_, Drive::level(false));
}

void DotMatrix::changed() {
    const bool clk = level(clk_).high();
    const bool cs = level(cs_).high();
    if (clk && !clkWas_) {
        // carry is the bit entering a unit. The old top bit is saved before the shift, so one
        // clock moves a bit one place, across unit borders too.
        bool carry = level(din_).high();
        for (Unit& u : units_) {
            const bool out = (u.shift & 0x8000u) != 0;
            u.shift = static_cast<uint16_t>(u.shift << 1 | (carry ? 1u : 0u));
            carry = out;
        }
    } else if (!clk && clkWas_) {
        nets().drive(dout_, Drive::level((units_.back().shift & 0x8000u) != 0));
    }
    if (cs && !csWas_) {
        for (Unit& u : units_) {
            load(u);
        }
        // A 32-bit FNV-1a hash folds the digits and two flags of the chain into one trace value;
        // the mask keeps it non-negative.
        uint32_t h = 2166136261u;
        for (const Unit& u : units_) {
            for (uint8_t d : u.digits) {
                h = (h ^ d) * 16777619u;
            }
            h = (h ^ (u.shutdown ? 1u : 0u) ^ (u.test ? 2u : 0u)) * 16777619u;
        }
        trace(static_cast<int32_t>(h & 0x7fffffff));
    }
    clkWas_ = clk;
    csWas_ = cs;
}

void DotMatrix::load(Unit& u) {
    const int address = (u.shift >> 8) & 0x0F;
    const uint8_t data = static_cast<uint8_t>(u.shift);
    if (address >= 1 && address <= 8) {
        u.digits[address - 1] = data;
    } else if (address == 9) {
        u.decode = data;
    } else if (address == 10) {
        u.intensity = data & 0x0F;
    } else if (address == 11) {
        u.scanLimit = data & 0x07;
    } else if (address == 12) {
        u.shutdown = (data & 0x01u) == 0;
    } else if (address == 15) {
        u.test = (data & 0x01u) != 0;
    }
}

bool DotMatrix::lit(const Unit& u, int digit, int bit) const {
    // Test comes first, so it lights dots even in shutdown. digit counts from 0, so a scan limit
    // of 0 still shows digit 0.
    if (u.test) {
        return true;
    }
    if (u.shutdown || digit > u.scanLimit) {
        return false;
    }
    return ((u.digits[digit] >> bit) & 1u) != 0;
}

bool DotMatrix::dot(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= 8) {
        return false;
    }
    // The last unit is leftmost: with two units, x = 3 gives index 1 and x = 11 gives index 0.
    const Unit& u = units_[static_cast<size_t>(units() - 1 - x / 8)];
    const int col = x % 8;
    return fc16_ ? lit(u, y, 7 - col) : lit(u, col, y);
}

std::string DotMatrix::dots() const {
    std::string s;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < width(); ++x) {
            s += dot(x, y) ? '#' : '.';
        }
        s += '\n';
    }
    return s;
}

Image DotMatrix::picture() const {
    const Rgb on = lightColour(color_);
    DotGrid grid{width(), height(), 6, 2, true, on, blend({0x14, 0x14, 0x16}, on, 0.12)};
    return renderDots(grid, [this](int x, int y) { return dot(x, y) ? 1.0 : 0.0; });
}

}  // namespace norv::testbench

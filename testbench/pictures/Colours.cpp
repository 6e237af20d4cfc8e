/*
 * Turns colour names or hex strings into RGB and mixes two colours. colourByName tries the table
 * first and then the hex forms; lightColour relies on it leaving its output alone on failure, so
 * the red set beforehand survives.
 */
#include "pictures/Colours.h"

#include <algorithm>
#include <cmath>

#include "HexDigit.h"

namespace norv::testbench {

bool colourByName(const std::string& name, Rgb& out) {
    struct Named {
        const char* name;
        Rgb rgb;
    };
    static const Named kNamed[] = {
        {"red", {0xff, 0x20, 0x10}},     {"green", {0x20, 0xe0, 0x30}},
        {"blue", {0x30, 0x60, 0xff}},    {"yellow", {0xff, 0xe0, 0x10}},
        {"orange", {0xff, 0x80, 0x10}},  {"white", {0xff, 0xff, 0xf4}},
        {"purple", {0xa0, 0x30, 0xff}},  {"cyan", {0x20, 0xe8, 0xf0}},
        {"magenta", {0xff, 0x20, 0xc0}}, {"limegreen", {0x60, 0xff, 0x20}},
        {"violet", {0xd0, 0x60, 0xff}},  {"black", {0x10, 0x10, 0x10}},
    };
    for (const Named& n : kNamed) {
        if (name == n.name) {
            out = n.rgb;
            return true;
        }
    }
    // The length is tested first, so name[0] is not reached for an empty name.
    if ((name.size() != 4 && name.size() != 7) || name[0] != '#') {
        return false;
    }
    const bool shortForm = name.size() == 4;
    int v[3];
    // The short form uses each digit twice: "#f80" gives 255, 136, 0, the same as "#ff8800".
    for (int i = 0; i < 3; ++i) {
        const int hi = hexDigit(name[static_cast<size_t>(shortForm ? 1 + i : 1 + 2 * i)]);
        const int lo = hexDigit(name[static_cast<size_t>(shortForm ? 1 + i : 2 + 2 * i)]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        v[i] = hi * 16 + lo;
    }
    out = {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2])};
    return true;
}

Rgb lightColour(const std::string& name) {
    Rgb c{0xff, 0x20, 0x10};
    colourByName(name, c);
    return c;
}

Rgb blend(Rgb a, Rgb b, double part) {
    const double p = std::clamp(part, 0.0, 1.0);
    auto mix = [p](uint8_t x, uint8_t y) {
        // The difference is a signed int, so a darker target works: 32 toward 16 by 0.5 gives 24.
        return static_cast<uint8_t>(std::lround(x + (y - x) * p));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

}  // namespace norv::testbench

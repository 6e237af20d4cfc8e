/*
 * Draws a character LCD from the state of its controller. renderLcd picks the glass and dot
 * colours from the look, then for each cell fetches the glyph from CGRAM or ROM, lays the cursor
 * over it and fills its 40 dots. Lit and unlit dots are both painted; the gaps keep the glass
 * colour.
 */
#include "pictures/LcdPicture.h"

#include <stdint.h>

#include "pictures/CharacterRom.h"

namespace norv::testbench {

namespace {

// These shades are separate from colourByName's, so "green" here is not the green of an LED. `out`
// is untouched for an unknown name.
bool colourOf(const std::string& name, Rgb& out) {
    struct Named {
        const char* name;
        Rgb rgb;
    };
    static const Named kNamed[] = {
        {"green", {0x8f, 0xc0, 0x2c}}, {"blue", {0x20, 0x4c, 0xd8}}, {"yellow", {0xe0, 0xd0, 0x30}},
        {"white", {0xf0, 0xf0, 0xea}}, {"red", {0xd0, 0x30, 0x28}},  {"black", {0x1a, 0x1f, 0x0a}},
    };
    for (const Named& n : kNamed) {
        if (name == n.name) {
            out = n.rgb;
            return true;
        }
    }
    return false;
}

// Whole-number mixing that rounds down: 143 toward 0 by 75 percent gives 35.
Rgb mix(Rgb a, Rgb b, int percentB) {
    auto m = [percentB](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>((x * (100 - percentB) + y * percentB) / 100);
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Glyph glyphOf(const CharacterLcd& lcd, uint8_t code) {
    if (code < 16) {
        // Codes 8 to 15 show the same eight user characters again.
        Glyph g{};
        // Each character takes eight CGRAM bytes, one a row: code 10 is character 2, whose rows
        // start at byte 16.
        const size_t first = static_cast<size_t>(code & 7) * 8;
        for (size_t r = 0; r < 8; ++r) {
            g[r] = static_cast<uint8_t>(lcd.cgram(first + r) & 0x1F);
        }
        return g;
    }
    return romGlyph(code);
}

// The last dot has no gap after it, so a cell is 5 * 4 - 1 = 19 pixels wide and 8 * 4 - 1 = 31
// high.
constexpr int kCellWidth = 5 * kLcdPitch - (kLcdPitch - kLcdDot);
constexpr int kCellHeight = 8 * kLcdPitch - (kLcdPitch - kLcdDot);

}  // namespace

bool LcdLook::setColours(const std::string& textName, const std::string& backgroundName) {
    // Both names are looked up before either member is set, so a good text colour with an unknown
    // background changes nothing.
    Rgb t{};
    Rgb b{};
    if (!colourOf(textName, t) || !colourOf(backgroundName, b)) {
        return false;
    }
    text = t;
    background = b;
    return true;
}

Image renderLcd(const CharacterLcd& lcd, const LcdLook& look) {
    const int columns = lcd.columns();
    const int rows = lcd.rows();
    // A 16x2 display comes to 24 + 16 * 19 + 15 * 4 = 388 by 24 + 2 * 31 + 4 = 90 pixels.
    const int width = 2 * kLcdMargin + columns * kCellWidth + (columns - 1) * kLcdCellGap;
    const int height = 2 * kLcdMargin + rows * kCellHeight + (rows - 1) * kLcdCellGap;
    // Without the backlight the glass is dark and the dots barely show against it.
    const Rgb glass = look.backlight ? look.background : mix(look.background, {0, 0, 0}, 75);
    const Rgb lit = look.backlight ? look.text : mix(look.text, glass, 35);
    const Rgb unlit = mix(glass, lit, 12);
    const Rgb unknown = mix(glass, lit, 45);
    Image image(width, height, glass);

    int cursorRow = -1;
    int cursorColumn = -1;
    const bool cursor = lcd.displayOn() && (lcd.cursorOn() || lcd.blinkOn()) &&
                        lcd.cursorCell(cursorRow, cursorColumn);
    for (int r = 0; r < rows; ++r) {
        const std::string line = lcd.line(r);
        for (int c = 0; c < columns; ++c) {
            // A line shorter than the display is padded with spaces. The cast keeps codes from
            // 0x80 up positive where char is signed.
            const auto code =
                static_cast<uint8_t>(c < static_cast<int>(line.size()) ? line[c] : ' ');
            // With the display off, each cell still gets its grid of unlit dots.
            Glyph g = lcd.displayOn() ? glyphOf(lcd, code) : Glyph{};
            if (cursor && r == cursorRow && c == cursorColumn) {
                // The block wins when both cursor forms are on, as it covers the eighth row
                // anyway.
                if (lcd.blinkOn()) {
                    g.fill(0x1F);  // the blinking block, as in its lit phase
                } else {
                    g[7] = 0x1F;  // the underline cursor takes the eighth row
                }
            }
            // Codes the ROM table has no true glyph for use the fainter `unknown` colour, which
            // makes their checker grey.
            const bool drawn = code < 16 || romHasGlyph(code);
            const int x0 = kLcdMargin + c * (kCellWidth + kLcdCellGap);
            const int y0 = kLcdMargin + r * (kCellHeight + kLcdCellGap);
            for (int dy = 0; dy < 8; ++dy) {
                for (int dx = 0; dx < 5; ++dx) {
                    // Bit 4 is the leftmost dot, so dx = 0 shifts by 4.
                    const bool on = (g[static_cast<size_t>(dy)] >> (4 - dx) & 1) != 0;
                    const Rgb colour = !on ? unlit : (drawn ? lit : unknown);
                    image.fill(x0 + dx * kLcdPitch, y0 + dy * kLcdPitch, kLcdDot, kLcdDot, colour);
                }
            }
        }
    }
    return image;
}

}  // namespace norv::testbench

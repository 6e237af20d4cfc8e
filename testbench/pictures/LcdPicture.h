// Character LCDs as they look: each 5x8 cell dot by dot from the controller's ROM or the user's
// CGRAM, the gaps between cells, the glass's unlit dots, the cursor, and the backlight.
#ifndef NORV_TESTBENCH_PICTURES_LCDPICTURE_H
#define NORV_TESTBENCH_PICTURES_LCDPICTURE_H

#include <string>

#include "devices/CharacterLcd.h"
#include "pictures/Image.h"

namespace norv::testbench {

struct LcdLook {
    Rgb text = {0x1a, 0x1f, 0x0a};        // a lit dot
    Rgb background = {0x8f, 0xc0, 0x2c};  // the glass with the backlight on
    bool backlight = true;
    // The colours of a module by their usual names ("green", "blue", "yellow", "white", "red",
    // "black"): a text colour and a background. False, and the look unchanged, for a name it
    // does not know.
    bool setColours(const std::string& text, const std::string& background);
};

// Three pixels a dot with one between dots; a cell's gap to the next is wider than a dot's.
constexpr int kLcdDot = 3;
constexpr int kLcdPitch = 4;
constexpr int kLcdCellGap = 4;
constexpr int kLcdMargin = 12;

Image renderLcd(const CharacterLcd& lcd, const LcdLook& look = {});

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PICTURES_LCDPICTURE_H

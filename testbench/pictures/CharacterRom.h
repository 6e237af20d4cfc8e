// The character LCD controller's built-in character set (its A00 ROM), as the datasheet's table
// draws it: a 5x8 glyph for each code, rows top to bottom, bit 4 the leftmost dot.
#ifndef NORV_TESTBENCH_PICTURES_CHARACTERROM_H
#define NORV_TESTBENCH_PICTURES_CHARACTERROM_H

#include <stdint.h>

#include <array>

namespace norv::testbench {

using Glyph = std::array<uint8_t, 8>;

// The glyph of a code from 8 up (0 to 7 are the user's, in CGRAM). Codes the ROM leaves blank
// are blank. The katakana (0xA6 to 0xDE) are not drawn: they show as a grey checker, so a
// picture never passes them off as some other character.
Glyph romGlyph(uint8_t code);
// Whether romGlyph draws `code` as the ROM does.
bool romHasGlyph(uint8_t code);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PICTURES_CHARACTERROM_H

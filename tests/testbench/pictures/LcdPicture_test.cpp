// Character LCD pictures: each dot where the controller's ROM or the user's CGRAM puts it, the
// cursor on the eighth row, nothing lit with the display off, and a dark glass without the
// backlight.
#include "pictures/LcdPicture.h"

#include <gtest/gtest.h>

#include <string>

#include "Time.h"
#include "pictures/CharacterRom.h"

namespace {

using norv::testbench::CharacterLcd;
using norv::testbench::Glyph;
using norv::testbench::Image;
using norv::testbench::LcdLook;
using norv::testbench::Rgb;
using namespace norv::testbench;

// An LCD in eight-bit mode, two lines, written byte by byte with the busy time let pass.
class Lcd {
  public:
    explicit Lcd(int columns = 16, int rows = 2) : lcd(columns, rows, &clock) {
        command(0x38);  // eight bits, two lines
        command(0x0C);  // display on
        command(0x01);
    }
    void command(uint8_t c) { send(false, c); }
    void print(const std::string& s) {
        for (char c : s) {
            send(true, static_cast<uint8_t>(c));
        }
    }
    void send(bool rs, uint8_t b) {
        lcd.pins(rs, false, true, b);
        lcd.pins(rs, false, false, b);
        clock.setTime(clock.now() + 2000);
    }
    Clock clock;
    CharacterLcd lcd;
};

// Whether the dot (dx, dy) of the cell at (row, column) is drawn in `colour`.
Rgb dot(const Image& image, int row, int column, int dx, int dy) {
    const int cellWidth = 5 * kLcdPitch - (kLcdPitch - kLcdDot);
    const int cellHeight = 8 * kLcdPitch - (kLcdPitch - kLcdDot);
    return image.at(kLcdMargin + column * (cellWidth + kLcdCellGap) + dx * kLcdPitch + 1,
                    kLcdMargin + row * (cellHeight + kLcdCellGap) + dy * kLcdPitch + 1);
}

// The cell's dots as the glyph's bits: lit where the picture has the text colour.
Glyph cell(const Image& image, int row, int column, const LcdLook& look = {}) {
    Glyph g{};
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 5; ++dx) {
            if (dot(image, row, column, dx, dy) == look.text) {
                g[static_cast<size_t>(dy)] |= static_cast<uint8_t>(1 << (4 - dx));
            }
        }
    }
    return g;
}

TEST(LcdPicture, EachCellShowsItsCharacterFromTheRom) {
    Lcd lcd;
    lcd.print("A\\~");
    lcd.command(0xC0);
    lcd.print(
        "\xDF"
        "C");
    const Image image = renderLcd(lcd.lcd);
    EXPECT_EQ(image.width(), 2 * kLcdMargin + 16 * 19 + 15 * kLcdCellGap);
    EXPECT_EQ(image.height(), 2 * kLcdMargin + 2 * 31 + kLcdCellGap);
    struct Row {
        const char* name;
        int row, column;
        uint8_t code;
    } const rows[] = {{"a letter", 0, 0, 'A'},           {"the yen sign at 0x5C", 0, 1, 0x5C},
                      {"the arrow at 0x7E", 0, 2, 0x7E}, {"a blank", 0, 3, ' '},
                      {"the degree mark", 1, 0, 0xDF},   {"on the second line", 1, 1, 'C'}};
    for (const Row& row : rows) {
        EXPECT_EQ(cell(image, row.row, row.column), romGlyph(row.code)) << row.name;
    }
    EXPECT_NE(romGlyph(0x5C), romGlyph('/')) << "0x5C is no backslash in this ROM";
}

TEST(LcdPicture, UserCharactersComeFromCgram) {
    Lcd lcd;
    lcd.command(0x48);  // CGRAM address of character 1
    const Glyph heart = {0x00, 0x0A, 0x1F, 0x1F, 0x0E, 0x04, 0x00, 0x00};
    for (uint8_t b : heart) {
        lcd.send(true, b);
    }
    lcd.command(0x80);
    lcd.send(true, 1);
    lcd.send(true, 9);  // 8 to 15 show the same eight characters
    const Image image = renderLcd(lcd.lcd);
    EXPECT_EQ(cell(image, 0, 0), heart);
    EXPECT_EQ(cell(image, 0, 1), heart);
}

TEST(LcdPicture, TheCursorTakesTheEighthRow) {
    Lcd lcd;
    lcd.print("ab");
    lcd.command(0x0E);  // cursor on
    Glyph expected = romGlyph(' ');
    expected[7] = 0x1F;
    EXPECT_EQ(cell(renderLcd(lcd.lcd), 0, 2), expected);
    lcd.command(0x0D);  // blink, no underline
    Glyph block{};
    block.fill(0x1F);
    EXPECT_EQ(cell(renderLcd(lcd.lcd), 0, 2), block);
}

TEST(LcdPicture, DisplayOffAndBacklightOff) {
    Lcd lcd;
    lcd.print("Hello");
    LcdLook look;
    const Image on = renderLcd(lcd.lcd, look);
    lcd.command(0x08);  // display off: the DDRAM stays, nothing shows
    EXPECT_EQ(cell(renderLcd(lcd.lcd, look), 0, 0), Glyph{});
    lcd.command(0x0C);
    EXPECT_EQ(renderLcd(lcd.lcd, look), on);
    look.backlight = false;
    const Image dark = renderLcd(lcd.lcd, look);
    const Rgb glass = dark.at(0, 0);
    EXPECT_LT(glass.r + glass.g + glass.b,
              look.background.r + look.background.g + look.background.b);
    EXPECT_FALSE(dark == on);
}

TEST(LcdPicture, FourRowsAndNamedColours) {
    Lcd lcd(20, 4);
    lcd.command(0x94);  // row 2 starts at 0x14
    lcd.print("x");
    LcdLook look;
    ASSERT_TRUE(look.setColours("white", "blue"));
    EXPECT_FALSE(look.setColours("mauve", "blue"));
    const Image image = renderLcd(lcd.lcd, look);
    EXPECT_EQ(image.height(), 2 * kLcdMargin + 4 * 31 + 3 * kLcdCellGap);
    EXPECT_EQ(cell(image, 2, 0, look), romGlyph('x'));
    EXPECT_EQ(image.at(0, 0), look.background);
}

}  // namespace

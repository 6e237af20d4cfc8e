// Lights as pictures: an LED as bright as its drive, each of a digit's segments where it
// belongs, a grid's dots where the function puts them, and colours by the names circuit files
// use.
#include "pictures/Indicators.h"

#include <gtest/gtest.h>

#include "pictures/Colours.h"

namespace {

using namespace norv::testbench;

int sum(Rgb c) {
    return c.r + c.g + c.b;
}

TEST(Indicators, AnLedIsAsBrightAsItsDrive) {
    const Rgb red = {255, 32, 16};
    const Image image = renderLeds({{red, 0}, {red, 0.5}, {red, 1}});
    EXPECT_EQ(image.width(), 72);
    // The lens's middle, right of the highlight.
    const int off = sum(image.at(16, 14));
    const int half = sum(image.at(24 + 16, 14));
    const int full = sum(image.at(48 + 16, 14));
    EXPECT_LT(off, half);
    EXPECT_LT(half, full);
    EXPECT_EQ(image.at(48 + 16, 14), red);
}

TEST(Indicators, EachSegmentLightsItsOwnPlace) {
    const Rgb red = {255, 0, 0};
    // Where each segment a..g and the dot of the first digit is drawn.
    struct Row {
        const char* name;
        int bit, x, y;
    } const rows[] = {{"a", 0, 25, 10}, {"b", 1, 36, 21}, {"c", 2, 36, 43}, {"d", 3, 25, 54},
                      {"e", 4, 14, 43}, {"f", 5, 14, 21}, {"g", 6, 25, 32}, {"dp", 7, 40, 53}};
    for (const Row& lit : rows) {
        const Image image = renderSevenSegment({static_cast<uint8_t>(1u << lit.bit)}, red);
        for (const Row& r : rows) {
            EXPECT_EQ(image.at(r.x, r.y) == red, r.bit == lit.bit)
                << "segment " << lit.name << " lit, looking at " << r.name;
        }
    }
    EXPECT_GT(renderSevenSegment({0, 0, 0, 0}, red, true).width(),
              renderSevenSegment({0, 0, 0, 0}, red, false).width());
}

TEST(Indicators, DotsStandWhereTheGridPutsThem) {
    DotGrid grid{3, 2, 2, 0, false, {250, 250, 250}, {5, 5, 5}};
    const Image image = renderDots(grid, [](int c, int r) { return c == 2 && r == 1 ? 1.0 : 0.0; });
    ASSERT_EQ(image.width(), 6);
    ASSERT_EQ(image.height(), 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(image.at(x, y), (x >= 4 && y >= 2) ? grid.on : grid.off) << x << "," << y;
        }
    }
}

TEST(Indicators, ColoursByName) {
    struct Row {
        const char* name;
        bool known;
        Rgb rgb;
    } const rows[] = {{"#ff8800", true, {0xff, 0x88, 0x00}},
                      {"#f80", true, {0xff, 0x88, 0x00}},
                      {"red", true, {0xff, 0x20, 0x10}},
                      {"#ff88", false, {}},
                      {"#gg0000", false, {}},
                      {"mauve", false, {}}};
    for (const Row& row : rows) {
        Rgb c{1, 2, 3};
        EXPECT_EQ(colourByName(row.name, c), row.known) << row.name;
        EXPECT_EQ(c, (row.known ? row.rgb : Rgb{1, 2, 3})) << row.name;
    }
}

}  // namespace

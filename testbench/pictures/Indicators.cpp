/*
 * Draws LEDs, seven-segment digits and dot grids into new pictures. Round parts go through disc,
 * which blends with the pixels already there, so what is drawn later lies on top; segments go
 * through bar, which overwrites. Unlit parts are drawn too, in a dim shade of their colour.
 * Neither helper clips, since Image ignores writes outside the picture.
 */
#include "pictures/Indicators.h"

#include <algorithm>
#include <cmath>

#include "pictures/Colours.h"

namespace norv::testbench {

namespace {

constexpr Rgb kBoard = {0x1c, 0x1c, 0x20};

// A filled circle; its rim is blended for a smooth edge.
void disc(Image& image, double cx, double cy, double r, Rgb colour) {
    const int x0 = static_cast<int>(std::floor(cx - r - 1));
    const int x1 = static_cast<int>(std::ceil(cx + r + 1));
    const int y0 = static_cast<int>(std::floor(cy - r - 1));
    const int y1 = static_cast<int>(std::ceil(cy + r + 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Measured from the pixel's centre. Cover is full up to r - 0.5 and falls to nothing
            // at r + 0.5: with r = 10, a pixel 10.25 away takes a quarter of the colour.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp(r + 0.5 - d, 0.0, 1.0);
            if (cover > 0) {
                image.set(x, y, blend(image.at(x, y), colour, cover));
            }
        }
    }
}

// A segment as a bar with pointed ends, horizontal or vertical, from (x, y) `length` long.
void bar(Image& image, int x, int y, int length, int thickness, bool horizontal, Rgb colour) {
    const int half = thickness / 2;
    for (int i = 0; i < length; ++i) {
        // (x, y) is the start of the bar's centre line, not a corner. For thickness 5 the bar is
        // 1, 3, then 5 pixels across, and narrows the same way at the far end.
        const int taper = std::min({i, length - 1 - i, half});
        for (int j = -taper; j <= taper; ++j) {
            if (horizontal) {
                image.set(x + i, y + j, colour);
            } else {
                image.set(x + j, y + i, colour);
            }
        }
    }
}

}  // namespace

Image renderLeds(const std::vector<Light>& leds) {
    const int size = 24;
    // An empty list still gives one blank cell, as a picture without pixels could not be written
    // as PNG.
    Image image(std::max<int>(1, static_cast<int>(leds.size())) * size, size, kBoard);
    for (size_t i = 0; i < leds.size(); ++i) {
        const double cx = static_cast<double>(i) * size + size / 2.0;
        const double b = std::clamp(leds[i].brightness, 0.0, 1.0);
        const Rgb dark = blend(kBoard, leds[i].colour, 0.22);
        disc(image, cx, size / 2.0, 10, blend(dark, leds[i].colour, b));
        // A small highlight up and to the left of the centre, drawn after the lens so that it
        // shows; it whitens with brightness, up to 70 %.
        if (b > 0) {
            disc(image, cx - 2.5, size / 2.0 - 2.5, 3,
                 blend(leds[i].colour, {255, 255, 255}, b * 0.7));
        }
    }
    return image;
}

Image renderSevenSegment(const std::vector<uint8_t>& digits, Rgb colour, bool colon) {
    const int width = 34;
    const int height = 56;
    const int margin = 8;
    const int n = std::max<int>(1, static_cast<int>(digits.size()));
    // Four digits with a colon make 16 + 4 * 34 + 10 = 162 pixels across.
    Image image(margin * 2 + n * width + (colon ? 10 : 0), height + margin * 2, kBoard);
    const Rgb off = blend(kBoard, colour, 0.12);
    const int len = 20;
    const int t = 5;
    for (int d = 0; d < static_cast<int>(digits.size()); ++d) {
        const uint8_t s = digits[static_cast<size_t>(d)];
        // Digits from the third on move 10 pixels right to leave room for the colon.
        const int x = margin + d * width + (colon && d >= 2 ? 10 : 0) + 4;
        const int y = margin + 2;
        auto seg = [&](int bit) { return (s >> bit & 1) != 0 ? colour : off; };
        bar(image, x + 3, y, len, t, true, seg(0));                   // a
        bar(image, x + len + 4, y + 1, len, t, false, seg(1));        // b
        bar(image, x + len + 4, y + len + 3, len, t, false, seg(2));  // c
        bar(image, x + 3, y + 2 * len + 4, len, t, true, seg(3));     // d
        bar(image, x + 2, y + len + 3, len, t, false, seg(4));        // e
        bar(image, x + 2, y + 1, len, t, false, seg(5));              // f
        bar(image, x + 3, y + len + 2, len, t, true, seg(6));         // g
        disc(image, x + len + 9, y + 2 * len + 4, 2.5, seg(7));       // the dot
    }
    if (colon) {
        // The middle of that room: the second digit's cell ends at 76 and the third's starts at
        // 86, so the colon is at 81.
        const int x = margin + 2 * width + 5;
        disc(image, x, margin + 18, 2.5, colour);
        disc(image, x, margin + 38, 2.5, colour);
    }
    return image;
}

Image renderDots(const DotGrid& grid, const std::function<double(int, int)>& lit) {
    const int pitch = grid.dot + grid.gap;
    // The extra gap gives the right and bottom edges the same border as the left and top: 8
    // columns of 6 + 2 make 66 pixels.
    Image image(grid.columns * pitch + grid.gap, grid.rows * pitch + grid.gap, grid.background);
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            // blend clamps the brightness, so a value outside 0 to 1 shows as fully off or fully
            // on.
            const Rgb colour = blend(grid.off, grid.on, lit(c, r));
            const int x = grid.gap + c * pitch;
            const int y = grid.gap + r * pitch;
            if (grid.round) {
                // The radius is a little under half a dot so that the soft rim stays out of the
                // gap: for a 6 pixel dot it fades out at 3.25, and the nearest pixel centre
                // outside is at 3.5.
                disc(image, x + grid.dot / 2.0, y + grid.dot / 2.0, grid.dot / 2.0 - 0.25, colour);
            } else {
                image.fill(x, y, grid.dot, grid.dot, colour);
            }
        }
    }
    return image;
}

}  // namespace norv::testbench

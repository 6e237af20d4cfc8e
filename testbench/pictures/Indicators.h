// Lights as they look: LEDs (round, in their colour, as bright as their drive), seven-segment
// digits, and grids of dots, from an LED matrix's round dots to a monochrome screen's pixels.
#ifndef NORV_TESTBENCH_PICTURES_INDICATORS_H
#define NORV_TESTBENCH_PICTURES_INDICATORS_H

#include <stdint.h>

#include <functional>
#include <vector>

#include "pictures/Image.h"

namespace norv::testbench {

struct Light {
    Rgb colour;
    double brightness;  // 0 dark to 1 fully lit; a PWM duty gives its fraction
};

// LEDs in a row, each 24 pixels across: a dark lens when off, its colour glowing when lit.
Image renderLeds(const std::vector<Light>& leds);

// Seven-segment digits, left to right; each byte holds segments a (bit 0) to g (bit 6) and the
// dot (bit 7). A colon between the second and third digit when `colon` is set.
Image renderSevenSegment(const std::vector<uint8_t>& digits, Rgb colour, bool colon = false);

struct DotGrid {
    int columns;
    int rows;
    int dot = 6;        // pixels a dot
    int gap = 2;        // pixels between dots
    bool round = true;  // LED matrices have round dots; screens square pixels
    Rgb on;
    Rgb off;
    Rgb background = {0x14, 0x14, 0x16};
};
// A grid of dots; `lit(column, row)` is how bright each is, 0 to 1.
Image renderDots(const DotGrid& grid, const std::function<double(int, int)>& lit);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PICTURES_INDICATORS_H

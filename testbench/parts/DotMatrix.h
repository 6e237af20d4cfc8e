// The 8x8 LED matrix on the MAX7219, one or more units in a chain (the `chain` attribute; or
// separate parts wired DOUT to DIN). Each unit shifts 16 bits in on CLK's rising edges, most
// significant first, whatever CS says; what falls out of the top goes on to the next unit (and
// out on DOUT at the falling edge). CS rising latches each unit's word: address in bits 11..8
// (1..8 a row of dots, 9 decode mode, 10 intensity, 11 scan limit, 12 shutdown, 15 display
// test, 0 no-op), data in bits 7..0.
//
// The dots: `layout` "fc16" takes digit register n as row n-1 from the top, bit 7 on the left;
// "parola" (the default) takes it as column n-1 from the left, bit 0 at the top. The unit the
// data enters first (nearest DIN) is the rightmost. Dark while shut down (the reset state) or
// beyond the scan limit; all lit in display test. Decode mode is kept but not applied to dots.
#ifndef NORV_TESTBENCH_PARTS_DOTMATRIX_H
#define NORV_TESTBENCH_PARTS_DOTMATRIX_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

class DotMatrix final : public Part {
  public:
    DotMatrix(Circuit& circuit, const PartSpec& def);

    int units() const { return static_cast<int>(units_.size()); }
    int width() const { return 8 * units(); }
    int height() const { return 8; }
    // A dot as a person sees it (x from the left, y from the top).
    bool dot(int x, int y) const;
    // The dots as rows of '#' and '.', top row first.
    std::string dots() const;
    // A unit's registers (0 nearest DIN): digit rows 1..8 and the controls.
    uint8_t digit(int unit, int row) const { return units_[unit].digits[row]; }
    int intensity(int unit = 0) const { return units_[unit].intensity; }
    int scanLimit(int unit = 0) const { return units_[unit].scanLimit; }
    bool shutdown(int unit = 0) const { return units_[unit].shutdown; }
    bool displayTest(int unit = 0) const { return units_[unit].test; }
    uint8_t decodeMode(int unit = 0) const { return units_[unit].decode; }
    const std::string& color() const { return color_; }
    // The dots as a person sees them, round, in their colour.
    Image picture() const override;
    bool fc16() const { return fc16_; }
    void changed() override;
    std::string state() const override { return dots(); }

  private:
    struct Unit {
        uint16_t shift = 0;
        std::array<uint8_t, 8> digits{};
        uint8_t decode = 0;
        int intensity = 0;
        int scanLimit = 0;
        bool shutdown = true;
        bool test = false;
    };
    void load(Unit& u);
    bool lit(const Unit& u, int digit, int bit) const;
    Terminal din_, cs_, clk_;
    int dout_;
    std::vector<Unit> units_;
    std::string color_;
    bool fc16_;
    bool clkWas_ = false;
    bool csWas_ = false;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_DOTMATRIX_H

// The four-digit display module on the TM1637 driver: two wires, CLK and DIO, each pulled up on
// the module (10 kilohms), that the program drives open-drain. A start is DIO falling while CLK
// is high, a stop DIO rising while CLK is high; between them bytes go least significant bit
// first, each bit read on CLK's rising edge, and after the eighth bit's falling edge the chip
// holds DIO low for one clock (the acknowledge). Commands: 0x40 (write, address moving on) or
// 0x44 (fixed address), then 0xC0 | address and the digits' segment bytes; 0x80 | 0x08 (on) |
// brightness 0..7. A key-scan read (0x42) is answered with "no key" (the line left high).
//
// A digit's byte: bit 0 segment a .. bit 6 segment g, bit 7 the point (the colon on digit 1).
#ifndef NORV_TESTBENCH_PARTS_TM1637DISPLAY_H
#define NORV_TESTBENCH_PARTS_TM1637DISPLAY_H

#include <stdint.h>

#include <array>
#include <string>

#include "parts/Part.h"

namespace norv::testbench {

class Tm1637Display final : public Part {
  public:
    Tm1637Display(Circuit& circuit, const PartSpec& def);
    // A digit's segments as written (0 left .. 3 right; the chip keeps six).
    uint8_t segments(int digit) const { return digits_[static_cast<size_t>(digit) % 6]; }
    // Lit segments: nothing while the display is off.
    uint8_t lit(int digit) const { return on_ ? segments(digit) : 0; }
    bool on() const { return on_; }
    int brightness() const { return brightness_; }
    bool colon() const { return on_ && (digits_[1] & 0x80u) != 0; }
    // The four digits read as a person would ("12:34", " -1.5"); "?" for a pattern that is
    // no character.
    std::string text() const;
    const std::string& color() const { return color_; }
    // The four digits in their colour, the colon between the second and third.
    Image picture() const override;
    size_t bytes() const { return bytes_; }
    void changed() override;
    std::string state() const override;

  private:
    void byte(uint8_t b);
    Terminal clk_, dio_;
    int ack_;
    std::string color_;
    std::array<uint8_t, 6> digits_{};
    bool on_ = false;
    int brightness_ = 0;
    bool clkWas_ = true;
    bool dioWas_ = true;
    bool started_ = false;
    bool first_ = true;  // the next byte is a command
    bool data_ = false;  // bytes after an address command are segments
    bool fixed_ = false;
    bool reading_ = false;
    uint8_t address_ = 0;
    int bit_ = 0;
    uint8_t shift_ = 0;
    bool acking_ = false;
    size_t bytes_ = 0;
};

// The character a seven-segment pattern shows (bit 0 a .. bit 6 g), '?' for none.
char sevenSegmentChar(uint8_t pattern);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_TM1637DISPLAY_H

// The 128x64 monochrome OLED (SSD1306) on I2C, at i2cAddress (0x3c unless given), as the
// controller's datasheet has it: after its address each transfer starts with a control byte
// (bit 6 clear: commands follow, set: display data; bit 7 set: one byte, then another control
// byte); the three addressing modes (horizontal, vertical, page) with their column and page
// windows; display on and off, inversion, all-on, the start line, segment remap and COM scan
// direction; the commands of the usual set-up are taken with their arguments and otherwise
// change nothing shown (contrast, clock, charge pump, pre-charge, scrolling is not animated).
// `board-ssd1306` and the older `wokwi-ssd1306` (pins DATA, CLK and the inactive SPI ones).
#ifndef NORV_TESTBENCH_PARTS_OLED_H
#define NORV_TESTBENCH_PARTS_OLED_H

#include <stdint.h>

#include <array>
#include <string>

#include "Bus.h"
#include "parts/Part.h"

namespace norv::testbench {

class Ssd1306 final : public Device {
  public:
    // The pixel as the panel shows it: x 0..127 left to right, y 0..63 top to bottom. A module
    // is mounted so that remapped segments and a reversed COM scan (the usual set-up) show
    // the memory upright.
    bool pixel(int x, int y) const;
    uint8_t memory(int page, int column) const {
        return ram_[static_cast<size_t>(page) * 128 + static_cast<size_t>(column)];
    }
    bool on() const { return on_; }
    bool inverted() const { return inverse_; }
    // The picture as text, a row a line: '#' lit, '.' dark.
    std::string art() const;
    size_t writes() const { return writes_; }

    bool start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override { return 0xFF; }

  private:
    void command(uint8_t c);
    void data(uint8_t byte);

    std::array<uint8_t, size_t{128} * 8> ram_{};
    bool on_ = false;
    bool inverse_ = false;
    bool allOn_ = false;
    bool remap_ = false;
    bool comReverse_ = false;
    int startLine_ = 0;
    int mode_ = 2;  // page addressing after reset
    int column_ = 0, page_ = 0;
    int colStart_ = 0, colEnd_ = 127, pageStart_ = 0, pageEnd_ = 7;
    // The transfer: expecting a control byte; commands or data; one byte only.
    bool expectControl_ = true;
    bool dataStream_ = false;
    bool single_ = false;
    // A command waiting for its arguments.
    uint8_t pending_ = 0;
    int args_ = 0;
    int argIndex_ = 0;
    size_t writes_ = 0;
};

class Oled final : public Part {
  public:
    Oled(Circuit& circuit, const PartSpec& spec);
    ~Oled() override;
    const Ssd1306& display() const { return display_; }
    bool pixel(int x, int y) const { return display_.pixel(x, y); }
    std::string state() const override { return display_.art(); }

  private:
    Ssd1306 display_;
    uint8_t address_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_OLED_H

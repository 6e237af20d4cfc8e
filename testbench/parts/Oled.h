// The 128x64 monochrome OLED on its SSD1306 controller, on I2C at `i2cAddress` (0x3C unless
// given). After the address each transfer starts with a control byte: 0x00 commands follow,
// 0x40 display data follows, and with bit 7 (continuation) set only one byte follows before
// the next control byte. Data goes into the 128x8-page memory (a byte is eight pixels down a
// column, bit 0 on top) at the column and page the addressing mode moves on: horizontal,
// vertical or page (0x20), within the column and page windows (0x21, 0x22) or from 0xB0..0xB7
// and 0x00..0x1F in page mode. The commands of the datasheet are taken with their argument
// bytes: display on/off, contrast, inverse, entire display on, segment remap (0xA0/0xA1), COM
// scan direction (0xC0/0xC8), start line, offset, multiplex ratio and the timing and charge
// pump settings (kept, not acted on). Scrolling commands are taken but nothing scrolls.
//
// The glass is mounted as on the common modules: with segment remap and COM scan reversed
// (what the usual libraries send) column 0 of page 0 is the top-left pixel.
#ifndef NORV_TESTBENCH_PARTS_OLED_H
#define NORV_TESTBENCH_PARTS_OLED_H

#include <stdint.h>

#include <array>
#include <functional>
#include <string>

#include "Bus.h"
#include "parts/Part.h"

namespace norv::testbench {

class Ssd1306 final : public Device {
  public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 64;

    Ssd1306();
    // The pixel a person sees at (x, y), from the top left: the memory through the mapping,
    // the offsets, inverse and entire-display-on; none while the display is off.
    bool pixel(int x, int y) const;
    // The memory's bit for column x and row y, as written.
    bool ram(int x, int y) const;
    bool on() const { return on_; }
    bool inverted() const { return inverse_; }
    int contrast() const { return contrast_; }
    int column() const { return column_; }
    int page() const { return page_; }
    // Data bytes written and commands taken, for a test that counts.
    size_t dataBytes() const { return dataBytes_; }
    // Bumped at each change of what is shown.
    uint32_t version() const { return version_; }
    // A short digest of the memory and the settings, the part's state in the trace.
    uint32_t fingerprint() const;

    // Called at the end of each transfer.
    void onStop(std::function<void()> fn) { onStop_ = std::move(fn); }

    bool start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;
    void stop() override;

  private:
    void command(uint8_t byte);
    void run(uint8_t op);
    void data(uint8_t byte);
    std::array<uint8_t, static_cast<size_t>(kWidth) * 8> ram_{};
    bool control_ = true;  // the next byte is a control byte
    bool single_ = false;  // continuation: one byte, then a control byte
    bool isData_ = false;
    uint8_t op_ = 0;  // a command waiting for its arguments
    uint8_t args_[6] = {};
    int need_ = 0, have_ = 0;
    int mode_ = 2;  // page addressing after reset
    int column_ = 0, page_ = 0;
    int colStart_ = 0, colEnd_ = 127, pageStart_ = 0, pageEnd_ = 7;
    bool on_ = false, inverse_ = false, allOn_ = false, remap_ = false, comReversed_ = false;
    int contrast_ = 0x7F, startLine_ = 0, offset_ = 0, multiplex_ = 63;
    size_t dataBytes_ = 0;
    uint32_t version_ = 0;
    uint32_t digest_ = 0;
    std::function<void()> onStop_;
};

class Oled final : public Part {
  public:
    Oled(Circuit& circuit, const PartSpec& def);
    ~Oled() override;
    const Ssd1306& controller() const { return oled_; }
    int width() const { return Ssd1306::kWidth; }
    int height() const { return Ssd1306::kHeight; }
    bool pixel(int x, int y) const { return oled_.pixel(x, y); }
    // The pixels as 64 rows of '#' and '.'; of a region, for a test's close look.
    std::string pixels(int x = 0, int y = 0, int w = Ssd1306::kWidth,
                       int h = Ssd1306::kHeight) const;
    size_t lit() const;
    // The glass, two picture pixels a pixel, lit pixels pale blue on black.
    Image picture() const override;
    uint8_t address() const { return address_; }
    std::string state() const override;

  private:
    Ssd1306 oled_;
    uint8_t address_;
    uint32_t traced_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_OLED_H

// The 240x320 colour TFT on its ILI9341 controller, on the board's SPI bus behind the chip
// select its CS is wired to, and on its pins for a program that clocks SCK itself (MOSI read
// at each rising edge while CS is low, most significant bit first). D/C low makes a byte a
// command, high a parameter or pixel data; the command in force takes the data bytes that
// follow, whatever CS does between them.
//
// Modelled: software reset (0x01, and RST driven low, which holds it), sleep in/out (0x10/0x11),
// partial and normal mode (0x12/0x13: normal ends vertical scrolling), inversion off/on
// (0x20/0x21), display off/on (0x28/0x29), column and page address set (0x2A/0x2B), memory write
// and write continue (0x2C/0x3C: pixels into the window, the column moving first, wrapping to the
// window's start when it is full), memory read and read continue (0x2E/0x3E: a dummy byte, then R,
// G, B), vertical scrolling (0x33, 0x37), memory access control (0x36: MY, MX, MV, BGR), idle mode
// (0x38/0x39, eight colours) and pixel format (0x3A: 16-bit RGB565 or 18-bit, six bits a colour
// in the top of each byte), and the reads of power mode, MADCTL, pixel format, self-diagnostic
// (0x0A..0x0F) and ID4 (0xD3: 0x00 0x93 0x41). Everything else (gamma, power, frame rate, VCOM,
// tearing, brightness, interface and timing settings) is taken with its data and ignored.
//
// The glass is mounted as on the common modules: with MX set (what the usual libraries send for
// their rotation 0) column 0 is on the left of the portrait glass, and with BGR set the
// RGB565 red shows red.
#ifndef NORV_TESTBENCH_PARTS_TFTDISPLAY_H
#define NORV_TESTBENCH_PARTS_TFTDISPLAY_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "Bus.h"
#include "parts/Part.h"

namespace norv::testbench {

class Ili9341 {
  public:
    static constexpr int kColumns = 240;  // the glass in portrait
    static constexpr int kRows = 320;

    Ili9341();
    // Software and hardware reset: registers to their defaults, asleep, display off; the memory
    // keeps what it had.
    void reset();
    void command(uint8_t op);
    void data(uint8_t byte);
    // Data bytes in a row, as one call (a bulk SPI transfer).
    void data(const uint8_t* bytes, size_t n);
    // The byte it shifts out on MISO during the next transfer.
    uint8_t answer();
    // Whether data bytes go to the memory now.
    bool writing() const { return op_ == 0x2C || op_ == 0x3C; }

    // What the glass shows at (x, y) of the portrait glass, from the top left: the memory through
    // the scrolling, BGR, idle mode and inversion; white while asleep or off (the panel is
    // normally white).
    Rgb glass(int x, int y) const;
    // The memory's 18-bit colour (RGB666: R in bits 17..12) at column x and row y of the portrait
    // glass, as written.
    uint32_t ram(int x, int y) const;
    bool on() const { return on_; }
    bool asleep() const { return asleep_; }
    bool inverted() const { return inverted_; }
    uint8_t madctl() const { return madctl_; }
    // 16 or 18.
    int bitsPerPixel() const { return bits_; }
    // The program's drawing area: 240x320 without the row/column exchange, 320x240 with it.
    int width() const { return (madctl_ & kMv) != 0 ? kRows : kColumns; }
    int height() const { return (madctl_ & kMv) != 0 ? kColumns : kRows; }
    // The quarter turns of what the program draws on the glass, as the libraries' rotations 0..3
    // set MADCTL (MX; MV; MY; MX, MY and MV); -1 for a mirrored picture.
    int rotation() const;
    size_t pixelsWritten() const { return pixelsWritten_; }
    // Bumped at each change of what is shown.
    uint32_t version() const { return version_; }
    // A short digest of the memory and the settings, the part's state in the trace.
    uint32_t fingerprint() const;

    static constexpr uint8_t kMy = 0x80, kMx = 0x40, kMv = 0x20, kBgr = 0x08;

  private:
    void run();
    void pixel(uint32_t rgb666);
    void advance();
    void startMemory();
    uint8_t memoryAnswer();
    int memoryRow(int panelRow) const;

    std::vector<uint32_t> ram_;
    uint8_t op_ = 0;  // the command the data bytes go to
    uint8_t params_[6] = {};
    int have_ = 0;
    uint8_t part_[3] = {};  // a pixel's bytes so far
    int partBytes_ = 0;
    int bits_ = 18;
    uint8_t madctl_ = 0;
    uint8_t colmod_ = 0x66;
    int sc_ = 0, ec_ = kColumns - 1, sp_ = 0, ep_ = kRows - 1;
    int column_ = 0, page_ = 0;  // the memory's address counters
    bool asleep_ = true, on_ = false, inverted_ = false, idle_ = false, partial_ = false;
    bool scrolling_ = false;
    int tfa_ = 0, vsa_ = kRows, bfa_ = 0, vsp_ = 0;
    // A read in progress: the register's bytes (a dummy first where the datasheet has one).
    uint8_t reply_[4] = {};
    int replyLength_ = 0, replied_ = 0;
    bool readingMemory_ = false;
    uint8_t memoryBytes_[3] = {};
    int memoryByte_ = 3;
    size_t pixelsWritten_ = 0;
    uint32_t version_ = 0;
    uint32_t digest_ = 0;
};

class TftDisplay final : public Part {
  public:
    TftDisplay(Circuit& circuit, const PartSpec& def);
    const Ili9341& controller() const { return tft_; }
    // The glass as a person sees it: 240x320, or 320x240 with `swapXY`.
    int width() const { return swap_ ? Ili9341::kRows : Ili9341::kColumns; }
    int height() const { return swap_ ? Ili9341::kColumns : Ili9341::kRows; }
    // The colour at (x, y) of the glass as seen, after `swapXY`, `flipHorizontal` and
    // `flipVertical` (in that order).
    Rgb pixel(int x, int y) const;
    int rotation() const { return tft_.rotation(); }
    // The board pin its CS is wired to (-1 before the circuit is built, or with CS on ground,
    // which selects it for bits clocked on its pins but not for the board's SPI bus).
    int chipSelect() const { return chipSelect_; }
    // One picture pixel a pixel.
    Image picture() const override;
    std::string state() const override;
    void started() override;

  private:
    // The bus's side: each byte goes to the controller as D/C says when it arrives.
    class Link final : public Device {
      public:
        explicit Link(TftDisplay& tft) : tft_(tft) {}
        uint8_t transfer(uint8_t out) override;
        void transferBytes(uint8_t* bytes, size_t n) override;
        bool write(uint8_t byte) override;
        void stop() override;

      private:
        TftDisplay& tft_;
    };
    bool dataMode() const { return level(dc_).high(); }
    void traceIfChanged();
    // SCK or CS changed on the nets.
    void clocked();

    Ili9341 tft_;
    Link link_;
    Terminal cs_, dc_, rst_, mosi_, sck_;
    bool swap_, flipX_, flipY_;
    int chipSelect_ = -1;
    bool inReset_ = false;
    bool sckWas_ = false, csWas_ = true;
    uint8_t shift_ = 0;  // the bits of a byte clocked on the pins so far
    int bits_ = 0;
    uint32_t traced_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_TFTDISPLAY_H

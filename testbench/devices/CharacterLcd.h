// A character LCD as its common controller behaves, on its parallel pins: RS, RW, E and the data
// lines, latched on the falling edge of E, in eight-bit mode after power-on until a function set
// chooses four bits (then two nibbles a byte, the high one first). The instruction set: clear,
// home, entry mode, display on/off, cursor or display shift, function set, CGRAM and DDRAM
// address, data writes and reads, the busy flag. An instruction that arrives while the previous
// one still runs (37 us; 1.52 ms for clear and home) is lost, as on the part, and counted.
//
// LcdBackpack is the usual I2C backpack: a PortExpander whose P0..P7 drive RS, RW, E, the
// backlight and D4..D7.
#ifndef NORV_TESTBENCH_DEVICES_CHARACTERLCD_H
#define NORV_TESTBENCH_DEVICES_CHARACTERLCD_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <string>

#include "Time.h"
#include "devices/PortExpander.h"

namespace norv::testbench {

class CharacterLcd {
  public:
    // 16 columns and 2 rows unless given (rows 1, 2 or 4); `clock` gives the busy times their
    // board time (none when null).
    explicit CharacterLcd(int columns = 16, int rows = 2, const Clock* clock = nullptr);
    void setClock(const Clock* clock) { clock_ = clock; }

    // The pins changed. `data` is D0..D7 (in four-bit wiring D4..D7 in its high nibble).
    void pins(bool rs, bool rw, bool e, uint8_t data);
    // What the controller drives on D0..D7 while RW is high and E is high (0xFF otherwise).
    uint8_t driven() const;

    // The text the display shows on a row (the visible columns, after any display shift),
    // blanks as spaces and codes 0 to 7 as such; empty for a row it does not have.
    std::string line(int row) const;
    // All rows, each ended by "\n".
    std::string text() const;
    // All rows, each between bars so that its blanks show, then "\n": how a run's end prints it.
    std::string framed() const;
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // Where the cursor stands on the glass: false when the address counter points at a cell
    // that is not shown (past the width, or into CGRAM).
    bool cursorCell(int& row, int& column) const;
    bool displayOn() const { return displayOn_; }
    bool cursorOn() const { return cursor_; }
    bool blinkOn() const { return blink_; }
    uint8_t addressCounter() const { return ac_; }
    bool fourBit() const { return !eightBit_; }
    size_t lost() const { return lost_; }
    uint8_t cgram(size_t i) const { return cgram_[i % cgram_.size()]; }

  private:
    void execute(bool rs, uint8_t byte);
    void instruction(uint8_t byte);
    void moveCounter(bool up);
    uint64_t now() const { return clock_ != nullptr ? clock_->now() : 0; }
    bool busy() const { return now() < busyUntil_; }
    uint8_t readByte(bool rs);

    int columns_;
    int rows_;
    const Clock* clock_;
    std::array<uint8_t, 128> ddram_{};
    std::array<uint8_t, 64> cgram_{};
    uint8_t ac_ = 0;
    bool inCgram_ = false;
    bool increment_ = true;
    bool shiftOnWrite_ = false;
    bool displayOn_ = false;
    bool cursor_ = false;
    bool blink_ = false;
    bool twoLines_ = false;
    bool eightBit_ = true;
    int shift_ = 0;  // display shift, 0..39
    bool e_ = false;
    bool rs_ = false;
    bool rw_ = false;
    bool haveHigh_ = false;  // four-bit mode: the high nibble has come
    uint8_t high_ = 0;
    bool readHigh_ = false;  // four-bit reads: the high nibble has gone out
    uint8_t readByte_ = 0;
    uint64_t busyUntil_ = 0;
    size_t lost_ = 0;
};

// An I2C backpack: expander pins P0 RS, P1 RW, P2 E, P3 backlight, P4..P7 D4..D7.
class LcdBackpack final : public Device {
  public:
    explicit LcdBackpack(int columns = 16, int rows = 2);

    CharacterLcd& lcd() { return lcd_; }
    const CharacterLcd& lcd() const { return lcd_; }
    PortExpander& expander() { return expander_; }
    bool backlight() const { return (expander_.pins() & 0x08) != 0; }
    std::string line(int row) const { return lcd_.line(row); }
    std::string text() const { return lcd_.text(); }

    bool start(bool read) override;
    bool write(uint8_t byte) override { return expander_.write(byte); }
    uint8_t read() override { return expander_.read(); }

  private:
    CharacterLcd lcd_;
    PortExpander expander_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_DEVICES_CHARACTERLCD_H

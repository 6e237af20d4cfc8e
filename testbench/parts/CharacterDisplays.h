// The character LCDs, 16x2 and 20x4, with the controller model of devices/CharacterLcd.h: on
// their parallel pins (RS, RW, E, D0..D7; four- or eight-bit as the program sets it up; the
// controller drives D0..D7 while the program reads) or, with the attribute pins "i2c", behind
// the I2C backpack at i2cAddress (0x27 unless given).
#ifndef NORV_TESTBENCH_PARTS_CHARACTERDISPLAYS_H
#define NORV_TESTBENCH_PARTS_CHARACTERDISPLAYS_H

#include <stdint.h>

#include <array>
#include <memory>
#include <string>

#include "devices/CharacterLcd.h"
#include "parts/Part.h"
#include "pictures/LcdPicture.h"

namespace norv::testbench {

class CharacterDisplay final : public Part {
  public:
    CharacterDisplay(Circuit& circuit, const PartSpec& def);
    ~CharacterDisplay() override;

    const CharacterLcd& lcd() const { return backpack_ ? backpack_->lcd() : *lcd_; }
    std::string line(int row) const { return lcd().line(row); }
    std::string text() const { return lcd().text(); }
    bool i2c() const { return backpack_ != nullptr; }
    uint8_t address() const { return address_; }
    void changed() override;
    std::string state() const override { return text(); }
    // The glass as it looks, in the colours of the attributes color and background, with the
    // backlight the backpack's P3 (or, on pins, the anode A when something drives it) sets.
    Image picture() const override;

  private:
    std::unique_ptr<CharacterLcd> lcd_;
    std::unique_ptr<LcdBackpack> backpack_;
    uint8_t address_ = 0;
    LcdLook look_;
    Terminal anode_ = -1;
    Terminal rs_ = -1, rw_ = -1, e_ = -1;
    std::array<Terminal, 8> data_{};
    std::array<int, 8> drivers_{};
    bool inChange_ = false;
    bool eWas_ = false;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_CHARACTERDISPLAYS_H

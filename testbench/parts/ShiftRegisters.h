// The shift-register chips, chained through their serial pins as on a board.
//
// 74HC595 (serial in, parallel out): on each rising edge of SHCP the register moves up one bit
// and takes DS into Q0's stage; Q7S is the top stage at once (the next chip's DS, which that
// chip samples on the same edge before the change reaches it). A rising edge of STCP copies
// the register to the outputs Q0..Q7. MR low clears the register; OE high lets the outputs
// float. MR and OE left unwired read as their inactive levels.
//
// 74HC165 (parallel in, serial out): while PL is low the register follows D0..D7 and Q7 shows
// D7; with PL high each rising edge of CP (CE low) moves the register up one bit and takes DS
// into the bottom, so D7, D6, ... come out on Q7 in turn. Q7_N is Q7 inverted. CE left unwired
// enables the clock.
#ifndef NORV_TESTBENCH_PARTS_SHIFTREGISTERS_H
#define NORV_TESTBENCH_PARTS_SHIFTREGISTERS_H

#include <stdint.h>

#include <array>
#include <string>

#include "parts/Part.h"

namespace norv::testbench {

class ShiftRegister595 final : public Part {
  public:
    ShiftRegister595(Circuit& circuit, const PartSpec& spec);
    // The latched byte (Q0 is bit 0), the register's, and one output's level.
    uint8_t outputs() const { return latch_; }
    uint8_t shifted() const { return shift_; }
    bool output(int q) const { return ((latch_ >> q) & 1u) != 0; }
    bool enabled() const;
    size_t latches() const { return latches_; }
    void changed() override;
    void started() override;
    std::string state() const override;

  private:
    void drive();
    Terminal ds_, shcp_, stcp_, oe_, mr_;
    std::array<int, 8> q_{};
    int q7s_;
    uint8_t shift_ = 0;
    uint8_t latch_ = 0;
    bool shcpWas_ = false;
    bool stcpWas_ = false;
    size_t latches_ = 0;
};

class ShiftRegister165 final : public Part {
  public:
    ShiftRegister165(Circuit& circuit, const PartSpec& spec);
    uint8_t shifted() const { return shift_; }
    // The inputs' levels now (D0 is bit 0).
    uint8_t inputs() const;
    size_t loads() const { return loads_; }
    void changed() override;
    std::string state() const override;

  private:
    void drive();
    std::array<Terminal, 8> d_{};
    Terminal pl_, cp_, ce_, ds_;
    int q7_, q7n_;
    uint8_t shift_ = 0;
    bool cpWas_ = false;
    bool loading_ = false;
    size_t loads_ = 0;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_SHIFTREGISTERS_H

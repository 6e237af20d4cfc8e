// The shift registers, on their pins, chained through Q7S (595) or DS (165) as the chips are.
//
// 74HC595: a rising edge on SHCP shifts DS into stage 0 (stage 7 out to Q7S); a rising edge on
// STCP copies the stages to the outputs Q0..Q7; MR low clears the stages; OE high lets the
// outputs go (nothing drives them). Unwired, MR and OE are taken as the usual ties (high, low).
//
// 74HC165: PL low loads D0..D7 (Q7 shows D7); with PL high and CE low, each rising edge on CP
// shifts towards Q7 (D6, D5, ...; DS comes in at stage 0); Q7_N is Q7 inverted.
#ifndef NORV_TESTBENCH_PARTS_SHIFTREGISTERS_H
#define NORV_TESTBENCH_PARTS_SHIFTREGISTERS_H

#include <stdint.h>

#include <string>

#include "parts/Part.h"

namespace norv::testbench {

class ShiftRegister595 final : public Part {
  public:
    ShiftRegister595(Circuit& circuit, const PartSpec& def);
    // The latched outputs, bit n Qn; the stages.
    uint8_t outputs() const { return latch_; }
    uint8_t stages() const { return shift_; }
    void changed() override;
    void started() override;
    std::string state() const override;

  private:
    void driveOutputs();
    Terminal ds_, shcp_, stcp_, oe_, mr_;
    int q_[8];
    int q7s_;
    uint8_t shift_ = 0;
    uint8_t latch_ = 0;
    bool shcpWas_ = false;
    bool stcpWas_ = false;
};

class ShiftRegister165 final : public Part {
  public:
    ShiftRegister165(Circuit& circuit, const PartSpec& def);
    uint8_t stages() const { return shift_; }
    void changed() override;
    void started() override { changed(); }
    std::string state() const override;

  private:
    void driveOutputs();
    Terminal d_[8];
    Terminal pl_, cp_, ce_, ds_;
    int q7_, q7n_;
    uint8_t shift_ = 0;
    bool cpWas_ = false;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_SHIFTREGISTERS_H

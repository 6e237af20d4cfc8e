// The parts that light, beyond the single LED: the RGB LED (R, G, B against COM, a common
// anode or cathode), the LED bar graph (ten LEDs, A1..A10 against C1..C10) and the 7-segment
// display (segments A..G and DP, and COM or DIG1..DIG4, common anode or cathode). Each segment
// or colour is lit as an LED is: its anode 1.5 V above its cathode, or a PWM duty driving it.
#ifndef NORV_TESTBENCH_PARTS_LIGHTS_H
#define NORV_TESTBENCH_PARTS_LIGHTS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

// One LED between two terminals.
struct Diode {
    Part::Terminal anode;
    Part::Terminal cathode;
    bool lit(const Nets& nets) const;
    // 0..1, the duty of the PWM that drives it, or 1 lit.
    double brightness(const Nets& nets) const;
};

class RgbLed final : public Part {
  public:
    RgbLed(Circuit& circuit, const PartSpec& def);
    // Channel 0 red, 1 green, 2 blue: 0..1.
    double channel(int c) const { return diodes_[c].brightness(nets()); }
    bool lit(int c) const { return diodes_[c].lit(nets()); }
    void changed() override;
    std::string state() const override;
    // One lens in the mix of its three channels.
    Image picture() const override;

  private:
    std::vector<Diode> diodes_;
};

class LedBarGraph final : public Part {
  public:
    LedBarGraph(Circuit& circuit, const PartSpec& def);
    // LED 1 (the top one) to 10.
    bool lit(int n) const { return diodes_[n - 1].lit(nets()); }
    double brightness(int n) const { return diodes_[n - 1].brightness(nets()); }
    // Bit n-1 set for each LED n lit.
    unsigned pattern() const;
    void changed() override;
    std::string state() const override;
    // The ten LEDs in a row, LED 1 on the left, in the colour (or colour scheme) of `color`.
    Image picture() const override;

  private:
    std::vector<Diode> diodes_;
    std::vector<Rgb> colours_;
};

class SevenSegment final : public Part {
  public:
    SevenSegment(Circuit& circuit, const PartSpec& def);
    int digits() const { return static_cast<int>(commons_.size()); }
    // The segments lit on a digit (0 the first, DIG1), bit 0 A .. bit 6 G, bit 7 DP.
    uint8_t segments(int digit) const;
    // The character those segments draw ('0'..'9', 'A'..'F', '-', ' '), '?' otherwise; with
    // the decimal point lit, '.' follows.
    std::string character(int digit) const;
    // Every digit as it is lit now.
    std::string text() const;
    void changed() override;
    std::string state() const override { return text(); }
    // The digits, DIG1 on the left, in the colour of `color`, with the colon when `colon` is set.
    Image picture() const override;

  private:
    bool anode_;
    Rgb colour_;
    bool colon_;
    std::vector<Terminal> segmentPins_;
    std::vector<Terminal> commons_;
};

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_LIGHTS_H
